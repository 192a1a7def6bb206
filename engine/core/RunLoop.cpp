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
// end of a pass) run in their common case by their short ways (ShortLoop, one
// member per form), in a short loop that keeps the counter, the word array and
// the pending count in registers; anything else goes to runWord, which runs
// one word the general way, through its row's handler (a call of a user
// function runs its handler from the short loop, sparing the call that
// detour). Which rows have a short way is named in the opcode list beside each
// row's handler and argument. The short loop reads each word's form from the
// decoded copy its code array keeps (DecodedCode), and the padding past the
// end of every code array, which reads as STOP, spares it bounds tests.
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
#include "engine/core/ShortLoop.h"
#include "engine/core/StackQalix.h"
#include "engine/core/SymbolEntry.h"
#include "engine/core/SymbolTable.h"

using namespace CodeWords;

int QalixProgram::codeWord(int index, const MachineContainr* container) {
    const MachineContainr* code = container != nullptr ? container : runningCode;
    if (index == -1) index = programCounter++;
    if (code == nullptr) return STOP;
    // Reading past the code gives STOP, so a truncated block ends instead of running on.
    if (index < 0 || index >= code->capacity()) return STOP;
    return code->words()[index];
}

SymbolEntry* QalixProgram::nextOperandCell() { return nextCell(); }

bool QalixProgram::assignAfterReads(SymbolEntry* target, SymbolEntry* value, int operands, SymbolEntry** unqueued) {
    detachReads(target, operands);
    return assignRealScalarCells(target, value, operands, unqueued);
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
    if (!call.frame->told() && errorCode.load(std::memory_order_relaxed) == 0) {
        // finishCall's way without an error or a leaving to tell.
        call.frame->returnOutputs();
        copyTraceName(traceName, call.savedTrace);
        frameStack->pop();
    } else {
        finishCall(call.frame, call.savedTrace);
    }
    if (errorCode.load(std::memory_order_relaxed) == 0) return true;
    result = CodeWords::STOP;
    return stopRun(st, result);
}

int QalixProgram::run(int start) {
    RunState st;
    ShortLoop loop(*this, st, start);
    for (;;) {
        if (loop.enter()) {
            const ShortLoop::Step step = loop.runWords();
            if (step == ShortLoop::Finish) return loop.result;
            // Into or out of a call's body: a record still deferred goes into the callee's body.
            if (step == ShortLoop::Reenter) continue;
            if (loop.deferredRecord != nullptr) loop.fillDeferredRecord();
        }
        // The word at pc the general way. runWord takes its counter by address: a copy goes
        // to it, so that the loop's own counter never escapes and stays in a register
        // through the short ways instead of being stored at every step.
        int at = loop.pc;
        int32_t result = STOP;
        if (!runWord(st, at, result)) {
            if (!endCallAfterWord(st, result)) return result;
            at = programCounter;
        }
        loop.pc = at;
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
            pushRead(p.cell);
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
        notifyStopped();
        if (currentStack != nullptr) currentStack->clear();
        while (st.loopDepth > st.loopBase) {
            endFor(st.loops[--st.loopDepth]);
            programCounter = st.loops[st.loopDepth].after;
            notifyStopped();
            if (currentStack != nullptr) currentStack->clear();
        }
        if (st.callDepth == 0) break;
        RunState::Call& call = st.calls[--st.callDepth];
        st.loopBase = call.loopBase;
        finishCall(call.frame, call.savedTrace);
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
    if ((command->flags & shadowMask()) != 0 && builtinNamesVariable(command)) return;
    intptr_t n = command->value.word;
    if (n < 0 || n > INT32_MAX || (n & controlMask) != 0) {
        currentOperation = int(n);
        setErrorCode(errorMethodNumber);
        return;
    }
    dispatchOpcode(int(n));
}
