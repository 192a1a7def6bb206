// QalixRouter - owner of the tables that make the language.
//
// The router installs the opcode table it is given, enters the language's names (keywords,
// commands, built-in functions, built-in variables and constants) into the
// engine's global symbol table at creation, and holds the error-message slots
// behind every error code. The engine copies the table pointer and the opcode
// count from it when it is created.
#pragma once

#include "platform/classlib/VObject.h"

#include "engine/core/ErrorMessages.h"

class QalixProgram;
struct OpcodeEntry;

class QalixRouter : public VObject {
public:
    static const VClass classInfo;
    const VClass* iam() const override { return &classInfo; }

    // table: the opcode table the engine was made with (EngineParts), OpcodeTable::count rows.
    QalixRouter(QalixProgram* engine, const OpcodeEntry* table);

    void installBuiltins(const OpcodeEntry* table);
    // The message of a code; "***BUG***" outside 0-59 or for an empty slot.
    const char* errorText(int code) const;

    int opcodeCount() const { return opcodeCount_; }
    const OpcodeEntry* table() const { return table_; }

private:
    QalixProgram* engine_;
    int opcodeCount_ = 0;
    const char* messages_[ErrorMessages::slotCount] = {};
    const OpcodeEntry* table_ = nullptr;
};
