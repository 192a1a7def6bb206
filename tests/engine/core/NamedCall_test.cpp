// feval and the engine's call by name: operators, built-ins of every kind and
// user functions (from the .m files in mfiles/) with every output count, the
// counts each refuses, compiled code left as it was, and the frame limit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/CodeWords.h"
#include "engine/core/ComplexArray.h"
#include "engine/core/DoubleArray.h"
#include "engine/core/ErrorMessages.h"
#include "engine/core/FrameStack.h"
#include "engine/core/FunctionFrame.h"
#include "engine/core/MachineContainr.h"
#include "engine/core/NumericArray.h"
#include "engine/core/QalixProgram.h"
#include "engine/core/StackQalix.h"
#include "engine/core/SymbolEntry.h"
#include "engine/core/SymbolTable.h"
#include "engine/core/YYParse.h"
#include "engine/support/EngineHost.h"
#include "numeng1.h"

namespace {

// Each test gets its own EngineHost, and SetUp sets _NUMOPATH to mfiles before anything runs. The
// user functions named below (addone, twoout, threeout, noresult, fevalin, fevrec) are looked up
// there when first called.
class NamedCall : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(host.evaluate("_NUMOPATH = 'mfiles';"), 0) << host.errorText(); }

    QalixProgram* e() { return host.engine(); }
    // Compares whole element vectors, so a wrong size fails as surely as a wrong value.
    std::vector<double> values(const char* name) { return host.elementsOf(host.record(name)); }
    // Checks that a statement left the engine balanced: the current stack and frame stack are
    // empty and the call depth is back to zero. It then runs one more feval to show the engine
    // still works, so a frame or value leaked on an error path shows up next to the statement that
    // caused it.
    void expectSound(const std::string& context) {
        SCOPED_TRACE(context);
        EXPECT_EQ(e()->currentStack->count(), 0);
        EXPECT_EQ(e()->frameStack->count(), 0);
        EXPECT_EQ(e()->callDepth, 0);
        ASSERT_EQ(host.evaluate("sound = feval('*', 6, 7);"), 0) << host.errorText();
        EXPECT_EQ(values("sound"), std::vector<double>{42});
    }

    EngineHost host;
};

// Each case is a statement and the variable to read back. Statements without a target leave their
// first result in ans, as the twoout case with 7 shows.
TEST_F(NamedCall, FevalCallsEveryKindWithEveryOutputCount) {
    struct Case {
        const char* text;
        const char* name;
        std::vector<double> x;
    } cases[] = {
        // one-argument built-ins
        {"y = feval('sin', 0)", "y", {0}},
        {"y = feval('abs', [-3 4])", "y", {3, 4}},
        {"feval('abs', -2)", "ans", {2}},
        // multi-result built-ins, one and two outputs, and as a statement
        {"y = feval('max', [1 5 2])", "y", {5}},
        {"[m, k] = feval('max', [1 5 2])", "k", {2}},
        {"[m, k] = feval('max', [1 5 2])", "m", {5}},
        {"feval('sort', [3 1 2])", "ans", {1, 2, 3}},
        // variable-argument built-ins
        {"y = feval('rem', 7, 3)", "y", {1}},
        {"y = feval('zeros', 1, 2)", "y", {0, 0}},
        // operators
        {"y = feval('+', 2, 3)", "y", {5}},
        {"y = feval('-', 4)", "y", {-4}},
        {"y = feval('-', 4, 1)", "y", {3}},
        {"y = feval('.*', [1 2], [3 4])", "y", {3, 8}},
        {"y = feval('==', 2, 2)", "y", {1}},
        {"y = feval('~', 0)", "y", {1}},
        {"y = feval('.''', [1 2])", "y", {1, 2}},
        {"y = feval('/', 6, 3)", "y", {2}},
        {"y = feval('colconcat', 1, 2)", "y", {1, 2}},
        {"y = feval('rowconcat', [1 2], 3)", "y", {1, 2, 3}},
        // user functions, compiled from their files when first named
        {"y = feval('addone', 1)", "y", {2}},
        {"y = feval('twoout', 5)", "y", {5}},
        {"[a, b] = feval('twoout', 3)", "b", {6}},
        {"[a, b, c] = feval('threeout', 1)", "c", {3}},
        {"feval('twoout', 7)", "ans", {7}},
        // feval of feval, and feval inside a stored function
        {"y = feval('feval', 'sin', 0)", "y", {0}},
        {"y = feval('feval', 'feval', '+', 1, 2)", "y", {3}},
        {"y = fevalin(0)", "y", {0}},
    };
    // The ASSERT ends the test at the first statement that fails, since reading its variable
    // afterwards would only add noise; SCOPED_TRACE names that statement.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ASSERT_EQ(host.evaluate(c.text), 0) << host.errorText();
        EXPECT_EQ(values(c.name), c.x);
    }
    // The transpose turns the row into a column.
    ASSERT_EQ(host.evaluate("y = feval('''', [1 2 3])"), 0) << host.errorText();
    // Inside the C++ literal the doubled quote is one quote, so the name passed is the plain
    // transpose. rows is checked because the elements alone cannot tell a 3×1 column from a 1×3
    // row.
    EXPECT_EQ(host.record("y").rows, 3);
    expectSound("after the calls");
}

