// Damaged code in libraries and run-time images. Each fault a library saved by _savelib
// with one code word changed once caused (a stack out of balance, a block word of 0, an
// argument count read from a constant's words, an assignment into a function's own entry)
// is refused before anything is merged, and the engine survives the same code run
// directly. Then seeded damage of those kinds to a library of many forms: every library
// is refused with nothing merged, or loads and each call runs and ends (by itself, or by
// QalixAbort a second on); the same for run-time images. Under the sanitizer tree any
// report fails the run. NUMORA_FUZZ_SEED=n runs seed n alone (NUMORA_FUZZ_COUNT=m: m seeds
// from n on); NUMORA_FUZZ_TRACE=1 lists what each seed damaged and runs.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/CodeWords.h"
#include "engine/core/ErrorMessages.h"
#include "engine/core/FunctionFrame.h"
#include "engine/core/MachineContainr.h"
#include "engine/core/QalixProgram.h"
#include "engine/core/SymbolEntry.h"
#include "engine/core/SymbolTable.h"
#include "engine/library/BuiltinChecks.h"
#include "engine/library/CodeDamage.h"
#include "engine/library/RuntimeImage.h"
#include "engine/library/ScratchDirectory.h"
#include "engine/support/Watchdog.h"
#include "engine/support/ProgramMaker.h"

using namespace builtin_checks;

namespace {

// Functions of many forms, each called on its own after a load; main calls them all.
const char* const formFiles[][2] = {
    {"addup.m", "function y = addup(a, b)\n  y = a + b;\n"},
    {"choose.m",
     "function y = choose(a)\n  if a > 1\n    y = 1;\n  elseif a < 0\n    y = 2;\n  elseif a == 0\n    y = 4;\n"
     "  else\n    y = 3;\n  end\n"},
    {"scaled.m", "function y = scaled(a)\n  y = a * 1 + 2;\n"},
    {"forms.m",
     "function [s, t] = forms(n, m)\n"
     "  global G\n"
     "  G = n;\n"
     "  s = 0;\n"
     "  k = 0;\n"
     "  while k < 3\n"
     "    k = k + 1;\n"
     "    if k == 2, continue_ = 1; end\n"
     "    s = s + k;\n"
     "  end\n"
     "  for c = [1 2; 3 4]\n"
     "    s = s + sum(c);\n"
     "    if s > 100\n"
     "      break\n"
     "    end\n"
     "  end\n"
     "  row = [1 2 3 4 5 6 7 8 9 10 11 12];\n"
     "  five = [1 2 3 4 5];\n"
     "  row(2) = 20; row(1, 3) = 30;\n"
     "  [r, q(2)] = size(row);\n"
     "  z = (1 + 2i) * 3;\n"
     "  t = ['text ' 'more'];\n"
     "  u = feval('addup', 1, 2) + eval('1 + 2');\n"
     "  v = row(:, 2:3)';\n"
     "  n++;\n"
     "  s = s + nargin + nargout + u + v(1) + real(z) + q(2) + length(t) + sum(five);\n"
     "  for j = 1:5\n"
     "    if j == 4\n"
     "      return\n"
     "    end\n"
     "  end\n"
     "  s = -1;\n"},
    {"main.m",
     "function main()\n  x = 1;\n  y = addup(x, 2);\n  p = choose(3);\n  q = scaled(4);\n  [s, t] = forms(2, 3);\n"},
};

// What the forms give before any damage: the fixture checks it, so the fuzz starts from
// code that runs.
const char* const formCalls[] = {"y = addup(1, 2)", "p = choose(-1)", "q = scaled(4)", "[s, t] = forms(2, 3)", "main"};

constexpr int generatedFunctions = 6;

class DamagedLibraries : public ::testing::Test {
protected:
    void SetUp() override {
        source_ = dir.subdirectory("source");
        elsewhere_ = dir.subdirectory("elsewhere");
        std::filesystem::current_path(source_);
        for (const auto& [file, text] : program_maker::helperFiles()) ScratchDirectory::write(source_ / file, text);
        for (const auto& f : formFiles) ScratchDirectory::write(source_ / f[0], f[1]);
        maker = std::make_unique<EngineHost>();
        ASSERT_EQ(maker->evaluate("_compile h0 h1 h2 addup choose scaled forms main"), 0) << maker->errorText();
        // Made functions, each the first of the maker's texts that compiles.
        program_maker::ProgramMaker programs(77, true);
        for (int n = 0; n < generatedFunctions; ++n) {
            const std::string name = "gen" + std::to_string(n);
            for (int attempt = 0;; ++attempt) {
                ASSERT_LT(attempt, 50) << name;
                ScratchDirectory::write(source_ / (name + ".m"), programs.functionFile(name, 6));
                maker->engine()->globalTable->scanPath(nullptr);
                if (maker->evaluate("_compile " + name) == 0) break;
                EngineHost::clearError(maker->engine());
                maker->evaluate("clear " + name);
            }
            calls_.push_back("[r, s] = " + name + "(1, 2)");
        }
        ASSERT_EQ(run(*maker, {"y = addup(1, 2)", "p = choose(-1)", "q = scaled(4)", "[s, t] = forms(2, 3)"}), "");
        EXPECT_TRUE(matches(valueOf(*maker, "y"), {R, 1, 1, {3}}));
        EXPECT_TRUE(matches(valueOf(*maker, "p"), {R, 1, 1, {2}}));
        EXPECT_TRUE(matches(valueOf(*maker, "q"), {R, 1, 1, {6}}));
        EXPECT_TRUE(matches(valueOf(*maker, "s"), {R, 1, 1, {85}}));
        for (const char* c : formCalls) calls_.insert(calls_.begin(), c);
        // Every made function's run ends (some with an error) before anything is damaged.
        for (const std::string& c : calls_) {
            bool aborted = false;
            Watchdog::abortAfterASecond(
                maker->engine(), [&] { return maker->evaluate(c); }, &aborted);
            ASSERT_FALSE(aborted) << c;
        }
        EngineHost::clearError(maker->engine());
    }

