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
#include <vector>

#include "engine/core/ExecFrame.h"
#include "engine/core/FunctionFrame.h"
#include "engine/core/SymbolEntry.h"

class SymbolTable;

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
        declaredInputs_ = function_ != nullptr ? function_->declaredInputs : 0;
        declaredOutputs_ = function_ != nullptr ? function_->declaredOutputs : 0;
    }
    // Output and argument counts against the declaration; sets error 31 or 24.
    void checkCounts() {
        if (requestedOutputs() > declaredOutputs_ || nargin_ > declaredInputs_) reportCounts();
    }
    // Builds the locals, passes the inputs and switches the engine to the callee.
    void enter();
    void passInputs();
    void returnOutputs();
    void restore() override;
    // restore() for a frame kept for the next call made with this frame object: the locals'
    // values are freed as the destructor would free them, in the same pass that forgets the
    // value record's reference into them, but the table stays with its emptied cells, and
    // the argument lists stay too.
    void restoreAndRecycle();

    FunctionFrame* function() const { return function_; }
    SymbolTable* locals() const { return locals_; }
    SymbolEntry* callee() const { return callee_; }

private:
    static constexpr int requestAll = 1000;
    // Outputs the caller asked for (a request for all of them is counted above requestAll).
    int requestedOutputs() const { return nargout_ >= requestAll ? nargout_ - requestAll : nargout_; }
    void reportCounts();
    // Forgets engine references into the locals (print list, value record) before they go.
    void dropReferencesToLocals();
    // The print list's part of dropReferencesToLocals.
    void dropQueuedLocals();
    void forgetValueRecord();
    // Works out the function's call plan for its table of count entries.
    void makePlan(const SymbolTable& prototype, int count);
    // Gives each position of the locals its cell for this call, an output or input its place
    // in the lists: by the plan for a plain function, position by position otherwise.
    void fillPlainLocals(const SymbolTable& prototype, int count);
    void fillLocals(const SymbolTable& prototype, int count);

    SymbolEntry* callee_ = nullptr;
    int nargin_ = 0;
    int nargout_ = 0;
    SymbolTable* locals_ = nullptr;
    std::vector<SymbolEntry*> outputs_;  // [0] unused: outputs count from 1
    std::vector<SymbolEntry*> inputs_;
    int declaredInputs_ = 0;
    int declaredOutputs_ = 0;
    FunctionFrame* function_ = nullptr;
    size_t printListMark_ = 0;
    // The local table of an earlier call, emptied, ready to serve the next one.
    SymbolTable* spareTable_ = nullptr;
};
