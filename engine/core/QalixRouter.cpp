/*
 * Sets up the router that the engine holds: the constructor stores the engine and passes the
 * opcode table to installBuiltins. That method enters every name table's entries into the engine's
 * global symbol table, then the system variables ans, _NUMOPATH and _NUMOPWD, then the constants,
 * and sets the engine's NaN and infinity values along the way. Names go in only when there is an
 * engine with a global table; the message slots and the opcode count are set either way. errorText
 * reads the slots installBuiltins fills.
 */
#include "engine/core/QalixRouter.h"

#include <cmath>
#include <filesystem>
#include <limits>
#include <system_error>

#include "engine/core/NameTables.h"
#include "engine/core/NumericArray.h"
#include "engine/core/OpcodeTable.h"
#include "engine/core/QalixProgram.h"
#include "engine/core/SymbolEntry.h"
#include "engine/core/SymbolTable.h"

const VClass QalixRouter::classInfo("QalixRouter", vclassFactory<QalixRouter>(), sizeof(QalixRouter),
                                    {&VObject::classInfo});

QalixRouter::QalixRouter(QalixProgram* engine, const OpcodeEntry* table) : engine_(engine) { installBuiltins(table); }

const char* QalixRouter::errorText(int code) const {
    // The range test comes before the index, so a code such as -1 never reads outside messages_; a
    // slot left null gives the same text.
    if (code < 0 || code >= ErrorMessages::slotCount || messages_[code] == nullptr) return "***BUG***";
    return messages_[code];
}

void QalixRouter::installBuiltins(const OpcodeEntry* table) {
    table_ = table;
    SymbolTable* global = engine_ != nullptr ? engine_->globalTable.get() : nullptr;
    if (global != nullptr) {
        constexpr uint32_t builtin = SymbolEntry::BUILTIN;
        for (int t = 0; t < NameTables::tableCount; ++t) {
            const NameTables::NameTable& table = NameTables::tables[t];
            for (int k = 0; k < table.count; ++k) {
                const NameTables::NameEntry& e = table.entries[k];
                // Keywords carry their token as kind and no value.
                int kind = table.kind == 0 ? e.number : table.kind;
                // For a keyword table (kind 0) the entry's number becomes the kind and the word is
                // 0; any other table lends its own kind and the number is stored as the word.
                intptr_t word = table.kind == 0 ? 0 : e.number;
                // The flag is set only on a cell the table returned; a null result skips that name
                // without failing the install.
                if (SymbolEntry* cell = global->installBuiltin(e.name, kind, word)) cell->flags |= builtin;
            }
        }

        constexpr uint32_t systemVar = SymbolEntry::SYSTEM_VARIABLE | SymbolEntry::BUILTIN;
        if (SymbolEntry* ans = global->installBuiltinScalar("ans", SymbolEntry::CONSTANT, 0.0))
            ans->flags |= SymbolEntry::GLOBAL | SymbolEntry::IMPLICIT_RESULT | systemVar;
        if (SymbolEntry* path = global->installBuiltinScalar("_NUMOPATH", SymbolEntry::CONSTANT, 0.0)) {
            // The search path: a string holding the single code 0, i.e. empty.
            path->kind = SymbolEntry::DARRAY;
            path->flags |= SymbolEntry::GLOBAL | SymbolEntry::STRING | SymbolEntry::RESCANS_PATH | systemVar;
        }
        std::error_code ec;
        // The error_code overload does not throw; when the directory cannot be read, cwd is empty
        // and _NUMOPWD starts as an empty string.
        std::string cwd = std::filesystem::current_path(ec).string();
        if (SymbolEntry* pwd = global->installBuiltinString("_NUMOPWD", SymbolEntry::DARRAY, cwd.c_str()))
            pwd->flags |= SymbolEntry::GLOBAL | SymbolEntry::STRING | SymbolEntry::RESCANS_PATH | systemVar;

        // The engine's NaN is the quiet NaN with the sign bit set.
        engine_->nanValue = -std::numeric_limits<double>::quiet_NaN();
        // After this line nanValue has its sign bit set even where negating the NaN left it clear.
        if (!std::signbit(engine_->nanValue)) engine_->nanValue = std::copysign(engine_->nanValue, -1.0);
        engine_->infValue = std::numeric_limits<double>::infinity();

        constexpr uint32_t constant = SymbolEntry::SYSTEM_VARIABLE | SymbolEntry::BUILTIN;
        const struct {
            const char* name;
            double value;
        } reals[] = {{"pi", 3.141592653589793}, {"eps", 2.220446049250313e-16}};
        for (const auto& r : reals)
            if (SymbolEntry* c = global->installBuiltinScalar(r.name, SymbolEntry::CONSTANT, r.value))
                c->flags |= constant;
        for (const char* name : {"i", "j"})
            if (SymbolEntry* c = global->installBuiltinComplex(name, SymbolEntry::CONSTANT, 0.0, 1.0))
                c->flags |= constant;
        // NaN and inf come after the engine's values are set above; installed earlier they would
        // hold whatever the engine held before.
        if (SymbolEntry* c = global->installBuiltinScalar("NaN", SymbolEntry::CONSTANT, engine_->nanValue))
            c->flags |= constant;
        if (SymbolEntry* c = global->installBuiltinScalar("inf", SymbolEntry::CONSTANT, engine_->infValue))
            c->flags |= constant;

        if (SymbolEntry* clock = global->installBuiltin("clock", SymbolEntry::CLOCK, 0)) clock->flags |= constant;
    }

    // Clearing every slot first means a second call leaves no stale pointer, and slots past
    // messageCount stay null for errorText.
    for (auto& slot : messages_) slot = nullptr;
    for (int code = 0; code < ErrorMessages::messageCount; ++code)
        messages_[code] = ErrorMessages::builtinMessage(code);
    // With a null table the engine sees zero opcodes.
    opcodeCount_ = table_ != nullptr ? OpcodeTable::count : 0;
}
