// CommandWords - the words of a command's parameter text.
//
// A command statement leaves its parameter text on the operand stack as a string; the
// command handlers take it off and split it with the engine's word reader, each word cut to
// the length the command allows. A file word is a path and is never cut to a shorter one.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/CharacterCodes.h"
#include "engine/core/NumericArray.h"
#include "engine/core/QalixProgram.h"
#include "engine/core/StackQalix.h"
#include "engine/core/SymbolEntry.h"
#include "platform/system/Collation.h"
#include "platform/system/PathText.h"

// Pops the parameter text and answers its words (none for an empty or missing text).
inline std::vector<std::string> takeCommandWords(QalixProgram& engine, int limit) {
    std::vector<std::string> words;
    SymbolEntry* cell = engine.currentStack->pop();
    const NumericArray* text = cell != nullptr ? cell->array() : nullptr;
    const int end = text != nullptr ? text->rows() * text->cols() : 0;
    std::vector<char> buf(size_t(limit) + 2);
    for (int at = 0; text != nullptr && at < end;) {
        at = engine.commandWord(text, at, end, buf.data(), limit);
        if (buf[0] == 0) break;
        words.emplace_back(buf.data());
    }
    engine.releaseCell(cell);
    return words;
}

// Pops the parameter text and answers its words read as file words: each as long as a path
// may be (numora::withDefaultExtension gives the file a word names).
inline std::vector<std::string> takeFileWords(QalixProgram& engine) {
    return takeCommandWords(engine, int(numora::pathTextLimit));
}

// The whole parameter text (its character codes up to limit), popped from the stack.
inline std::string takeCommandText(QalixProgram& engine, size_t limit) {
    std::string out;
    SymbolEntry* cell = engine.currentStack->pop();
    const NumericArray* text = cell != nullptr ? cell->array() : nullptr;
    const int end = text != nullptr ? text->rows() * text->cols() : 0;
    for (int k = 0; k < end && out.size() < limit; ++k) {
        const char c = characterOfCode(text->realAt(-1, k));
        if (c == 0) break;
        out += c;
    }
    engine.releaseCell(cell);
    return out;
}

// A value cell's text when it is a string, at most limit characters.
inline bool stringOf(const SymbolEntry* cell, size_t limit, std::string& out) {
    out.clear();
    const NumericArray* a = cell != nullptr ? cell->array() : nullptr;
    if (a == nullptr || !cell->hasFlag(SymbolEntry::STRING)) return false;
    const int n = a->rows() * a->cols();
    for (int k = 0; k < n && out.size() < limit; ++k) out += characterOfCode(a->realAt(-1, k));
    return true;
}

// Prints the lines of a name listing in collating order, each ended by CR LF, then the
// listing's closing blank line.
inline void printSortedLines(QalixProgram& engine, std::vector<std::string>& lines) {
    std::sort(lines.begin(), lines.end(), numora::CollateLess());
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    engine.printText(text.c_str());
    engine.printText(" \r\n");
}
