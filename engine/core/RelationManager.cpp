#include "engine/core/RelationManager.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "engine/core/CodeWords.h"
#include "engine/core/ErrorMessages.h"
#include "engine/core/MachineContainr.h"
#include "engine/core/QalixProgram.h"
#include "engine/core/StackQalix.h"
#include "engine/core/SymbolEntry.h"
#include "engine/core/SymbolTable.h"

const VClass RelationManager::classInfo("RelationManager", vclassFactory<RelationManager>(), sizeof(RelationManager),
                                        {&VObjArray::classInfo});

namespace {
constexpr int lineLimit = 511;
constexpr int codeRoom = 4;
const char* const changedCaption = "Variable Changed :";
}  // namespace

RelationManager::RelationManager() : RelationManager(nullptr) {}

RelationManager::RelationManager(QalixProgram* engine)
    : engine_(engine), reads_(firstSize), readBy_(firstSize), variables_(1, firstSize), levels_(1, firstSize) {
    resize(firstSize);
}

RelationManager::~RelationManager() {
    // No recomputation runs when the engine lets its manager go.
    for (int s = 0; s < size(); ++s) delete codeOf(s);
    delete snapshot_.replaced;
    for (Unsettled& u : unsettled_) delete u.replaced;
    for (MachineContainr* c : retired_) delete c;
    removeAll();
}

MachineContainr* RelationManager::codeOf(int slot) const { return static_cast<MachineContainr*>(at(slot)); }

void RelationManager::link(int r, int c) {
    std::vector<int>& inputs = reads_[size_t(r)];
    if (std::find(inputs.begin(), inputs.end(), c) != inputs.end()) return;
    inputs.push_back(c);
    readBy_[size_t(c)].push_back(r);
}

void RelationManager::clearRow(int s) {
    for (int c : reads_[size_t(s)]) {
        std::vector<int>& readers = readBy_[size_t(c)];
        readers.erase(std::find(readers.begin(), readers.end(), s));
    }
    reads_[size_t(s)].clear();
}

bool RelationManager::closesCycle(int s) const {
    // The relations before this definition hold no cycle: one would run through s.
    std::vector<char> seen(size_t(size()), 0);
    std::vector<int> stack(reads_[size_t(s)].begin(), reads_[size_t(s)].end());
    while (!stack.empty()) {
        const int u = stack.back();
        stack.pop_back();
        if (u == s) return true;
        if (seen[size_t(u)] != 0) continue;
        seen[size_t(u)] = 1;
        stack.insert(stack.end(), reads_[size_t(u)].begin(), reads_[size_t(u)].end());
    }
    return false;
}

void RelationManager::relevel(const std::vector<int>& changed) {
    // The slots reading the changed ones, directly or not, in dependency order (a depth-first
    // search along "is read by", finished slots last to first): each slot's inputs come first.
    const int n = size();
    enum : char { unseen, open, finished };
    std::vector<char> state(size_t(n), unseen);
    std::vector<int> order;
    std::vector<std::pair<int, size_t>> stack;
    for (int start : changed) {
        if (start < 0 || start >= n || state[size_t(start)] != unseen) continue;
        state[size_t(start)] = open;
        stack.emplace_back(start, 0);
        while (!stack.empty()) {
            auto& [u, next] = stack.back();
            const std::vector<int>& readers = readBy_[size_t(u)];
            if (next < readers.size()) {
                const int r = readers[next++];
                if (state[size_t(r)] == unseen) {
                    state[size_t(r)] = open;
                    stack.emplace_back(r, 0);
                }
                continue;
            }
            state[size_t(u)] = finished;
            order.push_back(u);
            stack.pop_back();
        }
    }
    // A level is the longest path from a variable that reads nothing: 0 there, else one
    // more than the highest level among the inputs; -1 for a free slot and where no input
    // has a level.
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        const int u = *it;
        int level = -1;
        if (variableOf(u) > 0) {
            if (readsNothing(u)) {
                level = 0;
            } else {
                for (int c : reads_[size_t(u)])
                    if (variableOf(c) > 0 && levels_(0, c) >= 0) level = std::max(level, levels_(0, c) + 1);
            }
        }
        levels_(0, u) = level;
    }
}

