// ShortLoop - the run loop's short ways: the common case of each form of the
// words a scalar statement is made of (variable, constant, arithmetic,
// assignment, display pop, the relation words while no relation exists, the
// end of a pass or of a block, the call of a user function), each a member of
// its own, and the registers they share.
//
// One ShortLoop lives through a run (QalixProgram::run). It keeps the counter,
// the word array with its decoded forms, the tables' cells and the pending
// count where the compiler can hold them in registers: every member that
// touches them is inline and nothing takes the address of the object or of a
// member, so after inlining they are plain locals of run.
//
// A short way is done whole or not begun. It answers Next when the word ran
// (pc at the next word), Leave when the word is not its case (runWord then
// runs it from its start, the pending operands settled), Reenter when the
// running code changed (a call's body entered or left) and Finish when the run
// ends, answering result. The operands the short ways push wait in the run's
// pending list (RunState) and never touch the operand stack.
#pragma once

#include <cstdint>

#include "engine/core/CodeWords.h"
#include "engine/core/DecodedCode.h"
#include "engine/core/DoubleArray.h"
#include "engine/core/ErrorMessages.h"
#include "engine/core/ForLoop.h"
#include "engine/core/FrameStack.h"
#include "engine/core/MachineContainr.h"
#include "engine/core/OpcodeTable.h"
#include "engine/core/QalixProgram.h"
#include "engine/core/RunLoopInline.h"
#include "engine/core/RunState.h"
#include "engine/core/StackQalix.h"
#include "engine/core/SymbolEntry.h"
#include "engine/core/SymbolTable.h"

class ShortLoop {
public:
    // What a short way did (above).
    enum Step : uint8_t { Next, Leave, Reenter, Finish };

    ShortLoop(QalixProgram& engine, RunState& state, int start) : e(engine), st(state), pc(start) {}

    // Reads the running code, decoding it when its forms are missing or stale, and the
    // tables. False when the word at pc has no short way to take (no decoded form, or pc
    // outside the code): runWord runs it. A handler may switch the running code (calls
    // restore theirs) or change it (feval patches), so this follows every word run out of line.
    [[gnu::always_inline]] bool enter() {
        MachineContainr* code = e.runningCode;
        decoded = code != nullptr ? static_cast<const DecodedCode*>(code->decoded()) : nullptr;
        if (decoded == nullptr || decoded->formTable != e.inlineWords) decoded = e.decodeCode(code);
        // Past the end the padding reads as STOP: from a counter inside the code, the short
        // ways never read beyond it.
        size = decoded != nullptr ? uint32_t(code->capacity()) : 0;
        if (decoded == nullptr || uint32_t(pc) >= size) return false;
        words = code->words();
        forms = decoded->forms.data();
        readTables();
        opAt = -1;
        depth = st.depth;
        return true;
    }

    // Runs words by their short ways until one answers other than Next; the word named and
    // the pending count stored then.
    [[gnu::always_inline]] Step runWords() {
        for (;;) {
            const Step step = shortWay(pc, forms[pc]);
            if (step != Next) {
                nameOperation();
                st.depth = depth;
                return step;
            }
        }
    }

    // The deferred record (below) filled now.
    [[gnu::always_inline]] void fillDeferredRecord() {
        SymbolEntry* cell = deferredRecord;
        SymbolTable* table = deferredTable();
        deferredRecord = nullptr;
        carriedCell = nullptr;
        if (!e.recordVariable(cell, table)) fillRecord(e, cell, table);
    }

