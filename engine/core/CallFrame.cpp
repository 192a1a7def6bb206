#include "engine/core/CallFrame.h"

#include <algorithm>
#include <atomic>
#include <cstdio>

#include "engine/core/DatumStack.h"
#include "engine/core/DoubleArray.h"
#include "engine/core/ErrorMessages.h"
#include "engine/core/FunctionFrame.h"
#include "engine/core/MachineContainr.h"
#include "engine/core/NumericArray.h"
#include "engine/core/QalixProgram.h"
#include "engine/core/StackQalix.h"
#include "engine/core/SymbolEntry.h"
#include "engine/core/SymbolTable.h"
#include "platform/system/PathText.h"

CallFrame::~CallFrame() {
    untieGlobals();
    if (locals_ != nullptr) {
        dropReferencesToLocals();
        delete locals_;
    }
    delete spareTable_;
    endOfCall();
}

void CallFrame::reportCounts() {
    const char* name = function_ != nullptr ? function_->name : "";
    char line[160];
    const int n = requestedOutputs();
    if (n > declaredOutputs_) {
        std::snprintf(line, sizeof line, "%s: arg_out=%d > MaxArgOut=%d\n", name, n, declaredOutputs_);
        engine_->printText(line, 1);
        engine_->setErrorCode(errorTooManyOutputs);
    } else if (nargin_ > declaredInputs_) {
        std::snprintf(line, sizeof line, "%s: arg_in=%d > MaxArgIn=%d\n", name, nargin_, declaredInputs_);
        engine_->printText(line, 1);
        engine_->setErrorCode(errorTooManyArguments);
    }
}

// Flattened: a call runs every piece of it once, and each piece alone is short.
__attribute__((flatten)) void CallFrame::enter() {
    FunctionFrame* const f = function_;
    if (f == nullptr || f->table == nullptr) {
        clearLists();
        keptStamp_ = 0;
        return;
    }
    SymbolTable* prototype = f->table;
    const int count = prototype->count();
    if (f->countNamesFor != count || f->planTable != prototype) makePlan(*prototype, count);
    SymbolTable* const kept = spareTable_;
    if (kept != nullptr && keptStamp_ == f->planStamp && kept->slotCount() == size_t(count)) {
        // The kept table and lists were set up for this very plan by the last call: the table
        // shares the prototype's lists and the lists have the declared lengths.
        spareTable_ = nullptr;
        locals_ = kept;
        kept->reopenFor(count);
    } else {
        if (kept != nullptr) {
            locals_ = kept;
            spareTable_ = nullptr;
        } else {
            locals_ = new SymbolTable(engine_, SymbolTable::CALL_TABLE);
        }
        locals_->copyListsFrom(*prototype);
        // A new frame's lists are empty; a recycled frame's still hold the cells of its last call
        // until they are emptied below or filled whole by the plan.
        if (outputs_.size() != size_t(declaredOutputs_) + 1) outputs_.assign(size_t(declaredOutputs_) + 1, nullptr);
        if (inputs_.size() != size_t(declaredInputs_) + 1) inputs_.assign(size_t(declaredInputs_) + 1, nullptr);
        // A recycled table may hold emptied cells of an earlier call: each serves its position
        // again as a fresh cell would, and one at a position that takes no cell of its own goes.
        if (locals_->slotCount() > size_t(count)) locals_->releaseSlotsFrom(count);
        const bool plain = f->plainCall && locals_->slotCount() == size_t(count) && f->roles.size() == size_t(count);
        keptStamp_ = plain ? f->planStamp : 0;
    }
    printListMark_ = engine_->printList != nullptr ? engine_->printList->size() : 0;

    if (keptStamp_ != 0) {
        if (!f->rolesFillLists) clearLists();
        fillPlainLocals(*prototype, count);
    } else {
        clearLists();
        fillLocals(*prototype, count);
    }

    auto setCount = [this](const char* name, int value) {
        SymbolEntry* cell = locals_->find(name, 0);
        if (cell == nullptr || !cell->hasFlag(SymbolEntry::HELD)) return;
        NumericArray* array = engine_->newRealScalar(value);
        if (array == nullptr) return;
        cell->releaseValue();
        cell->kind = SymbolEntry::DARRAY;
        cell->value.array = array;
        cell->flags &= ~uint32_t(SymbolEntry::UNASSIGNED | SymbolEntry::STRING);
    };
    if (f->countNames) {
        setCount("nargin", nargin_);
        setCount("nargout", requestedOutputs());
    }

    // A plain function's inputs are all fresh held cells now.
    passInputs(keptStamp_ != 0);
    stackBase_ = savedStack_ != nullptr ? savedStack_->count() : 0;

    engine_->runningCode = function_->code;
    engine_->runningWords = function_->code != nullptr ? function_->code->words() : nullptr;
    engine_->currentStack = savedStack_;
    engine_->currentTable = locals_;
}