void RelationManager::setExists(int value) {
    relationsExist_ = value;
    if (engine_ != nullptr) engine_->relationsLive = value != 0;
}

void RelationManager::updateExistsFromSlots() {
    for (int s = 0; s < size(); ++s)
        if (variableOf(s) > 0) return;
    setExists(0);
}

void RelationManager::retire(MachineContainr* code) {
    if (code == nullptr) return;
    if (running_ > 0)
        retired_.push_back(code);
    else
        delete code;
}

std::string RelationManager::nameOf(int var) const {
    if (engine_ == nullptr || engine_->globalTable == nullptr) return {};
    const std::string* key = engine_->globalTable->keyAt(var);
    return key != nullptr ? *key : std::string();
}

int RelationManager::findSlot(int var, int create) {
    const int n = size();
    for (int s = 0; s < n; ++s)
        if (variableOf(s) == var) return s;
    if (create == 0) return -1;
    int slot = -1;
    for (int s = 0; s < n && slot < 0; ++s)
        if (variableOf(s) == 0) slot = s;
    if (slot < 0) {
        // Grows by half (10, 15, 22, 33, ...); every link keeps its place.
        const int grown = n + n / 2;
        variables_.resize(1, grown);
        levels_.resize(1, grown);
        reads_.resize(size_t(grown));
        readBy_.resize(size_t(grown));
        resize(grown);
        slot = n;
    }
    variables_(0, slot) = var;
    // A new slot reads nothing yet.
    levels_(0, slot) = 0;
    return slot;
}

int RelationManager::beginRelation(int var) {
    // A definition still open never finished compiling.
    if (slotUnderDefinition_ >= 0) abandonRelation();
    if (var < 1) return -1;
    settle(var);
    forgetSnapshot();
    snapshot_.size = size();
    snapshot_.variables = variables_;
    snapshot_.levels = levels_;
    snapshot_.codes.clear();
    for (int s = 0; s < size(); ++s) snapshot_.codes.push_back(codeOf(s));
    snapshot_.relationsExist = relationsExist_;
    snapshot_.valid = true;

    const int s = findSlot(var, 0);
    if (s >= 0 && codeOf(s) != nullptr) {
        // Kept aside, not freed: it comes back if this definition fails.
        snapshot_.replaced = codeOf(s);
        snapshot_.replacedSlot = s;
        snapshot_.replacedReads = reads_[size_t(s)];
        atPut(s, nullptr);
        clearRow(s);
        if (readByNone(s)) variables_(0, s) = 0;
        relevel({s});
        updateExistsFromSlots();
    }
    slotUnderDefinition_ = findSlot(var, 1);
    snapshot_.definedSlot = slotUnderDefinition_;
    return slotUnderDefinition_;
}

int RelationManager::addDependency(int var) {
    if (slotUnderDefinition_ < 0 || var < 1) return -1;
    const int s = findSlot(var, 1);
    link(slotUnderDefinition_, s);
    setExists(1);
    return s;
}

void RelationManager::endRelation(int var, const MachineContainr* code, int first, int end) {
    const int s = findSlot(var, 0);
    if (s < 0) return;
    MachineContainr* words = nullptr;
    try {
        words = new MachineContainr(codeRoom);
    } catch (const std::bad_alloc&) {
        words = nullptr;
    }
    bool stored = words != nullptr && code != nullptr && first >= 0;
    for (int i = first, k = 0; stored && i < end; ++i, ++k) stored = words->put(k, code->get(i));
    if (stored) stored = words->put(std::max(0, end - first), CodeWords::STOP);
    if (!stored) {
        delete words;
        abandonRelation();
        if (engine_ != nullptr) engine_->setErrorCode(errorOperationFailed);
        return;
    }
    retire(codeOf(s));
    atPut(s, words);
    slotUnderDefinition_ = -1;
    if (closesCycle(s)) {
        atPut(s, nullptr);
        delete words;
        // Refused with everything as it was, the relation it would have replaced included.
        if (snapshot_.valid) {
            restoreSnapshot();
        } else {
            clearRow(s);
            if (readByNone(s)) variables_(0, s) = 0;
            relevel({s});
            updateExistsFromSlots();
        }
        if (engine_ != nullptr) engine_->setErrorCode(errorCircularCascader);
        return;
    }
    relevel({s});
    // Unsettled until its statement runs; what it replaced is kept to put back.
    Unsettled pending;
    pending.number = nextDefinition_++;
    pending.var = var;
    if (snapshot_.valid && snapshot_.replacedSlot >= 0) {
        pending.replaced = snapshot_.replaced;
        snapshot_.replaced = nullptr;
        for (int c : snapshot_.replacedReads)
            if (c < size() && variableOf(c) > 0) pending.replacedInputs.push_back(variableOf(c));
    }
    unsettled_.push_back(std::move(pending));
    forgetSnapshot();
}

