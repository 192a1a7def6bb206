/*
 * Answers help and _help. With words, helpLookup loads the binary help file once and asks it for
 * each word's topic. When a topic is missing or empty, it falls back to the word's .m comment
 * block. All texts go as one answer to the host's help-text callback. Without words, listNames
 * walks the global symbol table and passes the names of built-in kinds to printSortedLines. A
 * damaged help file ends the lookup with a file error naming it.
 */
#include "engine/library/HelpCommands.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "common/NumoFile.h"
#include "engine/core/ErrorMessages.h"
#include "engine/core/QalixProgram.h"
#include "engine/core/SymbolEntry.h"
#include "engine/core/SymbolTable.h"
#include "engine/library/CommandWords.h"
#include "engine/library/HelpFile.h"
#include "engine/library/SearchPathFile.h"
#include "numeng1.h"

namespace {

using Kind = SymbolEntry;

constexpr int wordLimit = 50;
constexpr int lineBytes = 513;
// The argument of plain help; any other argument lists the names that begin with '_'.
constexpr int helpArgument = 2;

// A line without its line end.
std::string chomp(const char* line) {
    std::string s = line;
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
    return s;
}

// The leading % comment block of a program file: each line without its "%", tabs as blanks.
std::string commentHelp(QalixProgram& engine, const std::string& word) {
    NumoFile file;
    std::string text;
    if (!SearchPathFile::open(engine, word, ".m", file, "rb")) return text;
    char line[lineBytes];
    int n = 0;
    // Skips lines up to the first one starting with '%'; at end of file n is 0 or less, and the
    // text stays empty.
    while ((n = file.readLine(line, sizeof line)) > 0 && line[0] != '%') {
    }
    // Only the unbroken run of % lines is collected: "% F doubles x" and "%\tx: value" become " F
    // doubles x\r\n" and " x: value\r\n", and the first line without '%' ends the block.
    while (n > 0 && line[0] == '%') {
        std::string s = chomp(line + 1);
        std::replace(s.begin(), s.end(), '\t', ' ');
        text += s + "\r\n";
        n = file.readLine(line, sizeof line);
    }
    file.close();
    return text;
}

// A damaged help file: error 27 naming the file (its own name, without the directory it
// was found in, cut to the error-name field).
void refuseHelpFile(QalixProgram& engine, NumoFile& file) {
    // For "/usr/lib/numora.hlp" the name is "numora.hlp"; snprintf cuts it to fit errorName and
    // terminates it.
    const std::string path = file.name();
    const size_t slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    std::snprintf(engine.errorName, sizeof engine.errorName, "%s", name.c_str());
    file.close();
    engine.setErrorCode(errorFileReadWrite);
}

// The eight command and function kinds; variables and other kinds are never listed.
bool isListedKind(int kind) {
    return kind == Kind::CMND || kind == Kind::FUNCT || kind == Kind::MRFUNCT || kind == Kind::OPFUNCT ||
           kind == Kind::FNVARG || kind == Kind::FUNCTION_MPAR || kind == Kind::FUNCTION_1PAR ||
           kind == Kind::FUNCTION_0PAR;
}

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

void listNames(QalixProgram& engine, bool underscore) {
    engine.printText(underscore ? "_help\r\n" : "help\r\n");
    std::vector<std::string> lines;
    SymbolTable* table = engine.globalTable.get();
    for (int p = 0; table != nullptr && p < table->count(); ++p) {
        const SymbolEntry* e = table->entryAt(p);
        const std::string* key = table->keyAt(p);
        // Skips empty slots, empty keys and entries marked REMOVED.
        if (e == nullptr || key == nullptr || key->empty() || e->hasFlag(SymbolEntry::REMOVED)) continue;
        // help keeps names starting with a letter, and _help keeps names starting with '_'.
        if (!isListedKind(e->kind) || (underscore ? (*key)[0] != '_' : !isLetter((*key)[0]))) continue;
        std::string line = "   " + *key;
        // Functions of a loaded module say so; the graphics module's (record 0) do not.
        if (e->kind >= Kind::FUNCTION_MPAR && e->kind <= Kind::FUNCTION_0PAR &&
            e->hasFlag(SymbolEntry::MODULE_FUNCTION) && e->value.word != 0)
            line += " \tDLL function";
        lines.push_back(std::move(line));
    }
    printSortedLines(engine, lines);
}

}  // namespace

bool helpLookup(QalixProgram& engine, const std::vector<std::string>& words) {
    if (words.empty()) return false;
    NumoFile file;
    HelpFile help;
    bool haveHelp = false;
    // A help file that is not found is no error, since each word then falls back to its .m
    // comments. A file that is found but fails to load is refused before any word is looked up.
    if (SearchPathFile::open(engine, "numora", ".hlp", file, "rb")) {
        haveHelp = help.load(file);
        if (!haveHelp) {
            refuseHelpFile(engine, file);
            return true;
        }
        file.close();
    }
    std::string answer;
    for (const std::string& word : words) {
        std::string topic;
        HelpFile::Result found = HelpFile::Result::Missing;
        if (haveHelp) found = help.topic(word, topic);
        // A damaged topic stops the whole lookup, and nothing is sent to the host.
        if (found == HelpFile::Result::Damaged) {
            refuseHelpFile(engine, file);
            return true;
        }
        // A topic with empty text is treated as missing.
        if (found == HelpFile::Result::Missing || topic.empty()) topic = commentHelp(engine, word);
        // A word found nowhere adds a line to the answer instead of raising an error.
        if (topic.empty()) answer += "Could Not Find Help on \"" + word + "\" !\r\n";
        answer += topic;
    }
    // The answer goes only to a registered callback; without one it is dropped. true is still
    // returned, so opHelp lists nothing.
    const QalixProgram::CallbackSlot* slot = engine.callback(QalixText);
    if (slot != nullptr && slot->function != nullptr)
        reinterpret_cast<QalixTextFn>(slot->function)(answer.c_str(), slot->context);
    return true;
}

void opHelp(QalixProgram& engine, int argument) {
    const std::vector<std::string> words = takeCommandWords(engine, wordLimit);
    // Any word means a lookup; only a bare help or _help reaches the name list.
    if (helpLookup(engine, words)) return;
    listNames(engine, argument != helpArgument);
}
