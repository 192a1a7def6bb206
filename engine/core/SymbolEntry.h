// SymbolEntry - the engine's one value cell.
//
// A cell is both a named entry of a symbol table (variable, keyword, command,
// built-in, function, formal argument) and every temporary on the operand
// stack. Its kind is the parser's token number, so the lexer hands it to the
// grammar unchanged. Cells holding a matrix may share one array through a
// doubly linked alias chain; the sharing rules here decide when an assignment
// moves, shares or copies an array, and which cell finally releases it.
// Cells set no error codes: a missing array is simply carried along.
#pragma once

#include "platform/classlib/VObject.h"

#include <cstdint>
#include <memory>
#include <string>

class NumericArray;
class FunctionFrame;

class SymbolEntry : public VObject {
public:
    static const VClass classInfo;
    const VClass* iam() const override { return &classInfo; }

    // Kinds: token numbers of the grammar.
    enum Kind : int32_t {
        VAR = 258,
        CONSTANT = 260,
        INDEX_MARKER = 261,
        IF = 263,
        ELSE = 264,
        WHILE = 265,
        FOR = 266,
        END = 267,
        BREAK = 268,
        UNDEF = 269,
        DARRAY = 270,
        CMND = 271,
        CMND_FILE = 272,
        FUNCT = 273,
        MRFUNCT = 274,
        OPFUNCT = 275,
        CARRAY = 278,
        FNVARG = 279,
        FUNCTION_MPAR = 280,
        FUNCTION_1PAR = 281,
        FUNCTION_0PAR = 282,
        UNDEF_FUNCTION = 283,
        RETURN = 284,
        FUNC = 285,
        ARG_OUT = 288,
        CLOCK = 289,
        EMPTY = 290,
        ELSEIF = 292,
    };

    // Flag bits.
    enum Flag : uint32_t {
        GLOBAL = 0x2,
        STRING = 0x4,
        HELD = 0x8,      // held by a symbol table: a release from the stack does nothing
        REMOVED = 0x10,  // tombstone: lookups in mode 0 pass over it
        MODULE_FUNCTION = 0x20,
        DEBUGGABLE = 0x40,
        RESCANS_PATH = 0x80,
        IMPLICIT_RESULT = 0x100,
        UNASSIGNED = 0x200,
        SYSTEM_VARIABLE = 0x400,
        ARGUMENT_ALIAS = 0x800,
        BUILTIN = 0x2000,
        // A function, script, built-in or constant whose name a variable of the global table
        // has too (one not removed): code of the command level that names it asks, when it
        // runs, whether that variable holds a value now (which the name then means). Kept
        // while such a variable exists (SymbolTable::refreshShared).
        NAME_SHARED = 0x1000,
        // The same for a variable of a function's own: the function's code read it as this
        // entry before the variable was entered, or the running call entered it (load,
        // global, a keyboard session). Code of a function body that names the entry asks
        // its call's table. Never cleared.
        LOCAL_SHARED = 0x4000,
        // A read of this variable went onto an operand stack, where it may wait while the rest
        // of its expression runs: a store into the variable first gives such reads the value
        // they read (QalixProgram::keepReadValues). Only a hint: it outlives the read until a
        // store that could find one waiting looks and clears it.
        READ_WAITING = 0x8000,
    };

    // A function known by its source text but perhaps not compiled yet.
    struct SourceRecord {
        std::string fileName;
        bool hasFileName = false;
        int32_t firstLine = 0;
        std::string text;
    };

    // The value field, read by kind.
    union Value {
        NumericArray* array;
        FunctionFrame* function;
        intptr_t word;
    };

    SymbolEntry();
    ~SymbolEntry() override;
    SymbolEntry(const SymbolEntry&) = delete;
    SymbolEntry& operator=(const SymbolEntry&) = delete;

    // This cell becomes a copy of source with a private array.
    void assignFrom(const SymbolEntry* source);
    // This cell takes source's value: move from a temporary, share (when share is set)
    // or copy from a cell held by a table.
    void moveOrShare(SymbolEntry* source, bool share);
    // This cell gives up its array; the last holder of a chain gives it back to the pools.
    void unlinkAlias();
    // A cell in a chain takes a private copy of the shared array before writing it.
    void detach();
    bool isUncompiledFunction() const { return source != nullptr && value.word == 0; }
    // A kind whose value is compiled code (a function taking its arguments in one of the three ways).
    static bool isCompiledFunctionKind(int32_t kind) { return kind >= FUNCTION_MPAR && kind <= FUNCTION_0PAR; }
    // A kind a name has as a variable, assigned or not; any other binds it to something else.
    static bool isVariableKind(int32_t kind) { return kind == VAR || kind == UNDEF || kind == DARRAY || kind == EMPTY; }
    // A kind a variable of the same name takes the place of where the variable holds a value:
    // a function, script, built-in function or constant (commands and keywords keep theirs).
    static bool isNameOfValueKind(int32_t kind) {
        return kind == CONSTANT || kind == CMND_FILE || kind == FUNCT || kind == MRFUNCT || kind == FNVARG ||
               kind == OPFUNCT || (kind >= FUNCTION_MPAR && kind <= UNDEF_FUNCTION);
    }
    // A variable that holds a value now: a matrix, or the empty value it was given (not the
    // empty value a function's local starts a call with, nor a removed entry).
    bool holdsVariableValue() const {
        if (flags & (REMOVED | UNASSIGNED)) return false;
        return (kind == DARRAY && value.array != nullptr) || kind == EMPTY;
    }
    // Operand class code: 3 for 258, 1 for 260 and 270, 4 for 269, 7 for 290, 9 otherwise.
    int kindCode() const;

    bool hasFlag(uint32_t f) const { return (flags & f) != 0; }
    bool holdsArray() const { return (kind == DARRAY || kind == CONSTANT) && value.array != nullptr; }
    NumericArray* array() const { return (kind == DARRAY || kind == CONSTANT) ? value.array : nullptr; }
    // The previous value (array, compiled function) and the source record are let go.
    void releaseValue();
    // Hands over the array of a cell that holds one alone (no alias chain), leaving the
    // value null, so the engine can give it back to its own pool; null otherwise.
    NumericArray* takeSoleArray() {
        if ((kind != DARRAY && kind != CONSTANT) || previousAlias != nullptr || nextAlias != nullptr) return nullptr;
        NumericArray* a = value.array;
        value.word = 0;
        return a;
    }
    // Back to the state of a fresh cell (the cell pool's recycling); the value must be released.
    void resetToInitial() {
        index = 0;
        kind = UNDEF;
        argumentSlot = 0;
        flags = 0;
        previousAlias = nullptr;
        nextAlias = nullptr;
        value.word = 0;
        secondWord = 0;
        source.reset();
    }

    int32_t index = 0;
    int32_t kind = UNDEF;
    int32_t argumentSlot = 0;
    uint32_t flags = 0;
    SymbolEntry* previousAlias = nullptr;
    SymbolEntry* nextAlias = nullptr;
    Value value{};
    int32_t secondWord = 0;
    std::unique_ptr<SourceRecord> source;

private:
    // Leaves the chain, linking the neighbours to each other; value becomes null.
    void leaveChain();
};

// A cell holding a value's array (a real or complex value or a constant); false for null.
inline bool isValue(const SymbolEntry* c) { return c != nullptr && c->holdsArray(); }