    FunctionFrame* function(const char* name) {
        const SymbolEntry* e = maker->engine()->globalTable->find(name, 0);
        return e != nullptr ? e->value.function : nullptr;
    }
    // The maker's library, saved with its functions as they are now, copied beside the
    // engines that load it (which do not see the program files).
    void save(const std::string& name) {
        std::filesystem::current_path(source_);
        ASSERT_EQ(maker->evaluate("_savelib " + name), 0) << maker->errorText();
        std::filesystem::copy_file(source_ / (name + ".mlb"), elsewhere_ / (name + ".mlb"),
                                   std::filesystem::copy_options::overwrite_existing);
        std::filesystem::current_path(elsewhere_);
    }
    // The first instruction of opcode in the function's code gets word value at offset.
    void change(const char* name, int32_t opcode, int offset, int32_t value) {
        FunctionFrame* f = function(name);
        ASSERT_NE(f, nullptr) << name;
        const int at = code_damage::instructionAt(maker->engine(), *f->code, opcode);
        ASSERT_GE(at, 0) << name << " has no opcode " << opcode;
        f->code->words()[at + offset] = value;
        // The run loop's decoded form of the old words goes with them.
        f->code->setDecoded(nullptr);
    }
    // A fresh engine refuses the saved library with error 27 and merges nothing.
    void expectRefused(const std::string& name) {
        EngineHost fresh;
        const int before = fresh.engine()->globalTable->count();
        EXPECT_EQ(fresh.evaluate("_loadlib " + name), errorFileReadWrite);
        EXPECT_EQ(fresh.engine()->globalTable->count(), before);
        EXPECT_EQ(fresh.engine()->globalTable->find("main", 0), nullptr);
        EXPECT_EQ(fresh.engine()->globalTable->find("addup", 0), nullptr);
    }
    int globalIndex(const char* name) { return maker->engine()->globalTable->indexOf(name, 0); }