    // The engine whose run this is, its run state and counter.
    QalixProgram& e;
    RunState& st;
    int pc;
    // What the run answers after Finish.
    int32_t result = CodeWords::STOP;
    // The value record of a statement that assigned one variable and ended with the display
    // pop is filled when this run next leaves its short ways or touches the print list:
    // until then nothing can read the record or let the variable go, and a later statement's
    // fill would overwrite it. A loop of such statements fills it once. It stays deferred into
    // the body of a call this run runs (a callee's first statement overwrites it most often):
    // carriedCell is that variable and carriedTable its table while the record is unfilled.
    SymbolEntry* deferredRecord = nullptr;

private:
    // The short way of the word at `at`, by its form, in plain tests in the order of how
    // often the forms come; control words first, with their whole case: every pass of a loop
    // and the end of every body reaches one. (As a switch, or as a chain of bare form tests,
    // which the compiler makes into one, it becomes a jump table, which costs more here.)
    [[gnu::always_inline]] Step shortWay(int at, uint8_t form) {
        if (form == NotARow && depth == 0 && CodeWords::isControlWord(words[at]) &&
            e.errorCode.load(std::memory_order_relaxed) == 0)
            return controlWord(at);
        // With statement notices on, every statement opens with its line.
        if (form == LineNumber) return lineNumber(at);
        if (form == PushVariable) return pushVariable(at);
        if (form == ReadVariable) return readVariable(at);
        if (form == StepOverOperand) return stepOverOperand(at);
        if (form == PushRealConstant) return pushRealConstant(at);
        if (form >= ScalarArithmetic && form < NotARow) return arithmetic(at, form);
        if (form == AssignValue) return assign(at);
        if (form == DisplayPop) return displayPop(at);
        if (form == UserCall) return userCall(at);
        // CallHandler, ForBlock: the general way.
        return Leave;
    }

    // --- the forms ---

    // STOP, BREAK or RETURN with nothing pending and no error: the end of the block, or the
    // end of a pass of a loop this run runs.
    [[gnu::always_inline]] Step controlWord(int at) {
        const int32_t op = words[at];
        if (st.loopDepth == st.loopBase) return endBlock(at, op);
        return endPass(op);
    }

    // The control word goes to the level that consumes it, or ends the call whose body this
    // run runs. (The end of every call's body: its record takes the short way here, before
    // the caller's table is back.)
    [[gnu::always_inline]] Step endBlock(int at, int32_t op) {
        nameOperation();
        if (deferredRecord != nullptr && e.recordVariable(deferredRecord, deferredTable())) {
            deferredRecord = nullptr;
            carriedCell = nullptr;
        }
        if (deferredRecord != nullptr) fillDeferredRecord();
        e.programCounter = at + 1;
        if (st.callDepth == 0) {
            result = op;
            return Finish;
        }
        int32_t stopped;
        if (!e.endCall(st, stopped)) {
            result = stopped;
            return Finish;
        }
        pc = e.programCounter;
        return Reenter;
    }

    // The next pass of the innermost loop this run runs, when there is one.
    [[gnu::always_inline]] Step endPass(int32_t op) {
        if (op == CodeWords::BREAKWORD || op == CodeWords::RETURNWORD) return Leave;
        ForLoop& loop = st.loops[st.loopDepth - 1];
        // A pass that gave the host no turn gives one here (a yield may store names).
        if (e.statementNotify != 0 && e.yieldCount == loop.yields) {
            nameOperation();
            e.yieldAfterPass(loop.yields);
            if (e.errorCode.load(std::memory_order_relaxed) != 0) return Leave;
            readTables();
        }
        // While relations exist a pass's store of the loop variable may have relations to
        // follow: the general way stores it (startPass).
        if (uint32_t(loop.body) >= size || e.relationsLive || !e.startPassInPlace(loop)) return Leave;
        loop.yields = e.yieldCount;
        pc = loop.body;
        return Next;
    }

    // A statement's line while the host follows no lines (no step mode): the line is noted
    // and the host given its turn, as opLineNum does; a run of line words is one line. A
    // line that ends a block (a loop's `end`) starts no statement and gives no turn: every
    // pass of a loop still gives one at its end when nothing in it did. Nor does a line
    // that comes with operands pending: it stands inside a statement whose text went on to
    // the next line (a loop's `end` read after its last statement, a call's arguments), and
    // the statement's own line gave the turn.
    [[gnu::always_inline]] Step lineNumber(int at) {
        if (e.stepMode != 0 || int64_t(at) + 2 > int64_t(size)) return Leave;
        int32_t line = words[at + 1];
        int next = at + 2;
        while (forms[next] == LineNumber) {
            line = words[next + 1];
            next += 2;
        }
        const bool endsBlock = forms[next] == NotARow && CodeWords::isControlWord(words[next]);
        if (!endsBlock && depth == 0 && e.statementNotify != 0 && e.callbacks[QalixYield].function != nullptr) {
            nameOperation();
            e.currentOperation = words[at];
            e.programCounter = at + 2;
            e.yieldToHost();
            // An abort stops the run at the next word; a host that asked for lines meanwhile
            // (a break) has this one noticed the general way; it may have stored names.
            if (e.errorCode.load(std::memory_order_relaxed) != 0) {
                pc = at + 2;
                return Leave;
            }
            if (e.stepMode != 0) {
                pc = at;
                return Leave;
            }
            readTables();
        }
        pc = next;
        e.currentLine = line;
        return Next;
    }

