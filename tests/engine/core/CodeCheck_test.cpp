// The checks of code words: every array the engine's own parsers emit (the statement parser's
// and the function-file parser's, for fixed programs and for seeded random ones) passes both
// the walk and the verification, and damaged arrays are refused at the instruction that is
// wrong, each kind of damage with its own fault.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/CodeCheck.h"
#include "engine/core/CodeWords.h"
#include "engine/core/FunctionFrame.h"
#include "engine/core/MachineContainr.h"
#include "engine/core/QalixProgram.h"
#include "engine/core/SymbolEntry.h"
#include "engine/core/SymbolTable.h"
#include "engine/core/YYParse.h"
#include "engine/support/CodeChecks.h"
#include "engine/support/EngineHost.h"
#include "engine/support/MFileFolder.h"
#include "engine/support/ProgramMaker.h"

using namespace CodeWords;
using Fault = CodeCheck::Fault;

namespace {

// Fixture for checking code words: it compiles statements through the engine's own parser and
// hands the words to CodeCheck::verify, with symbol lookups wired to the engine's live tables so
// kinds and built-in words come from real entries.
class CodeCheckTest : public ::testing::Test {
protected:
    QalixProgram* engine() { return host.engine(); }
    // Each string in lines goes through the statement parser in order via the shared LineFeed, so
    // a multi-line entry compiles as one block; errors are left in the engine's errorCode for the
    // caller to check.
    std::vector<int32_t> compile(const std::vector<std::string>& lines) {
        return code_checks::compileLines(engine(), src, lines);
    }
    // Looks the name up in the global table only, so a function's locals are never found here.
    int sym(const char* name) { return engine()->globalTable->indexOf(name, 0); }
    // The engine's global table, and locals of the given kinds (or a function's table).
    CodeCheck::Symbols symbols(const std::vector<int32_t>& localKinds, const SymbolTable* locals = nullptr) {
        // Builds the two callbacks the verifier uses: one for a symbol's kind and one for the
        // opcode behind a built-in. They capture the global table and the locals by copy or
        // pointer, so the tables must outlive the returned value.
        CodeCheck::Symbols s;
        SymbolTable* global = engine()->globalTable.get();
        s.globalSymbols = global->count();
        // Without a function's table, the local count is the number of kinds given. With the
        // default empty list, every negative (local) word is out of range.
        s.localSymbols = locals != nullptr ? locals->count() : int(localKinds.size());
        s.kindOf = [global, locals, localKinds](int32_t w) -> int32_t {
            // Non-negative words index the global table. A missing entry reports kind -1 instead
            // of failing.
            if (w >= 0) {
                const SymbolEntry* e = global->entryAt(w);
                return e != nullptr ? e->kind : -1;
            }
            // Local words are negative and count down from -1: w = -1 gives position 0, and w = -2
            // gives position 1. The subtraction is done in 64 bits before narrowing.
            const int p = int(int64_t(-1) - w);
            if (locals != nullptr) {
                const SymbolEntry* e = locals->entryAt(p);
                return e != nullptr ? e->kind : -1;
            }
            // Past the given kinds, the kind is -1, the same as a missing table entry.
            return p < int(localKinds.size()) ? localKinds[size_t(p)] : -1;
        };
        // Only entries of the five command or function kinds yield their stored word. Any other
        // kind, or a missing entry, gives -1, which is what lets a word such as a variable's index
        // be refused as a built-in.
        s.builtinOf = [global](int32_t w) {
            const SymbolEntry* e = global->entryAt(w);
            if (e == nullptr) return -1;
            switch (e->kind) {
            case SymbolEntry::CMND:
            case SymbolEntry::FUNCT:
            case SymbolEntry::MRFUNCT:
            case SymbolEntry::OPFUNCT:
            case SymbolEntry::FNVARG:
                return int(e->value.word);
            default:
                return -1;
            }
        };
        return s;
    }
    // Checks a bare array against the global table plus the listed local kinds.
    CodeCheck::Result verify(const std::vector<int32_t>& code, const std::vector<int32_t>& localKinds = {}) {
        return CodeCheck::verify(code.data(), int(code.size()), symbols(localKinds));
    }
    // A name with no entry or no compiled function gives Unchecked at -1. That result is not ok,
    // so callers fail instead of passing silently. Otherwise the function's own code is checked
    // against its own local table.
    CodeCheck::Result verifyFunction(const char* name) {
        const SymbolEntry* entry = engine()->globalTable->find(name, 0);
        if (entry == nullptr || entry->value.function == nullptr) return {Fault::Unchecked, -1};
        const FunctionFrame* f = entry->value.function;
        return CodeCheck::verify(f->code->words(), f->code->count(), symbols({}, f->table));
    }
    // Spells out the fault number, its position and every word, so a failing case can be read
    // without a debugger.
    static std::string describe(const CodeCheck::Result& r, const std::vector<int32_t>& code) {
        std::string s = "fault " + std::to_string(int(r.fault)) + " at " + std::to_string(r.at) + ":";
        for (int32_t w : code) s += " " + std::to_string(w);
        return s;
    }