    ScratchDirectory dir;
    std::filesystem::path source_, elsewhere_;
    std::unique_ptr<EngineHost> maker;
    std::vector<std::string> calls_;
};

// 1. An Add word turned into the no-operation word leaves a value on the operand stack.
TEST_F(DamagedLibraries, StackOutOfBalanceIsRefused) {
    change("addup", CodeWords::Add, 0, CodeWords::Nop);
    save("damaged");
    expectRefused("damaged");
    // Run as it is, the body leaves its argument's cell behind; the call drops it before its
    // output goes back, so the caller never reads a cell of the locals it freed.
    std::filesystem::current_path(source_);
    for (int k = 0; k < 20; ++k) ASSERT_EQ(run(*maker, {"w = 10 + addup(1, 2)"}), "");
    EXPECT_TRUE(matches(valueOf(*maker, "w"), {R, 1, 1, {12}}));
}

// 2. The body word of an if made 0 would run the function from its first word, the if again.
TEST_F(DamagedLibraries, BlockWordOfZeroIsRefused) {
    change("choose", CodeWords::If, 1, 0);
    save("damaged");
    expectRefused("damaged");
}

// 3. A constant's opcode turned into sort's makes the constant's high word an argument count.
TEST_F(DamagedLibraries, ArgumentCountFromAConstantIsRefused) {
    change("scaled", CodeWords::DoubleEval, 0, CodeWords::Sort);
    save("damaged");
    expectRefused("damaged");
    // Run as it is, the count the stack does not hold fails at once (no abort needed).
    std::filesystem::current_path(source_);
    bool aborted = true;
    const int code = Watchdog::abortAfterASecond(
        maker->engine(), [&] { return maker->evaluate("q = scaled(3)"); }, &aborted);
    EXPECT_EQ(code, errorInternalStack);
    EXPECT_FALSE(aborted);
}

// 4. A variable's word changed to the library's symbol of main: main assigns into its own entry.
TEST_F(DamagedLibraries, AssignmentIntoTheRunningFunctionsEntryIsRefused) {
    const int mainSymbol = globalIndex("main");
    ASSERT_GE(mainSymbol, 0);
    FunctionFrame* f = function("main");
    ASSERT_NE(f, nullptr);
    const int at = code_damage::instructionAt(maker->engine(), *f->code, CodeWords::Assign);
    ASSERT_GE(at, 2);
    ASSERT_EQ(f->code->words()[at - 2], CodeWords::Varpush);
    f->code->words()[at - 1] = mainSymbol;
    f->code->setDecoded(nullptr);
    save("damaged");
    expectRefused("damaged");
    // Run as it is, main's code outlives its entry's new value until main has returned.
    std::filesystem::current_path(source_);
    EXPECT_EQ(maker->evaluate("main"), 0) << maker->errorText();
    EXPECT_TRUE(matches(valueOf(*maker, "main"), {R, 1, 1, {1}}));
}

// 5. Two keys of a function's local table swapped in the file: the argument's entry keyed
// nargin, the undefined nargin keyed as the argument. That is the table a function whose
// argument is named nargin compiles to, so the library loads; the call fills the count into
// the argument's cell before the argument comes, and no call, failing or not, may lose the
// count's array (the sanitizer tree sees one lost); the sound function beside it keys its
// argument nargin without any damage.
TEST_F(DamagedLibraries, SwappedLocalKeysLoseNoArray) {
    std::filesystem::current_path(source_);
    ScratchDirectory::write(source_ / "counted.m", "function y = counted(argone)\n  y = argone + nargin;\n");
    ScratchDirectory::write(source_ / "named.m", "function y = named(nargin)\n  y = nargin;\n");
    EngineHost compiler;
    for (const char* text :
         {"_compile counted", "_savelib swapped", "clear counted", "_compile named", "_savelib sound"})
        ASSERT_EQ(compiler.evaluate(text), 0) << text << ": " << compiler.errorText();
    std::string bytes = ScratchDirectory::read(source_ / "swapped.mlb");
    const size_t argument = bytes.find("argone"), count = bytes.find("nargin");
    ASSERT_NE(argument, std::string::npos);
    ASSERT_NE(count, std::string::npos);
    ASSERT_EQ(bytes.find("argone", argument + 1), std::string::npos);
    ASSERT_EQ(bytes.find("nargin", count + 1), std::string::npos);
    bytes.replace(argument, 6, "nargin");
    bytes.replace(count, 6, "argone");
    ScratchDirectory::write(elsewhere_ / "swapped.mlb", bytes);
    std::filesystem::copy_file(source_ / "sound.mlb", elsewhere_ / "sound.mlb");
    std::filesystem::current_path(elsewhere_);

    EngineHost fresh;
    ASSERT_EQ(fresh.evaluate("_loadlib swapped"), 0) << fresh.errorText();
    ASSERT_EQ(fresh.evaluate("_loadlib sound"), 0) << fresh.errorText();
    ASSERT_EQ(run(fresh, {"v = 7"}), "");
    const struct {
        const char* call;
        bool fails;
        double result;
    } rows[] = {
        // The argument a variable (its array shared with the input) and a temporary (moved in).
        {"r = counted(v)", true, 0}, {"r = counted(7)", true, 0}, {"r = named(v)", false, 7},
        {"r = named(8)", false, 8},  {"r = named()", false, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.call);
        for (int k = 0; k < 8; ++k) {
            EXPECT_EQ(fresh.evaluate(row.call), row.fails ? errorUndefinedVariable : 0);
            EngineHost::clearError(fresh.engine());
        }
        if (!row.fails) {
            EXPECT_TRUE(matches(valueOf(fresh, "r"), {R, 1, 1, {row.result}}));
        }
    }
}

// Code that verifies loads as before, rows among it whose count words (5, 12) the walk once
// read as opcodes of their own.
TEST_F(DamagedLibraries, UndamagedLibraryLoadsAndRuns) {
    save("whole");
    EngineHost fresh;
    ASSERT_EQ(fresh.evaluate("_loadlib whole"), 0) << fresh.errorText();
    ASSERT_EQ(run(fresh, {"[s, t] = forms(2, 3)", "y = addup(1, 2)"}), "");
    EXPECT_TRUE(matches(valueOf(fresh, "s"), {R, 1, 1, {85}}));
    EXPECT_TRUE(matches(valueOf(fresh, "t"), {S, 1, 9, codesOf("text more")}));
}

// NUMORA_FUZZ_TRACE=1 lists each seed's damage and the calls run after it.
bool traced() { return std::getenv("NUMORA_FUZZ_TRACE") != nullptr; }

// The seeds a part of the fuzz runs: its share of the suite's, or NUMORA_FUZZ_SEED's.
std::vector<uint32_t> seedsOf(int part, int parts, int perPart) {
    std::vector<uint32_t> seeds;
    if (const char* text = std::getenv("NUMORA_FUZZ_SEED")) {
        if (part != 0) return seeds;
        const uint32_t first = uint32_t(std::strtoul(text, nullptr, 10));
        const char* countText = std::getenv("NUMORA_FUZZ_COUNT");
        const int count = countText != nullptr ? std::atoi(countText) : 1;
        for (int k = 0; k < count; ++k) seeds.push_back(first + uint32_t(k));
        return seeds;
    }
    for (int k = 0; k < perPart; ++k) seeds.push_back(uint32_t(1 + part + parts * k));
    return seeds;
}

class DamagedLibraryFuzz : public DamagedLibraries, public ::testing::WithParamInterface<int> {
protected:
    // Damages one function of the maker by seed, saves the library and puts the code back.
    std::string saveDamaged(uint32_t seed, const std::string& name) {
        static const char* const names[] = {"main", "addup", "choose", "scaled", "forms", "h0",   "h1",
                                            "h2",   "gen0",  "gen1",   "gen2",   "gen3",  "gen4", "gen5"};
        const char* victim = names[seed % (sizeof names / sizeof names[0])];
        FunctionFrame* f = function(victim);
        if (f == nullptr) return "";
        code_damage::CodeDamage damage(maker->engine(), seed);
        const std::string what = std::string(victim) + ": " + damage.damage(*f->code, globalIndex("main"));
        save(name);
        damage.restore();
        return what;
    }
};

constexpr int fuzzParts = 4;

TEST_P(DamagedLibraryFuzz, EveryLibraryIsRefusedOrRunsToAnEnd) {
    int refused = 0;
    for (uint32_t seed : seedsOf(GetParam(), fuzzParts, 75)) {
        const std::string what = saveDamaged(seed, "fuzz");
        if (traced()) std::fprintf(stderr, "seed %u: %s\n", seed, what.c_str());
        SCOPED_TRACE("seed " + std::to_string(seed) + ", " + what);
        EngineHost fresh;
        const int before = fresh.engine()->globalTable->count();
        const int code = Watchdog::abortAfterASecond(fresh.engine(), [&] { return fresh.evaluate("_loadlib fuzz"); });
        ASSERT_TRUE(code == 0 || code == errorFileReadWrite || code == errorOperationFailed) << code;
        if (code == errorFileReadWrite) {
            ++refused;
            ASSERT_EQ(fresh.engine()->globalTable->count(), before);
            continue;
        }
        for (const std::string& call : calls_) {
            EngineHost::clearError(fresh.engine());
            if (traced()) std::fprintf(stderr, "  %s\n", call.c_str());
            Watchdog::abortAfterASecond(fresh.engine(), [&] { return fresh.evaluate(call); });
        }
        // The engine goes on working.
        EngineHost::clearError(fresh.engine());
        ASSERT_EQ(run(fresh, {"after = 2 + 3"}), "");
    }
    // Most damage is refused: the verification sees it.
    if (std::getenv("NUMORA_FUZZ_SEED") == nullptr) {
        EXPECT_GT(refused, 75 / 3);
    }
}

INSTANTIATE_TEST_SUITE_P(Parts, DamagedLibraryFuzz, ::testing::Range(0, fuzzParts));

// The same damage in run-time images, sometimes with the image's own words damaged too;
// the image runs as the template runs it.
class DamagedImageFuzz : public DamagedLibraryFuzz {};

TEST_P(DamagedImageFuzz, EveryImageIsRefusedOrRunsToAnEnd) {
    for (uint32_t seed : seedsOf(GetParam(), 2, 50)) {
        std::string what = saveDamaged(seed, "numora");
        std::string library = ScratchDirectory::read(elsewhere_ / "numora.mlb");
        ScratchDirectory::write(elsewhere_ / "numora.rtm", "#!template\n");
        ASSERT_TRUE(RuntimeImage::build("numora.rtm", "numora.mlb", "numorart.exe"));
        std::string image = ScratchDirectory::read(elsewhere_ / "numorart.exe");
        if (seed % 5 == 0) {
            // The image's own parts: the trailer's sizes, the marker, a scrambled byte.
            const size_t at = seed % 3 == 0   ? image.size() - 32 + (seed / 5) % 16
                              : seed % 3 == 1 ? size_t(11 + (seed / 5) % 16)
                                              : image.size() / 2;
            image[at] = char(image[at] ^ (1 + seed % 255));
            what += " image byte " + std::to_string(at);
            ScratchDirectory::write(elsewhere_ / "numorart.exe", image);
        }
        SCOPED_TRACE("seed " + std::to_string(seed) + ", " + what);
        EngineHost fresh;
        const int before = fresh.engine()->globalTable->count();
        const RuntimeImage::Run result = Watchdog::abortAfterASecond(
            fresh.engine(), [&] { return RuntimeImage::run(fresh.engine(), "numorart.exe"); });
        if (result == RuntimeImage::Run::NoLibrary || result == RuntimeImage::Run::LibraryRefused) {
            ASSERT_EQ(fresh.engine()->globalTable->count(), before);
        }
        EngineHost::clearError(fresh.engine());
        ASSERT_EQ(run(fresh, {"after = 2 + 3"}), "");
    }
}

INSTANTIATE_TEST_SUITE_P(Parts, DamagedImageFuzz, ::testing::Range(0, 2));

// A real image with damaged code: the template refuses its library and says so.
TEST_F(DamagedLibraries, ImageWithDamagedCodeExitsRefused) {
    change("choose", CodeWords::If, 1, 0);
    save("numora");
    std::filesystem::copy_file(NUMORA_RUNTIME_TEMPLATE, elsewhere_ / "numora.rtm");
    ASSERT_TRUE(RuntimeImage::build("numora.rtm", "numora.mlb", "numorart.exe"));
    int status = -1;
    const std::string out = ScratchDirectory::capture("./numorart.exe 2>&1", &status);
    EXPECT_EQ(status, 2) << out;
    EXPECT_NE(out.find("the library could not be loaded"), std::string::npos) << out;
}

}  // namespace
