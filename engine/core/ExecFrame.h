// ExecFrame - the saved running state of code that another run suspends.
//
// A call of a user function and a nested keyboard mode both stop the code
// that is running and run other code on the same engine. The frame records
// what the run loop needs to go on afterwards (program counter, line, step
// mode, code, operand stack, symbol table) when it is pushed and puts it back
// when it is popped. The kinds of frame add what they need on top.
#pragma once

#include <cstdint>

#include "engine/core/MachineContainr.h"
#include "engine/core/QalixProgram.h"

class StackQalix;
class SymbolTable;

class ExecFrame {
public:
    enum Type { CALL_FRAME = 0, KEYBOARD_FRAME = 2 };

    ExecFrame(QalixProgram* engine, int type) : engine_(engine), type_(type) {}
    virtual ~ExecFrame() = default;
    ExecFrame(const ExecFrame&) = delete;
    ExecFrame& operator=(const ExecFrame&) = delete;

    // Inline: every call of a user function saves and restores the state once.
    virtual void restore() {
        engine_->programCounter = savedCounter_;
        engine_->currentLine = savedLine_;
        engine_->runningCode = savedCode_;
        engine_->runningWords = savedCode_ != nullptr ? savedCode_->words() : nullptr;
        engine_->currentStack = savedStack_;
        engine_->currentTable = savedTable_;
        // A step mode that the callee switched off comes back when the caller had it.
        engine_->stepMode |= savedStepMode_;
    }
    virtual void save() {
        savedCounter_ = engine_->programCounter;
        savedLine_ = engine_->currentLine;
        savedStepMode_ = engine_->stepMode;
        savedCode_ = engine_->runningCode;
        savedStack_ = engine_->currentStack;
        savedTable_ = engine_->currentTable;
    }

    int type() const { return type_; }
    // The caller's line when the frame was pushed: the line of a call.
    int savedLine() const { return savedLine_; }
    QalixProgram* engine() const { return engine_; }
    StackQalix* savedStack() const { return savedStack_; }

protected:
    int savedCounter_ = 0;
    int savedLine_ = 0;
    int savedStepMode_ = 0;
    MachineContainr* savedCode_ = nullptr;
    StackQalix* savedStack_ = nullptr;
    SymbolTable* savedTable_ = nullptr;
    QalixProgram* engine_;
    int type_;
};
