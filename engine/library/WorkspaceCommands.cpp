#include "engine/library/WorkspaceCommands.h"

#include <strings.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "common/NumoFile.h"
#include "engine/core/CallFrame.h"
#include "engine/core/DoubleArray.h"
#include "engine/core/FrameStack.h"
#include "engine/core/NumericArray.h"
#include "engine/core/QalixProgram.h"
#include "engine/core/RunLoopInline.h"
#include "engine/core/StackQalix.h"
#include "engine/core/SymbolEntry.h"
#include "engine/core/SymbolTable.h"
#include "engine/library/CommandWords.h"
#include "engine/library/SearchPathFile.h"

namespace {

using Kind = SymbolEntry;

constexpr int wordLimit = 50;
constexpr size_t extensionLimit = 4;
// Formal input arguments of a function's table.
constexpr int argIn = 287;
// Functions that came from a library file; they stay when functions are cleared.
constexpr uint32_t fromLibrary = 0x1;

bool beginsName(const std::string& name) {
    const char c = name.empty() ? '\0' : name[0];
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

bool isCompiledKind(int kind) {
    return kind == Kind::FUNCTION_MPAR || kind == Kind::FUNCTION_1PAR || kind == Kind::FUNCTION_0PAR;
}

// The call whose locals are table (a keyboard session held in a function runs in them too).
CallFrame* callOwning(QalixProgram& engine, const SymbolTable* table) {
    FrameStack* frames = engine.frameStack.get();
    for (int k = frames != nullptr ? frames->count() - 1 : -1; k >= 0; --k) {
        ExecFrame* f = frames->at(k);
        if (f != nullptr && f->type() == ExecFrame::CALL_FRAME && static_cast<CallFrame*>(f)->locals() == table)
            return static_cast<CallFrame*>(f);
    }
    return nullptr;
}

bool isVariableKind(int kind) {
    return kind == Kind::UNDEF || kind == Kind::DARRAY || kind == argIn || kind == Kind::ARG_OUT || kind == Kind::EMPTY;
}

bool isFunctionKind(int kind) {
    return kind == Kind::CMND_FILE || isCompiledKind(kind) || kind == Kind::UNDEF_FUNCTION;
}

void pushScalar(QalixProgram& engine, double x) {
    SymbolEntry* result = engine.newScalarCell(SymbolEntry::DARRAY, x, false);
    if (result == nullptr) engine.setErrorCode(errorOperationFailed);
    engine.currentStack->push(result);
}

enum class ClearWhat { All, Functions, Variables, Name };

bool chosenFor(ClearWhat what, const SymbolEntry* e) {
    const bool libraryOrModule = e->hasFlag(fromLibrary) || e->hasFlag(SymbolEntry::MODULE_FUNCTION);
    switch (what) {
    case ClearWhat::All:
    case ClearWhat::Name:
        return isVariableKind(e->kind) ||
               (isFunctionKind(e->kind) && !(e->kind == Kind::FUNCTION_MPAR && libraryOrModule));
    case ClearWhat::Functions:
        return isFunctionKind(e->kind) && !libraryOrModule;
    case ClearWhat::Variables:
        return isVariableKind(e->kind);
    }
    return false;
}

bool sameName(const QalixProgram& engine, const std::string& key, const std::string& word) {
    return engine.caseWord != 0 ? key == word : strcasecmp(key.c_str(), word.c_str()) == 0;
}

void clearChosen(QalixProgram& engine, SymbolTable& table, ClearWhat what, const std::string& word) {
    // A name clears its variable, never a function beside it; only a name no variable has
    // clears its function (compiled again at its next use).
    bool variableNamed = false;
    if (what == ClearWhat::Name)
        for (int p = 0; p < table.count() && !variableNamed; ++p) {
            const SymbolEntry* e = table.entryAt(p);
            const std::string* key = table.keyAt(p);
            variableNamed = e != nullptr && key != nullptr && !e->hasFlag(SymbolEntry::REMOVED) &&
                            isVariableKind(e->kind) && sameName(engine, *key, word);
        }
    for (int p = 0; p < table.count(); ++p) {
        SymbolEntry* e = table.entryAt(p);
        const std::string* key = table.keyAt(p);
        if (e == nullptr || key == nullptr || e->hasFlag(SymbolEntry::REMOVED)) continue;
        if (e->hasFlag(SymbolEntry::RESCANS_PATH) || e->hasFlag(SymbolEntry::SYSTEM_VARIABLE)) continue;
        if (what == ClearWhat::Name && !sameName(engine, *key, word)) continue;
        if (!chosenFor(what, e)) continue;
        if (variableNamed && !isVariableKind(e->kind)) continue;
        if (e->hasFlag(SymbolEntry::GLOBAL)) {
            // A global keeps its place and its global mark; only its value goes.
            engine.keepReadValues(e);
            if (e->kind == Kind::DARRAY) e->unlinkAlias();
            e->value.word = 0;
            e->kind = Kind::EMPTY;
            continue;
        }
        if (e->hasFlag(SymbolEntry::IMPLICIT_RESULT)) continue;
        // By position: another entry of the name (a function) may come first in a lookup.
        table.clearEntryAt(p);
    }
    // Functions whose name no variable has any more are called as before one had it.
    if (&table == engine.globalTable.get()) table.refreshShared();
}

}  // namespace

void opWhoList(QalixProgram& engine, int argument) {
    const bool sizes = argument == 1;
    engine.printText("Your variables are :\r\n");
    if (sizes) engine.printText("Name\t\tSize\tTotal\tComplex\r\n");
    std::vector<std::string> lines;
    SymbolTable* table = engine.namesTable();
    for (int p = 0; table != nullptr && p < table->count(); ++p) {
        const SymbolEntry* e = table->entryAt(p);
        const std::string* key = table->keyAt(p);
        if (e == nullptr || key == nullptr || e->hasFlag(SymbolEntry::REMOVED)) continue;
        if ((e->kind != Kind::DARRAY && e->kind != Kind::EMPTY) || !beginsName(*key)) continue;
        std::string line = "    " + *key;
        if (key->size() < 8) line += '\t';
        if (sizes) {
            const NumericArray* a = e->kind == Kind::DARRAY ? e->value.array : nullptr;
            const long rows = a != nullptr ? a->rows() : 0;
            const long cols = a != nullptr ? a->cols() : 0;
            char buf[96];
            std::snprintf(buf, sizeof buf, "\t%li x %li\t%li%s", rows, cols, rows * cols,
                          a != nullptr && a->isComplex() ? "\tYES" : "\tNO ");
            line += buf;
        }
        lines.push_back(std::move(line));
    }
    printSortedLines(engine, lines);
}

void opClear(QalixProgram& engine, int) {
    const std::vector<std::string> words = takeCommandWords(engine, wordLimit);
    // The table the running text names: a function body's own, the workspace for a script
    // or evaluated text wherever it runs.
    SymbolTable* table = engine.namesTable();
    if (table == nullptr) return;
    // Relations join workspace variables: a clear in a function body clears that function's
    // variables and leaves them alone.
    const bool workspace = table == engine.globalTable.get();
    if (words.empty()) {
        if (workspace) engine.resetRelations();
        clearChosen(engine, *table, ClearWhat::All, "");
        engine.opProcedureFile(-1);
        return;
    }
    if (strcasecmp(words[0].c_str(), "functions") == 0) {
        clearChosen(engine, *table, ClearWhat::Functions, "");
    } else if (strcasecmp(words[0].c_str(), "variables") == 0) {
        if (workspace) engine.resetRelations();
        clearChosen(engine, *table, ClearWhat::Variables, "");
    } else {
        for (const std::string& w : words) clearChosen(engine, *table, ClearWhat::Name, w);
    }
}

void opGlobal(QalixProgram& engine, int) {
    const std::vector<std::string> words = takeCommandWords(engine, wordLimit);
    SymbolTable* global = engine.globalTable.get();
    if (global == nullptr) return;
    // The running text's table: a function body's own, the workspace for a script or evaluated text.
    SymbolTable* current = engine.namesTable();
    CallFrame* call = current != global ? callOwning(engine, current) : nullptr;
    for (const std::string& w : words) {
        // The one global variable of that name: the command level's variable when there is
        // one (kept where it is, so code compiled before still names it), else a new one.
        // Commands and keywords keep their names; a function's, built-in's or constant's name
        // gets a variable beside it, never the entry itself.
        SymbolEntry* e = global->find(w.c_str(), 0);
        if (e != nullptr && !isVariableKind(e->kind)) {
            if (!SymbolEntry::isNameOfValueKind(e->kind)) continue;
            e = nullptr;
        }
        if (e == nullptr) e = global->reviveCleared(w.c_str());
        // A variable that comes to exist here: the relations reading its name follow it.
        bool made = e == nullptr;
        if (e == nullptr) {
            e = global->install(w.c_str(), Kind::EMPTY, 0);
            if (e == nullptr) {
                engine.setErrorCode(errorOperationFailed);
                return;
            }
        }
        if (!e->hasFlag(SymbolEntry::GLOBAL)) {
            e->flags |= SymbolEntry::GLOBAL;
            if (e->kind == Kind::UNDEF) {
                e->kind = Kind::EMPTY;
                made = true;
            }
        }
        if (made) engine.variableStored(e);
        // Inside a function the function's variable of that name is the global from now on,
        // whenever the function was compiled. Only variables are tied: a cell never shares a
        // compiled function with another.
        if (call == nullptr || !isVariableKind(e->kind)) continue;
        int position = current->indexOf(w.c_str(), 0);
        // A name the function never named (a keyboard line, say) becomes its variable now.
        if (position < 0)
            if (const SymbolEntry* added = engine.enterVariable(current, w.c_str())) position = -1 - added->index;
        SymbolEntry* local = current->entryAt(position);
        if (local != nullptr && local != e && isVariableKind(local->kind)) call->tieToGlobal(position, e);
    }
}

void opCasesen(QalixProgram& engine, int) {
    const std::vector<std::string> words = takeCommandWords(engine, wordLimit);
    if (words.empty()) {
        engine.caseWord = engine.caseWord != 0 ? 0 : 1;
    } else if (strcasecmp(words[0].c_str(), "on") == 0) {
        engine.caseWord = 1;
    } else if (strcasecmp(words[0].c_str(), "off") == 0) {
        engine.caseWord = 0;
    } else {
        engine.setErrorCode(errorInvalidOperand);
        return;
    }
    if (engine.currentTable != nullptr) engine.currentTable->setCaseSensitive(engine.caseWord);
}

void opPredicate(QalixProgram& engine, int argument) {
    SymbolEntry* operand = engine.currentStack->pop();
    if (engine.rejectUndefined(operand)) return;
    const NumericArray* a = operand != nullptr ? operand->array() : nullptr;
    bool yes = false;
    if (argument == 0) {
        yes = operand != nullptr && operand->kind == Kind::EMPTY;
    } else if (a != nullptr) {
        const int rows = a->rows(), cols = a->cols();
        switch (argument) {
        case 1:
            yes = operand->hasFlag(SymbolEntry::STRING);
            break;
        case 2:
            yes = a->isComplex() != 0;
            break;
        case 3:
            yes = cols == 1;
            break;
        case 4:
            yes = rows == 1;
            break;
        case 5:
            yes = rows == 1 || cols == 1;
            break;
        case 6:
            yes = rows == 1 && cols == 1;
            break;
        case 7:
            yes = a->isComplex() == 0;
            break;
        default:
            break;
        }
    }
    engine.releaseCell(operand);
    pushScalar(engine, yes ? 1.0 : 0.0);
}

void opSetstr(QalixProgram& engine, int) {
    SymbolEntry* operand = engine.currentStack->pop();
    if (engine.rejectUndefined(operand)) return;
    if (!isValue(operand)) {
        engine.setErrorCode(errorInvalidOperand);
        engine.currentStack->push(operand);
        return;
    }
    if (!operand->hasFlag(SymbolEntry::HELD)) {
        operand->flags |= SymbolEntry::STRING;
        engine.currentStack->push(operand);
        return;
    }
    // A variable's own cell is not marked: the string is a copy of its value.
    SymbolEntry* result = engine.newCell();
    if (result == nullptr) {
        engine.setErrorCode(errorOperationFailed);
        engine.currentStack->push(operand);
        return;
    }
    result->assignFrom(operand);
    result->flags = SymbolEntry::STRING;
    result->index = 0;
    engine.currentStack->push(result);
    engine.releaseCell(operand);
}

void opExist(QalixProgram& engine, int argument) {
    SymbolEntry* operand = engine.currentStack->pop();
    std::string name;
    const bool isString = stringOf(operand, wordLimit, name);
    engine.releaseCell(operand);
    if (!isString) {
        engine.setErrorCode(errorInvalidOperand);
        pushScalar(engine, 0.0);
        return;
    }
    std::string extension = ".m";
    if (const size_t dot = name.find('.'); dot != std::string::npos) {
        extension = name.substr(dot, extensionLimit);
        name.resize(dot);
    }
    double answer = 0;
    if (argument == 1) {
        const SymbolEntry* e = engine.globalTable != nullptr ? engine.globalTable->find(name.c_str(), 0) : nullptr;
        answer = e != nullptr && isCompiledKind(e->kind) ? 1 : 0;
    } else {
        NumoFile file;
        file.setName(SearchPathFile::locate(engine, name + extension).c_str());
        file.setMode("rb");
        if (!name.empty() && file.openRegular() != nullptr) {
            file.close();
            answer = 2;
        } else if (SymbolTable* table = engine.namesTable()) {
            const SymbolEntry* e = table->find(name.c_str(), 0);
            answer = e != nullptr && e->kind != Kind::UNDEF && !e->hasFlag(SymbolEntry::UNASSIGNED) ? 1 : 0;
        }
    }
    pushScalar(engine, answer);
}

void opClock(QalixProgram& engine, int) {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    localtime_r(&now.tv_sec, &local);
    const long millis = now.tv_nsec / 1000000;
    const double fields[6] = {double(local.tm_year + 1900), double(local.tm_mon + 1), double(local.tm_mday),
                              double(local.tm_hour),        double(local.tm_min),     local.tm_sec + millis * 0.001};
    SymbolEntry* result = engine.newValueCell(Kind::DARRAY, engine.newRealMatrixFromData(fields, 1, 6), false);
    if (result == nullptr || result->value.array == nullptr) engine.setErrorCode(errorOperationFailed);
    engine.currentStack->push(result);
}

void opPause(QalixProgram& engine, int) {
    const int n = engine.checkArgCount(0, 1);
    if (engine.errorCode != 0) return;
    int seconds = -1;
    if (n == 1) {
        SymbolEntry* operand = engine.currentStack->pop();
        const NumericArray* a = operand != nullptr ? operand->array() : nullptr;
        if (a == nullptr || a->isComplex()) {
            engine.releaseCell(operand);
            engine.setErrorCode(errorInvalidOperand);
            return;
        }
        int64_t whole = 0;
        if (a->rows() * a->cols() > 0 && QalixProgram::checkedCount(a->realAt(-1, 0), INT32_MAX, whole))
            seconds = int(whole);
        engine.releaseCell(operand);
    }
    const QalixProgram::CallbackSlot* slot = engine.callback(QalixPause);
    if (slot != nullptr && slot->function != nullptr)
        reinterpret_cast<QalixPauseFn>(slot->function)(seconds, slot->context, 0, nullptr, "Press OK to continue : ");
}
