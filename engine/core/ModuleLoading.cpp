// Function modules: loading, clearing and listing them, and calling their
// functions.
//
// A module named by a word is the shared library <word>.so, looked for in the
// directories of NUMORA_MODULE_PATH (separated by ':') and nowhere else: an
// empty entry is passed over, so the current directory is searched only when
// it is named. The engine keeps the library open while the module's record
// lives; clearing calls the module's close entry and then unloads it. Every
// name a module declares becomes a module function in the global table; a
// call passes value cells through the module's call entry, within the limits
// the entry shape states (50 inputs and 50 outputs, names of 50 characters).
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/ErrorMessages.h"
#include "engine/core/ModuleRecord.h"
#include "engine/core/NumericArray.h"
#include "engine/core/QalixProgram.h"
#include "engine/core/StackQalix.h"
#include "engine/core/SymbolEntry.h"
#include "engine/core/SymbolTable.h"
#include "platform/system/DebugOutput.h"
#include "platform/system/DynamicLibrary.h"
#include "platform/system/PathText.h"

namespace {
constexpr int requestAll = 1000;
constexpr int wordChars = 50;
constexpr int maxCells = 50;
// A module's name table is read up to this many entries.
constexpr int maxModuleNames = 4096;
constexpr const char* modulePathVariable = "NUMORA_MODULE_PATH";
constexpr const char* initEntry = "numoraModuleInit";
constexpr const char* callEntry = "numoraModuleCall";
constexpr const char* closeEntry = "numoraModuleClose";

enum ModuleCommand { loadCommand = 0, clearCommand = 1, listCommand = 2, registerCommand = -1 };

bool isRegularFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The file of a module word in the configured directories, or "" when there is none.
std::string findModuleFile(const std::string& word) {
    const char* path = std::getenv(modulePathVariable);
    if (path == nullptr) return std::string();
    const std::string list(path);
    size_t at = 0;
    while (at <= list.size()) {
        size_t end = list.find(':', at);
        if (end == std::string::npos) end = list.size();
        std::string dir = list.substr(at, end - at);
        at = end + 1;
        if (dir.empty()) continue;
        if (dir.back() != '/') dir += '/';
        const std::string file = dir + word + ".so";
        if (isRegularFile(file)) return file;
    }
    return std::string();
}

// A word names a file in a module directory: no path separator, nothing hidden.
bool isModuleWord(const std::string& word) {
    return !word.empty() && word.size() <= size_t(wordChars) && word.find('/') == std::string::npos &&
           word.find('\\') == std::string::npos && word[0] != '.';
}

}  // namespace

int QalixProgram::findModule(const char* name, int first) const {
    if (modules == nullptr || name == nullptr) return -1;
    for (size_t k = size_t(first < 0 ? 0 : first); k < modules->size(); ++k)
        if (numora::equalsCaseBlind((*modules)[k].name, name)) return int(k);
    return -1;
}

void QalixProgram::installModuleNames(int record, const char* const* names) {
    if (names == nullptr || globalTable == nullptr) return;
    // An empty name uses up its position; a longer name is kept by its first 50 characters.
    for (int k = 0; k < maxModuleNames && names[k] != nullptr; ++k) {
        const std::string name(names[k], strnlen(names[k], wordChars));
        if (!name.empty()) globalTable->installFunction(name.c_str(), record, k);
    }
}

