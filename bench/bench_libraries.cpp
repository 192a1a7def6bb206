// The cost of checking code read from libraries, and of defining long chains of relations.
//
// A library of 1,000 compiled functions (loops, blocks, calls, indexing) is loaded into
// fresh engines; its load is timed whole, and the verification of its code (the walk and
// the follow-through of every function) on its own, in the same run, so the verification's
// share of a load is printed beside the figures. Then chains of relations v1 := v0 + 1,
// v2 := v1 + 1, ... of 800, 2,400 and 3,200 links are defined: the time per definition
// stays about flat as the chain grows (a definition checks only what it reads), where a
// check of the whole table made it grow with the square of the length. Last, a loop runs
// one relation statement again and again, with nothing reading b and with a relation
// reading it, beside the same loop assigning b plainly: a statement that defines the
// relation already in force costs about what the plain assignment does. b := a + k reads
// the loop's variable too, so each pass's store of k recomputes b before the statement
// defines it again. Then a compiled function's call of another function, kept from before
// a clear of the callee, against the same call before the clear. Last, calls of a function
// and of a built-in typed at the command level after a variable of their name was stored
// and cleared, against the same calls before the variable existed: with the variable gone
// the calls cost what they did.
// Arguments: [functions] [load runs].
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "engine/core/CodeCheck.h"
#include "engine/core/FunctionFrame.h"
#include "engine/core/MachineContainr.h"
#include "engine/core/QalixProgram.h"
#include "engine/core/SymbolEntry.h"
#include "engine/core/SymbolTable.h"
#include "numeng1.h"

