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

#include "engine/core/CallFrame.h"
#include "engine/core/QalixProgram.h"

class SymbolEntry;
class ExecFrame;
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
    // Inline, as pop: a call of a user function runs each once.
    [[gnu::always_inline]] CallFrame* pushCall(SymbolEntry* callee, int nargin, int nargout) {
        if (full()) return nullptr;
        CallFrame* frame = spare_[count_];
        spare_[count_] = nullptr;
        if (frame == nullptr) frame = new CallFrame(engine_);
        frames_[count_++] = frame;
        frame->save();
        frame->bind(callee, nargin, nargout);
        ++engine_->callDepth;
        frame->checkCounts();
        if (engine_->errorCode == 0) frame->enter();
        return frame;
    }
    KeyboardFrame* pushKeyboard();
    // The top frame puts the engine's state back and is destroyed.
    void pop() {
        if (count_ == 0) return;
        ExecFrame* frame = frames_[--count_];
        frames_[count_] = nullptr;
        if (frame->type() == ExecFrame::CALL_FRAME && spare_[count_] == nullptr) {
            auto* call = static_cast<CallFrame*>(frame);
            call->restoreAndRecycle();
            spare_[count_] = call;
        } else {
            frame->restore();
            delete frame;
        }
        if (engine_->callDepth > 0) --engine_->callDepth;
    }
    // Destroys every frame without restoring anything (the engine is going away).
    void clear();
    // Call frames kept for reuse.
    int spareCount() const;

    int count() const { return count_; }
    ExecFrame* top() const { return count_ > 0 ? frames_[count_ - 1] : nullptr; }
    ExecFrame* at(int k) const { return k >= 0 && k < count_ ? frames_[k] : nullptr; }

private:
    bool full() {
        // Scripts and evaluated text raise the call depth without a frame of their own.
        return (count_ < capacity && engine_->callDepth < capacity) ? false : reportFull();
    }
    // Sets error 30; true.
    bool reportFull();

    QalixProgram* engine_;
    int count_ = 0;
    ExecFrame* frames_[capacity] = {};
    // spare_[k]: a popped call frame kept for the next call at depth k.
    CallFrame* spare_[capacity] = {};
};