void CallFrame::makePlan(const SymbolTable& prototype, int count) {
    // Whether some name could be "nargin" or "nargout" (a lookup matches no other key), so
    // that the lookups for them are made only for functions that use them.
    bool found = false;
    for (int k = 0; k < count && !found; ++k) {
        const std::string* key = prototype.keyAt(k);
        found = key != nullptr && (key->size() == 6 || key->size() == 7) &&
                (numora::equalsCaseBlind(*key, "nargin") || numora::equalsCaseBlind(*key, "nargout"));
    }
    FunctionFrame& f = *function_;
    f.countNames = found;
    f.countNamesFor = count;
    f.planTable = &prototype;
    // Plain when every position holds an entry of its own (no other name of an argument, no
    // position without an entry) and every output and input is within the declared counts.
    bool plain = true;
    f.roles.assign(size_t(count), 0);
    for (int k = 0; k < count && plain; ++k) {
        const SymbolEntry* p = prototype.entryAt(k);
        if (p == nullptr || (p->hasFlag(SymbolEntry::ARGUMENT_ALIAS) && p->argumentSlot < 0)) {
            plain = false;
        } else if (p->kind == SymbolEntry::ARG_OUT) {
            const intptr_t a = p->value.word;
            if ((a >= 1 && a <= f.declaredOutputs) || (-a >= 1 && -a <= f.declaredInputs))
                f.roles[size_t(k)] = int32_t(a);
            else
                plain = false;
        }
    }
    f.plainCall = plain;
    if (!plain) f.roles.clear();
    static std::atomic<uint64_t> lastStamp{0};
    f.planStamp = lastStamp.fetch_add(1, std::memory_order_relaxed) + 1;
    // Each declared output and input named by some role.
    std::vector<char> named(size_t(f.declaredOutputs + f.declaredInputs) + 2, 0);
    int namedCount = 0;
    for (const int32_t role : f.roles) {
        const size_t slot = role > 0 ? size_t(role) : size_t(f.declaredOutputs + 1 - role);
        if (role != 0 && named[slot] == 0) {
            named[slot] = 1;
            ++namedCount;
        }
    }
    f.rolesFillLists = plain && namedCount == f.declaredOutputs + f.declaredInputs;
}

void CallFrame::fillPlainLocals(const SymbolTable& prototype, int count) {
    // What fillLocals does for a plain function, led by the plan: every cell is a fresh one
    // or an emptied one of an earlier call, which is in a fresh cell's state.
    SymbolEntry** slots = locals_->mutableSlots();
    SymbolEntry* const* entries = prototype.slotData();
    const int32_t* roles = function_->roles.data();
    DatumStack* const pool = engine_->cellPool.get();
    for (int k = 0; k < count; ++k) {
        SymbolEntry* cell = slots[k];
        const int32_t role = roles[k];
        if (cell == nullptr) {
            // Most often the output the last call handed out: straight from the pool.
            cell = pool != nullptr ? pool->take() : nullptr;
            if (cell == nullptr) {
                // Out of cells: the role's entry of a list not emptied before holds nothing either.
                if (role > 0) outputs_[size_t(role)] = nullptr;
                if (role < 0) inputs_[size_t(-role)] = nullptr;
                continue;
            }
            slots[k] = cell;
        }
        cell->index = -1 - k;
        if (role > 0) {
            cell->kind = SymbolEntry::EMPTY;
            cell->flags = SymbolEntry::HELD;
            outputs_[size_t(role)] = cell;
        } else if (role < 0) {
            cell->kind = SymbolEntry::UNDEF;
            cell->flags = SymbolEntry::HELD;
            inputs_[size_t(-role)] = cell;
        } else if (const SymbolEntry* p = entries[k];
                   p->kind != SymbolEntry::DARRAY && p->kind != SymbolEntry::CONSTANT) {
            // assignFrom's copy of an entry without an array into a fresh cell.
            cell->kind = p->kind;
            cell->value.word = p->value.word;
            cell->flags = p->flags;
            if (!p->hasFlag(SymbolEntry::HELD)) cell->index = p->index;
            cell->flags |= SymbolEntry::HELD;
        } else {
            cell->kind = SymbolEntry::UNDEF;
            cell->flags = SymbolEntry::HELD;
            cell->assignFrom(p);
            cell->flags |= SymbolEntry::HELD;
        }
    }
}

