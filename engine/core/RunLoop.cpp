// The run loop: executes code words. If and while blocks run by calling the
// loop again, so a control word (STOP, BREAK, RETURN) travels to the level that
// consumes it; for loops (a few deep) the loop runs itself, a pass ending at
// the first control word its body reaches, as a run of the body would end.
// So does the body of a called user function (a few calls deep): the callee's
// frame is pushed and the loop goes on in its code until the first control
// word at its level, or an error, finishes the call as a nested run's end
// would; the traceback, the loops ended and the value record are the same.
// Words read from code are never trusted to index the table: numbers without
// a row are refused, as are symbol words outside their table.
//
// The words every scalar statement is made of (variable, constant, arithmetic,
// assignment, display pop, the relation words while no relation exists, the
// end of a pass) run in their common case in a short loop that keeps the
// counter, the word array and the pending count in registers; anything else
// goes to runWord, which runs one word the general way, through its row's
// handler (a call of a user function runs its handler from the short loop,
// sparing the call that detour). Which rows have a short way is named in the opcode list beside
// each row's handler and argument. The short loop reads each word's form from
// the decoded copy its code array keeps (DecodedCode), and the padding past
// the end of every code array, which reads as STOP, spares it bounds tests.
//
// The short ways do not touch the operand stack: the operands they push wait
// in a short list of pending operands, a variable as its cell and a real
// scalar result as a bare double (with the string flag it would carry), and a
// chain of arithmetic words folds into one result without making a cell.
// Before any handler runs, at the end of a block and on an error, the pending
// operands are settled onto the operand stack as the words would have left
// them, so handlers never see the difference.
#include <algorithm>
#include <cstring>

#include "engine/core/CharacterCodes.h"
#include "engine/core/CodeWords.h"
#include "engine/core/DecodedCode.h"
#include "engine/core/DoubleArray.h"
#include "engine/core/ErrorMessages.h"
#include "engine/core/ForLoop.h"
#include "engine/core/FrameStack.h"
#include "engine/core/MachineContainr.h"
#include "engine/core/NumericArray.h"
#include "engine/core/OpcodeTable.h"
#include "engine/core/QalixProgram.h"
#include "engine/core/RunLoopInline.h"
#include "engine/core/RunState.h"
#include "engine/core/StackQalix.h"
#include "engine/core/SymbolEntry.h"
#include "engine/core/SymbolTable.h"

using namespace CodeWords;

namespace {
constexpr int phaseStoppedOnError = 3;
// The real scalar a pending operand stands for, when arithmetic may read it
// without touching its cell: a bare scalar, or a held cell (never changed or
// released by arithmetic) holding a real 1 x 1 array.
[[gnu::always_inline]] inline bool pendingScalar(const RunState::Pending& p, double& x, uint32_t& stringFlag) {
    if (p.cell == nullptr) {
        x = p.value;
        stringFlag = p.stringFlag;
        return true;
    }
    if (!p.cell->hasFlag(SymbolEntry::HELD)) return false;
    const double* e = runloop::realScalarOf(p.cell);
    if (e == nullptr) return false;
    x = *e;
    stringFlag = p.cell->flags & SymbolEntry::STRING;
    return true;
}
}  // namespace

int QalixProgram::codeWord(int index, const MachineContainr* container) {
    const MachineContainr* code = container != nullptr ? container : runningCode;
    if (index == -1) index = programCounter++;
    if (code == nullptr) return STOP;
    // Reading past the code gives STOP, so a truncated block ends instead of running on.
    if (index < 0 || index >= code->capacity()) return STOP;
    return code->words()[index];
}

SymbolEntry* QalixProgram::nextOperandCell() {
    return nextCell();
}

// The result of a scalar operation whose operands are both held (kept out of
// line, so the common path stays short).
void QalixProgram::pushFreshScalar(SymbolEntry* left, SymbolEntry* right, double z, uint32_t stringFlag) {
    StackQalix* stack = currentStack;
    stack->pop();
    stack->pop();
    DoubleArray* a = newRealMatrix(1, 1);
    SymbolEntry* result = a != nullptr ? newValueCell(SymbolEntry::DARRAY, a, false) : nullptr;
    if (result == nullptr) {
        setErrorCode(errorOperationFailed);
        stack->push(result);
        releaseCell(left);
        releaseCell(right);
        return;
    }
    runloop::becomeResult(result, static_cast<DoubleArray*>(result->value.array)->matrix().data(), z, stringFlag);
    stack->push(result);
    releaseTemporary(left);
    releaseTemporary(right);
}