namespace {

using bench::Source;
using bench::sourceLine;
using Clock = std::chrono::steady_clock;

struct Engine {
    Engine() {
        InitQalix(&engine);
        QalixSetCallBack(engine, QalixSourceLine, &source, reinterpret_cast<void*>(&sourceLine));
    }
    ~Engine() { CloseQalix(engine); }
    int evaluate(const std::string& text) {
        source.text = text;
        source.given = false;
        QalixValueRecord record{};
        int result = 0;
        const int error = QalixEvaluate(engine, &record, &result);
        if (error != 0) {
            char message[QALIX_ERROR_TEXT_BYTES];
            QalixGetError(engine, message);
            std::printf("error %d in \"%s\": %s\n", error, text.c_str(), message);
        }
        return error;
    }
    QalixProgram* engine = nullptr;
    Source source;
};

// Function k: a loop, a block with an else part, indexing, a call of the function before it.
std::string functionText(int k) {
    const std::string name = "f" + std::to_string(k);
    std::string t = "function [s, t] = " + name + "(a, b)\n";
    t += "  s = 0;\n  v = [1 2 3 4 5 6 7 8];\n";
    t += "  for j = 1:a\n    s = s + v(j) * b;\n    if s > 100\n      break\n    end\n  end\n";
    t += "  if b > 1\n    t = 'big';\n  elseif b < 0\n    t = 'negative';\n  else\n    t = 'small';\n  end\n";
    t += "  while s > 10\n    s = s / 2;\n  end\n";
    t += "  m = zeros(2, 3); m(2, 3) = s; [r, c] = size(m);\n";
    if (k > 0) t += "  [p, q] = f" + std::to_string(k - 1) + "(1, 2);\n  s = s + p;\n";
    return t;
}

// The verification of every compiled function of engine, against its tables.
void verifyAll(QalixProgram* e, int& checked) {
    SymbolTable* global = e->globalTable.get();
    checked = 0;
    for (int p = 0; p < global->count(); ++p) {
        const SymbolEntry* entry = global->entryAt(p);
        if (entry == nullptr || entry->kind < SymbolEntry::FUNCTION_MPAR || entry->kind > SymbolEntry::FUNCTION_0PAR ||
            entry->value.function == nullptr)
            continue;
        const FunctionFrame* f = entry->value.function;
        CodeCheck::Symbols symbols;
        symbols.globalSymbols = global->count();
        symbols.localSymbols = f->table->count();
        symbols.kindOf = [global, f](int32_t w) -> int32_t {
            const SymbolEntry* x = w >= 0 ? global->entryAt(w) : f->table->entryAt(int(int64_t(-1) - w));
            return x != nullptr ? x->kind : -1;
        };
        symbols.builtinOf = [global](int32_t w) {
            const SymbolEntry* x = global->entryAt(w);
            const int32_t k = x != nullptr ? x->kind : -1;
            const bool builtin = k == SymbolEntry::CMND || k == SymbolEntry::FUNCT || k == SymbolEntry::MRFUNCT ||
                                 k == SymbolEntry::OPFUNCT || k == SymbolEntry::FNVARG;
            return builtin ? int(x->value.word) : -1;
        };
        if (!CodeCheck::verify(f->code->words(), f->code->count(), symbols).ok())
            std::printf("%s does not verify\n", f->name);
        ++checked;
    }
}

double chainSeconds(int length) {
    Engine e;
    e.evaluate("v0 = 0;");
    const auto t0 = Clock::now();
    for (int k = 1; k <= length; ++k) e.evaluate("v" + std::to_string(k) + " := v" + std::to_string(k - 1) + " + 1;");
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

// The best time, over runs fresh engines, of the loop `for k = 1:n, <statement>; end` run
// after setup.
double loopSeconds(const char* setup, const char* statement, int n, int runs) {
    double best = 1e300;
    for (int r = 0; r < runs; ++r) {
        Engine e;
        e.evaluate(setup);
        const std::string loop = "for k = 1:" + std::to_string(n) + ", " + statement + "; end";
        const auto t0 = Clock::now();
        e.evaluate(loop);
        best = std::min(best, std::chrono::duration<double>(Clock::now() - t0).count());
    }
    return best;
}

// A call kept in a compiled function's code, to a function clear removed since: the first
// call after the clear finds the function the name names now, and the calls after it cost
// what they did before the clear. Files in the current directory.
void keptCallAfterClear(int runs) {
    std::ofstream("addone.m") << "function y = addone(x)\ny = x + 1;\n";
    std::ofstream("calladd.m") << "function s = calladd(n)\ns = 0;\nfor k = 1:n\n  s = addone(s);\nend\n";
    constexpr int calls = 1000000;
    const std::string timed = "s = calladd(" + std::to_string(calls) + ");";
    Engine e;
    e.evaluate("s = calladd(10);");
    auto best = [&] {
        double t = 1e300;
        for (int r = 0; r < runs; ++r) {
            const auto t0 = Clock::now();
            e.evaluate(timed);
            t = std::min(t, std::chrono::duration<double>(Clock::now() - t0).count());
        }
        return t;
    };
    const double before = best();
    e.evaluate("clear addone");
    e.evaluate("s = calladd(10);");
    const double after = best();
    std::printf("a kept call of a function, %d calls (best of %d):\n", calls, runs);
    std::printf("  before clear addone  %8.2f ms\n  after clear addone   %8.2f ms  ratio to before: %.2f\n",
                before * 1e3, after * 1e3, before > 0 ? after / before : 0.0);
}

// Calls typed at the command level, before a variable of the callee's name existed and after
// one was stored and cleared (files in the current directory, addone.m written above).
void callsAfterAClearedVariable(int runs) {
    constexpr int calls = 1000000;
    std::printf("calls typed at the command level, %d calls (best of %d):\n", calls, runs);
    const struct {
        const char* name;
        const char* loop;
    } rows[] = {
        {"addone", "s = 0; for k = 1:1000000, s = addone(s); end"},
        {"max", "s = 0; for k = 1:1000000, s = max(s, k); end"},
    };
    for (const auto& row : rows) {
        Engine e;
        auto best = [&] {
            double t = 1e300;
            for (int r = 0; r < runs; ++r) {
                const auto t0 = Clock::now();
                e.evaluate(row.loop);
                t = std::min(t, std::chrono::duration<double>(Clock::now() - t0).count());
            }
            return t;
        };
        const double before = best();
        e.evaluate(std::string(row.name) + " = 5;");
        e.evaluate(std::string("clear ") + row.name);
        const double after = best();
        std::printf(
            "  %-6s before a variable of its name  %8.2f ms\n"
            "         after one stored and cleared %8.2f ms  ratio to before: %.2f\n",
            row.name, before * 1e3, after * 1e3, before > 0 ? after / before : 0.0);
    }
}

}  // namespace

int main(int argc, char** argv) {
    const int functions = argc > 1 ? std::atoi(argv[1]) : 1000;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 5;
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("numora_bench_libraries_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::filesystem::path back = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    for (int k = 0; k < functions; ++k) std::ofstream("f" + std::to_string(k) + ".m") << functionText(k);
    {
        Engine maker;
        maker.engine->globalTable->scanPath(nullptr);
        for (int k = 0; k < functions; ++k) maker.evaluate("_compile f" + std::to_string(k));
        maker.evaluate("_savelib big");
    }
    for (int k = 0; k < functions; ++k) std::filesystem::remove("f" + std::to_string(k) + ".m");
    const auto bytes = std::filesystem::file_size("big.mlb");

    int checked = 0;
    const double load = bench::bestSeconds(runs, [] {
        Engine e;
        e.evaluate("_loadlib big");
    });
    const double engineOnly = bench::bestSeconds(runs, [] { Engine e; });
    Engine loaded;
    loaded.evaluate("_loadlib big");
    const double verify = bench::bestSeconds(runs, [&] { verifyAll(loaded.engine, checked); });
    const double loadOnly = load - engineOnly;
    std::printf("library of %d functions (%ju bytes), best of %d:\n", checked, uintmax_t(bytes), runs);
    std::printf("  _loadlib in a fresh engine   %8.2f ms (engine creation %.2f ms left out)\n", loadOnly * 1e3,
                engineOnly * 1e3);
    std::printf("  verification of its code     %8.2f ms\n", verify * 1e3);
    std::printf("  verification / load          %8.1f %%\n", loadOnly > 0 ? 100.0 * verify / loadOnly : 0.0);

    std::printf("relation chains (time per definition):\n");
    double first = 0;
    for (int length : {800, 2400, 3200}) {
        const double s = chainSeconds(length);
        const double per = s / length;
        if (first == 0) first = per;
        std::printf("  %5d relations %8.3f s  %8.1f us each  ratio to 800: %.2f\n", length, s, per * 1e6, per / first);
    }

    constexpr int passes = 200000;
    std::printf("a relation statement run %d times in a loop (best of %d):\n", passes, runs);
    for (const char* setup : {"a = 1; b = 0;", "a = 1; b = 0; c := b + 1;"}) {
        const double plain = loopSeconds(setup, "b = a + k", passes, runs);
        std::printf("  after \"%s\"\n    b = a + k  %8.2f ms\n", setup, plain * 1e3);
        for (const char* statement : {"b := a + 1", "b := a + k"}) {
            const double relation = loopSeconds(setup, statement, passes, runs);
            std::printf("    %s %8.2f ms  ratio to b = a + k: %.2f\n", statement, relation * 1e3,
                        plain > 0 ? relation / plain : 0.0);
        }
    }
    keptCallAfterClear(runs);
    callsAfterAClearedVariable(runs);
    std::filesystem::current_path(back);
    std::filesystem::remove_all(dir);
    return 0;
}
