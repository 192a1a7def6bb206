#include "engine/core/RelationManager.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "engine/core/CodeCheck.h"
#include "engine/core/CodeWords.h"
#include "engine/core/ErrorMessages.h"
#include "engine/core/MachineContainr.h"
#include "engine/core/QalixProgram.h"
#include "engine/core/RelationDefinition.h"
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
    for (int s = 0; s < firstSize; ++s) freeSlots_.insert(s);
}

RelationManager::~RelationManager() {
    // No recomputation runs when the engine lets its manager go.
    for (int s = 0; s < size(); ++s) delete codeOf(s);
    delete snapshot_.replaced;
    for (MachineContainr* c : retired_) delete c;
    removeAll();
}

MachineContainr* RelationManager::codeOf(int slot) const { return static_cast<MachineContainr*>(at(slot)); }

int RelationManager::slotOf(int var) const {
    // No slot holds variable 0 but a free one.
    if (var == 0) return freeSlots_.empty() ? -1 : *freeSlots_.begin();
    const auto found = slotByVariable_.find(var);
    return found != slotByVariable_.end() ? found->second : -1;
}

void RelationManager::setVariable(int slot, int var) {
    const int old = variableOf(slot);
    if (old == var) return;
    if (snapshot_.valid && slot < snapshot_.size) snapshot_.undo.push_back({Change::variable, slot, old, nullptr});
    if (old != 0) {
        // While an undo log plays back a variable may sit in two slots for a moment.
        const auto found = slotByVariable_.find(old);
        if (found != slotByVariable_.end() && found->second == slot) slotByVariable_.erase(found);
    } else {
        freeSlots_.erase(slot);
    }
    if (var != 0)
        slotByVariable_[var] = slot;
    else
        freeSlots_.insert(slot);
    variables_(0, slot) = var;
}

void RelationManager::setLevel(int slot, int level) {
    const int old = levels_(0, slot);
    if (old == level) return;
    if (snapshot_.valid && slot < snapshot_.size) snapshot_.undo.push_back({Change::level, slot, old, nullptr});
    levels_(0, slot) = level;
}

void RelationManager::setCode(int slot, MachineContainr* code) {
    // Kept as stored, never cast: the code a slot holds may be freed already (retired
    // just before its slot is written).
    VObject* old = at(slot);
    if (old == code) return;
    if (snapshot_.valid && slot < snapshot_.size) snapshot_.undo.push_back({Change::code, slot, 0, old});
    atPut(slot, code);
}

void RelationManager::SlotMarks::clear(int slots) {
    if (stamp.size() < size_t(slots)) stamp.resize(size_t(slots), 0);
    if (++epoch == 0) {
        // Wrapped: stamps of long ago would read as fresh.
        std::fill(stamp.begin(), stamp.end(), 0);
        epoch = 1;
    }
}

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

bool RelationManager::closesCycle(int s) {
    // The relations before this definition hold no cycle: one would run through s, and so
    // through a relation reading s.
    if (readByNone(s)) return false;
    return reaches(reads_[size_t(s)], {s});
}

bool RelationManager::reaches(std::vector<int> stack, const std::vector<int>& targets) {
    seen_.clear(size());
    while (!stack.empty()) {
        const int u = stack.back();
        stack.pop_back();
        if (std::find(targets.begin(), targets.end(), u) != targets.end()) return true;
        if (seen_.has(u)) continue;
        seen_.add(u);
        stack.insert(stack.end(), reads_[size_t(u)].begin(), reads_[size_t(u)].end());
    }
    return false;
}