    [[gnu::always_inline]] Step pushVariable(int at) {
        SymbolEntry* cell = cellOf(words[at + 1]);
        if (cell == nullptr || depth == RunState::pendingLimit) return Leave;
        // An assignment's target, the assign word after it (a function body's assignment, or
        // any while relations exist): the two run here at once when the assignment takes its
        // short way.
        if (depth >= 1 && forms[at + 2] == AssignValue) {
            opAt = at;
            if (assignScalar(cell, depth - 1, at + 2)) return Next;
        }
        opAt = at;
        st.pending[depth++].cell = cell;
        pc = at + 2;
        return Next;
    }

    // A read of a name: a variable holding a matrix, or a constant no variable may take the
    // place of, pushed as pushVariable pushes; any other read asks what the name means now
    // (opVareval). (A variable holding a matrix is never removed or unassigned: clear makes
    // it undefined.)
    [[gnu::always_inline]] Step readVariable(int at) {
        SymbolEntry* cell = cellOf(words[at + 1]);
        if (cell == nullptr || depth == RunState::pendingLimit) return Leave;
        if (cell->kind != SymbolEntry::DARRAY &&
            (cell->kind != SymbolEntry::CONSTANT || (cell->flags & shadowFor(cell)) != 0))
            return Leave;
        opAt = at;
        st.pending[depth++].cell = cell;
        pc = at + 2;
        return Next;
    }

    // A relation word that only reads its operand: stepped over while no relation exists
    // (while relations exist the relation words act: their handler runs them).
    [[gnu::always_inline]] Step stepOverOperand(int at) {
        if (e.relationsLive) return Leave;
        opAt = at;
        pc = at + 2;
        // An assignment opens with its target's relation word, then pushes the target and
        // assigns: the three run here at once when the assignment takes its short way.
        if (depth >= 1 && forms[pc] == PushVariable && forms[pc + 2] == AssignValue) {
            if (SymbolEntry* cell = cellOf(words[pc + 1])) assignScalar(cell, depth - 1, pc + 2);
        } else if (depth == 0 && forms[pc] == PushVariable && forms[pc + 2] == AssignValue) {
            // The value is on the operand stack (a call's result, say).
            SymbolEntry* cell = cellOf(words[pc + 1]);
            if (cell != nullptr && !cell->hasFlag(SymbolEntry::RESCANS_PATH) && !assignFromStack(cell, pc + 2))
                return Leave;
        }
        return Next;
    }

    [[gnu::always_inline]] Step pushRealConstant(int at) {
        if (int64_t(at) + 3 > int64_t(size) || depth == RunState::pendingLimit) return Leave;
        opAt = at;
        const double x = CodeWords::realConstant(words[at + 1], words[at + 2]);
        ++depth;
        pc = at + 3;
        foldArithmetic(x, 0);
        return Next;
    }

    // Element-wise arithmetic on two pending real scalars.
    [[gnu::always_inline]] Step arithmetic(int at, uint8_t form) {
        double x, y, z;
        uint32_t fx, fy;
        const int d = depth;
        if (d < 2 || !pendingScalar(st.pending[d - 2], x, fx) || !pendingScalar(st.pending[d - 1], y, fy) ||
            !runloop::scalarElementwise(form - ScalarArithmetic, x, y, z))
            return Leave;
        opAt = at;
        depth = d - 1;
        pc = at + 1;
        foldArithmetic(z, fx | fy);
        return Next;
    }