void RelationManager::settle(int var) {
    for (size_t k = unsettled_.size(); k-- > 0;) {
        if (unsettled_[k].var != var) continue;
        retire(unsettled_[k].replaced);
        unsettled_.erase(unsettled_.begin() + std::ptrdiff_t(k));
    }
}

bool RelationManager::unsettledDefinition(int var) const {
    for (const Unsettled& u : unsettled_)
        if (u.var == var) return true;
    return false;
}

void RelationManager::confirmDefinition(int var) {
    if (!unsettled_.empty()) settle(var);
}

void RelationManager::settleDefinitions() {
    for (Unsettled& u : unsettled_) retire(u.replaced);
    unsettled_.clear();
}

void RelationManager::dropDefinitionsSince(uint64_t mark) {
    while (!unsettled_.empty() && unsettled_.back().number >= mark) {
        Unsettled u = std::move(unsettled_.back());
        unsettled_.pop_back();
        std::vector<int> changed;
        int s = findSlot(u.var, 0);
        std::vector<int> inputs;
        if (s >= 0 && codeOf(s) != nullptr) {
            inputs = reads_[size_t(s)];
            retire(codeOf(s));
            atPut(s, nullptr);
            clearRow(s);
        }
        if (u.replaced != nullptr) {
            if (s < 0) s = findSlot(u.var, 1);
            for (int v : u.replacedInputs) link(s, findSlot(v, 1));
            atPut(s, u.replaced);
            // Relations defined since may read it: one that would close a cycle stays away.
            if (closesCycle(s)) {
                clearRow(s);
                atPut(s, nullptr);
                retire(u.replaced);
            } else if (!readsNothing(s)) {
                setExists(1);
            }
        }
        if (s < 0) continue;
        changed.push_back(s);
        // Slots only the dropped definition brought in go with it.
        for (int c : inputs) {
            if (c == s || codeOf(c) != nullptr || !readByNone(c) || !readsNothing(c)) continue;
            variables_(0, c) = 0;
            changed.push_back(c);
        }
        if (codeOf(s) == nullptr && readByNone(s)) variables_(0, s) = 0;
        relevel(changed);
        updateExistsFromSlots();
    }
}

void RelationManager::abandonRelation() {
    const int s = slotUnderDefinition_;
    if (s < 0) return;
    slotUnderDefinition_ = -1;
    if (snapshot_.valid) {
        restoreSnapshot();
        return;
    }
    // The tables changed under the definition: only its own traces go.
    if (s < size() && codeOf(s) == nullptr) {
        clearRow(s);
        if (readByNone(s)) variables_(0, s) = 0;
        relevel({s});
    }
    updateExistsFromSlots();
}

void RelationManager::forgetSnapshot() {
    if (!snapshot_.valid) return;
    retire(snapshot_.replaced);
    snapshot_ = Snapshot();
}

void RelationManager::restoreSnapshot() {
    // Only the defined slot's row has links the definition made (to its inputs, new slots
    // among them); the replaced relation's row gets its links back.
    if (snapshot_.definedSlot >= 0 && snapshot_.definedSlot < size()) clearRow(snapshot_.definedSlot);
    const int n = snapshot_.size;
    if (n < size()) {
        reads_.resize(size_t(n));
        readBy_.resize(size_t(n));
    }
    if (snapshot_.replacedSlot >= 0)
        for (int c : snapshot_.replacedReads) link(snapshot_.replacedSlot, c);
    variables_ = std::move(snapshot_.variables);
    levels_ = std::move(snapshot_.levels);
    resize(int(snapshot_.codes.size()));
    for (int s = 0; s < size(); ++s) atPut(s, snapshot_.codes[size_t(s)]);
    setExists(snapshot_.relationsExist);
    // The replaced relation is back in its slot.
    snapshot_ = Snapshot();
}