    EngineHost host;
    // Line source shared by every compile call in a test.
    code_checks::LineFeed src;
};

// One program per entry. Entries with several strings are fed line by line to exercise block
// statements that span lines.
const std::vector<std::vector<std::string>> statements = {
    {"a = 1 + 2 * 3 - 4 / 5"},
    {"b = [1 2; 3 4]'; c = b \\ [1; 2];"},
    {"s = 'text'; t = [s, 'more'];"},
    {"z = 3 + 4i; w = z * (1 - 2i);"},
    {"a = 1; a++; a--; ++a; a += 2; a *= 3; a /= 2;"},
    {"m = zeros(3); m(2, 3) = 5; m(:, 1) = [1; 2; 3]; m(4) = 1; q = m(:); r = m(1, :);"},
    {"x = 1:0.5:3; y = sum(x); n = length(x); [mx, ix] = max(x);"},
    {"[r, c] = size(ones(2, 3)); [q1, r1] = _qr(eye(3)); [v1, d1] = _eig(eye(2));"},
    {"if a > 1, b = 1; elseif a < 0, b = 2; else b = 3; end"},
    {"while a > 0, a = a - 1; if a == 2, break, end, end"},
    {"for k = 1:3", "  s = k;", "  if s == 2", "    break", "  end", "end"},
    {"for k = []", "end"},
    {"v = eval('1 + 2'); eval('w = 3;');"},
    {"u = feval('abs', -2); [p1, p2] = feval('size', ones(2, 3)); feval('disp', 1)"},
    {"format long", "format"},
    {"disp(3); abs(-1)"},
    {"p := a + 1"},
    {"e = a == 1 & b ~= 2 | ~c; f = atan2(1, 2); g = rem(7, 3);"},
    {"h = x >> 1; x <> 2"},
    {"!dir"},
    {"a"},
    {"big = [1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20]; w = sin(big);"},
    {"[a, b(2)] = size(m); _system(1, 2); y = pi; y"},
};

// (a) the parsers' own code, with and without line words.
TEST_F(CodeCheckTest, StatementCodeVerifies) {
    // Pass 0 compiles without statement-notify words and pass 1 with them, so both shapes of
    // parser output are checked.
    for (int lines = 0; lines < 2; ++lines) {
        engine()->statementNotify = lines;
        for (const auto& text : statements) {
            std::vector<int32_t> code = compile(text);
            // A parse error here means the fixed program itself is wrong, so the test stops before
            // verifying half-built code.
            ASSERT_EQ(engine()->errorCode.load(), 0) << text[0] << ": " << engine()->detailText;
            // Guards against an empty or trivial array passing the check.
            ASSERT_GT(code.size(), 2u) << text[0];
            const CodeCheck::Result r = verify(code);
            EXPECT_TRUE(r.ok()) << text[0] << " " << describe(r, code);
        }
    }
    // Puts the engine back to no line words once the loop ends.
    engine()->statementNotify = 0;
}

TEST_F(CodeCheckTest, FunctionFileCodeVerifies) {
    // Points the search path at the folder of function files so the calls below find them.
    ASSERT_EQ(host.evaluate("_NUMOPATH = 'mfiles';"), 0) << host.errorText();
    // Calling each function compiles its file, which gives verifyFunction a compiled body to
    // check.
    ASSERT_EQ(host.evaluate("[p, q, r] = threeout(1); [n, m] = counts(1, 2); y = loopret(5); "
                            "y = countdown(3); y = recurse(2); [a, b] = twoout(1); y = shadow();"),
              0)
        << host.errorText();
    for (const char* name : {"threeout", "counts", "loopret", "countdown", "recurse", "twoout", "shadow"}) {
        const CodeCheck::Result r = verifyFunction(name);
        EXPECT_TRUE(r.ok()) << name << " fault " << int(r.fault) << " at " << r.at;
    }
}

// Seeded random programs through both parsers: whatever compiles verifies, so the stack
// effects of the opcode list and the code the parsers emit agree. NUMORA_FUZZ_SEED=n runs
// that seed with more programs.
TEST_F(CodeCheckTest, GeneratedProgramsVerify) {
    // A seed from the environment replays that stream with 2000 programs. Otherwise a fixed seed
    // runs 150, so a failure reported with its seed can be reproduced.
    const char* seedText = std::getenv("NUMORA_FUZZ_SEED");
    const uint32_t seed = seedText != nullptr ? uint32_t(std::strtoul(seedText, nullptr, 10)) : 20240611u;
    const int programs = seedText != nullptr ? 2000 : 150;
    MFileFolder folder("numora_codecheck_");
    // Helper function files go in first, so generated code that calls them can compile.
    for (const auto& [file, text] : program_maker::helperFiles()) folder.write(file.c_str(), text.c_str());
    ASSERT_EQ(host.evaluate(folder.searchPath()), 0) << host.errorText();
    // Compiles the helpers up front, before any generated program uses them.
    ASSERT_EQ(host.evaluate("_compile h0 h1 h2"), 0) << host.errorText();
    program_maker::ProgramMaker maker(seed);
    int compiled = 0;
    for (int n = 0; n < programs; ++n) {
        for (int lines = 0; lines < 2; ++lines) {
            engine()->statementNotify = lines;
            // The first argument cycles 1 to 6 with n, varying program size across the run.
            const std::string line = maker.body(1 + n % 6, true, true);
            std::vector<int32_t> code = compile({line});
            // Programs the parser refuses are skipped: only code that compiled is required to
            // verify.
            if (engine()->errorCode.load() != 0) continue;
            ++compiled;
            const CodeCheck::Result r = verify(code);
            ASSERT_TRUE(r.ok()) << "seed " << seed << " program " << n << ": " << line << "\n" << describe(r, code);
        }
        // Function files alternate between with and without line words, by the parity of n.
        engine()->statementNotify = n % 2;
        const std::string name = "gen" + std::to_string(n);
        const std::string text = maker.functionFile(name, 1 + n % 8);
        folder.write((name + ".m").c_str(), text.c_str());
        // Clears the last error and rescans the path, so the new file just written is seen before
        // it is compiled.
        EngineHost::clearError(engine());
        engine()->globalTable->scanPath(nullptr);
        // A function file that fails to compile is skipped, like a refused statement.
        if (host.evaluate("_compile " + name) != 0) continue;
        ++compiled;
        const CodeCheck::Result r = verifyFunction(name.c_str());
        ASSERT_TRUE(r.ok()) << "seed " << seed << " function " << name << ":\n"
                            << text << "fault " << int(r.fault) << " at " << r.at;
    }
    // Each n can add up to three compiled programs (two statements and one function). Requiring
    // more than programs means over a third of all attempts compiled.
    engine()->statementNotify = 0;
    // Most of what the maker writes compiles: the test is not vacuous.
    EXPECT_GT(compiled, programs);
}

// (b) damaged arrays are refused where they go wrong.
TEST_F(CodeCheckTest, DamagedCodeIsRefused) {
    // Defines a so it has a global entry, giving a real variable index for the cases below.
    ASSERT_EQ(host.evaluate("a = 1;"), 0) << host.errorText();
    const int a = sym("a");
    ASSERT_GE(a, 0);
    // g is the table size, so g + 10 and g + 5 are certain to be past the end.
    const int g = engine()->globalTable->count();
    const int sq = sym("sqrt");
    const int ones = sym("ones");
    const int sortWord = sym("sort");
    const int pi = sym("pi");
    const int who = sym("who");
    // f is installed right after h is read, so the case list relies on it landing at index h as
    // the next entry.
    const int h = engine()->globalTable->count();
    engine()->globalTable->install("f", SymbolEntry::FUNCTION_MPAR, 0);
    const int f = h;
    // Two local slots, both plain arrays: -1 and -2 are valid locals and -3 is past the table.
    const int32_t V = SymbolEntry::DARRAY;
    const std::vector<int32_t> two = {V, V};
    // The words of a real constant; the sort case reuses its operand words as argument counts.
    const std::vector<int32_t> one = code_checks::realConstant(1.0);
    // at is the index of the word where the verifier is expected to report, usually the opcode
    // that starts the bad instruction.
    struct Case {
        const char* what;
        std::vector<int32_t> code;
        Fault fault;
        int at;
    } cases[] = {
        // The walk: words and operands.
        {"opcode without a row", {Nop, 195, STOP}, Fault::UnknownOpcode, 1},
        {"opcode past the rows", {1023}, Fault::UnknownOpcode, 0},
        {"symbol cut off", {Nop, Varpush}, Fault::CutOff, 1},
        {"constant cut off", {DoubleEval, 0}, Fault::CutOff, 0},
        {"complex constant cut off", {ComplexEval, 0, 0, 0}, Fault::CutOff, 0},
        {"call cut off", {Call, f, 1}, Fault::CutOff, 0},
        {"text past the code", {StrEval, 5, 'a', 'b'}, Fault::TextOutOfRange, 0},
        {"negative text length", {StrEval, -1, STOP}, Fault::TextOutOfRange, 0},
        {"global index past its table", {Varpush, g + 10, STOP}, Fault::SymbolOutOfRange, 0},
        {"local index past its table", {Varpush, -3, STOP}, Fault::SymbolOutOfRange, 0},
        {"for variable past its table", {For, 1, g + 5, 6, 7, STOP, STOP}, Fault::SymbolOutOfRange, 0},
        {"while body outside the code", {While, 50, 4, STOP}, Fault::BlockOutOfRange, 0},
        {"if end outside the code", {If, 5, 0, 0, 1000, STOP}, Fault::BlockOutOfRange, 0},
        {"for end before the code", {For, 1, a, 6, -4, STOP, STOP}, Fault::BlockOutOfRange, 0},
        {"built-in naming no opcode", {Cmnd4, a, STOP}, Fault::UnknownBuiltin, 0},
        {"built-in's count cut off", {Cmnd4, ones}, Fault::CutOff, 0},
        {"opcode without a known layout", {JumpFalse, STOP}, Fault::Unchecked, 0},
        // The verification: stack.
        {"a value left behind (an add turned into a no-operation)",
         {Varpush, -1, Varpush, -2, Nop, Varpush, -1, Assign, STOP},
         Fault::Unbalanced,
         8},
        {"an operator short of operands", {Varpush, -1, Add, STOP}, Fault::StackUnderflow, 2},
        {"an argument count from a constant's words (a constant turned into sort)",
         {Sort, one[1], one[2], STOP},
         Fault::CountOutOfRange,
         0},
        {"a built-in's count past the stack", {Cmnd4, sortWord, 1, 1072693248, STOP}, Fault::CountOutOfRange, 0},
        {"outputs wanted past the limit", {Varpush, -1, Cmnd4, sortWord, 51, 1, STOP}, Fault::CountOutOfRange, 2},
        {"a call's arguments past the stack", {Call, f, 0, 3, STOP}, Fault::CountOutOfRange, 0},
        {"a concatenation's count past the stack", {Varpush, -1, RowConcat, 2, STOP}, Fault::CountOutOfRange, 2},
        {"a statement taking below its frame", {Assign, STOP}, Fault::StackUnderflow, 0},
        {"a condition leaving two values",
         {If, 10, 0, STOP, 12, Varpush, -1, Varpush, -2, STOP, STOP, STOP, STOP},
         Fault::Unbalanced,
         9},
        {"a body taking the value under it",
         {Varpush, -1, While, 8, 10, Varpush, -1, STOP, Dpop, Assign, STOP, Dpop, STOP},
         Fault::StackUnderflow,
         9},
        // Structure.
        {"an if body at the function's first word (a block word of 0)",
         {If, 0, 0, STOP, 9, Varpush, -1, STOP, STOP, STOP},
         Fault::BlockMisplaced,
         0},
        {"a body starting inside an operand",
         {If, 9, 0, STOP, 10, Varpush, -1, STOP, Varpush, -1, STOP},
         Fault::BlockMisplaced,
         9},
        {"a body past the block's end", {While, 8, 7, Varpush, -1, STOP, Nop, STOP, STOP}, Fault::BlockMisplaced, 0},
        {"an end inside the header", {While, 5, 2, Varpush, -1, STOP, STOP}, Fault::BlockMisplaced, 0},
        {"an else part that is the body again",
         {If, 8, 0, 8, 10, Varpush, -1, STOP, Nop, STOP, STOP},
         Fault::Overlap,
         8},
        {"an elseif link to a word that is no if",
         {If, 8, 9, STOP, 11, Varpush, -1, STOP, STOP, Nop, STOP, STOP},
         Fault::BlockMisplaced,
         0},
        {"an elseif link back to its own clause",
         {Nop, If, 9, 1, STOP, 11, Varpush, -1, STOP, STOP, STOP, STOP},
         Fault::BlockMisplaced,
         1},
        {"a body running into the block's end", {While, 6, 7, Varpush, -1, STOP, Nop, STOP}, Fault::Unended, 6},
        {"code without a control word", {Nop, Nop}, Fault::Unended, 0},
        {"an index form without subscripts under it",
         {IndexRowCol, Varpush, -1, Submatrix, Varpush, -2, Assign, STOP},
         Fault::CountOutOfRange,
         3},
        {"a subscript where the index form goes",
         {Varpush, -1, Varpush, -2, Submatrix, Varpush, -1, Assign, STOP},
         Fault::WrongOperand,
         4},
        {"an index form taken as a value", {IndexAll, Varpush, -1, Assign, STOP}, Fault::WrongOperand, 3},
        // Symbols of the wrong kind for their use.
        {"an assignment into a function's entry", {Varpush, -1, Varpush, f, Assign, STOP}, Fault::WrongKind, 2},
        {"an assignment into a command's entry", {Varpush, -1, Varpush, who, Assign, STOP}, Fault::WrongKind, 4},
        {"an assignment into a value", {Varpush, -1, Vareval, -2, Assign, STOP}, Fault::WrongKind, 4},
        // (A call may name a variable: what its name means is settled when it runs.)
        {"a call of a built-in's entry", {Call, sq, 0, 0, STOP}, Fault::WrongKind, 0},
        {"a loop over a built-in's entry",
         {For, 1, sq, 9, 12, STOP, Varpush, -1, STOP, Nop, STOP, STOP, STOP},
         Fault::WrongKind,
         0},
        {"an increment of a built-in", {OperatorInc, sq, STOP}, Fault::WrongKind, 0},
        {"an index read of an index form",
         {Varpush, -1, IndexOne, IndexOne, Submatrix, Dpop, STOP},
         Fault::WrongOperand,
         4},
    };
    // Every damaged array is checked against the same two locals, and both the fault kind and its
    // position must match.
    for (const Case& c : cases) {
        const CodeCheck::Result r = verify(c.code, two);
        EXPECT_EQ(r.fault, c.fault) << c.what << ": " << describe(r, c.code);
        EXPECT_EQ(r.at, c.at) << c.what << ": " << describe(r, c.code);
    }
    // Whole forms of the same words pass: the faults above are the damage, not the form.
    const std::vector<std::vector<int32_t>> whole = {
        {Varpush, -1, Varpush, -2, Add, Varpush, -1, Assign, STOP},
        {Varpush, -2, Cmnd4, sortWord, 1, 1, Varpush, -1, Assign, STOP},
        {While, 6, 8, Varpush, -1, STOP, Nop, STOP, STOP},
        {If, 8, 0, 11, 14, Varpush, -1, STOP, Nop, Nop, STOP, Nop, STOP, STOP, STOP},
        {Cmnd4, ones, 0, Varpush, -1, Assign, STOP},
        {Varpush, -1, Varpush, -2, IndexRowCol, Varpush, -1, Submatrix, Varpush, -2, Assign, STOP},
        {Varpush, pi, Varpush, -1, Assign, STOP},
        {Varpush, who, PrintTop, STOP},
        {Varpush, a, PrintTop, STOP},
        {},
    };
    // The list ends with empty code, which must pass just like the whole forms of the damaged
    // words.
    for (const auto& code : whole) {
        const CodeCheck::Result r = verify(code, two);
        EXPECT_TRUE(r.ok()) << describe(r, code);
    }
}

}  // namespace
