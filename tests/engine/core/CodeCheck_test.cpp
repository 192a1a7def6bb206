// The check of code words: every array the engine's own parsers emit walks cleanly to
// its end under the opcode list's operand layouts, and damaged arrays are refused at
// the instruction that is wrong.
#include <gtest/gtest.h>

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

using namespace CodeWords;

namespace {

class CodeCheckTest : public ::testing::Test {
protected:
    QalixProgram* engine() { return host.engine(); }
    std::vector<int32_t> compile(const std::vector<std::string>& lines) {
        return code_checks::compileLines(engine(), src, lines);
    }
    int sym(const char* name) { return engine()->globalTable->indexOf(name, 0); }
    // A built-in's global entry holds its opcode.
    CodeCheck::BuiltinOf builtins() {
        return [this](int32_t w) {
            const SymbolEntry* e = engine()->globalTable->entryAt(w);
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
    }
    CodeCheck::Result check(const std::vector<int32_t>& code, int locals = 0) {
        return CodeCheck::check(code.data(), int(code.size()), {engine()->globalTable->count(), locals}, builtins());
    }

    EngineHost host;
    code_checks::LineFeed src;
};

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
};

// (a) the parsers' own code, with and without line words.
TEST_F(CodeCheckTest, EmittedCodeWalksToItsEnd) {
    for (int lines = 0; lines < 2; ++lines) {
        engine()->statementNotify = lines;
        for (const auto& text : statements) {
            std::vector<int32_t> code = compile(text);
            ASSERT_EQ(engine()->errorCode.load(), 0) << text[0] << ": " << engine()->detailText;
            ASSERT_GT(code.size(), 2u) << text[0];
            CodeCheck::Result r = check(code);
            EXPECT_TRUE(r.ok()) << text[0] << " fault " << int(r.fault) << " at " << r.at << " opcode "
                                << code[size_t(r.at)];
        }
    }
    engine()->statementNotify = 0;
}

TEST_F(CodeCheckTest, FunctionFileCodeWalksToItsEnd) {
    ASSERT_EQ(host.evaluate("_NUMOPATH = 'mfiles';"), 0) << host.errorText();
    ASSERT_EQ(host.evaluate("[p, q, r] = threeout(1); [n, m] = counts(1, 2); y = loopret(5); "
                            "y = countdown(3); y = recurse(2); [a, b] = twoout(1); y = shadow();"),
              0)
        << host.errorText();
    for (const char* name : {"threeout", "counts", "loopret", "countdown", "recurse", "twoout", "shadow"}) {
        const SymbolEntry* entry = engine()->globalTable->find(name, 0);
        ASSERT_NE(entry, nullptr) << name;
        const FunctionFrame* f = entry->value.function;
        ASSERT_NE(f, nullptr) << name;
        std::vector<int32_t> code(f->code->words(), f->code->words() + f->code->count());
        CodeCheck::Result r = check(code, f->table->count());
        EXPECT_TRUE(r.ok()) << name << " fault " << int(r.fault) << " at " << r.at;
    }
}

// (b) damaged arrays are refused where they go wrong.
TEST_F(CodeCheckTest, DamagedCodeIsRefused) {
    const int a = sym("a") >= 0 ? sym("a") : 0;
    compile({"a = 1;"});
    const int g = engine()->globalTable->count();
    struct Case {
        const char* what;
        std::vector<int32_t> code;
        int locals;
        CodeCheck::Fault fault;
        int at;
    } cases[] = {
        {"opcode without a row", {Nop, 195, STOP}, 0, CodeCheck::Fault::UnknownOpcode, 1},
        {"opcode past the rows", {1023}, 0, CodeCheck::Fault::UnknownOpcode, 0},
        {"symbol cut off", {Nop, Varpush}, 0, CodeCheck::Fault::CutOff, 1},
        {"constant cut off", {DoubleEval, 0}, 0, CodeCheck::Fault::CutOff, 0},
        {"complex constant cut off", {ComplexEval, 0, 0, 0}, 0, CodeCheck::Fault::CutOff, 0},
        {"call cut off", {Call, a, 1}, 0, CodeCheck::Fault::CutOff, 0},
        {"text past the code", {StrEval, 5, 'a', 'b'}, 0, CodeCheck::Fault::TextOutOfRange, 0},
        {"negative text length", {StrEval, -1, STOP}, 0, CodeCheck::Fault::TextOutOfRange, 0},
        {"global index past its table", {Varpush, g, STOP}, 0, CodeCheck::Fault::SymbolOutOfRange, 0},
        {"local index past its table", {Varpush, -3, STOP}, 2, CodeCheck::Fault::SymbolOutOfRange, 0},
        {"for variable past its table", {For, 1, g + 5, 6, 7, STOP, STOP}, 0, CodeCheck::Fault::SymbolOutOfRange, 0},
        {"while body outside the code", {While, 50, 4, STOP}, 0, CodeCheck::Fault::BlockOutOfRange, 0},
        {"if end outside the code", {If, 5, 0, 0, 1000, STOP}, 0, CodeCheck::Fault::BlockOutOfRange, 0},
        {"for end before the code", {For, 1, a, 6, -4, STOP, STOP}, 0, CodeCheck::Fault::BlockOutOfRange, 0},
        {"built-in naming no opcode", {Cmnd4, a, STOP}, 0, CodeCheck::Fault::UnknownBuiltin, 0},
        {"built-in's count cut off", {Cmnd4, sym("ones")}, 0, CodeCheck::Fault::CutOff, 0},
        {"opcode without a known layout", {JumpFalse, STOP}, 0, CodeCheck::Fault::Unchecked, 0},
    };
    for (const Case& c : cases) {
        CodeCheck::Result r = check(c.code, c.locals);
        EXPECT_EQ(r.fault, c.fault) << c.what;
        EXPECT_EQ(r.at, c.at) << c.what;
    }
    // The same words whole are accepted: the faults above are the damage, not the form.
    EXPECT_TRUE(check({Varpush, -2, STOP}, 2).ok());
    EXPECT_TRUE(check({While, 3, 4, STOP, STOP}).ok());
    EXPECT_TRUE(check({Cmnd4, sym("ones"), 1, STOP}).ok());
}

}  // namespace