void CallFrame::fillLocals(const SymbolTable& prototype, int count) {
    for (int k = 0; k < count; ++k) {
        const SymbolEntry* p = prototype.entryAt(k);
        SymbolEntry* cell = locals_->entryAt(k);
        const bool own = p != nullptr && !(p->hasFlag(SymbolEntry::ARGUMENT_ALIAS) && p->argumentSlot < 0);
        if (cell != nullptr && !own) {
            locals_->placeEntry(k, nullptr);
            engine_->freeCellValue(cell);
        }
        if (p == nullptr) continue;
        if (!own) {
            // Another name of a formal argument: it is that argument's cell, when an earlier
            // position made it (a later one holds no cell of this call yet).
            const int argument = -1 - p->argumentSlot;
            cell = argument < k ? locals_->entryAt(argument) : nullptr;
            if (cell == nullptr) continue;
        } else {
            if (cell == nullptr) {
                cell = engine_->newCell();
                if (cell == nullptr) continue;
                locals_->placeEntry(k, cell);
            }
            cell->kind = SymbolEntry::UNDEF;
            cell->index = -1 - k;
            cell->flags = SymbolEntry::HELD;
        }
        if (p->kind == SymbolEntry::ARG_OUT) {
            const intptr_t a = p->value.word;
            if (a >= 1) {
                cell->kind = SymbolEntry::EMPTY;
                if (a <= declaredOutputs_) outputs_[size_t(a)] = cell;
            } else if (-a >= 1 && -a <= declaredInputs_) {
                inputs_[size_t(-a)] = cell;
            }
        } else if (cell->index == -1 - k) {
            cell->assignFrom(p);
            cell->flags |= SymbolEntry::HELD;
        }
    }
}

void CallFrame::passInputs(bool freshInputs) {
    StackQalix* stack = savedStack_;
    if (stack == nullptr) return;
    const int available = std::min(nargin_, stack->count());
    if (available <= 0) return;
    // The arguments, oldest first; those past the declared inputs take no cell.
    SymbolEntry* const* arguments = stack->topCells(available);
    const int bound = std::min(available, declaredInputs_);
    SymbolEntry* const* inputs = inputs_.data();
    for (int k = 1; k <= bound; ++k) {
        SymbolEntry* argument = arguments[k - 1];
        SymbolEntry* input = inputs[k];
        if (argument == nullptr || input == nullptr) continue;
        const bool share = !argument->hasFlag(SymbolEntry::GLOBAL);
        // An input named nargin or nargout holds its count by now: moveOrShare lets that go.
        if (share && argument != input && argument->hasFlag(SymbolEntry::HELD) && argument->holdsArray() &&
            input->kind == SymbolEntry::UNDEF &&
            (freshInputs || (input->value.word == 0 && input->source == nullptr && input->previousAlias == nullptr &&
                             input->nextAlias == nullptr))) {
            // moveOrShare's share of a named variable's array with a fresh input: linked in right
            // after the argument; only the string flag follows (the input is held, so it keeps its index).
            input->kind = argument->kind == SymbolEntry::CONSTANT ? int32_t(SymbolEntry::DARRAY) : argument->kind;
            input->value.array = argument->value.array;
            input->previousAlias = argument;
            input->nextAlias = argument->nextAlias;
            if (input->nextAlias != nullptr) input->nextAlias->previousAlias = input;
            argument->nextAlias = input;
            input->flags = (input->flags & ~uint32_t(SymbolEntry::STRING | SymbolEntry::UNASSIGNED)) |
                           (argument->flags & SymbolEntry::STRING);
            if (!freshInputs && !input->hasFlag(SymbolEntry::HELD)) input->index = argument->index;
        } else {
            input->moveOrShare(argument, share);
            input->flags &= ~uint32_t(SymbolEntry::UNASSIGNED);
        }
    }
    for (int k = 0; k < available; ++k) {
        SymbolEntry* argument = stack->pop();
        // A named variable stays with its table.
        if (argument != nullptr && !argument->hasFlag(SymbolEntry::HELD)) engine_->releaseCell(argument);
    }
}

