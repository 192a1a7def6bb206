// A host's stores and lookups made from its yield callback while a run is in
// progress, as a host serving its own calls between passes does: with the
// workspace option a store acts as an assignment statement between two
// statements of the program's top level would (a call in progress returns its
// own result, code compiled before goes on with what it was compiled against,
// later code sees the variable, and the store reaches the workspace, never a
// running function's locals); without it the host sees the current table. A
// store's relations' failure is its own, and a store into the target of the
// relation being recomputed comes after that relation's run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/support/EngineHost.h"
#include "engine/support/MFileFolder.h"
#include "numeng1.h"

namespace {

using Values = std::vector<double>;

// A function whose loop yields at each statement and whose result is 400000 unless its own
// variables are changed from outside while it runs.
constexpr const char* functionF =
    "function y = f(n)\n  y = 0;\n  for k = 1:200\n    y = y + 1;\n  end\n  y = y * 2000;\n";
// Calls f, sin and pi, compiled at its first call.
constexpr const char* functionG = "function r = g()\n  r = [f(1), sin(1), pi];\n";
// Twice its argument, after a loop that yields some forty times (once a pass).
constexpr const char* functionSlow =
    "function r = slow(x)\n  r = 0;\n  for k = 1:40\n    r = r + 1;\n  end\n  r = 2 * x;\n";

class HostStores : public ::testing::Test {
protected:
    void SetUp() override {
        folder.write("f.m", functionF);
        folder.write("g.m", functionG);
        folder.write("slow.m", functionSlow);
        ASSERT_EQ(host.evaluate(folder.searchPath()), 0) << host.errorText();
        // Statements yield (without debugger lines), as for a host that serves calls there.
        QalixSetOption(e(), QalixDebugNotify, 1, nullptr);
        QalixSetOption(e(), QalixStepMode, 0, nullptr);
    }
    QalixProgram* e() { return host.engine(); }
    void run(const std::string& text) { ASSERT_EQ(host.evaluate(text), 0) << text << ": " << host.errorText(); }
    Values values(const char* name) {
        const QalixValueRecord r = host.record(name);
        return r.type == QalixTypeReal ? host.elementsOf(r) : Values{};
    }
    // Runs text with at(yield number) called at each yield.
    int runWith(const std::string& text, const std::function<void(int)>& at) {
        int n = 0;
        host.atYield = [&] { at(++n); };
        const int rc = host.evaluate(text);
        host.atYield = nullptr;
        return rc;
    }

