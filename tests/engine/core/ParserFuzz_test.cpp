// Bounded random input for the lexer, the parser and the run loop: token soup
// and mutated valid programs from a fixed list of seeds. Every input must end
// (no hang, no crash, no sanitizer report) with either success or an error code.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "engine/support/EngineHost.h"

namespace {

// Token fragments, including malformed ones such as "1e" and "..", along with raw control and high
// bytes. Both soup and mutate draw from this list.
const char* const pieces[] = {
    "x",     "y",   "ans",   "pi",     "sin",      "size", "feval", "format", "if", "elseif", "else", "end",
    "while", "for", "break", "return", "function", "1",    "2.5e3", "1e",     ".5", "3i",     "90d",  "'s'",
    "'",     "''",  "(",     ")",      "[",        "]",    ",",     ";",      "\n", " ",      "...",  "..",
    "%",     "#",   "!",     "=",      ":=",       "==",   "~=",    "<",      ">=", "+",      "-",    "*",
    "/",     "\\",  "^",     ".*",     "./",       ".^",   ".'",    "->",     ">>", "<>",     "&",    "|",
    "~",     "++",  "--",    "+=",     "*=",       ":",    "\x01",  "\xE9",   "\t", "\r",     "\x1a",
};

// Valid programs that mutate starts from, so the edits land inside otherwise parseable statements.
const char* const seedPrograms[] = {
    "x = [1 2; 3 4]\ny = x'\n",
    "if a, b = 1, elseif c, b = 2, else b = 3, end\n",
    "for i = 1:3\n s = i;\nend\n",
    "while 0\nend\n",
    "[a, b(2)] = size(m);\n",
    "s = 'it''s'; t = [s 'x'];\n",
    "x := y + 1;\n",
    "format long, x\n",
};

// Pieces are joined with no separator, so neighbours can fuse into other tokens: "=" followed by
// "=" reads as "==", and "x" followed by "1" reads as the name x1.
std::string soup(std::mt19937& rng) {
    std::string s;
    std::uniform_int_distribution<size_t> pick(0, sizeof pieces / sizeof pieces[0] - 1);
    int n = std::uniform_int_distribution<int>(1, 40)(rng);
    for (int k = 0; k < n; ++k) s += pieces[pick(rng)];
    return s;
}

// Each edit deletes one character, inserts a piece, or overwrites a character with a byte from 1
// to 255, so an edit never writes a NUL byte.
std::string mutate(std::mt19937& rng) {
    std::string s =
        seedPrograms[std::uniform_int_distribution<size_t>(0, sizeof seedPrograms / sizeof seedPrograms[0] - 1)(rng)];
    int edits = std::uniform_int_distribution<int>(1, 4)(rng);
    // The empty check keeps s.size() - 1 from wrapping around once deletions have used up the
    // text.
    for (int k = 0; k < edits && !s.empty(); ++k) {
        size_t at = std::uniform_int_distribution<size_t>(0, s.size() - 1)(rng);
        switch (std::uniform_int_distribution<int>(0, 2)(rng)) {
        case 0:
            s.erase(at, 1);
            break;
        case 1:
            s.insert(at, pieces[std::uniform_int_distribution<size_t>(0, sizeof pieces / sizeof pieces[0] - 1)(rng)]);
            break;
        default:
            s[at] = char(std::uniform_int_distribution<int>(1, 255)(rng));
            break;
        }
    }
    return s;
}

}  // namespace

TEST(ParserFuzz, RandomInputEndsCleanly) {
    const uint32_t seeds[] = {1, 7, 42, 1234, 99991};
    // One 4-second budget covers all seeds together, so later seeds may get fewer than 400 inputs.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(4);
    int runs = 0;
    for (uint32_t seed : seeds) {
        std::mt19937 rng(seed);
        // Each seed gets one host, so variables and state left by earlier inputs carry into later
        // ones.
        EngineHost host;
        for (int k = 0; k < 400 && std::chrono::steady_clock::now() < deadline; ++k) {
            // Even k gives token soup and odd k a mutated seed program.
            std::string text = (k % 2 == 0) ? soup(rng) : mutate(rng);
            int code = host.evaluate(text);
            // Errors are expected; the error text must stay within its buffer.
            if (code != 0) {
                EXPECT_LT(host.errorText().size(), size_t(QALIX_ERROR_TEXT_BYTES));
            }
            // Clearing after each input keeps printed output from piling up across inputs.
            host.printed.clear();
            ++runs;
        }
    }
    EXPECT_GT(runs, 0);
}