void QalixProgram::dispatchOpcode(int op) {
    if (op < 0 || op >= opcodeCount || opcodeTable == nullptr) {
        setErrorCode(errorMethodNumber);
        return;
    }
    const OpcodeEntry& row = opcodeTable[op];
    if (row.name != nullptr && row.name[0] != 0) currentOperation = op;
    (this->*row.handler)(row.argument);
}

const DecodedCode* QalixProgram::decodeCode(MachineContainr* code) {
    if (code == nullptr || code->words() == nullptr) return nullptr;
    // Out of memory the code runs word by word the general way.
    std::unique_ptr<DecodedCode> fresh = DecodedCode::make(*code, inlineWords);
    const DecodedCode* d = fresh.get();
    code->setDecoded(std::move(fresh));
    return d;
}

void QalixProgram::classifyInlineWords() {
    static_assert(sizeof inlineWords == 256 && OpcodeTable::count <= 256, "a form for every row");
    std::memset(inlineWords, NotARow, sizeof inlineWords);
    const int n = opcodeTable != nullptr ? std::min(opcodeCount, int(sizeof inlineWords)) : 0;
    for (int op = 0; op < n; ++op) inlineWords[op] = uint8_t(opcodeTable[op].shortWay);
}

// Inline: every call whose body a run runs ends here once.
[[gnu::always_inline]] inline bool QalixProgram::endCall(RunState& st, int32_t& result) {
    RunState::Call& call = st.calls[--st.callDepth];
    st.loopBase = call.loopBase;
    if (!call.debug && errorCode.load(std::memory_order_relaxed) == 0) {
        // finishCall's way without an error or a debugging host.
        call.frame->returnOutputs();
        copyTraceName(traceName, call.savedTrace);
        frameStack->pop();
    } else {
        finishCall(call.frame, call.debug, call.savedTrace);
    }
    if (errorCode.load(std::memory_order_relaxed) == 0) return true;
    result = CodeWords::STOP;
    return stopRun(st, result);
}