bool QalixProgram::loadModule(const std::string& word) {
    if (findModule(word.c_str(), 0) >= 0) {
        const std::string text = word + ".so already loaded !\r\n";
        printText(text.c_str(), 1);
        return false;
    }
    auto fail = [&](const std::string& why) {
        numora::debugPrintf("loaddll %s: %s\r\n", word.c_str(), why.c_str());
        std::snprintf(errorName, sizeof errorName, "%s", word.c_str());
        setErrorCode(errorLoadLibrary);
        return false;
    };
    const std::string file = findModuleFile(word);
    if (file.empty()) return fail("no such module on the module path");
    auto* library = new (std::nothrow) numora::DynamicLibrary;
    if (library == nullptr) return fail("out of memory");
    if (!library->open(file.c_str())) {
        const std::string why = library->errorText();
        delete library;
        return fail(why);
    }
    ModuleRecord record;
    std::snprintf(record.name, sizeof record.name, "%s", word.c_str());
    record.init = library->function<ModuleRecord::InitFn>(initEntry);
    record.call = library->function<ModuleRecord::CallFn>(callEntry);
    record.close = library->function<ModuleRecord::CloseFn>(closeEntry);
    if (record.init == nullptr || record.call == nullptr || record.close == nullptr) {
        delete library;
        return fail("an entry point is missing");
    }
    record.handle = reinterpret_cast<intptr_t>(library);
    modules->push_back(record);
    const int index = int(modules->size()) - 1;
    services.context = this;
    services.instance = nullptr;
    const char* const* names = nullptr;
    if (record.init(&services, &names) == 0) {
        // A module that could not start is closed and unloaded again.
        record.close(this);
        modules->pop_back();
        delete library;
        return fail("its init entry failed");
    }
    installModuleNames(index, names);
    return true;
}

void QalixProgram::clearModule(const std::string& word) {
    const int record = findModule(word.c_str(), 1);
    if (record < 0) return;
    ModuleRecord removed = (*modules)[size_t(record)];
    modules->erase(modules->begin() + record);
    if (globalTable != nullptr) {
        for (int p = 0; p < globalTable->count(); ++p) {
            SymbolEntry* e = globalTable->entryAt(p);
            if (e == nullptr || !e->hasFlag(SymbolEntry::MODULE_FUNCTION)) continue;
            if (e->value.word == record)
                e->flags |= SymbolEntry::REMOVED;
            else if (e->value.word > record)
                --e->value.word;
        }
    }
    if (removed.handle != 0 && removed.handle != ModuleRecord::builtinHandle) {
        if (removed.close != nullptr) removed.close(this);
        delete reinterpret_cast<numora::DynamicLibrary*>(removed.handle);
    }
}

void QalixProgram::listModule(const std::string& word) {
    const int record = findModule(word.c_str(), 1);
    if (record < 0 || globalTable == nullptr) return;
    std::string text = std::string("Functions in ") + (*modules)[size_t(record)].name + " :\r\n";
    for (int p = 0; p < globalTable->count(); ++p) {
        const SymbolEntry* e = globalTable->entryAt(p);
        const std::string* key = globalTable->keyAt(p);
        if (e == nullptr || key == nullptr || !e->hasFlag(SymbolEntry::MODULE_FUNCTION) ||
            e->hasFlag(SymbolEntry::REMOVED) || e->value.word != record)
            continue;
        text += "   " + *key + "\r\n";
    }
    text += "\r\n";
    printText(text.c_str(), 1);
}

void QalixProgram::opModules(int argument) {
    if (argument == registerCommand) {
        registerBuiltinModule();
        return;
    }
    if (modules == nullptr) {
        setErrorCode(errorOperationFailed);
        return;
    }
    SymbolEntry* cell = currentStack->pop();
    const NumericArray* text = cell != nullptr ? cell->array() : nullptr;
    const int end = text != nullptr ? text->rows() * text->cols() : 0;
    // A module's code may be running below this command (a module function that called
    // back into the language): nothing is cleared under it.
    if (argument == clearCommand && moduleCalls > 0) {
        releaseCell(cell);
        setErrorCode(errorOperationFailed);
        return;
    }
    int at = 0;
    while (at < end && errorCode == 0) {
        char buf[wordChars + 2] = {};
        at = commandWord(text, at, end, buf, wordChars);
        const std::string word(buf);
        if (word.empty()) break;
        if (!isModuleWord(word)) {
            std::snprintf(errorName, sizeof errorName, "%s", word.c_str());
            setErrorCode(errorInvalidOperand);
            break;
        }
        if (argument == loadCommand) {
            if (!loadModule(word)) break;
        } else if (argument == clearCommand) {
            clearModule(word);
        } else if (argument == listCommand) {
            listModule(word);
        }
    }
    releaseCell(cell);
}

