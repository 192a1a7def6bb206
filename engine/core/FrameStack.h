// FrameStack - the engine's stack of execution frames, at most 100 deep.
//
// Calls of user functions and keyboard modes push a frame and pop it when
// they are done; the number of frames is the engine's call depth. The limit
// is what stops runaway recursion with error 30 before the C++ stack (the
// run loop recurses once per level) can run out; scripts, evaluated text and
// nested compiles, which push no frame, count against the same limit through
// the call depth (see QalixProgram::enterNesting).
//
// A popped call frame is not destroyed but kept for the next call at its
// depth: the values of its locals are freed as at destruction, while the
// frame object, its local table with the emptied cells and its argument lists
// stay allocated, so a loop of calls allocates nothing and takes no cell per
// call. A pushed frame always starts without locals and arguments: a kept
// cell serves as a fresh one would.
#pragma once

class QalixProgram;
class SymbolEntry;
class ExecFrame;
class CallFrame;
class KeyboardFrame;

class FrameStack {
public:
    static constexpr int capacity = 100;

    explicit FrameStack(QalixProgram* engine) : engine_(engine) {}
    ~FrameStack() { clear(); }
    FrameStack(const FrameStack&) = delete;
    FrameStack& operator=(const FrameStack&) = delete;

    // Null (error 30 set, nothing pushed) when the stack is full. A frame whose
    // count check failed is returned too: the caller runs no body and pops it.
    CallFrame* pushCall(SymbolEntry* callee, int nargin, int nargout);
    KeyboardFrame* pushKeyboard();
    // The top frame puts the engine's state back and is destroyed.
    void pop();
    // Destroys every frame without restoring anything (the engine is going away).
    void clear();
    // Call frames kept for reuse.
    int spareCount() const;

    int count() const { return count_; }
    ExecFrame* top() const { return count_ > 0 ? frames_[count_ - 1] : nullptr; }
    ExecFrame* at(int k) const { return k >= 0 && k < count_ ? frames_[k] : nullptr; }

private:
    bool full();

    QalixProgram* engine_;
    int count_ = 0;
    ExecFrame* frames_[capacity] = {};
    // spare_[k]: a popped call frame kept for the next call at depth k.
    CallFrame* spare_[capacity] = {};
};