int QalixProgram::run(int start) {
    RunState st;
    int pc = start;
    // The value record of a statement that assigned one variable and ended with the display
    // pop is filled when this run next leaves its inline words or touches the print list:
    // until then nothing can read the record or let the variable go, and a later statement's
    // fill would overwrite it. A loop of such statements fills it once. It stays deferred into
    // the body of a call this run runs (a callee's first statement overwrites it most often):
    // carriedCell is that variable and carriedTable its table while the record is unfilled.
    SymbolEntry* deferredRecord = nullptr;
    const SymbolEntry* carriedCell = nullptr;
    SymbolTable* carriedTable = nullptr;
    auto deferredTable = [&]() { return deferredRecord == carriedCell ? carriedTable : currentTable; };
    auto fillDeferredRecord = [&]() {
        SymbolEntry* cell = deferredRecord;
        SymbolTable* table = deferredTable();
        deferredRecord = nullptr;
        carriedCell = nullptr;
        if (!recordVariable(cell, table)) {
            // fillValueRecord names a local by the current table: for a moment, the variable's.
            SymbolTable* running = currentTable;
            currentTable = table;
            printList->push_back(cell);
            fillValueRecord(0);
            currentTable = running;
        }
    };
    // runWord takes its counter by address: a copy of pc goes to it, so that pc itself never
    // escapes and stays in a register through the inline words instead of being stored at
    // every step.
    int32_t result = STOP;
    auto runWordAt = [&](int& counter) __attribute__((always_inline)) {
        int at = counter;
        result = STOP;
        const bool more = runWord(st, at, result);
        counter = at;
        return more;
    };
    for (;;) {
        // The inline words keep the counter, the word array and its decoded form in registers.
        // A handler may switch the running code (calls restore theirs) or change it (feval
        // patches), so all three are read again after every word run out of line.
        const DecodedCode* decoded =
            runningCode != nullptr ? static_cast<const DecodedCode*>(runningCode->decoded()) : nullptr;
        if (decoded == nullptr || decoded->formTable != inlineWords) decoded = decodeCode(runningCode);
        // Past the end the padding reads as STOP: from a counter inside the code, the inline
        // words never read beyond it. Any other counter goes to runWord.
        const uint32_t size = decoded != nullptr ? uint32_t(runningCode->capacity()) : 0;
        if (decoded == nullptr || uint32_t(pc) >= size) {
            if (!runWordAt(pc)) {
                if (!endCallAfterWord(st, result)) return result;
                pc = programCounter;
            }
            continue;
        }
        const int32_t* words = runningCode->words();
        const uint8_t* forms = decoded->forms.data();
        // The cells of both tables, as symbolCell reads them: none of the inline words stores
        // a name, and a yield to the host, which might, is followed by a fresh read.
        SymbolEntry* const* globalCells = nullptr;
        SymbolEntry* const* localCells = nullptr;
        uint32_t globalCount = 0;
        uint32_t localCount = 0;
        auto readTables = [&]() __attribute__((always_inline)) {
            const SymbolTable* global = globalTable.get();
            globalCells = global != nullptr ? global->slotData() : nullptr;
            globalCount = global != nullptr ? uint32_t(global->slotCount()) : 0;
            localCells = currentTable != nullptr ? currentTable->slotData() : nullptr;
            localCount = currentTable != nullptr ? uint32_t(currentTable->slotCount()) : 0;
        };
        readTables();
        auto cellOf = [&](int32_t word) __attribute__((always_inline)) -> SymbolEntry* {
            if (word >= 0) return uint32_t(word) < globalCount ? globalCells[word] : nullptr;
            const uint32_t position = uint32_t(-1 - word);
            return position < localCount ? localCells[position] : nullptr;
        };
        // The word being run is named for an error's text, which nothing reads while the
        // inline words run: they keep its position in a register and name it only before
        // anything that could read it or set an error runs.
        int opAt = -1;
        auto nameOperation = [&]() __attribute__((always_inline)) {
            if (opAt >= 0) currentOperation = words[opAt];
            opAt = -1;
        };
        // The common cases of the inline words, each done whole or not begun: anything else
        // is left to runWord, which runs the word from its start. The pending count is kept
        // in a register meanwhile.
        int depth = st.depth;
        // z is the newest pending operand, not yet stored: the arithmetic words that follow
        // at pc take it as their right operand while the value left of it is a scalar too,
        // so a chain of them stores one result.
        auto foldArithmetic = [&](double z, uint32_t flags) __attribute__((always_inline)) {
            for (;;) {
                const uint8_t f = forms[pc];
                double x, r;
                uint32_t fx;
                if (f < ScalarArithmetic || f >= NotARow || depth < 2 || !pendingScalar(st.pending[depth - 2], x, fx) ||
                    !runloop::scalarElementwise(f - ScalarArithmetic, x, z, r))
                    break;
                opAt = pc;
                z = r;
                flags |= fx;
                --depth;
                ++pc;
            }
            st.pending[depth - 1] = RunState::Pending{nullptr, z, flags};
        };
        // A pending scalar (in slot valueSlot, the newest then) into a variable holding a real
        // scalar of its own, as assignRealScalar does it for a temporary cell, by the assign
        // word at assignAt; the operands are gone after it. False, nothing touched, outside
        // that case. The scalar may be a variable's (z = k): the copy of its array that the
        // assignment would give z is a real 1 x 1 with the same element and string flag, which
        // is what z's own element takes here.
        auto assignScalar = [&](SymbolEntry* target, int valueSlot, int assignAt) __attribute__((always_inline)) {
            double x;
            uint32_t stringFlag;
            if (!pendingScalar(st.pending[valueSlot], x, stringFlag) || target->hasFlag(SymbolEntry::RESCANS_PATH) ||
                printList == nullptr)
                return false;
            double* to = runloop::soleRealScalar(target);
            if (to == nullptr) {
                // A variable holding nothing (a fresh output, say) takes a 1 x 1 array of its
                // own, as the temporary's array would move into it.
                if ((target->kind != SymbolEntry::UNDEF && target->kind != SymbolEntry::EMPTY) ||
                    target->value.word != 0 || target->previousAlias != nullptr || target->nextAlias != nullptr ||
                    target->source != nullptr)
                    return false;
                DoubleArray* a = newScalarArray();
                if (a == nullptr) return false;
                target->value.array = a;
                to = a->matrix().data();
            }
            opAt = assignAt;
            depth = valueSlot;
            // A temporary's index is 0.
            runloop::storeRealScalar(target, to, x, stringFlag, 0);
            pc = assignAt + 1;
            // The statement's usual end follows: the display pop, which would find this
            // variable queued alone, and the relation word. Both run here.
            if (printList->empty() && forms[pc] == DisplayPop) {
                deferredRecord = target;
                opAt = pc;
                ++pc;
                if (forms[pc] == StepOverOperand && !relationsLive) {
                    opAt = pc;
                    pc += 2;
                }
            } else {
                nameOperation();
                if (deferredRecord != nullptr) fillDeferredRecord();
                printList->push_back(target);
            }
            return true;
        };
        // The value on the operand stack already (a call's result, say) into target by the
        // assign word at assignAt: the target joins it there, as runWord would put it, for the
        // assignment's own short way; outside that (false), runWord runs the assignment on that
        // stack from assignAt.
        auto assignFromStack = [&](SymbolEntry* target, int assignAt) __attribute__((always_inline)) {
            nameOperation();
            if (deferredRecord != nullptr) fillDeferredRecord();
            depth = 0;
            currentOperation = words[assignAt];
            // Followed by the display pop, which would find the variable queued alone, it is
            // not queued: its record is deferred as for a scalar's assignment. The target goes
            // onto the stack only for runWord's way.
            SymbolEntry* unqueued = nullptr;
            if (!assignRealScalarCells(target, currentStack->peek(1), 1,
                                       forms[assignAt + 1] == DisplayPop ? &unqueued : nullptr)) {
                currentStack->push(target);
                pc = assignAt;
                return false;
            }
            pc = assignAt + 1;
            if (unqueued != nullptr) {
                deferredRecord = unqueued;
                opAt = pc;
                ++pc;
                if (forms[pc] == StepOverOperand && !relationsLive) {
                    opAt = pc;
                    pc += 2;
                }
            }
            return true;
        };
        bool called = false;
        for (;;) {
            const int at = pc;
            const uint8_t form = forms[at];
            // Control words first: every pass of a loop and the end of every body reaches one.
            if (form == NotARow && depth == 0 && isControlWord(words[at]) &&
                errorCode.load(std::memory_order_relaxed) == 0) {
                const int32_t op = words[at];
                if (st.loopDepth == st.loopBase) {
                    // The end of the block: the control word goes to the level that consumes it,
                    // or ends the call whose body this run runs. (The end of every call's body:
                    // its record takes the short way here, before the caller's table is back.)
                    nameOperation();
                    if (deferredRecord != nullptr && recordVariable(deferredRecord, deferredTable())) {
                        deferredRecord = nullptr;
                        carriedCell = nullptr;
                    }
                    if (deferredRecord != nullptr) fillDeferredRecord();
                    programCounter = at + 1;
                    if (st.callDepth == 0) return op;
                    if (!endCall(st, result)) return result;
                    pc = programCounter;
                    called = true;
                    break;
                }
                // The end of a pass of a loop this run runs: the next pass, when there is one.
                if (op == BREAKWORD || op == RETURNWORD) break;
                ForLoop& loop = st.loops[st.loopDepth - 1];
                if (statementNotify != 0) {
                    nameOperation();
                    yieldAfterPass(loop.yields);
                    if (errorCode.load(std::memory_order_relaxed) != 0) break;
                    readTables();
                }
                if (uint32_t(loop.body) >= size || !startPassInPlace(loop)) break;
                loop.yields = yieldCount;
                pc = loop.body;
            } else if (form == PushVariable) {
                SymbolEntry* cell = cellOf(words[at + 1]);
                if (cell == nullptr || depth == RunState::pendingLimit) break;
                opAt = at;
                st.pending[depth++].cell = cell;
                pc = at + 2;
            } else if (form == StepOverOperand) {
                // While relations exist the relation words act: their handler runs them.
                if (relationsLive) break;
                opAt = at;
                pc = at + 2;
                // An assignment opens with its target's relation word, then pushes the target
                // and assigns: the three run here at once when the assignment takes its short way.
                if (depth >= 1 && forms[pc] == PushVariable && forms[pc + 2] == AssignValue) {
                    if (SymbolEntry* cell = cellOf(words[pc + 1])) assignScalar(cell, depth - 1, pc + 2);
                } else if (depth == 0 && forms[pc] == PushVariable && forms[pc + 2] == AssignValue) {
                    // The value is on the operand stack (a call's result, say).
                    SymbolEntry* cell = cellOf(words[pc + 1]);
                    if (cell != nullptr && !cell->hasFlag(SymbolEntry::RESCANS_PATH) && !assignFromStack(cell, pc + 2))
                        break;
                }
            } else if (form == PushRealConstant) {
                if (int64_t(at) + 3 > int64_t(size) || depth == RunState::pendingLimit) break;
                opAt = at;
                const double x = realConstant(words[at + 1], words[at + 2]);
                ++depth;
                pc = at + 3;
                foldArithmetic(x, 0);
            } else if (form >= ScalarArithmetic && form < NotARow) {
                double x, y, z;
                uint32_t fx, fy;
                const int d = depth;
                if (d < 2 || !pendingScalar(st.pending[d - 2], x, fx) || !pendingScalar(st.pending[d - 1], y, fy) ||
                    !runloop::scalarElementwise(form - ScalarArithmetic, x, y, z))
                    break;
                opAt = at;
                depth = d - 1;
                pc = at + 1;
                foldArithmetic(z, fx | fy);
            } else if (form == AssignValue) {
                if (depth >= 2 && st.pending[depth - 1].cell != nullptr &&
                    assignScalar(st.pending[depth - 1].cell, depth - 2, at)) {
                } else if (depth == 1 && st.pending[0].cell != nullptr &&
                           !st.pending[0].cell->hasFlag(SymbolEntry::RESCANS_PATH)) {
                    if (!assignFromStack(st.pending[0].cell, at)) break;
                } else {
                    break;
                }
            } else if (form == DisplayPop) {
                nameOperation();
                if (deferredRecord != nullptr) fillDeferredRecord();
                if (!recordQueuedVariable()) break;
                opAt = at;
                pc = at + 1;
            } else if (form == UserCall) {
                // A call runs from here, as runWord would run its handler with the operands
                // settled; the callee's body leaves the code and the tables to be read again.
                nameOperation();
                // A deferred record goes into a compiled function's body unfilled; anything else
                // the call may run (a module function, a function file compiled, a debugging
                // host) sees it filled, as before any other general word.
                SymbolEntry* callee = cellOf(words[at + 1]);
                const bool inlineBody =
                    st.callDepth < RunState::callLimit && statementNotify == 0 && runsCompiledBody(callee);
                if (deferredRecord != nullptr && !inlineBody) fillDeferredRecord();
                // The arguments are most often variables: their cells go onto the stack as
                // settle would put them, without the call.
                int cells = 0;
                while (cells < depth && st.pending[cells].cell != nullptr) ++cells;
                if (cells == depth) {
                    for (int k = 0; k < depth; ++k) currentStack->push(st.pending[k].cell);
                    st.depth = 0;
                } else {
                    st.depth = depth;
                    settle(st, false);
                }
                depth = 0;
                if (errorCode.load(std::memory_order_relaxed) != 0) break;
                const int32_t op = words[at];
                currentOperation = op;
                programCounter = at + 1;
                static_assert(sizeof RunState::Call::savedTrace >= sizeof traceName, "room for a trace name");
                if (inlineBody) {
                    // The callee's body runs here, from its first word, as a nested run would run
                    // it; its end (or an error) finishes the call.
                    RunState::Call& call = st.calls[st.callDepth];
                    if (deferredRecord != nullptr && deferredRecord != carriedCell) {
                        carriedCell = deferredRecord;
                        carriedTable = currentTable;
                    }
                    programCounter = at + 4;
                    CallFrame* frame = enterBody(callee, words[at + 1], words[at + 2], words[at + 3], call.debug,
                                                 call.savedTrace);
                    if (frame != nullptr && callDepth > FrameStack::capacity) {
                        setErrorCode(errorStackTooDeep);
                        finishCall(frame, call.debug, call.savedTrace);
                        frame = nullptr;
                    }
                    if (frame == nullptr) {
                        // The call failed before its body: the record as the general way leaves it.
                        if (deferredRecord != nullptr) fillDeferredRecord();
                        pc = programCounter;
                        if (errorCode.load(std::memory_order_relaxed) != 0) {
                            result = STOP;
                            stopRun(st, result);
                            return result;
                        }
                    } else {
                        call.frame = frame;
                        call.loopBase = st.loopBase;
                        st.loopBase = st.loopDepth;
                        ++st.callDepth;
                        pc = 0;
                    }
                    called = true;
                    break;
                }
                (this->*opcodeTable[op].handler)(opcodeTable[op].argument);
                pc = programCounter;
                if (errorCode.load(std::memory_order_relaxed) != 0) {
                    result = STOP;
                    stopRun(st, result);
                    return result;
                }
                // Most often the caller's code comes back as it was: the run goes on in it, the
                // tables read again (the callee may have stored names).
                if (runningCode != nullptr && static_cast<const DecodedCode*>(runningCode->decoded()) == decoded &&
                    decoded->formTable == inlineWords && runningCode->words() == words &&
                    uint32_t(runningCode->capacity()) == size && uint32_t(pc) < size) {
                    readTables();
                    continue;
                }
                called = true;
                break;
            } else {
                break;
            }
        }
        nameOperation();
        st.depth = depth;
        // Into or out of a call's body: a record still deferred goes into the callee's body.
        if (called) continue;
        if (deferredRecord != nullptr) fillDeferredRecord();
        if (!runWordAt(pc)) {
            if (!endCallAfterWord(st, result)) return result;
            pc = programCounter;
        }
    }
}