    // The assign word after its target's push: a pending scalar into the variable, or the
    // value on the operand stack when the target is all that is pending.
    [[gnu::always_inline]] Step assign(int at) {
        if (depth >= 2 && st.pending[depth - 1].cell != nullptr &&
            assignScalar(st.pending[depth - 1].cell, depth - 2, at))
            return Next;
        if (depth == 1 && st.pending[0].cell != nullptr && !st.pending[0].cell->hasFlag(SymbolEntry::RESCANS_PATH))
            return assignFromStack(st.pending[0].cell, at) ? Next : Leave;
        return Leave;
    }

    [[gnu::always_inline]] Step displayPop(int at) {
        nameOperation();
        if (deferredRecord != nullptr) fillDeferredRecord();
        if (!e.recordQueuedVariable()) return Leave;
        opAt = at;
        pc = at + 1;
        return Next;
    }

    // A call runs from here, as runWord would run its handler with the operands settled;
    // the callee's body leaves the code and the tables to be read again.
    [[gnu::always_inline]] Step userCall(int at) {
        nameOperation();
        // A deferred record goes into a compiled function's body unfilled; anything else the
        // call may run (a module function, a function file compiled, a debugging host told of it) sees
        // it filled, as before any other general word.
        SymbolEntry* callee = cellOf(words[at + 1]);
        const bool inlineBody = st.callDepth < RunState::callLimit && callee != nullptr &&
                                e.runsCompiledBody(callee, shadowFor(callee)) && !e.tellsCallOf(callee);
        if (deferredRecord != nullptr && !inlineBody) fillDeferredRecord();
        settleArguments();
        if (e.errorCode.load(std::memory_order_relaxed) != 0) return Leave;
        const int32_t op = words[at];
        e.currentOperation = op;
        e.programCounter = at + 1;
        if (inlineBody) return runBody(at, callee);
        return callHandler(op);
    }

    // --- the parts of the short ways ---

    // The arguments of a call onto the operand stack. They are most often variables: their
    // cells go there as settle would put them, without the call.
    [[gnu::always_inline]] void settleArguments() {
        int cells = 0;
        while (cells < depth && st.pending[cells].cell != nullptr) ++cells;
        if (cells == depth) {
            for (int k = 0; k < depth; ++k) e.pushRead(st.pending[k].cell);
            st.depth = 0;
        } else {
            st.depth = depth;
            e.settle(st, false);
        }
        depth = 0;
    }

    // The callee's body runs here, from its first word, as a nested run would run it; its
    // end (or an error) finishes the call.
    [[gnu::always_inline]] Step runBody(int at, SymbolEntry* callee) {
        static_assert(sizeof RunState::Call::savedTrace >= sizeof QalixProgram::traceName, "room for a trace name");
        RunState::Call& call = st.calls[st.callDepth];
        if (deferredRecord != nullptr && deferredRecord != carriedCell) {
            carriedCell = deferredRecord;
            carriedTable = e.currentTable;
        }
        e.programCounter = at + 4;
        CallFrame* frame = e.enterBody(callee, words[at + 1], words[at + 2], words[at + 3], call.savedTrace);
        if (frame != nullptr && e.callDepth > FrameStack::capacity) {
            e.setErrorCode(errorStackTooDeep);
            e.finishCall(frame, call.savedTrace);
            frame = nullptr;
        }
        if (frame == nullptr) {
            // The call failed before its body: the record as the general way leaves it.
            if (deferredRecord != nullptr) fillDeferredRecord();
            pc = e.programCounter;
            if (e.errorCode.load(std::memory_order_relaxed) != 0) return stopOnError();
        } else {
            call.frame = frame;
            call.loopBase = st.loopBase;
            st.loopBase = st.loopDepth;
            ++st.callDepth;
            pc = 0;
        }
        return Reenter;
    }

    // The call's row handler, with the arguments on the operand stack.
    [[gnu::always_inline]] Step callHandler(int32_t op) {
        const OpcodeEntry& row = e.opcodeTable[op];
        (e.*row.handler)(row.argument);
        pc = e.programCounter;
        if (e.errorCode.load(std::memory_order_relaxed) != 0) return stopOnError();
        // Most often the caller's code comes back as it was: the run goes on in it, the
        // tables read again (the callee may have stored names).
        const MachineContainr* code = e.runningCode;
        if (code != nullptr && static_cast<const DecodedCode*>(code->decoded()) == decoded &&
            decoded->formTable == e.inlineWords && code->words() == words && uint32_t(code->capacity()) == size &&
            uint32_t(pc) < size) {
            readTables();
            return Next;
        }
        return Reenter;
    }

