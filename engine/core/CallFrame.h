// CallFrame - one running call of a compiled user function.
//
// Besides the caller's state (ExecFrame) it builds the callee's locals from
// the function's prototype table, moves the arguments in (sharing a named
// variable's array, copying a global's) and hands the outputs back on the
// operand stack with output 1 on top. It owns the local table and the two
// argument lists; the cells in the lists belong to the local table, except
// the outputs it returned, which become the caller's temporaries.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/core/DoubleArray.h"
#include "engine/core/ExecFrame.h"
#include "engine/core/FunctionFrame.h"
#include "engine/core/QalixProgram.h"
#include "engine/core/StackQalix.h"
#include "engine/core/SymbolEntry.h"
#include "engine/core/SymbolTable.h"

class CallFrame final : public ExecFrame {
public:
    explicit CallFrame(QalixProgram* engine) : ExecFrame(engine, CALL_FRAME) {}
    ~CallFrame() override;

    // Inline: every call makes it.
    void bind(SymbolEntry* callee, int nargin, int nargout) {
        callee_ = callee;
        nargin_ = nargin;
        nargout_ = nargout;
        function_ = callee != nullptr ? callee->value.function : nullptr;
        if (function_ != nullptr) function_->callStarts();
        declaredInputs_ = function_ != nullptr ? function_->declaredInputs : 0;
        declaredOutputs_ = function_ != nullptr ? function_->declaredOutputs : 0;
    }
    // Output and argument counts against the declaration; sets error 31 or 24.
    void checkCounts() {
        if (requestedOutputs() > declaredOutputs_ || nargin_ > declaredInputs_) reportCounts();
    }
    // Builds the locals, passes the inputs and switches the engine to the callee.
    void enter();
    // freshInputs: every input in the list is a fresh held cell (as fillPlainLocals leaves them).
    void passInputs(bool freshInputs);
    // Inline, as restoreAndRecycle: every call runs each once.
    [[gnu::always_inline]] void returnOutputs() {
        StackQalix* stack = engine_->currentStack;
        if (stack == nullptr) return;
        // Cells a body left above the caller's (only a call that gave more than its code
        // expected leaves any) would outlive the locals among them: they go first.
        if (stack->count() > stackBase_) dropAboveBase(stack);
        if (!tied_.empty()) takeTiedOutputs();
        const int d = declaredOutputs_;
        if (d == 1 || (d >= 2 && requestedOutputs() == 0))
            pushOutput(stack, 1);
        else
            returnListedOutputs(stack);
    }
    void restore() override;
    // restore() for a frame kept for the next call made with this frame object: the locals'
    // values are freed as the destructor would free them, in the same pass that forgets the
    // value record's reference into them, but the table stays with its emptied cells, and
    // the argument lists stay too.
    void restoreAndRecycle() {
        if (!tied_.empty()) untieGlobals();
        if (locals_ != nullptr) {
            // Most calls queue nothing for display past the mark: the test spares the call.
            const std::vector<SymbolEntry*>* list = engine_->printList.get();
            if (list != nullptr && list->size() > printListMark_) dropQueuedLocals();
            // Frees the cells the table holds, as its destruction would; the cells returned as
            // outputs are the caller's now and only their slots are forgotten. A value record
            // filled from a local would point into freed storage once its array goes.
            if (spareTable_ == nullptr) {
                // The held cells stay, emptied, for the next call at this depth.
                const double* watched = engine_->valueRecord.data;
                if (locals_->emptyHeldCells(watched, [watched](const SymbolEntry* cell) {
                        NumericArray* array = cell->value.array;
                        return array != nullptr && DoubleArray::dataOf(array) == watched;
                    }))
                    forgetValueRecord();
                spareTable_ = locals_;
            } else {
                releaseLocals();
            }
            locals_ = nullptr;
        }
        ExecFrame::restore();
        callee_ = nullptr;
        endOfCall();
        // The lists keep their length and cells for the next call, which is most often of the
        // same function: enter() empties them unless the plan fills them whole.
    }