void RelationManager::removeRelation(int var) {
    forgetSnapshot();
    if (!unsettled_.empty()) settle(var);
    const int s = findSlot(var, 0);
    if (s < 0) return;
    if (MachineContainr* code = codeOf(s)) {
        atPut(s, nullptr);
        retire(code);
        clearRow(s);
        if (readByNone(s)) {
            variables_(0, s) = 0;
            if (slotUnderDefinition_ == s) slotUnderDefinition_ = -1;
        }
        // Links only went: no cycle can have come (error 29 never arises).
        relevel({s});
    }
    updateExistsFromSlots();
}

void RelationManager::removeWithDependents(int var) {
    forgetSnapshot();
    const int s = findSlot(var, 0);
    if (s < 0) return;
    retire(codeOf(s));
    atPut(s, nullptr);
    clearRow(s);
    settle(var);
    std::vector<int> changed = readBy_[size_t(s)];
    for (int u : changed) {
        settle(variableOf(u));
        clearRow(u);
        retire(codeOf(u));
        atPut(u, nullptr);
    }
    variables_(0, s) = 0;
    if (slotUnderDefinition_ == s) slotUnderDefinition_ = -1;
    // Links only went: no cycle can have come (error 29 never arises).
    changed.push_back(s);
    relevel(changed);
    updateExistsFromSlots();
}

void RelationManager::reset() {
    forgetSnapshot();
    settleDefinitions();
    for (int s = 0; s < size(); ++s) {
        retire(codeOf(s));
        atPut(s, nullptr);
    }
    resize(firstSize);
    variables_ = IntGenMat(1, firstSize);
    levels_ = IntGenMat(1, firstSize);
    reads_.assign(firstSize, {});
    readBy_.assign(firstSize, {});
    slotUnderDefinition_ = -1;
    setExists(0);
}

std::vector<std::pair<int, int>> RelationManager::nextPass(int fromLevel) {
    const int n = size();
    // The latest mark of each marked slot.
    std::vector<uint64_t> markedAt(size_t(n), 0);
    std::vector<int> queue;
    std::vector<char> reached(size_t(n), 0);
    for (const auto& [var, at] : marks_) {
        const int s = findSlot(var, 0);
        if (s < 0) continue;
        markedAt[size_t(s)] = std::max(markedAt[size_t(s)], at);
        if (reached[size_t(s)] == 0) {
            reached[size_t(s)] = 1;
            queue.push_back(s);
        }
    }
    marks_.clear();
    std::vector<int> plan;
    for (size_t k = 0; k < queue.size(); ++k) {
        for (int u : readBy_[size_t(queue[k])]) {
            if (reached[size_t(u)] != 0 || variableOf(u) <= 0) continue;
            reached[size_t(u)] = 1;
            queue.push_back(u);
            if (levels_(0, u) > fromLevel && codeOf(u) != nullptr) plan.push_back(u);
        }
    }
    std::sort(plan.begin(), plan.end(),
              [this](int a, int b) { return levels_(0, a) != levels_(0, b) ? levels_(0, a) < levels_(0, b) : a < b; });
    // In level order each relation's inputs are settled first: it runs when an input was
    // marked after it last started, or an input's relation runs in this pass.
    std::vector<char> runs(size_t(n), 0);
    std::vector<std::pair<int, int>> targets;
    targets.reserve(plan.size());
    for (int u : plan) {
        // A definition whose statement has not run yet waits for it: that statement gives the
        // target its value, and the inputs it reads may be assigned only before it.
        if (unsettledDefinition(variableOf(u))) continue;
        const auto found = runs_.find(variableOf(u));
        const uint64_t started = found != runs_.end() ? found->second.started : 0;
        if (found != runs_.end() && found->second.count >= 2) continue;
        bool stale = false;
        for (int c : reads_[size_t(u)]) {
            if (runs[size_t(c)] != 0 || markedAt[size_t(c)] > started) {
                stale = true;
                break;
            }
        }
        if (!stale) continue;
        runs[size_t(u)] = 1;
        targets.emplace_back(variableOf(u), u);
    }
    return targets;
}