    // z is the newest pending operand, not yet stored: the arithmetic words that follow at pc
    // take it as their right operand while the value left of it is a scalar too, so a chain
    // of them stores one result.
    [[gnu::always_inline]] void foldArithmetic(double z, uint32_t flags) {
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
    }

    // A pending scalar (in slot valueSlot, the newest then) into a variable holding a real
    // scalar of its own, as assignRealScalar does it for a temporary cell, by the assign word
    // at assignAt; the operands are gone after it. False, nothing touched, outside that case.
    // The scalar may be a variable's (z = k): the copy of its array that the assignment would
    // give z is a real 1 x 1 with the same element and string flag, which is what z's own
    // element takes here.
    [[gnu::always_inline]] bool assignScalar(SymbolEntry* target, int valueSlot, int assignAt) {
        double x;
        uint32_t stringFlag;
        if (!pendingScalar(st.pending[valueSlot], x, stringFlag) || e.printList == nullptr) return false;
        if ((target->flags & (SymbolEntry::RESCANS_PATH | SymbolEntry::READ_WAITING)) != 0) [[unlikely]] {
            if (target->hasFlag(SymbolEntry::RESCANS_PATH)) return false;
            // Reads of the target that may wait keep their value first; the assign word,
            // reached with the target pending, then tries again.
            if (e.readsMayWait(0)) {
                e.detachReads(target, 0);
                return false;
            }
        }
        double* to = runloop::soleRealScalar(target);
        if (to == nullptr) {
            // A variable holding nothing (a fresh output, say) takes a 1 x 1 array of its own,
            // as the temporary's array would move into it.
            // (One a compile entered removed goes the general way, which shows it.)
            if ((target->kind != SymbolEntry::UNDEF && target->kind != SymbolEntry::EMPTY) || target->value.word != 0 ||
                target->previousAlias != nullptr || target->nextAlias != nullptr || target->source != nullptr ||
                target->hasFlag(SymbolEntry::REMOVED))
                return false;
            DoubleArray* a = e.newScalarArray();
            if (a == nullptr) return false;
            target->value.array = a;
            to = a->matrix().data();
        }
        opAt = assignAt;
        depth = valueSlot;
        // A temporary's index is 0.
        runloop::storeRealScalar(target, to, x, stringFlag, 0);
        pc = assignAt + 1;
        // The statement's usual end follows: the display pop, which would find this variable
        // queued alone, and the relation word. Both run here.
        if (e.printList->empty() && forms[pc] == DisplayPop) {
            deferRecord(target);
        } else {
            nameOperation();
            if (deferredRecord != nullptr) fillDeferredRecord();
            e.printList->push_back(target);
        }
        return true;
    }

    // The value on the operand stack already (a call's result, say) into target by the assign
    // word at assignAt: the target joins it there, as runWord would put it, for the
    // assignment's own short way; outside that (false), runWord runs the assignment on that
    // stack from assignAt.
    [[gnu::always_inline]] bool assignFromStack(SymbolEntry* target, int assignAt) {
        nameOperation();
        if (deferredRecord != nullptr) fillDeferredRecord();
        depth = 0;
        e.currentOperation = words[assignAt];
        // Followed by the display pop, which would find the variable queued alone, it is not
        // queued: its record is deferred as for a scalar's assignment. The target goes onto
        // the stack only for runWord's way.
        SymbolEntry* unqueued = nullptr;
        if (!e.assignRealScalarCells(target, e.currentStack->peek(1), 1,
                                     forms[assignAt + 1] == DisplayPop ? &unqueued : nullptr)) {
            e.currentStack->push(target);
            pc = assignAt;
            return false;
        }
        pc = assignAt + 1;
        if (unqueued != nullptr) deferRecord(unqueued);
        return true;
    }

    // The display pop at pc, and the relation word after it, for a statement whose variable's
    // record is deferred.
    [[gnu::always_inline]] void deferRecord(SymbolEntry* variable) {
        deferredRecord = variable;
        opAt = pc;
        ++pc;
        if (forms[pc] == StepOverOperand && !e.relationsLive) {
            opAt = pc;
            pc += 2;
        }
    }