bool QalixProgram::endCallAfterWord(RunState& st, int32_t& result) {
    // runWord ended the level: a run's own end, or the end of a body this run runs (an error
    // has finished every such call already).
    if (st.callDepth == 0 || errorCode.load(std::memory_order_relaxed) != 0) return false;
    return endCall(st, result);
}

void QalixProgram::settle(RunState& st, bool dropScalars) {
    // Oldest first. On an error the scalars are dropped: the stack is about to be cleared,
    // which would release them anyway.
    for (int k = 0; k < st.depth; ++k) {
        const RunState::Pending& p = st.pending[k];
        if (p.cell != nullptr) {
            currentStack->push(p.cell);
        } else if (!dropScalars) {
            SymbolEntry* cell = newScalarTemporary(p.value);
            if (cell == nullptr) {
                setErrorCode(errorOperationFailed);
                continue;
            }
            cell->flags |= p.stringFlag;
            currentStack->push(cell);
        }
    }
    st.depth = 0;
}

bool QalixProgram::runWord(RunState& st, int& pc, int32_t& result) {
    programCounter = pc;
    const int32_t op = codeWord(-1);
    const uint8_t form = uint32_t(op) < sizeof inlineWords ? inlineWords[op] : uint8_t(NotARow);
    if (form != NotARow) currentOperation = op;
    bool handled = false;
    switch (form) {
    case PushVariable:
        if (SymbolEntry* cell = nextCell()) {
            if (st.depth == RunState::pendingLimit) settle(st, false);
            st.pending[st.depth++].cell = cell;
        }
        handled = true;
        break;
    case ScalarArithmetic + 0:
    case ScalarArithmetic + 1:
    case ScalarArithmetic + 2:
    case ScalarArithmetic + 3:
    case ScalarArithmetic + 4:
    case ScalarArithmetic + 5:
        settle(st, false);
        handled = errorCode.load(std::memory_order_relaxed) != 0 || scalarArithmetic(form - ScalarArithmetic);
        break;
    case AssignValue:
        settle(st, false);
        handled = errorCode.load(std::memory_order_relaxed) != 0 || assignRealScalar(0);
        break;
    case DisplayPop:
        // The display pop reads the print list, never the operand stack.
        fillValueRecord(0);
        handled = true;
        break;
    case ForBlock:
        if (st.loopDepth == RunState::loopLimit) break;
        settle(st, false);
        if (errorCode.load(std::memory_order_relaxed) != 0) return stopRun(st, result);
        if (codeWord(-1) == 0) {
            // The range is known to be empty: straight to the code after the loop.
            forNone(programCounter - 2);
        } else if (st.loops[st.loopDepth] = ForLoop{}; beginFor(programCounter - 2, st.loops[st.loopDepth])) {
            ++st.loopDepth;
            passOrEnd(st, true);
        }
        handled = true;
        break;
    case NotARow:
        settle(st, false);
        if (!isControlWord(op)) {
            setErrorCode(errorMethodNumber);
            return stopRun(st, result);
        }
        if (errorCode.load(std::memory_order_relaxed) != 0) return stopRun(st, result);
        if (st.loopDepth == st.loopBase) {
            result = op;
            return false;
        }
        if (op == RETURNWORD) {
            // Handed on through every loop of the level, as each loop's handler hands it on.
            while (st.loopDepth > st.loopBase) endFor(st.loops[--st.loopDepth]);
            result = op;
            return false;
        }
        passOrEnd(st, op != BREAKWORD);
        handled = true;
        break;
    default:
        break;
    }
    if (!handled && errorCode.load(std::memory_order_relaxed) == 0) {
        // The row's handler, with the operand stack as the words before it left it.
        settle(st, false);
        if (errorCode.load(std::memory_order_relaxed) == 0) (this->*opcodeTable[op].handler)(opcodeTable[op].argument);
    }
    pc = programCounter;
    if (errorCode.load(std::memory_order_relaxed) != 0) return stopRun(st, result);
    return true;
}