int RelationManager::propagate(int var, int fromLevel) {
    if (engine_ == nullptr) return 0;
    if (running_ > 0) {
        // A store inside a pass waits for the next one; the running relation's own store
        // needs none (its readers follow it in this pass).
        if (var != current_) marks_.emplace_back(var, ++clock_);
        return 0;
    }
    if (findSlot(var, 0) < 0) return 0;

    running_ = 1;
    clock_ = 0;
    runs_.clear();
    marks_.assign(1, {var, ++clock_});
    const QalixProgram::CallbackSlot* notice = engine_->callback(QalixVariableChanged);
    while (!marks_.empty() && engine_->errorCode.load() == 0) {
        // Slots may move while relation code runs (its evaluated text may define relations):
        // a slot is checked against its variable before use.
        const std::vector<std::pair<int, int>> targets = nextPass(fromLevel);
        for (const auto& [target, hint] : targets) {
            if (engine_->errorCode.load() != 0) break;
            const int slot = hint < size() && variableOf(hint) == target ? hint : findSlot(target, 0);
            MachineContainr* code = slot >= 0 ? codeOf(slot) : nullptr;
            if (code == nullptr) continue;
            Runs& ran = runs_[target];
            if (ran.count >= 2) continue;
            ++ran.count;
            ran.started = ++clock_;
            current_ = target;
            engine_->runCodeInPlace(code);
            current_ = 0;
            if (engine_->errorCode.load() != 0) break;
            if (notice == nullptr || notice->function == nullptr || engine_->globalTable == nullptr) continue;
            SymbolEntry* cell = engine_->globalTable->entryAt(target);
            if (cell == nullptr || engine_->currentStack == nullptr) continue;
            engine_->currentStack->push(cell);
            engine_->fillValueRecord(-1);
            reinterpret_cast<QalixVariableChangedFn>(notice->function)(changedCaption, &engine_->valueRecord,
                                                                       notice->context);
        }
    }
    marks_.clear();
    runs_.clear();
    running_ = 0;
    for (MachineContainr* c : retired_) delete c;
    retired_.clear();
    return 0;
}

std::vector<int> RelationManager::listedSlots() const {
    std::vector<int> slots;
    const int n = size();
    for (int level = 1; level < n; ++level)
        for (int s = 0; s < n; ++s)
            if (variableOf(s) > 0 && levels_(0, s) == level) slots.push_back(s);
    return slots;
}

void RelationManager::listToOutput() {
    if (engine_ == nullptr) return;
    const std::vector<int> slots = listedSlots();
    if (!slots.empty()) engine_->printText("Your relations are :\r\n", 1);
    for (int s : slots) {
        std::string line = "Level " + std::to_string(levels_(0, s)) + " : " + nameOf(variableOf(s)) + " := ";
        std::vector<int> inputs = reads_[size_t(s)];
        std::sort(inputs.begin(), inputs.end());
        for (int u : inputs) line += nameOf(variableOf(u)) + " , ";
        line.resize(line.size() - 2);
        // The line end stays within the line limit.
        if (line.size() > size_t(lineLimit - 2)) line.resize(size_t(lineLimit - 2));
        line += "\r\n";
        engine_->printText(line.c_str(), 1);
    }
    if (slots.empty()) engine_->printText("No relations defined !\r\n", 1);
    engine_->printText(" \r\n", 1);
}

void RelationManager::listToBuffer(char* buf, size_t bytes) {
    if (buf == nullptr || bytes == 0) return;
    buf[0] = '\0';
    size_t used = 0;
    for (int s : listedSlots()) {
        const std::string name = nameOf(variableOf(s));
        const size_t need = name.size() + (used > 0 ? 1 : 0);
        if (used + need + 1 > bytes) break;
        if (used > 0) buf[used++] = ',';
        std::memcpy(buf + used, name.data(), name.size());
        used += name.size();
        buf[used] = '\0';
    }
}

int RelationManager::levelOf(int var) const {
    const int n = size();
    for (int s = 0; s < n; ++s)
        if (variableOf(s) == var) return levels_(0, s);
    return -1;
}

bool RelationManager::hasRelation(int var) {
    const int s = findSlot(var, 0);
    return s >= 0 && codeOf(s) != nullptr;
}