void RelationManager::relevel(const std::vector<int>& changed) {
    // The slots reading the changed ones, directly or not, in dependency order (a depth-first
    // search along "is read by", finished slots last to first): each slot's inputs come first.
    const int n = size();
    seen_.clear(n);
    std::vector<int> order;
    std::vector<std::pair<int, size_t>> stack;
    for (int start : changed) {
        if (start < 0 || start >= n || seen_.has(start)) continue;
        seen_.add(start);
        stack.emplace_back(start, 0);
        while (!stack.empty()) {
            auto& [u, next] = stack.back();
            const std::vector<int>& readers = readBy_[size_t(u)];
            if (next < readers.size()) {
                const int r = readers[next++];
                if (!seen_.has(r)) {
                    seen_.add(r);
                    stack.emplace_back(r, 0);
                }
                continue;
            }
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
        setLevel(u, level);
    }
}

void RelationManager::setExists(int value) {
    relationsExist_ = value;
    updateLive();
}

void RelationManager::updateLive() {
    if (engine_ != nullptr) engine_->relationsLive = exists();
}

void RelationManager::noteStore(int var) {
    for (OpenStatement& statement : open_)
        for (size_t k = statement.inputsFrom; k < statement.inputsTo && !statement.inputStored; ++k)
            statement.inputStored = openInputs_[k] == var;
}

bool RelationManager::inputStoredInOpenStatement() const {
    for (const OpenStatement& statement : open_)
        if (statement.inputStored) return true;
    return false;
}

void RelationManager::dropOpenStatements(size_t count) {
    open_.resize(count);
    openInputs_.resize(count > 0 ? open_.back().inputsTo : 0);
    updateLive();
}

void RelationManager::openStatement(const RelationDefinition& definition, const MachineContainr* code, int depth) {
    size_t kept = open_.size();
    while (kept > 0 && open_[kept - 1].depth >= depth) --kept;
    dropOpenStatements(kept);
    // The inputs are copied: a statement an error left open may outlive its code.
    const size_t from = openInputs_.size();
    openInputs_.insert(openInputs_.end(), definition.inputs.begin(), definition.inputs.end());
    open_.push_back(
        {code, definition.openAt, depth, definition.target, from, openInputs_.size(), false, false, false, {}});
    updateLive();
}

void RelationManager::closeStatements() {
    dropOpenStatements(0);
    openRuns_.clear();
}

bool RelationManager::closeStatement(const RelationDefinition& definition, const MachineContainr* code,
                                     std::vector<int>* read, bool* targetDefined, bool* displayHeld) {
    size_t k = open_.size();
    while (k > 0 && (open_[k - 1].code != code || open_[k - 1].openAt != definition.openAt)) --k;
    if (k == 0) return false;
    const bool stored = open_[k - 1].inputStored;
    if (read != nullptr) *read = std::move(open_[k - 1].read);
    if (targetDefined != nullptr) *targetDefined = open_[k - 1].targetDefined;
    if (displayHeld != nullptr) *displayHeld = open_[k - 1].displayHeld;
    // Statements opened inside it and still open were left by an error their caller survived.
    dropOpenStatements(k - 1);
    return stored;
}

void RelationManager::updateExistsFromSlots() {
    if (freeSlots_.size() == size_t(size())) setExists(0);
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
    const int found = slotOf(var);
    if (found >= 0 || create == 0) return found;
    const int n = size();
    int slot = freeSlots_.empty() ? -1 : *freeSlots_.begin();
    if (slot < 0) {
        // Grows by half (10, 15, 22, 33, ...); every link keeps its place.
        const int grown = n + n / 2;
        variables_.resize(1, grown);
        levels_.resize(1, grown);
        reads_.resize(size_t(grown));
        readBy_.resize(size_t(grown));
        resize(grown);
        for (int s = n; s < grown; ++s) freeSlots_.insert(s);
        slot = n;
    }
    setVariable(slot, var);
    // A new slot reads nothing yet.
    setLevel(slot, 0);
    return slot;
}

int RelationManager::beginRelation(int var) {
    // A definition still open never finished compiling.
    if (slotUnderDefinition_ >= 0) abandonRelation();
    if (var < 1) return -1;
    forgetSnapshot();
    snapshot_.size = size();
    snapshot_.undo.clear();
    snapshot_.relationsExist = relationsExist_;
    snapshot_.valid = true;

    const int s = findSlot(var, 0);
    if (s >= 0 && codeOf(s) != nullptr) {
        // Kept aside, not freed: it comes back if this definition fails.
        snapshot_.replaced = codeOf(s);
        snapshot_.replacedSlot = s;
        snapshot_.replacedReads = reads_[size_t(s)];
        setCode(s, nullptr);
        clearRow(s);
        if (readByNone(s)) setVariable(s, 0);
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

bool RelationManager::endRelation(int var, const MachineContainr* code, int first, int end) {
    const int s = findSlot(var, 0);
    if (s < 0) return false;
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
        return false;
    }
    retire(codeOf(s));
    setCode(s, words);
    slotUnderDefinition_ = -1;
    if (closesCycle(s)) {
        setCode(s, nullptr);
        delete words;
        // Refused with everything as it was, the relation it would have replaced included.
        if (snapshot_.valid) {
            restoreSnapshot();
        } else {
            clearRow(s);
            if (readByNone(s)) setVariable(s, 0);
            relevel({s});
            updateExistsFromSlots();
        }
        if (engine_ != nullptr) engine_->setErrorCode(errorCircularCascader);
        return false;
    }
    relevel({s});
    forgetSnapshot();
    return true;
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
        if (readByNone(s)) setVariable(s, 0);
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
    // Newest first, so each slot ends with the value it had before the definition; logging
    // stops first.
    std::vector<Change> undo = std::move(snapshot_.undo);
    snapshot_.valid = false;
    for (auto it = undo.rbegin(); it != undo.rend(); ++it) {
        switch (it->kind) {
        case Change::variable:
            setVariable(it->slot, it->oldValue);
            break;
        case Change::level:
            setLevel(it->slot, it->oldValue);
            break;
        case Change::code:
            // The code the undo replaces may be freed already (a refused definition's own).
            atPut(it->slot, it->oldCode);
            break;
        }
    }
    // The slots the definition added go (their codes are null: a failed definition's own
    // code never stays in its slot).
    if (n < size()) {
        for (int s = n; s < size(); ++s) {
            const auto found = slotByVariable_.find(variableOf(s));
            if (found != slotByVariable_.end() && found->second == s) slotByVariable_.erase(found);
        }
        freeSlots_.erase(freeSlots_.lower_bound(n), freeSlots_.end());
        variables_.resize(1, n);
        levels_.resize(1, n);
        resize(n);
    }
    setExists(snapshot_.relationsExist);
    // The replaced relation is back in its slot.
    snapshot_ = Snapshot();
}

void RelationManager::removeRelation(int var) {
    forgetSnapshot();
    const int s = findSlot(var, 0);
    if (s < 0) return;
    if (MachineContainr* code = codeOf(s)) {
        setCode(s, nullptr);
        retire(code);
        clearRow(s);
        dropNamesRead(var);
        if (readByNone(s)) {
            setVariable(s, 0);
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
    setCode(s, nullptr);
    clearRow(s);
    dropNamesRead(var);
    std::vector<int> changed = readBy_[size_t(s)];
    for (int u : changed) {
        clearRow(u);
        retire(codeOf(u));
        setCode(u, nullptr);
        dropNamesRead(variableOf(u));
    }
    setVariable(s, 0);
    if (slotUnderDefinition_ == s) slotUnderDefinition_ = -1;
    // Links only went: no cycle can have come (error 29 never arises).
    changed.push_back(s);
    relevel(changed);
    updateExistsFromSlots();
}

void RelationManager::reset() {
    forgetSnapshot();
    for (int s = 0; s < size(); ++s) {
        retire(codeOf(s));
        atPut(s, nullptr);
    }
    resize(firstSize);
    variables_ = IntGenMat(1, firstSize);
    levels_ = IntGenMat(1, firstSize);
    reads_.assign(firstSize, {});
    readBy_.assign(firstSize, {});
    slotByVariable_.clear();
    freeSlots_.clear();
    for (int s = 0; s < firstSize; ++s) freeSlots_.insert(s);
    slotUnderDefinition_ = -1;
    namesRead_.clear();
    nameReaders_.clear();
    setExists(0);
}

bool RelationManager::readsHeld(int slot) const {
    if (held_.empty()) return false;
    for (int c : reads_[size_t(slot)])
        if (held_.count(variableOf(c)) != 0) return true;
    return false;
}

bool RelationManager::refuses(const RelationDefinition& definition) {
    const int var = definition.target;
    for (int v : definition.inputs)
        if (v == var) return true;
    // What reads the target: the relations reading its variable, and those reading its name
    // as a function, built-in or constant (they read the variable once it is stored). With
    // none, no cycle can run through it.
    std::vector<int> readers;
    const int t = slotOf(var);
    if (t >= 0 && !readByNone(t)) readers.push_back(t);
    if (const std::vector<int>* byName = nameReadersOf(var))
        for (int r : *byName)
            if (const int s = slotOf(r); s >= 0 && r != var && codeOf(s) != nullptr) readers.push_back(s);
    if (readers.empty()) return false;
    // A cycle would run from an input, along what the relations in force read, to a reader;
    // the target's own row is never followed (the definition replaces it).
    std::vector<int> inputs;
    for (int v : definition.inputs)
        if (const int s = slotOf(v); s >= 0) inputs.push_back(s);
    return reaches(std::move(inputs), readers);
}

bool RelationManager::inForce(const RelationDefinition& definition, const MachineContainr* code) const {
    // The same words name the same inputs, and a relation's row of D changes only when its
    // code goes: the words decide.
    const int s = slotOf(definition.target);
    const MachineContainr* held = s >= 0 ? codeOf(s) : nullptr;
    const int32_t n = definition.closeAt - definition.codeStart;
    return held != nullptr && code != nullptr && definition.codeStart >= 0 && n >= 0 &&
           definition.closeAt <= code->count() && held->count() == n + 1 &&
           std::equal(held->words(), held->words() + n, code->words() + definition.codeStart);
}

bool RelationManager::holdsDisplay(int var, const MachineContainr* code, int32_t at, int depth) {
    // Inside a recomputation the statement's last run comes in a later pass: nothing waits.
    if (running_ > 0 || code == nullptr) return false;
    for (size_t k = open_.size(); k-- > 0;) {
        OpenStatement& statement = open_[k];
        if (statement.code != code || statement.depth != depth) continue;
        // The innermost statement open in this code: the display is its own when the word
        // stands between its opening and closing words.
        const RelationDefinition* definition = code->relationAround(at);
        if (statement.target != var || definition == nullptr || definition->openAt != statement.openAt ||
            !(statement.inputStored || statement.targetDefined))
            return false;
        statement.displayHeld = true;
        return true;
    }
    return false;
}

void RelationManager::define(const RelationDefinition& definition, const MachineContainr* code) {
    std::vector<int> read;
    bool targetDefined = false;
    bool displayHeld = false;
    const bool inputStored = closeStatement(definition, code, &read, &targetDefined, &displayHeld);
    const int var = definition.target;
    if (!displayHeld) {
        enter(definition, code, std::move(read), inputStored, targetDefined);
        return;
    }
    // The display the statement held is due after its last run, unless that run showed the
    // target itself. (A statement run by that run holds a display of its own meanwhile.)
    const int outer = heldDisplay_;
    heldDisplay_ = var;
    enter(definition, code, std::move(read), inputStored, targetDefined);
    const bool due = heldDisplay_ == var;
    heldDisplay_ = outer;
    if (due && engine_ != nullptr) engine_->showVariable(var);
}

void RelationManager::enter(const RelationDefinition& definition, const MachineContainr* code, std::vector<int> read,
                            bool inputStored, bool targetDefined) {
    const int var = definition.target;
    if (targetDefined && hasRelation(var)) {
        // Its own evaluation defined the target anew, as a recomputation of its relation
        // would: that definition stands and runs once more, so the target equals it.
        if (running_ == 0) {
            recompute(var, 0, true);
        } else {
            forced_ = var;
            marks_.emplace_back(var, ++clock_);
        }
        if (open_.empty()) openRuns_.clear();
        return;
    }
    // Unless the statement ran before (a loop) and its relation is still the one in force.
    if (!inForce(definition, code)) {
        beginRelation(var);
        for (int v : definition.inputs) addDependency(v);
        for (int v : read) addDependency(v);
        // Refused after all (its expression changed the relations, or memory ran out): the
        // statement assigned the target, so the relation it would have replaced goes too.
        if (!endRelation(var, code, definition.codeStart, definition.closeAt)) {
            removeRelation(var);
            return;
        }
        setNamesRead(var, namesReadBy(code, definition.codeStart, definition.closeAt, var));
    } else if (const int s = findSlot(var, 0); s >= 0) {
        // The same words read variables this time that they did not read before.
        for (int v : read)
            if (!linkRead(s, v)) {
                if (engine_ != nullptr) engine_->setErrorCode(errorCircularCascader);
                break;
            }
    }
    // The statements it stands in see their target defined.
    for (OpenStatement& statement : open_)
        if (statement.target == var) statement.targetDefined = true;
    // The value assigned may predate a store its own evaluation made to an input: the
    // relation runs once more, as after a store during a recomputation. Inside a
    // recomputation that store marked the input, and the next pass runs the relation.
    if (inputStored && running_ == 0) recompute(var, 0, true);
    if (open_.empty()) openRuns_.clear();
}

void RelationManager::noteReadInput(int var, const MachineContainr* code) {
    if (var < 1 || code == nullptr) return;
    if (running_ > 0 && current_ != 0) {
        const int s = findSlot(current_, 0);
        if (s >= 0 && codeOf(s) == code) {
            if (!linkRead(s, var) && engine_ != nullptr) engine_->setErrorCode(errorCircularCascader);
            return;
        }
    }
    for (size_t k = open_.size(); k-- > 0;) {
        OpenStatement& statement = open_[k];
        if (statement.code != code) continue;
        if (std::find(statement.read.begin(), statement.read.end(), var) == statement.read.end())
            statement.read.push_back(var);
        return;
    }
}

bool RelationManager::linkRead(int s, int var) {
    forgetSnapshot();
    const int u = findSlot(var, 1);
    std::vector<int>& inputs = reads_[size_t(s)];
    if (std::find(inputs.begin(), inputs.end(), u) != inputs.end()) return true;
    link(s, u);
    if (u == s || closesCycle(s)) {
        inputs.erase(std::find(inputs.begin(), inputs.end(), u));
        std::vector<int>& readers = readBy_[size_t(u)];
        readers.erase(std::find(readers.begin(), readers.end(), s));
        if (readsNothing(u) && readByNone(u) && codeOf(u) == nullptr) setVariable(u, 0);
        return false;
    }
    setExists(1);
    relevel({s});
    return true;
}

const std::vector<std::pair<int, int>>& RelationManager::nextPass(int fromLevel) {
    const int n = size();
    // The latest mark of each marked slot.
    marked_.clear(n);
    if (markedAt_.size() < size_t(n)) markedAt_.resize(size_t(n));
    std::vector<int>& queue = queue_;
    queue.clear();
    SlotMarks& reached = seen_;
    reached.clear(n);
    for (const auto& [var, at] : marks_) {
        const int s = findSlot(var, 0);
        if (s < 0) continue;
        if (!marked_.has(s)) {
            marked_.add(s);
            markedAt_[size_t(s)] = at;
        } else {
            markedAt_[size_t(s)] = std::max(markedAt_[size_t(s)], at);
        }
        if (!reached.has(s)) {
            reached.add(s);
            queue.push_back(s);
        }
    }
    marks_.clear();
    std::vector<int>& plan = plan_;
    plan.clear();
    const int forced = forced_ != 0 ? findSlot(forced_, 0) : -1;
    forced_ = 0;
    if (forced >= 0 && codeOf(forced) != nullptr) plan.push_back(forced);
    for (size_t k = 0; k < queue.size(); ++k) {
        for (int u : readBy_[size_t(queue[k])]) {
            if (reached.has(u) || variableOf(u) <= 0) continue;
            reached.add(u);
            queue.push_back(u);
            if (levels_(0, u) > fromLevel && codeOf(u) != nullptr) plan.push_back(u);
        }
    }
    std::sort(plan.begin(), plan.end(), [this](int a, int b) { return levelOrder(a, b); });
    // In level order each relation's inputs are settled first: it runs when an input was
    // marked after it last started, or an input's relation runs in this pass.
    SlotMarks& runs = ran_;
    runs.clear(n);
    std::vector<std::pair<int, int>>& targets = targets_;
    targets.clear();
    for (int u : plan) {
        const auto found = runs_.find(variableOf(u));
        const uint64_t started = found != runs_.end() ? found->second.started : 0;
        if (found != runs_.end() && found->second.count >= 2) continue;
        bool stale = u == forced;
        for (int c : reads_[size_t(u)]) {
            if (runs.has(c) || (marked_.has(c) && markedAt_[size_t(c)] > started)) {
                stale = true;
                break;
            }
        }
        if (!stale) continue;
        runs.add(u);
        targets.emplace_back(variableOf(u), u);
    }
    return targets;
}

int RelationManager::propagate(int var, int fromLevel) {
    if (engine_ == nullptr) return 0;
    if (!nameReaders_.empty()) followNames(var);
    noteStore(var);
    if (running_ > 0) {
        // A store inside a pass waits for the next one; the running relation's own store
        // needs none (its readers follow it in this pass).
        if (var != current_) marks_.emplace_back(var, ++clock_);
        return 0;
    }
    // Nothing reads var: no relation depends on it.
    if (const int s = findSlot(var, 0); s < 0 || readByNone(s)) return 0;
    return recompute(var, fromLevel, false);
}

int RelationManager::recompute(int var, int fromLevel, bool itself) {
    running_ = 1;
    clock_ = 0;
    runs_.clear();
    held_.clear();
    marks_.assign(1, {var, ++clock_});
    forced_ = itself ? var : 0;
    if (itself) {
        // Following a store its statement's evaluation made, as in the passes of that store:
        // the runs that store caused count here, and the evaluation, whose value the
        // statement assigned over theirs, was the relation's first.
        for (const auto& [v, count] : openRuns_) runs_[v].count = count;
        runs_[var].count = 1;
    }
    // The store's first failure, set aside while the relations it does not hold back run.
    QalixProgram::SetAsideError failure;
    const QalixProgram::CallbackSlot* notice = engine_->callback(QalixVariableChanged);
    while (!marks_.empty() && engine_->errorCode.load() == 0) {
        // Slots may move while relation code runs (its evaluated text may define relations):
        // a slot is checked against its variable before use.
        // The manager's own list: only this loop asks for the next pass (stores made while a
        // relation's code runs only mark), so it stays as it is while the pass runs.
        const std::vector<std::pair<int, int>>& targets = nextPass(fromLevel);
        for (const auto& [target, hint] : targets) {
            if (engine_->errorCode.load() != 0) break;
            const int slot = hint < size() && variableOf(hint) == target ? hint : findSlot(target, 0);
            MachineContainr* code = slot >= 0 ? codeOf(slot) : nullptr;
            if (code == nullptr) continue;
            if (held_.count(target) != 0 || readsHeld(slot)) {
                // It failed, or it reads a relation that failed, in this store: it keeps its value.
                held_.insert(target);
                continue;
            }
            Runs& ran = runs_[target];
            if (ran.count >= 2) continue;
            ++ran.count;
            ran.started = ++clock_;
            current_ = target;
            StackQalix* stack = engine_->currentStack;
            const int depth = stack != nullptr ? stack->count() : 0;
            engine_->runCodeInPlace(code);
            current_ = 0;
            // Its code defined the target's relation anew (an evaluated text of its own): the
            // relation in force now runs too, so the target ends equal to its expression.
            if (const int now = findSlot(target, 0); now >= 0 && codeOf(now) != nullptr && codeOf(now) != code) {
                forced_ = target;
                marks_.emplace_back(target, ++clock_);
            }
            // A host stored the target meanwhile: its store comes after this run and ended the
            // relation, so its value stays and nothing of this run is announced.
            const bool overtaken = engine_->putBackKeptStore(target);
            if (const int error = engine_->errorCode.load(); error != 0) {
                // An abort, or a user leaving for the host, ends the store.
                if (error == errorAbort || error == errorReturnToHost) break;
                // What the failed code left on the stack goes; its target keeps its value.
                while (stack != nullptr && stack->count() > depth) engine_->releaseCell(stack->pop());
                QalixProgram::SetAsideError failed = engine_->takeError();
                if (failure.code == 0) failure = std::move(failed);
                held_.insert(target);
                continue;
            }
            if (target == heldDisplay_) {
                // The statement whose display waited for this run shows its target now, before
                // the relations reading it run, as a statement's display comes before theirs.
                heldDisplay_ = 0;
                engine_->showVariable(target);
            }
            if (overtaken || notice == nullptr || notice->function == nullptr || engine_->globalTable == nullptr)
                continue;
            SymbolEntry* cell = engine_->globalTable->entryAt(target);
            if (cell == nullptr || engine_->currentStack == nullptr) continue;
            engine_->currentStack->push(cell);
            engine_->fillValueRecord(-1);
            ++answeringNotice_;
            reinterpret_cast<QalixVariableChangedFn>(notice->function)(changedCaption, &engine_->valueRecord,
                                                                       notice->context);
            --answeringNotice_;
        }
        // The store's passes are over: the next host's store made meanwhile, in the order they
        // came, has its passes, with runs of its own.
        if (marks_.empty() && !waitingStores_.empty()) {
            clock_ = 0;
            runs_.clear();
            held_.clear();
            marks_.assign(1, {waitingStores_.front(), ++clock_});
            waitingStores_.erase(waitingStores_.begin());
            fromLevel = 0;
        }
    }
    waitingStores_.clear();
    marks_.clear();
    // The runs of a store that stored an open statement's input count when that statement's
    // relation follows the store.
    if (inputStoredInOpenStatement())
        for (const auto& [v, ran] : runs_) openRuns_[v] = std::max(openRuns_[v], ran.count);
    runs_.clear();
    held_.clear();
    running_ = 0;
    forced_ = 0;
    for (MachineContainr* c : retired_) delete c;
    retired_.clear();
    if (failure.code != 0) engine_->restoreError(failure);
    return 0;
}

int RelationManager::propagateHostStore(int var) {
    noteStore(var);
    if (running_ == 0 || answeringNotice_ > 0) return propagate(var, 0);
    // A host served where the recomputation yields: after the store in progress. Stored
    // again before its turn, the variable's relations still run once, over its last value.
    if (std::find(waitingStores_.begin(), waitingStores_.end(), var) == waitingStores_.end())
        waitingStores_.push_back(var);
    return 0;
}

std::vector<std::string> RelationManager::namesReadBy(const MachineContainr* code, int32_t from, int32_t to,
                                                      int target) const {
    std::vector<std::string> names;
    SymbolTable* table = engine_ != nullptr ? engine_->globalTable.get() : nullptr;
    if (table == nullptr || code == nullptr || from < 0 || to > code->count() || from >= to) return names;
    const int32_t* words = code->words() + from;
    const std::string* own = table->keyAt(target);
    CodeCheck::Visitor visit;
    visit.symbol = [&](int at, CodeCheck::SymbolUse) {
        const int32_t word = words[at];
        const SymbolEntry* entry = word >= 1 ? table->entryAt(word) : nullptr;
        const std::string* key = entry != nullptr ? table->keyAt(word) : nullptr;
        if (key != nullptr && SymbolEntry::isNameOfValueKind(entry->kind) && entry->kind != SymbolEntry::CMND_FILE &&
            (own == nullptr || *key != *own) && std::find(names.begin(), names.end(), *key) == names.end())
            names.push_back(*key);
        return true;
    };
    // A built-in's word gives its opcode, whose row tells the words after it.
    const auto builtinOf = [table](int32_t word) {
        const SymbolEntry* entry = table->entryAt(word);
        const bool builtin =
            entry != nullptr && (entry->kind == SymbolEntry::CMND || entry->kind == SymbolEntry::FUNCT ||
                                 entry->kind == SymbolEntry::MRFUNCT || entry->kind == SymbolEntry::OPFUNCT ||
                                 entry->kind == SymbolEntry::FNVARG);
        return builtin ? int(entry->value.word) : -1;
    };
    CodeCheck::walk(words, to - from, builtinOf, visit);
    return names;
}

void RelationManager::setNamesRead(int var, std::vector<std::string> names) {
    dropNamesRead(var);
    if (names.empty()) return;
    for (const std::string& name : names) nameReaders_[name].push_back(var);
    namesRead_[var] = std::move(names);
    // Every variable is looked up again.
    if (++namesEpoch_ == 0) {
        std::fill(nameChecked_.begin(), nameChecked_.end(), 0);
        namesEpoch_ = 1;
    }
    // A relation reading no variable follows its names: the relation words act.
    setExists(1);
}

void RelationManager::dropNamesRead(int var) {
    const auto found = namesRead_.find(var);
    if (found == namesRead_.end()) return;
    for (const std::string& name : found->second) {
        const auto readers = nameReaders_.find(name);
        if (readers == nameReaders_.end()) continue;
        std::vector<int>& targets = readers->second;
        targets.erase(std::remove(targets.begin(), targets.end(), var), targets.end());
        if (targets.empty()) nameReaders_.erase(readers);
    }
    namesRead_.erase(found);
}

const std::vector<int>* RelationManager::nameReadersOf(int var) const {
    if (nameReaders_.empty() || engine_ == nullptr || engine_->globalTable == nullptr) return nullptr;
    const std::string* key = engine_->globalTable->keyAt(var);
    if (key == nullptr) return nullptr;
    const auto found = nameReaders_.find(*key);
    return found != nameReaders_.end() ? &found->second : nullptr;
}

void RelationManager::followNames(int var) {
    if (var < 1) return;
    if (size_t(var) < nameChecked_.size() && nameChecked_[size_t(var)] == namesEpoch_) return;
    if (nameChecked_.size() <= size_t(var)) nameChecked_.resize(size_t(var) + 1, 0);
    nameChecked_[size_t(var)] = namesEpoch_;
    const std::vector<int>* readers = nameReadersOf(var);
    if (readers == nullptr) return;
    // Copied: a link refused as a cycle leaves the lists as they were, but an error may end
    // the relation that reads the name.
    const std::vector<int> targets = *readers;
    for (int t : targets) {
        const int s = t != var ? findSlot(t, 0) : -1;
        if (s < 0 || codeOf(s) == nullptr) continue;
        if (!linkRead(s, var) && engine_ != nullptr) engine_->setErrorCode(errorCircularCascader);
    }
}

std::vector<int> RelationManager::listedSlots() const {
    std::vector<int> slots;
    const int n = size();
    for (int s = 0; s < n; ++s)
        if (variableOf(s) > 0 && levels_(0, s) >= 1 && levels_(0, s) < n) slots.push_back(s);
    std::sort(slots.begin(), slots.end(), [this](int a, int b) { return levelOrder(a, b); });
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
    const int s = slotOf(var);
    return s >= 0 ? levels_(0, s) : -1;
}

bool RelationManager::hasRelation(int var) {
    const int s = findSlot(var, 0);
    return s >= 0 && codeOf(s) != nullptr;
}
