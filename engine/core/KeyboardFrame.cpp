#include "engine/core/KeyboardFrame.h"

#include <atomic>
#include <cstring>

#include "engine/core/ErrorMessages.h"
#include "engine/core/MachineContainr.h"
#include "engine/core/QalixProgram.h"
#include "engine/core/StackQalix.h"
#include "engine/core/YYParse.h"

namespace {
std::atomic<int> keyboardFrames{0};
constexpr int ctrlZ = 26;
constexpr int errorTextBytes = 1024;
constexpr int replyBufferBytes = 512;
}  // namespace

KeyboardFrame::KeyboardFrame(QalixProgram* engine) : ExecFrame(engine, KEYBOARD_FRAME) {}

KeyboardFrame::~KeyboardFrame() {
    delete parser_;
    if (stack_ != nullptr) stack_->clear();
    delete stack_;
}

int KeyboardFrame::activeCount() { return keyboardFrames.load(); }

void KeyboardFrame::notifyHost(char state) {
    const QalixProgram::CallbackSlot* s = engine_->callback(QalixKeyboardLine);
    if (s == nullptr || s->function == nullptr) return;
    // The host receives a full reply buffer, so a host that writes into it stays inside.
    char text[replyBufferBytes] = {};
    text[0] = state;
    reinterpret_cast<QalixKeyboardLineFn>(s->function)(text, s->context);
}

void KeyboardFrame::save() {
    ExecFrame::save();
    savedError_ = engine_->errorCode;
    std::memcpy(savedLineText_, engine_->currentLineText, sizeof savedLineText_);
    parser_ = new YYParse(engine_);
    stack_ = new StackQalix(engine_);
    done_ = 0;
    const QalixProgram::CallbackSlot* s = engine_->callback(QalixKeyboardLine);
    hasSource_ = s != nullptr && s->function != nullptr;
    notifyHost(entering);
    ++keyboardFrames;
    ++engine_->keyboardSessions;
}

bool KeyboardFrame::parseLine() {
    const QalixProgram::CallbackSlot* s = engine_->callback(QalixKeyboardLine);
    done_ = 0;
    if (!hasSource_ || s == nullptr || s->function == nullptr) {
        // No source of lines: the mode ends at once, as though the host had none to give.
        done_ = 1;
        return false;
    }
    engine_->currentLineText[0] = 0;
    parser_->begin(reinterpret_cast<YYParse::LineSource>(s->function), s->context, 1);
    parser_->setCodeIndex(0);
    parser_->yyparse();
    if (parser_->sourceEnded()) {
        // The host has no more lines: the mode ends, and a block left open runs nothing.
        done_ = 1;
        return false;
    }
    char* ctrl = static_cast<char*>(std::memchr(engine_->currentLineText, ctrlZ, sizeof engine_->currentLineText));
    if (ctrl != nullptr &&
        std::memchr(engine_->currentLineText, 0, size_t(ctrl - engine_->currentLineText)) == nullptr) {
        done_ = 1;
        *ctrl = ' ';
    }
    if (engine_->errorCode != 0) return false;
    engine_->runningCode = parser_->code();
    engine_->runningWords = parser_->code()->words();
    engine_->currentStack = stack_;
    return true;
}

bool KeyboardFrame::isDone() {
    int code = engine_->errorCode;
    // An abort is never reported away: it ends the mode and stands for the suspended run.
    if (code != 0 && code != errorReturnToHost && code != errorAbort) {
        char text[errorTextBytes];
        engine_->getErrorText(text);
        // An abort that came from another thread meanwhile is kept.
        engine_->errorCode.compare_exchange_strong(code, 0);
        engine_->traceText.clear();
        engine_->detailText[0] = 0;
        engine_->errorName[0] = 0;
    }
    if (stack_ != nullptr) stack_->clear();
    return done_ != 0 || engine_->errorCode != 0;
}

void KeyboardFrame::restore() {
    // The code from before the mode comes back, unless the user asked to return to the host
    // or the run was aborted (also from another thread while this runs).
    int code = engine_->errorCode;
    while (code != errorReturnToHost && code != errorAbort &&
           !engine_->errorCode.compare_exchange_weak(code, savedError_)) {
    }
    delete parser_;
    parser_ = nullptr;
    if (stack_ != nullptr) stack_->clear();
    std::memcpy(engine_->currentLineText, savedLineText_, sizeof savedLineText_);
    ExecFrame::restore();
    notifyHost(leaving);
    --keyboardFrames;
    --engine_->keyboardSessions;
}