// Each statement must fail with exactly its code. expectSound runs after every failure, so an
// error that left a frame, a value or call depth behind is caught on that case.
TEST_F(NamedCall, FevalRefusesWrongNamesAndCounts) {
    struct Case {
        const char* text;
        int error;
    } cases[] = {
        {"feval('sin', 1, 2)", errorArgumentCount},
        {"[a, b] = feval('sin', 1)", errorArgumentCount},
        {"[a, b] = feval('rem', 7, 3)", errorArgumentCount},
        {"feval('+', 1)", errorArgumentCount},
        {"feval('+', 1, 2, 3)", errorArgumentCount},
        {"[a, b] = feval('+', 1, 2)", errorArgumentCount},
        {"feval('print', 1)", errorArgumentCount},
        {"feval('[]', 1, 2)", errorArgumentCount},
        {"feval(3)", errorInvalidOperand},
        {"feval([], 1)", errorInvalidOperand},
        {"feval('pi')", errorInvalidOperand},
        {"feval('nosuchfunction', 1)", errorOperationFailed},
        {"feval('', 1)", errorInvalidOperand},
        {"feval(' ', 1)", errorOperationFailed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(host.evaluate(c.text), c.error) << host.errorText();
        expectSound(c.text);
    }
    // Fifty arguments pass to the callee; the fifty-first is refused and dropped.
    std::string args;
    // After the loop args holds 49 copies of ", 1". The first call therefore gives feval 50
    // arguments (the name and 49 ones) and the second gives it 51, and both must return
    // errorTooManyArguments.
    for (int k = 0; k < 49; ++k) args += ", 1";
    EXPECT_EQ(host.evaluate("y = feval('zeros'" + args + ")"), errorTooManyArguments);
    EXPECT_EQ(host.evaluate("y = feval('zeros'" + args + ", 1)"), errorTooManyArguments);
    expectSound("after the long calls");
}

// noresult sets no output. As a statement it must leave the current stack empty. Assigning its
// result must fail with some nonzero code; the test does not fix which one.
TEST_F(NamedCall, AFunctionWithoutOutputsLeavesAnUndefinedValue) {
    ASSERT_EQ(host.evaluate("feval('noresult', 3)"), 0) << host.errorText();
    EXPECT_EQ(e()->currentStack->count(), 0);
    // A target that needs the value finds none.
    EXPECT_NE(host.evaluate("y = feval('noresult', 3)"), 0);
    expectSound("after the calls without outputs");
}

TEST_F(NamedCall, CompiledCodeKeepsItsWords) {
    // The four words after the feval call stay as the compiler left them, after any number of runs.
    auto reservedWordsAfterFeval = [&](const MachineContainr* code) {
        // Scope 0 gives feval's index in the global table, which is the word the scan expects
        // right after Cmnd4.
        const int feval = e()->globalTable->indexOf("feval", 0);
        std::vector<int32_t> after;
        // k + 8 < count keeps every read, up to k + 7, inside the container. Each match adds four
        // words, so one feval call in a body gives four entries and two calls give eight.
        for (int k = 0; k + 8 < code->count(); ++k)
            if (code->get(k) == CodeWords::Cmnd4 && code->get(k + 1) == feval)
                for (int j = 4; j < 8; ++j) after.push_back(code->get(k + j));
        return after;
    };
    const std::vector<int32_t> stops(4, CodeWords::STOP);
    // The statement holds one feval call in its code; the inner feval is only a string argument.
    // So exactly four STOP words are expected from the parser's last code.
    ASSERT_EQ(host.evaluate("y = feval('feval', 'sin', 0)"), 0) << host.errorText();
    EXPECT_EQ(reservedWordsAfterFeval(e()->parser->code()), stops);

    // fevalin runs twice with different arguments. The value check shows the second run computed
    // afresh, and the STOP check below shows the reserved words were not overwritten by either
    // run.
    ASSERT_EQ(host.evaluate("y = fevalin(1); y = fevalin(-1);"), 0) << host.errorText();
    EXPECT_DOUBLE_EQ(values("y")[0], std::sin(-1.0) + 1.0);
    // After its first use the function's symbol sits in the global table, and its compiled body
    // hangs off value.function->code.
    SymbolEntry* f = e()->globalTable->find("fevalin", 0);
    ASSERT_NE(f, nullptr);
    ASSERT_NE(f->value.function, nullptr);
    const MachineContainr* code = f->value.function->code;
    ASSERT_NE(code, nullptr);
    EXPECT_EQ(reservedWordsAfterFeval(code), std::vector<int32_t>(8, CodeWords::STOP));
}

TEST_F(NamedCall, FevalRecursionStopsAtTheFrameLimit) {
    // The recursion must end with errorStackTooDeep, and expectSound then checks that every frame,
    // stacked value and depth count was unwound.
    EXPECT_EQ(host.evaluate("r = fevrec(1)"), errorStackTooDeep);
    expectSound("after the recursion");
}

// The module service: values in and out through cells the caller owns.
class CallByName : public NamedCall {
protected:
    SymbolEntry* real(double x) { return e()->newScalarCell(SymbolEntry::DARRAY, x, false); }
    SymbolEntry* complex(double re, double im) { return e()->newComplexScalarCell(SymbolEntry::DARRAY, re, im, false); }
    // Calls name on args with nouts outputs; the cells of args stay the caller's.
    std::vector<SymbolEntry*> call(const char* name, std::vector<SymbolEntry*> args, int nouts) {
        std::vector<SymbolEntry*> outs;
        for (int k = 0; k < nouts; ++k) outs.push_back(e()->newCell());
        int n = int(args.size());
        const int depth = e()->currentStack->count();
        const size_t printed = e()->printList->size();
        e()->services.callFunction(e(), name, &n, args.data(), nouts, outs.data());
        EXPECT_EQ(e()->currentStack->count(), depth) << name;
        EXPECT_EQ(e()->printList->size(), printed) << name;
        for (SymbolEntry* a : args) e()->releaseCell(a);
        return outs;
    }
    // The elements of a cell (real and imaginary parts alternating when complex).
    std::vector<double> elements(const SymbolEntry* cell) {
        std::vector<double> out;
        if (cell == nullptr || !cell->holdsArray()) return out;
        const NumericArray* a = cell->value.array;
        const int n = a->rows() * a->cols() * (a->isComplex() ? 2 : 1);
        for (int k = 0; k < n; ++k) out.push_back(a->data()[k]);
        return out;
    }
    void release(std::vector<SymbolEntry*>& cells) {
        for (SymbolEntry* c : cells) e()->releaseCell(c);
    }
};

// Each argument row becomes a 1×n real matrix cell. The addone case with nouts 0 must still
// succeed, and it returns no cells to compare.
TEST_F(CallByName, RunsBuiltinsOperatorsAndUserFunctions) {
    struct Case {
        const char* name;
        std::vector<std::vector<double>> args;  // real scalars or rows
        int nouts;
        std::vector<std::vector<double>> outs;
    } cases[] = {
        {"sin", {{0}}, 1, {{0}}},
        {"+", {{2}, {3}}, 1, {{5}}},
        {"-", {{2}}, 1, {{-2}}},
        {"max", {{1, 5, 2}}, 2, {{5}, {2}}},
        {"sort", {{3, 1, 2}}, 1, {{1, 2, 3}}},
        {"rem", {{7}, {3}}, 1, {{1}}},
        {"twoout", {{3}}, 2, {{3}, {6}}},
        {"addone", {{1}}, 1, {{2}}},
        {"addone", {{1}}, 0, {}},
        {"threeout", {{2}}, 3, {{2}, {4}, {6}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<SymbolEntry*> args;
        for (const auto& v : c.args) {
            DoubleArray* a = e()->newRealMatrixFromData(v.data(), 1, int(v.size()));
            args.push_back(e()->newValueCell(SymbolEntry::DARRAY, a, false));
        }
        std::vector<SymbolEntry*> outs = call(c.name, args, c.nouts);
        // errorCode is read with load(), as an atomic value.
        EXPECT_EQ(e()->errorCode.load(), 0);
        for (size_t k = 0; k < c.outs.size(); ++k) EXPECT_EQ(elements(outs[k]), c.outs[k]);
        release(outs);
    }
}

// real and imag of 3+4i must give 3 and 4, and .' of a 1×3 row must give a matrix with 3 rows and
// the same elements in order.
TEST_F(CallByName, GivesTheGraphicsTheRealAndImaginaryPartsAndTheTranspose) {
    std::vector<SymbolEntry*> outs = call("real", {complex(3, 4)}, 1);
    EXPECT_EQ(elements(outs[0]), std::vector<double>{3});
    release(outs);
    outs = call("imag", {complex(3, 4)}, 1);
    EXPECT_EQ(elements(outs[0]), std::vector<double>{4});
    release(outs);
    const double row[] = {1, 2, 3};
    outs = call(".'", {e()->newValueCell(SymbolEntry::DARRAY, e()->newRealMatrixFromData(row, 1, 3), false)}, 1);
    ASSERT_TRUE(outs[0]->holdsArray());
    EXPECT_EQ(outs[0]->value.array->rows(), 3);
    EXPECT_EQ(elements(outs[0]), (std::vector<double>{1, 2, 3}));
    release(outs);
    // The caller's cells keep their values: the callee worked on copies.
    SymbolEntry* keep = real(9);
    std::vector<SymbolEntry*> args{keep};
    int n = 1;
    SymbolEntry* out = e()->newCell();
    // This call goes straight to the service rather than through call(), so keep is not released
    // for it. That lets its value be read after sin has run on it.
    e()->services.callFunction(e(), "sin", &n, args.data(), 1, &out);
    EXPECT_EQ(elements(keep), std::vector<double>{9});
    e()->releaseCell(keep);
    e()->releaseCell(out);
}

// n and nouts carry the requested count even when it is 51, while at most 50 cells are built. A
// refused call must still leave the stack depth where it was and every output cell UNDEF.
TEST_F(CallByName, RefusesCountsAndNamesWithTheStackBalanced) {
    struct Case {
        const char* name;
        int nargs;
        int nouts;
        int error;
    } cases[] = {
        {"sin", 2, 1, errorArgumentCount},  {"sin", 0, 1, errorArgumentCount},
        {"+", 1, 1, errorArgumentCount},    {"stepvector", 2, 1, errorArgumentCount},
        {"++", 1, 0, errorArgumentCount},   {"sin", 51, 1, errorArgumentCount},
        {"sin", 1, 51, errorArgumentCount}, {"nosuchname", 1, 1, errorOperationFailed},
        {"pi", 0, 1, errorInvalidOperand},  {"disp", 1, 0, errorInvalidOperand},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<SymbolEntry*> args;
        for (int k = 0; k < std::min(c.nargs, 50); ++k) args.push_back(real(k));
        std::vector<SymbolEntry*> outs;
        for (int k = 0; k < std::min(c.nouts, 50); ++k) outs.push_back(e()->newCell());
        int n = c.nargs;
        const int depth = e()->currentStack->count();
        e()->services.callFunction(e(), c.name, &n, args.data(), c.nouts, outs.data());
        EXPECT_EQ(e()->errorCode.load(), c.error);
        EXPECT_EQ(e()->currentStack->count(), depth);
        for (SymbolEntry* o : outs) EXPECT_EQ(o->kind, SymbolEntry::UNDEF);
        release(args);
        release(outs);
        // Resets the error state so the next case's errorCode starts from 0.
        host.clearError();
    }
}

}  // namespace