    // The real scalar a pending operand stands for, when arithmetic may read it without
    // touching its cell: a bare scalar, or a held cell (never changed or released by
    // arithmetic) holding a real 1 x 1 array.
    [[gnu::always_inline]] static bool pendingScalar(const RunState::Pending& p, double& x, uint32_t& stringFlag) {
        if (p.cell == nullptr) {
            x = p.value;
            stringFlag = p.stringFlag;
            return true;
        }
        if (!p.cell->hasFlag(SymbolEntry::HELD)) return false;
        const double* v = runloop::realScalarOf(p.cell);
        if (v == nullptr) return false;
        x = *v;
        stringFlag = p.cell->flags & SymbolEntry::STRING;
        return true;
    }

    // The running code's shadowMask for an entry it names, worked out only for an entry that
    // carries either mark (most carry none), once until the tables are read again.
    [[gnu::always_inline]] uint32_t shadowFor(const SymbolEntry* entry) {
        if ((entry->flags & (SymbolEntry::NAME_SHARED | SymbolEntry::LOCAL_SHARED)) == 0) [[likely]]
            return 0;
        if (shadow == shadowUnknown) shadow = e.shadowOf(e.runningCode);
        return shadow;
    }

    // The cells of both tables, as symbolCell reads them: none of the short ways stores a
    // name, and a yield to the host, which might, is followed by a fresh read (the running
    // code's shadowMask too).
    [[gnu::always_inline]] void readTables() {
        shadow = shadowUnknown;
        const SymbolTable* global = e.globalTable.get();
        globalCells = global != nullptr ? global->slotData() : nullptr;
        globalCount = global != nullptr ? uint32_t(global->slotCount()) : 0;
        localCells = e.currentTable != nullptr ? e.currentTable->slotData() : nullptr;
        localCount = e.currentTable != nullptr ? uint32_t(e.currentTable->slotCount()) : 0;
    }
    [[gnu::always_inline]] SymbolEntry* cellOf(int32_t word) const {
        if (word >= 0) return uint32_t(word) < globalCount ? globalCells[word] : nullptr;
        const uint32_t position = uint32_t(-1 - word);
        return position < localCount ? localCells[position] : nullptr;
    }

    // The word being run is named for an error's text, which nothing reads while the short
    // ways run: they keep its position and name it only before anything that could read it
    // or set an error runs.
    [[gnu::always_inline]] void nameOperation() {
        if (opAt >= 0) e.currentOperation = words[opAt];
        opAt = -1;
    }

    [[gnu::always_inline]] SymbolTable* deferredTable() const {
        return deferredRecord == carriedCell ? carriedTable : e.currentTable;
    }
    // fillValueRecord for a variable of table, the record not filled by recordVariable's
    // short way (kept out of line: it is rare).
    [[gnu::noinline]] static void fillRecord(QalixProgram& e, SymbolEntry* cell, SymbolTable* table) {
        // fillValueRecord names a local by the current table: for a moment, the variable's.
        SymbolTable* running = e.currentTable;
        e.currentTable = table;
        e.printList->push_back(cell);
        e.fillValueRecord(0);
        e.currentTable = running;
    }

    // An error stopped the run: its loops and calls end in order.
    [[gnu::always_inline]] Step stopOnError() {
        int32_t stopped;
        e.stopRun(st, stopped);
        result = stopped;
        return Finish;
    }

    // Per entry (enter): the running code and its forms, its size, the tables' cells.
    const DecodedCode* decoded = nullptr;
    const int32_t* words = nullptr;
    const uint8_t* forms = nullptr;
    uint32_t size = 0;
    // The running code's shadowMask once shadowFor needed it.
    static constexpr uint32_t shadowUnknown = ~0u;
    uint32_t shadow = shadowUnknown;
    SymbolEntry* const* globalCells = nullptr;
    SymbolEntry* const* localCells = nullptr;
    uint32_t globalCount = 0;
    uint32_t localCount = 0;
    // The pending count, and the position of the word last run, not yet named.
    int depth = 0;
    int opAt = -1;
    // Beside deferredRecord.
    const SymbolEntry* carriedCell = nullptr;
    SymbolTable* carriedTable = nullptr;
};
