/*
 * Runs the two compile commands. _compile takes each word as a function name and asks the parser
 * to load its file, refusing global variables and stopping at a name already compiled. _lcompile
 * opens each word as a .l file along the search path and reads all its lines first. It then splits
 * them at each line that begins with "function" and compiles each piece under the name
 * functionLineName finds, stopping the command at the first error.
 */
#include "engine/library/CompileCommands.h"

#include <strings.h>

#include <cstdio>
#include <string>
#include <vector>

#include "common/NumoFile.h"
#include "engine/core/ErrorMessages.h"
#include "engine/core/QalixProgram.h"
#include "engine/core/SymbolEntry.h"
#include "engine/core/SymbolTable.h"
#include "engine/core/YFParse.h"
#include "engine/core/YYParse.h"
#include "engine/library/CommandWords.h"
#include "engine/library/FileError.h"
#include "engine/library/SearchPathFile.h"

namespace {

using Kind = SymbolEntry;

constexpr int wordLimit = 50;
constexpr int fileWordLimit = 512;
constexpr int lineBytes = 513;
constexpr size_t nameLimit = 50;
constexpr int hostCompileStart = 53;
constexpr int hostCompileEnd = 54;
constexpr char endOfFile = 0x1a;

bool isCompiledKind(int kind) {
    return kind == Kind::FUNCTION_MPAR || kind == Kind::FUNCTION_1PAR || kind == Kind::FUNCTION_0PAR;
}

bool isNameStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }

bool isNameChar(char c) { return isNameStart(c) || (c >= '0' && c <= '9'); }

void setErrorName(QalixProgram& engine, const std::string& name) {
    std::snprintf(engine.errorName, sizeof engine.errorName, "%s", name.c_str());
}

// The line past its leading blanks, CRs and end-of-file marks.
size_t textStart(const std::string& line) {
    size_t k = 0;
    while (k < line.size() &&
           (line[k] == ' ' || line[k] == '\t' || line[k] == '\r' || line[k] == '\n' || line[k] == endOfFile))
        ++k;
    return k;
}

bool isSkippedLine(const std::string& line) {
    const size_t k = textStart(line);
    return k == line.size() || line[k] == '%';
}

// A line that begins with the keyword "function" (blanks before it allowed), as the
// function compiler sees the end of a body.
bool beginsFunction(const std::string& line) {
    size_t k = 0;
    while (k < line.size() && (line[k] == ' ' || line[k] == '\t')) ++k;
    // The keyword is matched without regard to case and must stand alone: "Function y = f(x)"
    // counts, "functional" does not, since its ninth character is a name character.
    if (line.size() - k < 8 || strncasecmp(line.c_str() + k, "function", 8) != 0) return false;
    return line.size() - k == 8 || !isNameChar(line[k + 8]);
}

// False when the reading stops at a failed read rather than at the file's end. A line
// that starts with a zero byte reads as empty and the reading goes on.
bool readLines(NumoFile& file, std::vector<std::string>& lines) {
    char line[lineBytes];
    for (;;) {
        // A read that leaves the file position unchanged ends the loop; atEnd then tells a clean
        // end of file from a failed read.
        const int before = file.tell();
        file.readLine(line, sizeof line);
        if (file.tell() == before) break;
        lines.emplace_back(line);
    }
    return file.atEnd();
}