void CallFrame::dropAboveBase(StackQalix* stack) {
    while (stack->count() > stackBase_) engine_->releaseCell(stack->pop());
}

void CallFrame::releaseLocals() {
    dropReferencesToLocals();
    locals_->clearAllSlots();
    delete locals_;
}

void CallFrame::returnListedOutputs(StackQalix* stack) {
    const int d = declaredOutputs_;
    if (nargout_ >= requestAll) {
        for (int k = d; k >= 1; --k) pushOutput(stack, k);
    } else {
        int wanted = nargout_;
        while (d < wanted) {
            pushOutput(stack, 0);
            --wanted;
        }
        for (int k = wanted; k >= 1; --k) pushOutput(stack, k);
    }
}

void CallFrame::tieToGlobal(int position, SymbolEntry* global) {
    if (locals_ == nullptr || global == nullptr) return;
    SymbolEntry* own = locals_->entryAt(position);
    if (own == nullptr || own == global) return;
    for (const auto& t : tied_)
        if (t.first == position) {
            // Tied already (to a variable of that name entered since): the own cell stays kept.
            locals_->placeEntry(position, global);
            return;
        }
    tied_.emplace_back(position, own);
    locals_->placeEntry(position, global);
}

void CallFrame::takeTiedOutputs() {
    if (locals_ == nullptr) return;
    for (const auto& [position, own] : tied_) {
        for (size_t k = 1; k < outputs_.size(); ++k) {
            if (outputs_[k] != own) continue;
            const SymbolEntry* global = locals_->entryAt(position);
            // A global never given a value hands back what an unassigned output does.
            if (global == nullptr || global->kind == SymbolEntry::UNDEF) break;
            own->assignFrom(global);
            // A copy: the caller's cell shares nothing with the global and is no global itself.
            own->flags = SymbolEntry::HELD | (global->flags & SymbolEntry::STRING);
            break;
        }
    }
}

SymbolEntry* CallFrame::addLocal(const char* name) {
    if (locals_ == nullptr || function_ == nullptr || function_->table == nullptr) return nullptr;
    SymbolTable* prototype = function_->table;
    SymbolEntry* entry = prototype->install(name, SymbolEntry::UNDEF, 0);
    if (entry == nullptr) return nullptr;
    const int position = -1 - entry->index;
    // This call's table shares the prototype's keys: it takes their count, the new slot its cell
    // (one the table holds there already serves).
    locals_->copyListsFrom(*prototype);
    SymbolEntry* cell = locals_->entryAt(position);
    if (cell == nullptr) {
        cell = engine_->newCell();
        if (cell == nullptr) return nullptr;
        locals_->placeEntry(position, cell);
    }
    cell->releaseValue();
    cell->kind = SymbolEntry::UNDEF;
    cell->flags = SymbolEntry::HELD;
    cell->index = entry->index;
    return cell;
}

void CallFrame::untieGlobals() {
    if (locals_ != nullptr) {
        for (auto it = tied_.rbegin(); it != tied_.rend(); ++it) locals_->placeEntry(it->first, it->second);
    }
    tied_.clear();
}

void CallFrame::restore() {
    untieGlobals();
    dropReferencesToLocals();
    ExecFrame::restore();
    endOfCall();
}

void CallFrame::dropQueuedLocals() {
    // Every statement of a body shows what it queued; a body cut short (only damaged code
    // ends one between an assignment and its display) leaves its locals queued, an output
    // among them that is the caller's temporary by now. They go with the call.
    std::vector<SymbolEntry*>* list = engine_->printList.get();
    if (list != nullptr && list->size() > printListMark_) list->resize(printListMark_);
}

void CallFrame::forgetValueRecord() {
    QalixValueRecord& record = engine_->valueRecord;
    record.type = QalixTypeUndefined;
    record.rows = 0;
    record.cols = 0;
    record.data = nullptr;
}

void CallFrame::dropReferencesToLocals() {
    if (locals_ == nullptr) return;
    dropQueuedLocals();
    // A value record filled from a local would point into freed storage once the table goes.
    QalixValueRecord& record = engine_->valueRecord;
    if (record.data == nullptr) return;
    for (int k = 0; k < locals_->count(); ++k) {
        const SymbolEntry* cell = locals_->entryAt(k);
        if (cell == nullptr || !cell->hasFlag(SymbolEntry::HELD) || cell->array() == nullptr) continue;
        if (DoubleArray::dataOf(cell->array()) == record.data) {
            forgetValueRecord();
            break;
        }
    }
}