void QalixProgram::callModuleFunction(SymbolEntry* entry, int request, int inCount, SymbolEntry* single) {
    const bool hook = request == -1;
    int count = request >= requestAll ? request - requestAll : (hook ? 0 : request);
    if (single != nullptr) inCount = 1;
    // Inputs come off the stack whatever happens, so an error leaves no stray operands.
    std::vector<SymbolEntry*> ins;
    if (single != nullptr) {
        ins.push_back(single);
    } else {
        const int available = inCount < 0 ? 0 : (inCount < currentStack->count() ? inCount : currentStack->count());
        ins.resize(size_t(available));
        for (int k = available - 1; k >= 0; --k) ins[size_t(k)] = currentStack->pop();
    }
    auto releaseInputs = [&]() {
        for (SymbolEntry* c : ins) releaseCell(c);
    };
    const int record = entry != nullptr ? int(entry->value.word) : -1;
    if (entry == nullptr || entry->hasFlag(SymbolEntry::REMOVED) || modules == nullptr || record < 0 ||
        record >= int(modules->size())) {
        noteCellName(entry);
        releaseInputs();
        setErrorCode(errorUndefinedVariableOrFunction);
        return;
    }
    currentOperation = -entry->index;
    if (int(ins.size()) > maxCells) {
        releaseInputs();
        setErrorCode(errorTooManyArguments);
        return;
    }
    if (count < 0 || count > maxCells) {
        releaseInputs();
        setErrorCode(errorTooManyOutputs);
        return;
    }
    for (SymbolEntry* c : ins)
        if (c != nullptr && c->holdsArray()) c->detach();
    // A statement (no outputs asked) still takes the first output, so the module gets one
    // cell, with the count 0 that tells it no result was asked for.
    const int passed = hook ? 0 : (count > 0 ? count : 1);
    SymbolEntry* outs[maxCells] = {};
    for (int k = 0; k < passed; ++k) {
        outs[k] = newCell();
        if (outs[k] == nullptr) {
            for (int j = 0; j < k; ++j) releaseCell(outs[j]);
            releaseInputs();
            setErrorCode(errorOperationFailed);
            return;
        }
    }
    // The record may move while the module runs (a module loaded meanwhile): its entry is copied.
    const ModuleRecord::CallFn call = (*modules)[size_t(record)].call;
    int filled = count;
    if (enterNesting()) {
        ++moduleCalls;
        call(this, entry->secondWord, &filled, outs, int(ins.size()), ins.empty() ? nullptr : ins.data());
        --moduleCalls;
        leaveNesting();
    }
    if (filled < 0) filled = 0;
    if (filled > passed) filled = passed;
    // Only values leave a module: any other kind it wrote reads as undefined, as does an
    // output past the count it filled.
    for (int k = 0; k < passed; ++k) {
        SymbolEntry* c = outs[k];
        const bool value = (c->kind == SymbolEntry::DARRAY && c->value.array != nullptr) ||
                           (c->kind == SymbolEntry::EMPTY && c->value.word == 0);
        if (value && k >= filled) c->releaseValue();
        if (!value || k >= filled) {
            c->kind = SymbolEntry::UNDEF;
            c->value.word = 0;
            c->previousAlias = nullptr;
            c->nextAlias = nullptr;
        }
        c->flags &= SymbolEntry::STRING;
        c->index = 0;
    }
    int pushed = 0;
    if (!hook && errorCode == 0) {
        // Every output the module gave when all are asked for; else one value for a statement
        // and n for a list of n targets.
        pushed = request >= requestAll ? filled : (count > 0 ? count : 1);
        if (pushed == 0) {
            SymbolEntry* none = newCell();
            if (none != nullptr) currentStack->push(none);
        }
        for (int k = pushed - 1; k >= 0; --k) currentStack->push(outs[k]);
    }
    for (int k = pushed; k < passed; ++k) releaseCell(outs[k]);
    releaseInputs();
}