    FunctionFrame* function() const { return function_; }
    // What the call tells a debugging host (statement notification on, a debuggable callee):
    // nothing; its entry, not told yet because the host followed no line when it began (it is
    // told once the host needs it, and then its leaving); or its entry told, its leaving to come.
    enum class Notice : uint8_t { None, Untold, Told };
    // Inline: every call notes its entry once. Where the callee lives (its symbol word), the
    // line its body starts at and whether it has a source record of its own are what the
    // entry's line notice is made of, whenever it is told.
    void noteEntry(Notice notice, int symbolWord, int line, bool sourced) {
        notice_ = notice;
        entryWord_ = symbolWord;
        entryLine_ = line;
        sourced_ = sourced;
    }
    Notice notice() const { return notice_; }
    void markTold() { notice_ = Notice::Told; }
    bool told() const { return notice_ == Notice::Told; }
    int entryWord() const { return entryWord_; }
    int entryLine() const { return entryLine_; }
    bool sourced() const { return sourced_; }
    // The call no longer runs its function's code (which may go now, when its owner let go).
    void endOfCall() {
        if (function_ != nullptr) function_->callEnds();
        function_ = nullptr;
    }
    SymbolTable* locals() const { return locals_; }
    SymbolEntry* callee() const { return callee_; }
    // `global` run in this call: the local at position becomes the global variable itself for
    // the rest of the call (its slot holds the global cell), so every word of the body that
    // names it, compiled whenever, reads and stores the one variable.
    void tieToGlobal(int position, SymbolEntry* global);
    // A variable of name enters this running call (load, global, a keyboard line): its name
    // joins the function's prototype, so it keeps one position in every call, and this call
    // takes a fresh cell there. The cell, or null.
    SymbolEntry* addLocal(const char* name);

private:
    static constexpr int requestAll = 1000;
    // Outputs the caller asked for (a request for all of them is counted above requestAll).
    int requestedOutputs() const { return nargout_ >= requestAll ? nargout_ - requestAll : nargout_; }
    void reportCounts();
    // Output k onto the stack: it leaves the table and becomes a temporary of the caller (a
    // fresh empty cell when the output has none). An output the body cleared is handed on as
    // one it never assigned.
    void pushOutput(StackQalix* stack, int k) {
        SymbolEntry* cell = k >= 1 && k < int(outputs_.size()) ? outputs_[size_t(k)] : nullptr;
        if (cell == nullptr || !cell->hasFlag(SymbolEntry::HELD)) {
            cell = engine_->newCell();
            if (cell != nullptr) cell->kind = SymbolEntry::EMPTY;
        } else {
            cell->flags &= ~uint32_t(SymbolEntry::HELD);
            cell->index = 0;
            if (cell->kind == SymbolEntry::UNDEF && cell->hasFlag(SymbolEntry::REMOVED))
                cell->kind = SymbolEntry::EMPTY;
        }
        stack->push(cell);
    }
    // Empties both argument lists, keeping their length. (The test spares a library call
    // for the few entries of a list.)
    void clearLists() {
        for (SymbolEntry*& cell : outputs_)
            if (cell != nullptr) cell = nullptr;
        for (SymbolEntry*& cell : inputs_)
            if (cell != nullptr) cell = nullptr;
    }
    // Releases what lies on the operand stack above the depth the body started at.
    void dropAboveBase(StackQalix* stack);
    // An output the body declared global: its own cell takes the global's value to hand back.
    void takeTiedOutputs();
    // returnOutputs for a request other than output 1 alone.
    void returnListedOutputs(StackQalix* stack);
    // A recycled frame's locals when a spare table is kept already: they go whole.
    void releaseLocals();
    // Forgets engine references into the locals (print list, value record) before they go.
    void dropReferencesToLocals();
    // The print list's part of dropReferencesToLocals: what the body queued and did not show.
    void dropQueuedLocals();
    void forgetValueRecord();
    // Works out the function's call plan for its table of count entries.
    void makePlan(const SymbolTable& prototype, int count);
    // Gives each position of the locals its cell for this call, an output or input its place
    // in the lists: by the plan for a plain function, position by position otherwise.
    void fillPlainLocals(const SymbolTable& prototype, int count);
    void fillLocals(const SymbolTable& prototype, int count);

    SymbolEntry* callee_ = nullptr;
    Notice notice_ = Notice::None;
    bool sourced_ = false;
    int entryWord_ = 0;
    int entryLine_ = 0;
    int nargin_ = 0;
    int nargout_ = 0;
    SymbolTable* locals_ = nullptr;
    std::vector<SymbolEntry*> outputs_;  // [0] unused: outputs count from 1
    std::vector<SymbolEntry*> inputs_;
    int declaredInputs_ = 0;
    int declaredOutputs_ = 0;
    FunctionFrame* function_ = nullptr;
    size_t printListMark_ = 0;
    // The caller's operand stack depth when the body started (its inputs taken).
    int stackBase_ = 0;
    // The local table of an earlier call, emptied, ready to serve the next one.
    SymbolTable* spareTable_ = nullptr;
    // The locals' own cells of the slots tieToGlobal gave a global cell, by position: they go
    // back before the table is emptied, which frees only cells it holds itself.
    std::vector<std::pair<int, SymbolEntry*>> tied_;
    void untieGlobals();
    // The plan (FunctionFrame::planStamp) of a plain function that the last entry set the local
    // table and the argument lists up for, 0 when it set them up for no plain function.
    uint64_t keptStamp_ = 0;
};
