#include "engine/core/ExecFrame.h"

#include "engine/core/MachineContainr.h"
#include "engine/core/QalixProgram.h"

void ExecFrame::save() {
    savedCounter_ = engine_->programCounter;
    savedLine_ = engine_->currentLine;
    savedStepMode_ = engine_->stepMode;
    savedCode_ = engine_->runningCode;
    savedStack_ = engine_->currentStack;
    savedTable_ = engine_->currentTable;
}

void ExecFrame::restore() {
    engine_->programCounter = savedCounter_;
    engine_->currentLine = savedLine_;
    engine_->runningCode = savedCode_;
    engine_->runningWords = savedCode_ != nullptr ? savedCode_->words() : nullptr;
    engine_->currentStack = savedStack_;
    engine_->currentTable = savedTable_;
    // A step mode that the callee switched off comes back when the caller had it.
    engine_->stepMode |= savedStepMode_;
}
