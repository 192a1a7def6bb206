/*
 * Holds the parts of FrameStack that run rarely: setting the stack-full error, pushing keyboard
 * frames, tearing everything down and counting the call frames kept for reuse.
 */
#include "engine/core/FrameStack.h"

#include "engine/core/CallFrame.h"
#include "engine/core/ErrorMessages.h"
#include "engine/core/KeyboardFrame.h"
#include "engine/core/QalixProgram.h"

// Returns true so that full() can hand the result straight back as "full".
bool FrameStack::reportFull() {
    engine_->setErrorCode(errorStackTooDeep);
    return true;
}

KeyboardFrame* FrameStack::pushKeyboard() {
    if (full()) return nullptr;
    // A host shows the calls a keyboard session stands in.
    engine_->tellOpenCalls();
    // A keyboard frame is always newly allocated; only call frames are ever kept in spare_.
    auto* frame = new KeyboardFrame(engine_);
    frames_[count_++] = frame;
    // It saves only once it is in its slot, so that pop() later finds it at the top.
    frame->save();
    ++engine_->callDepth;
    return frame;
}

void FrameStack::clear() {
    while (count_ > 0) {
        delete frames_[--count_];
        frames_[count_] = nullptr;
    }
    // Kept call frames are deleted here too, since no later push will take them.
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