    MFileFolder folder{"numora_hoststores_"};
    EngineHost host;
};

// Each store comes from the yield of a pass well inside the run (inside f's loop for a call
// of f), or from the first, the statement's own, when the call of f is compiled and not yet
// made. The run ends as it would have without the store; afterwards the workspace holds the
// stored value, and code compiled after the store sees it.
TEST_F(HostStores, AStoreDuringARunActsAsAStatementOfTheTopLevel) {
    const struct Case {
        const char* what;
        const char* program;
        int pass;  // the yield that stores
        const char* stored;
        const char* result;
        Values expected;
        const char* later;  // compiled after the run: reads the stored value
    } cases[] = {
        {"a function replaced during its call", "z = f(1);", 50, "f", "z", {400000}, "w = f(2);"},
        {"a function replaced when its call is compiled", "z = f(1);", 1, "f", "z", {400000}, "w = f(2);"},
        {"a built-in replaced during a loop",
         "for k = 1:200, s = sin(k); end",
         50,
         "sin",
         "s",
         {std::sin(200.0)},
         "w = sin(2);"},
        {"the callee's own variable", "z = f(1);", 50, "y", "z", {400000}, "w = y(2);"},
        {"a new name during a call", "z = f(1);", 50, "fresh", "z", {400000}, "w = fresh(2);"},
        {"a constant during a loop", "for k = 1:200, s = pi * k; end", 50, "pi", "s", {M_PI * 200}, "w = pi(2);"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        QalixSetOption(e(), QalixHostWorkspace, 1, nullptr);
        const Values pair{3, 4};
        int answer = -1;
        const int rc = runWith(k.program, [&](int pass) {
            if (pass == k.pass) answer = host.setReal(k.stored, 1, 2, pair);
        });
        EXPECT_EQ(answer, 0);
        ASSERT_EQ(rc, 0) << host.errorText();
        EXPECT_EQ(values(k.result), k.expected);
        EXPECT_EQ(values(k.stored), pair);
        run(k.later);
        EXPECT_EQ(values("w"), Values{4});
        // f comes back from its file for the next case.
        run(std::string("clear ") + k.stored);
    }
}

// A store from a notice the host hears in the middle of an expression (the yield of a call
// there, the variable-changed notice of a relation that call's store recomputes) changes the
// variable for the reads after it, never an operand the expression read before it.
TEST_F(HostStores, AStoreDuringAnExpressionLeavesTheOperandsReadBeforeIt) {
    folder.write("rdg.m", "function c = rdg()\nglobal a\nc = [a slow(1) a];\n");
    folder.write("setq.m", "function y = setq()\nglobal q\nq = 5;\ny = 2;\n");
    run(folder.searchPath());
    QalixSetOption(e(), QalixHostWorkspace, 1, nullptr);
    const struct Case {
        const char* what;
        const char* before;
        const char* program;
        int pass;              // the yield that stores, or 0
        const char* noticeOf;  // the variable whose change notice stores, or null
        Values expected;       // c
    } cases[] = {
        {"from a yield, at the command level", "a = [1 2];", "c = [a slow(1) a];", 10, nullptr, {1, 2, 2, 7, 8}},
        {"from a yield, a scalar", "a = 1;", "c = [a slow(1) a];", 10, nullptr, {1, 2, 7, 8}},
        {"from a yield, in a function reading the global",
         "global a; a = [1 2];",
         "c = rdg();",
         10,
         nullptr,
         {1, 2, 2, 7, 8}},
        {"from a change notice", "a = [1 2]; q = 1; r := q + 1;", "c = [a setq() a];", 0, "r", {1, 2, 2, 7, 8}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        run(k.before);
        int answer = -1;
        host.atChange = [&](const std::string& name) {
            if (k.noticeOf != nullptr && name == k.noticeOf) answer = host.setReal("a", 1, 2, {7, 8});
        };
        const int rc = runWith(k.program, [&](int pass) {
            if (pass == k.pass) answer = host.setReal("a", 1, 2, {7, 8});
        });
        host.atChange = nullptr;
        ASSERT_EQ(rc, 0) << host.errorText();
        EXPECT_EQ(answer, 0);
        EXPECT_EQ(values("c"), k.expected);
        EXPECT_EQ(values("a"), (Values{7, 8}));
        run("clear");
    }
}

// A host serving its calls where a recomputation yields stores the relation's input again and
// again, during the store in progress and during the stores it made before: each store is in
// the workspace at once and recomputes after the one in progress, with runs of its own, so the
// relation ends over the last value whatever way the first store came in.
TEST_F(HostStores, StoresFromTheYieldsOfARecomputationAreStoresOfTheirOwn) {
    QalixSetOption(e(), QalixHostWorkspace, 1, nullptr);
    const struct Case {
        const char* what;
        std::function<int()> firstStore;
    } cases[] = {
        {"a host's store", [&] { return host.setReal("a", 1, 1, {5}); }},
        {"a statement", [&] { return host.evaluate("a = 5;"); }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        run("a = 1; b := slow(a);");
        ASSERT_EQ(values("b"), Values{2});
        host.changedVariables.clear();
        host.changedValues.clear();
        // Every 30th yield (a recomputation of slow yields some 40 times) stores the next value,
        // which reads back at once.
        int yields = 0;
        double next = 1001;
        std::vector<int> answers;
        host.atYield = [&] {
            if (++yields % 30 != 0 || next > 1008) return;
            answers.push_back(host.setReal("a", 1, 1, {next}));
            EXPECT_EQ(values("a"), Values{next});
            ++next;
        };
        EXPECT_EQ(k.firstStore(), 0) << host.errorText();
        host.atYield = nullptr;
        EXPECT_EQ(answers, std::vector<int>(8, 0));
        EXPECT_EQ(values("a"), Values{1008});
        EXPECT_EQ(values("b"), Values{2016});
        ASSERT_FALSE(host.changedValues.empty());
        EXPECT_EQ(host.changedValues.back(), 2016);
        EXPECT_TRUE(std::is_sorted(host.changedValues.begin(), host.changedValues.end()));
    }
}

// A host's store from its yield while a loop runs acts between two statements: a failure of
// the relations it recomputes is its own answer, which QalixGetError describes right after it,
// and the run goes on to its end without an error; a store whose relations succeed changes
// nothing of the run. An abort made while the store recomputes (here from its variable-changed
// notice) stops the store and the run.
TEST_F(HostStores, AStoreDuringARunAnswersForItselfAndTheRunGoesOn) {
    const struct Case {
        const char* what;
        double a;
        bool abortAtNotice;
        // The store's answer and the run's (-1: not 0, the store's error), rr's value after.
        int answer;
        int run;
        double rr;
        const char* error;
    } cases[] = {
        {"its relation fails", 7, false, -1, 0, 1, "Index out of matrix dimensions"},
        {"its relations succeed", 2, false, 0, 0, 2, nullptr},
        {"an abort during it", 2, true, 8, 8, -1, "Aborted"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        run("a = 1; xv = [1 2 3]; rr := xv(a); rs := a + 1;");
        int answer = 0, code = 0;
        std::string error;
        host.atChange = [&](const std::string&) {
            if (k.abortAtNotice) QalixAbort(e());
        };
        const int rc = runWith("q = 0; for k = 1:100, q = q + 1; end, after = 1;", [&](int pass) {
            if (pass != 20) return;
            answer = host.setReal("a", 1, 1, {k.a});
            code = QalixGetError(e(), nullptr);
            std::vector<char> text(QALIX_ERROR_TEXT_BYTES);
            QalixGetError(e(), text.data());
            error = text.data();
        });
        host.atChange = nullptr;
        EXPECT_EQ(rc, k.run) << host.errorText();
        if (k.answer < 0) {
            EXPECT_NE(answer, 0);
            EXPECT_NE(answer, 8);
        } else {
            EXPECT_EQ(answer, k.answer);
        }
        EXPECT_EQ(code, answer);
        if (k.error != nullptr) {
            EXPECT_NE(error.find(k.error), std::string::npos) << error;
        }
        if (k.rr >= 0) {
            EXPECT_EQ(values("rr"), Values{k.rr});
        }
        EXPECT_EQ(values("after"), k.run == 0 ? Values{1} : Values{});
        if (k.run == 0) {
            EXPECT_EQ(values("q"), Values{100});
            EXPECT_EQ(QalixGetError(e(), nullptr), 0);
        }
        run("clear after");
    }
}

// While a host's store of a recomputes b := slow(a), the host stores b from a yield of that
// recomputation, inside b's own relation's code: the store comes after that run, as a statement
// there would, so b keeps the value stored (nothing announces the run's), its relation ends
// (a later store of a leaves it) and c, which reads it, follows the stored value.
TEST_F(HostStores, AStoreIntoATargetDuringItsRecomputationComesAfterIt) {
    QalixSetOption(e(), QalixHostWorkspace, 1, nullptr);
    run("a = 1; b := slow(a); c := b + 1;");
    host.changedVariables.clear();
    int yields = 0, answer = -1;
    host.atYield = [&] {
        if (++yields != 10) return;
        answer = host.setReal("b", 1, 1, {77});
        EXPECT_EQ(values("b"), Values{77});
    };
    EXPECT_EQ(host.setReal("a", 1, 1, {5}), 0) << host.errorText();
    host.atYield = nullptr;
    EXPECT_EQ(answer, 0);
    EXPECT_EQ(values("b"), Values{77});
    EXPECT_EQ(values("c"), Values{78});
    EXPECT_EQ(std::count(host.changedVariables.begin(), host.changedVariables.end(), "b"), 0);
    EXPECT_NE(std::count(host.changedVariables.begin(), host.changedVariables.end(), "c"), 0);
    EXPECT_EQ(host.setReal("a", 1, 1, {6}), 0);
    EXPECT_EQ(values("b"), Values{77});
    EXPECT_EQ(values("c"), Values{78});
}

// A store made while the engine is idle binds the name the way the assignment statement does:
// a function compiled before it goes on calling what it was compiled against, and a new
// statement reads the variable. Two engines, one storing from the host, one by statement.
TEST_F(HostStores, AnIdleStoreBindsANameAsTheAssignmentDoes) {
    for (const char* name : {"f", "sin", "pi"}) {
        SCOPED_TRACE(name);
        EngineHost byHost, byStatement;
        Values results[2];
        for (EngineHost* h : {&byHost, &byStatement}) {
            ASSERT_EQ(h->evaluate(folder.searchPath()), 0);
            ASSERT_EQ(h->evaluate("r = g();"), 0) << h->errorText();
            if (h == &byHost)
                ASSERT_EQ(h->setReal(name, 1, 2, {3, 4}), 0);
            else
                ASSERT_EQ(h->evaluate(std::string(name) + " = [3 4];"), 0);
            ASSERT_EQ(h->evaluate("r = g(); v = " + std::string(name) + "(2);"), 0) << h->errorText();
            EXPECT_EQ(h->elementsOf(h->record("v")), Values{4});
            results[h == &byHost ? 0 : 1] = h->elementsOf(h->record("r"));
        }
        EXPECT_EQ(results[0], results[1]);
        EXPECT_EQ(results[0], (Values{400000, std::sin(1.0), M_PI}));
    }
}

// Which table the host's calls address from inside a running function: its locals without
// the workspace option (a debugging host's view), the workspace with it.
TEST_F(HostStores, TheWorkspaceOptionChoosesTheTableOfHostCalls) {
    run("outer = 1;");
    const struct Case {
        int option;
        bool seesLocal;  // f's loop variable k, by kinds 0, 6 and 5
        bool storeReachesWorkspace;
    } cases[] = {{0, true, false}, {1, false, true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.option);
        QalixSetOption(e(), QalixHostWorkspace, k.option, nullptr);
        QalixValueRecord local{}, outer{}, size{};
        int localAnswer = 0, outerAnswer = 0, sizeAnswer = 0;
        std::string names(QALIX_NAME_LIST_BYTES, '\0');
        const int rc = runWith("z = f(1);", [&](int pass) {
            if (pass != 50) return;
            char loopVariable[] = "k", workspaceVariable[] = "outer";
            localAnswer = QalixGetValue(e(), QalixInfoVariable, loopVariable, &local);
            outerAnswer = QalixGetValue(e(), QalixInfoVariable, workspaceVariable, &outer);
            sizeAnswer = QalixGetValue(e(), QalixInfoTypeAndSize, loopVariable, &size);
            QalixGetValue(e(), QalixInfoVariableNames, nullptr, names.data());
            host.setReal("stored", 1, 1, {9});
        });
        ASSERT_EQ(rc, 0) << host.errorText();
        EXPECT_EQ(localAnswer, k.seesLocal ? 0 : -1);
        EXPECT_EQ(sizeAnswer, k.seesLocal ? 0 : -1);
        EXPECT_EQ(outerAnswer, k.seesLocal ? -1 : 0);
        const std::string listed = "\n" + std::string(names.c_str());
        EXPECT_EQ(listed.find("\nk\n") != std::string::npos, k.seesLocal) << listed;
        EXPECT_EQ(listed.find("\nouter\n") != std::string::npos, !k.seesLocal) << listed;
        EXPECT_EQ(values("stored"), k.storeReachesWorkspace ? Values{9} : Values{});
        EXPECT_EQ(values("z"), Values{400000});
    }
}

}  // namespace
