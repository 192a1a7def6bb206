#include "engine/core/FrameStack.h"

#include "engine/core/CallFrame.h"
#include "engine/core/ErrorMessages.h"
#include "engine/core/KeyboardFrame.h"
#include "engine/core/QalixProgram.h"

namespace {
}

bool FrameStack::full() {
    // Scripts and evaluated text raise the call depth without a frame of their own.
    if (count_ < capacity && engine_->callDepth < capacity) return false;
    engine_->setErrorCode(errorStackTooDeep);
    return true;
}

CallFrame* FrameStack::pushCall(SymbolEntry* callee, int nargin, int nargout) {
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

KeyboardFrame* FrameStack::pushKeyboard() {
    if (full()) return nullptr;
    auto* frame = new KeyboardFrame(engine_);
    frames_[count_++] = frame;
    frame->save();
    ++engine_->callDepth;
    return frame;
}

void FrameStack::pop() {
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

void FrameStack::clear() {
    while (count_ > 0) {
        delete frames_[--count_];
        frames_[count_] = nullptr;
    }
    for (CallFrame*& frame : spare_) {
        delete frame;
        frame = nullptr;
    }
}

int FrameStack::spareCount() const {
    int n = 0;
    for (const CallFrame* frame : spare_) n += frame != nullptr ? 1 : 0;
    return n;
}