// Compiles the functions of one .l file; false when the command ends (an error, or a line
// that begins no function).
bool compileLibraryText(QalixProgram& engine, const std::string& word, const std::vector<std::string>& lines) {
    SymbolTable& global = *engine.globalTable;
    size_t at = 0;
    while (at < lines.size()) {
        if (isSkippedLine(lines[at])) {
            ++at;
            continue;
        }
        const std::string line = lines[at].substr(textStart(lines[at]));
        // The first line that is neither blank nor a % comment must begin a function; otherwise
        // the command ends here without setting an error code.
        if (!beginsFunction(line)) return false;
        const std::string name = functionLineName(line);
        if (name.empty()) {
            setErrorName(engine, word);
            engine.setErrorCode(errorInternalStack);
            return false;
        }
        // A global variable of the same name is never overwritten; any other earlier entry is
        // cleared so the compiled function replaces it.
        const SymbolEntry* known = global.find(name.c_str(), 0);
        if (known != nullptr && known->hasFlag(SymbolEntry::GLOBAL)) {
            engine.setErrorCode(errorInvalidOperand);
            return false;
        }
        if (known != nullptr) global.clearEntry(name.c_str());
        // The body runs to the next line that begins a function, where the compiler stops.
        size_t end = at + 1;
        while (end < lines.size() && !beginsFunction(lines[end])) ++end;
        // The header and body lines up to the next function line are joined and compiled from an
        // in-memory file.
        std::string text;
        for (size_t k = at; k < end; ++k) text += lines[k];
        NumoFile source;
        source.setText(text.c_str());
        YFParse::compile(&engine, name.c_str(), &source);
        if (engine.errorCode != 0) return false;
        const SymbolEntry* made = global.find(name.c_str(), 0);
        if (made == nullptr) {
            setErrorName(engine, word);
            engine.setErrorCode(errorInternalStack);
            return false;
        }
        // A compile that leaves the name as anything other than one of the three function kinds
        // leaves no entry behind.
        if (!isCompiledKind(made->kind)) global.clearEntry(name.c_str());
        at = end;
    }
    return true;
}

}  // namespace

std::string functionLineName(const std::string& line) {
    const size_t equals = line.find('=');
    // Without an "=", the name search starts just past the keyword's eight letters. For "function
    // [a, b] = solve(x)" the scan skips the blank after "=" and reads "solve"; for "function go"
    // it reads "go".
    size_t k = equals != std::string::npos ? equals + 1 : textStart(line) + 8;
    while (k < line.size() && !isNameStart(line[k])) ++k;
    std::string name;
    while (k < line.size() && isNameChar(line[k]) && name.size() < nameLimit) name += line[k++];
    return name;
}

void opCompile(QalixProgram& engine, int) {
    const std::vector<std::string> words = takeCommandWords(engine, wordLimit);
    SymbolTable* global = engine.globalTable.get();
    // The words are popped before this check, so the parameter text leaves the stack even when
    // nothing is compiled.
    if (global == nullptr || engine.parser == nullptr) return;
    for (const std::string& name : words) {
        const SymbolEntry* known = global->find(name.c_str(), 0);
        if (known != nullptr && known->hasFlag(SymbolEntry::GLOBAL)) {
            const std::string line = "!_compile " + name + ", can not compile global variables\r\n";
            engine.printText(line.c_str());
            engine.setErrorCode(errorInvalidOperand);
            return;
        }
        // A name already compiled is reported and ends the command, so later names in the list are
        // not loaded.
        if (known != nullptr && isCompiledKind(known->kind) && !known->isUncompiledFunction()) {
            const std::string line = "!_compile " + name + ", already in memory\r\n";
            engine.printText(line.c_str());
            return;
        }
        SymbolEntry* loaded = nullptr;
        const YYParse::LookupResult result = engine.parser->loadFunctionFile(name.c_str(), &loaded);
        // Any failure keeps an error code the loader already set, and otherwise reports the name
        // as undefined.
        if (result != YYParse::Found || loaded == nullptr || engine.errorCode != 0) {
            if (engine.errorCode == 0) engine.setErrorCode(errorUsingUndefined);
            setErrorName(engine, name);
            return;
        }
    }
}

void opLcompile(QalixProgram& engine, int) {
    const std::vector<std::string> words = takeCommandWords(engine, fileWordLimit);
    // The host is told when compiling starts and when it ends; the end code is sent even when a
    // file fails and the loop breaks.
    engine.hostCommand(hostCompileStart);
    for (const std::string& word : words) {
        if (engine.globalTable == nullptr) break;
        NumoFile file;
        if (!SearchPathFile::open(engine, word, ".l", file, "rb")) {
            fileError(engine, word + ".l", errorOpenFile);
            break;
        }
        std::vector<std::string> lines;
        const bool whole = readLines(file, lines);
        file.close();
        // A file not read to its end compiles none of its functions.
        if (!whole) {
            fileError(engine, word + ".l", errorFileReadWrite);
            break;
        }
        if (!compileLibraryText(engine, word, lines)) break;
    }
    engine.hostCommand(hostCompileEnd);
}