void QalixProgram::passOrEnd(RunState& st, bool another) {
    ForLoop& loop = st.loops[st.loopDepth - 1];
    if (another) {
        // An abort from the yield leaves the loop to the error's way out.
        yieldAfterPass(loop.yields);
        if (errorCode.load(std::memory_order_relaxed) != 0) return;
    }
    if (another && startPass(loop)) {
        loop.yields = yieldCount;
        programCounter = loop.body;
        return;
    }
    // A break, the last pass done, or a variable that could not take its column (error set).
    endFor(loop);
    --st.loopDepth;
    programCounter = loop.after;
}

bool QalixProgram::stopRun(RunState& st, int32_t& result) {
    // The level the error stopped stops; then, as each loop's handler would end its loop and
    // hand the error to the level around it, so does each loop still running.
    // A call whose body this run runs ends after its own loops, with its traceback line, and
    // the error goes on to its caller's level, as a nested run's would.
    settle(st, true);
    for (;;) {
        notifyPhase(nullptr, phaseStoppedOnError);
        if (currentStack != nullptr) currentStack->clear();
        while (st.loopDepth > st.loopBase) {
            endFor(st.loops[--st.loopDepth]);
            programCounter = st.loops[st.loopDepth].after;
            notifyPhase(nullptr, phaseStoppedOnError);
            if (currentStack != nullptr) currentStack->clear();
        }
        if (st.callDepth == 0) break;
        RunState::Call& call = st.calls[--st.callDepth];
        st.loopBase = call.loopBase;
        finishCall(call.frame, call.debug, call.savedTrace);
    }
    result = STOP;
    return false;
}

int QalixProgram::commandWord(const NumericArray* value, int start, int end, char* buf, int limit) {
    auto at = [value](int k) { return characterOfCode(value->realAt(-1, k)); };
    int k = start;
    while (k < end && (at(k) == ' ' || at(k) == '\t' || at(k) == 0)) ++k;
    int n = 0;
    while (k < end) {
        const char c = at(k);
        if (c == ' ' || c == '\t' || c == 0) break;
        if (n < limit + 1) buf[n++] = c;
        ++k;
    }
    buf[n] = 0;
    return k;
}

void QalixProgram::opCommand(int argument) {
    if (argument == -1) {
        setErrorCode(errorCallWithoutArguments);
        detailText[0] = 0;
        return;
    }
    SymbolEntry* command = nextOperandCell();
    if (command == nullptr) return;
    intptr_t n = command->value.word;
    if (n < 0 || n > INT32_MAX || (n & controlMask) != 0) {
        currentOperation = int(n);
        setErrorCode(errorMethodNumber);
        return;
    }
    dispatchOpcode(int(n));
}
