#include "engine/core/FrameStack.h"

#include "engine/core/CallFrame.h"
#include "engine/core/KeyboardFrame.h"
#include "engine/core/QalixProgram.h"

namespace {
constexpr int errorStackTooDeep = 30;
}

bool FrameStack::full() {
    // Scripts and evaluated text raise the call depth without a frame of their own.
    if (count_ < capacity && engine_->callDepth < capacity) return false;
    engine_->setErrorCode(errorStackTooDeep);
    return true;
}

CallFrame* FrameStack::pushCall(SymbolEntry* callee, int nargin, int nargout) {
    if (full()) return nullptr;
    auto* frame = new CallFrame(engine_);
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
    frame->restore();
    delete frame;
    if (engine_->callDepth > 0) --engine_->callDepth;
}

void FrameStack::clear() {
    while (count_ > 0) {
        delete frames_[--count_];
        frames_[count_] = nullptr;
    }
}
