// The engine control driven by a container through call-by-name, in both of
// its modes: evaluations and their events, arrays in and out, every dispatch
// error, the replies a container gives, the container's calls during a long
// run, and aborting.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <sstream>

#include "controls/numox/TestContainer.h"
#include "numeng1.h"
#include "platform/automation/AutoType.h"
#include "platform/automation/AutoVariant.h"
#include "support/qt/QtTestApplication.h"

using numora::AutoArray;
using numora::AutoType;
using numora::AutoVariant;
using numora::DispatchResult;
using numoxtest::Event;
using numoxtest::TestContainer;

namespace {

// true: evaluations on the worker; false: on the container's thread.
class NumoxModes : public ::testing::TestWithParam<bool> {
protected:
    bool multiThreaded() const { return GetParam(); }
};

std::string text(const QVariant& v) {
    QString s;
    AutoVariant::toText(v, &s);
    return s.toStdString();
}

// The doubles of a GetValue result, with its shape and lower bounds checked.
std::vector<double> matrix(const DispatchResult& r, int rows, int cols) {
    EXPECT_TRUE(r.ok()) << r.error.description().toStdString();
    EXPECT_EQ(AutoVariant::typeOf(r.value), 0x2005);
    const AutoArray a = AutoVariant::arrayOf(r.value);
    int32_t lo1 = -1, lo2 = -1, n1 = -1, n2 = -1;
    EXPECT_EQ(a.dimensions(), 2);
    EXPECT_TRUE(a.lowerBound(1, &lo1) && a.lowerBound(2, &lo2) && a.extent(1, &n1) && a.extent(2, &n2));
    EXPECT_EQ(lo1, 0);
    EXPECT_EQ(lo2, 0);
    EXPECT_EQ(n1, rows);
    EXPECT_EQ(n2, cols);
    return a.doubles() != nullptr ? std::vector<double>(a.doubles(), a.doubles() + a.elementCount())
                                  : std::vector<double>();
}

// A long loop that says "deep" once it is well under way.
const QString longLoop = QStringLiteral("for k = 1:1e9, s = k; if k == 50, disp('deep'), end, end\n");

bool saysDeep(const Event& e) { return e.name == "AppPrint" && text(e.args[1]).find("deep") != std::string::npos; }

// Engine control workers in this process (by the name the control gives them): one
// that has ended and been joined is gone. The system may still list a joined thread for a
// moment while it finishes exiting (its flags then hold PF_EXITING): such a thread is gone.
int workerCount() {
    constexpr unsigned long exiting = 0x4;
    int n = 0;
    for (const auto& t : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(t.path() / "comm");
        std::string name;
        std::getline(comm, name);
        if (name != "numox-worker") continue;
        // The flags are the sixth field after the name's closing parenthesis.
        std::ifstream stat(t.path() / "stat");
        std::string line;
        std::getline(stat, line);
        std::istringstream fields(line.substr(line.rfind(')') + 1));
        std::string field;
        unsigned long flags = 0;
        for (int k = 0; k < 6 && fields >> field; ++k) {
        }
        fields >> flags;
        n += (flags & exiting) == 0;
    }
    return n;
}

// The value of a 1 x 1 variable, or -1 when there is none.
double oneValue(const DispatchResult& r) {
    const AutoArray a = AutoVariant::arrayOf(r.value);
    return a.elementCount() == 1 && a.doubles() != nullptr ? a.doubles()[0] : -1;
}

// A row of doubles as SetValue takes it (pass it by reference).
QVariant row(std::vector<double> values) {
    return AutoVariant::fromArray(
        numoxtest::doubleArray({{0, 1}, {0, uint32_t(values.size())}}, [&](int64_t i) { return values[size_t(i)]; }));
}

// The names GetVarList gives.
QStringList listed(TestContainer& c) {
    const AutoArray names = AutoVariant::arrayOf(c.call("GetVarList", {"", ""}).value);
    QStringList out;
    for (int64_t k = 0; k < names.elementCount(); ++k) out << names.text(k);
    return out;
}

bool prints(const Event& e, const char* what) {
    return e.name == "AppPrint" && text(e.args[1]).find(what) != std::string::npos;
}

// Function files on the search path of a container's engine: f says "inside" when its
// call has begun, and gives 400000 unless its own variables change from outside; twice
// doubles its argument; held loops until letGo() has put a file beside it (or for
// heldPasses passes at most, so a container that is never served fails instead of
// hanging), then gives ten times its argument; spin gives its argument, but above 100 says
// "spinning" and loops for ever; rfl says "rfl" and doubles its argument, above 2 after a
// loop of some tens of milliseconds.
class FunctionFolder {
public:
    static constexpr double heldPasses = 2e5;

    explicit FunctionFolder(TestContainer& c) {
        std::ofstream(dir_.filePath("twice.m").toStdString()) << "function r = twice(x)\n  r = 2 * x;\n";
        std::ofstream(dir_.filePath("spin.m").toStdString())
            << "function y = spin(x)\n  if x > 100\n    disp('spinning')\n    while 1\n    end\n  end\n  y = x;\n";
        std::ofstream(dir_.filePath("rfl.m").toStdString())
            << "function r = rfl(x)\n  disp('rfl')\n  if x > 2\n    for k = 1:3e6, end\n  end\n  r = 2 * x;\n";
        std::ofstream(dir_.filePath("f.m").toStdString())
            << "function y = f(n)\n  y = 0;\n  disp('inside')\n  for k = 1:200\n    y = y + 1;\n  end\n"
               "  y = y * 2000;\n";
        std::ofstream(dir_.filePath("held.m").toStdString())
            << "function y = held(x)\n  n = 0;\n  while exist('letgo') ~= 2 & n < " << heldPasses
            << "\n    n = n + 1;\n  end\n  y = 10 * x;\n";
        c.evaluate(QStringLiteral("_NUMOPATH = '%1'\n").arg(dir_.path()));
    }

    void letGo() { std::ofstream(dir_.filePath("letgo.m").toStdString()) << "x = 1;\n"; }
    void hold() { QFile::remove(dir_.filePath("letgo.m")); }

private:
    QTemporaryDir dir_;
};

constexpr int rounds = 20;

}  // namespace

INSTANTIATE_TEST_SUITE_P(BothModes, NumoxModes, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& i) {
                             return std::string(i.param ? "MultiThreaded" : "SingleThreaded");
                         });

TEST_P(NumoxModes, EvaluatesAProgramAndReportsItsOutputThenCalcDone) {
    TestContainer c(multiThreaded());
    const DispatchResult r = c.evaluate("x = 1:3\ndisp('hi')\n");
    ASSERT_TRUE(r.ok());
    // Multithreaded: Evaluate answers at once with nothing; else the engine's code.
    if (multiThreaded())
        EXPECT_FALSE(r.value.isValid());
    else
        EXPECT_EQ(r.value, 0);
    EXPECT_EQ(c.order({"AppPrint", "CalcDone", "AppError"}),
              (std::vector<std::string>{"AppPrint", "AppPrint", "CalcDone"}));
    const std::vector<Event> prints = c.named("AppPrint");
    EXPECT_EQ(prints[0].args[0], 1);
    EXPECT_NE(text(prints[0].args[1]).find("1    2    3"), std::string::npos);
    EXPECT_NE(text(prints[1].args[1]).find("hi"), std::string::npos);
    EXPECT_EQ(c.named("CalcDone").back().args, QVariantList{0});
    EXPECT_EQ(c.call("GetLastError").value, "");
    // Phases and lines are reported (statement notification is on), with 0 last.
    ASSERT_GT(c.count("DebugInfo"), 0);
    ASSERT_GT(c.count("DebugStep"), 0);
    EXPECT_EQ(c.named("DebugInfo")[0].args[1], 7);
    for (const char* name : {"DebugInfo", "DebugStep"})
        for (const Event& e : c.named(name)) EXPECT_EQ(e.args[2], 0) << name;
}

TEST_P(NumoxModes, AFailedEvaluationFiresCalcDoneThenAppError) {
    TestContainer c(multiThreaded());
    const DispatchResult r = c.evaluate("b = undefined_thing + 1\n");
    ASSERT_TRUE(r.ok());  // an engine error is never an error of Evaluate
    if (!multiThreaded()) {
        EXPECT_NE(r.value.toInt(), 0);
    }
    EXPECT_EQ(c.order({"CalcDone", "AppError"}), (std::vector<std::string>{"CalcDone", "AppError"}));
    const std::string error = text(c.named("AppError")[0].args[0]);
    EXPECT_NE(error.find("Undefined variable"), std::string::npos) << error;
    EXPECT_EQ(text(c.call("GetLastError").value), error);
    // The failed statement left the name without a value: no variable to give or list.
    const DispatchResult none = c.call("GetValue", {"b", ""});
    EXPECT_TRUE(none.ok());
    EXPECT_EQ(AutoVariant::typeOf(none.value), AutoType::Empty);
    const AutoArray names = AutoVariant::arrayOf(c.call("GetVarList", {"", ""}).value);
    for (int64_t k = 0; k < names.elementCount(); ++k) EXPECT_NE(names.text(k), "b");
    c.evaluate("b = 1\n");
    EXPECT_EQ(c.call("GetLastError").value, "");
}

TEST_P(NumoxModes, ArraysRoundTripWithTheirLowerBounds) {
    TestContainer c(multiThreaded());
    // A 1-D array of n doubles makes an n x 1 column.
    QVariant column = AutoVariant::fromArray(numoxtest::doubleArray({{5, 4}}, [](int64_t i) { return 1.5 + i; }));
    EXPECT_EQ(c.call("SetValue", {"v", AutoVariant::byReference(&column)}).value, 0);
    EXPECT_EQ(matrix(c.call("GetValue", {"v", ""}), 4, 1), (std::vector<double>{1.5, 2.5, 3.5, 4.5}));
    // A 2-D array, element (i, j) counted from each lower bound, is the matrix's (i, j).
    QVariant grid =
        AutoVariant::fromArray(numoxtest::doubleArray({{-2, 2}, {3, 3}}, [](int64_t i) { return 10.0 * i + 1; }));
    EXPECT_EQ(c.call("SetValue", {"m", AutoVariant::byReference(&grid)}).value, 0);
    const std::vector<double> back = matrix(c.call("GetValue", {"m", ""}), 2, 3);
    EXPECT_EQ(back, (std::vector<double>{1, 11, 21, 31, 41, 51}));
    c.evaluate("e = m(2, 1) + 100 * m(1, 3)\nsz = size(v)\n");
    EXPECT_EQ(matrix(c.call("GetValue", {"e", ""}), 1, 1), std::vector<double>{11 + 100 * 41});
    EXPECT_EQ(matrix(c.call("GetValue", {"sz", ""}), 1, 2), (std::vector<double>{4, 1}));
    // Whatever the type: a string's codes, a complex value's first numbers, an empty value.
    c.evaluate("t = 'ab'\nz = [1+2i 3+4i]\nn = []\n");
    EXPECT_EQ(matrix(c.call("GetValue", {"t", ""}), 1, 2), (std::vector<double>{97, 98}));
    EXPECT_EQ(matrix(c.call("GetValue", {"z", ""}), 1, 2), (std::vector<double>{1, 2}));
    EXPECT_EQ(matrix(c.call("GetValue", {"n", ""}), 0, 0), std::vector<double>{});
    // No such variable: an empty result, no error.
    const DispatchResult missing = c.call("GetValue", {"nothing_here", ""});
    EXPECT_TRUE(missing.ok());
    EXPECT_EQ(AutoVariant::typeOf(missing.value), AutoType::Empty);
    // A name the engine cannot take is the engine's answer, not an error.
    EXPECT_EQ(c.call("SetValue", {"9lives", AutoVariant::byReference(&column)}).value, 1);
    EXPECT_EQ(c.call("IsVarNameOK", {""}).value, 1);
}

TEST_P(NumoxModes, EveryDispatchErrorWithItsText) {
    TestContainer c(multiThreaded());
    const QVariant null = AutoVariant::null();
    QVariant good = AutoVariant::fromArray(numoxtest::doubleArray({{0, 2}}, [](int64_t) { return 1; }));
    QVariant texts = AutoVariant::fromArray(AutoArray::create(AutoType::Text, {{0, 2}}));
    QVariant cube = AutoVariant::fromArray(numoxtest::doubleArray({{0, 2}, {0, 2}, {0, 2}}, [](int64_t) { return 0; }));
    QVariant line = AutoVariant::fromArray(numoxtest::doubleArray({{0, 2}}, [](int64_t) { return 0; }));
    QVariant edge = AutoVariant::fromArray(
        numoxtest::doubleArray({{std::numeric_limits<int32_t>::max(), 2}}, [](int64_t) { return 0; }));
    const QString name50(50, 'a'), name51(51, 'a'), text499(499, 'o'), text500(500, 'o');
    // The engine's texts end at a NUL: as a name this would be "a".
    const QString nulName = QString::fromLatin1("a\0b", 3);
    c.evaluate("big = zeros(3, 3)\na = 5\n");
    const char* mismatch = "Type Mismatch in Parameter";
    struct Case {
        const char* what;
        const char* method;
        QVariantList args;
        uint32_t code;
        const char* description;
        int64_t memoryLimit = std::numeric_limits<int64_t>::max();
    } cases[] = {
        {"Evaluate of no text", "Evaluate", {null}, 1001, mismatch},
        {"Evaluate of an array", "Evaluate", {good}, 1001, mismatch},
        {"SetOption name", "SetOption", {null, "1"}, 1001, mismatch},
        {"SetOption value", "SetOption", {"EnginePrint", good}, 1001, mismatch},
        {"SetOption name of 500", "SetOption", {text500, "1"}, 1001, mismatch},
        {"SetValue name", "SetValue", {null, AutoVariant::byReference(&good)}, 1001, mismatch},
        {"SetValue name of 51", "SetValue", {name51, AutoVariant::byReference(&good)}, 1001, mismatch},
        {"SetValue name holding a NUL", "SetValue", {nulName, AutoVariant::byReference(&good)}, 1001, mismatch},
        {"SetValue by value", "SetValue", {"v", good}, 1001, "Type Mismatch in Parameter. Pass an array by reference"},
        {"SetValue of texts",
         "SetValue",
         {"v", AutoVariant::byReference(&texts)},
         1001,
         "Type Mismatch in Parameter. Pass an array by reference"},
        {"SetValue of a number",
         "SetValue",
         {"v", 2.0},
         1001,
         "Type Mismatch in Parameter. Pass an array by reference"},
        {"SetValue of 3 dimensions",
         "SetValue",
         {"v", AutoVariant::byReference(&cube)},
         1002,
         "Type Mismatch in Parameter. Pass a 2D array"},
        {"SetValue bounds past 32 bits",
         "SetValue",
         {"v", AutoVariant::byReference(&edge)},
         1003,
         "Unexpected Failure in SetValue method"},
        {"GetValue name", "GetValue", {null, ""}, 1001, mismatch},
        {"GetValue name of 51", "GetValue", {name51, ""}, 1001, mismatch},
        {"GetValue name holding a NUL", "GetValue", {nulName, ""}, 1001, mismatch},
        {"Evaluate of a text holding a NUL",
         "Evaluate",
         {QString::fromLatin1("a = 7\0\nbig = 1\n", 14)},
         1001,
         mismatch},
        {"GetValue without memory", "GetValue", {"big", ""}, 1004, "Out of Memory", 64},
        {"GetVarList name", "GetVarList", {null, ""}, 1001, mismatch},
        {"GetVarList name of 500", "GetVarList", {text500, ""}, 1001, mismatch},
        {"GetVarList without memory for the list", "GetVarList", {"", ""}, 1004, "Out of Memory", 8},
        {"GetVarList without memory for a name",
         "GetVarList",
         {"", ""},
         1003,
         "Unexpected Failure in GetValue method",
         4 * int64_t(sizeof(QString)) + 2},
        {"SetReturnValue name", "SetReturnValue", {null, 1}, 1001, mismatch},
    };
    for (const Case& k : cases) {
        AutoArray::setMemoryLimit(k.memoryLimit);
        const DispatchResult r = c.call(k.method, k.args);
        AutoArray::setMemoryLimit(std::numeric_limits<int64_t>::max());
        EXPECT_EQ(r.error.code(), k.code) << k.what;
        EXPECT_EQ(r.error.description().toStdString(), k.description) << k.what;
        EXPECT_EQ(r.error.helpContext(), 0) << k.what;
        EXPECT_FALSE(r.value.isValid()) << k.what;
    }
    // Nothing was stored, run or overwritten.
    EXPECT_EQ(matrix(c.call("GetValue", {"a", ""}), 1, 1), std::vector<double>{5});
    EXPECT_EQ(matrix(c.call("GetValue", {"big", ""}), 3, 3), std::vector<double>(9, 0.0));
    // Texts at their limits are taken.
    EXPECT_EQ(c.call("SetValue", {name50, AutoVariant::byReference(&line)}).value, 0);
    EXPECT_TRUE(c.call("GetValue", {name50, ""}).value.isValid());
    EXPECT_EQ(c.call("SetOption", {text499, "1"}).value, 0);
    EXPECT_TRUE(c.call("GetVarList", {text499, ""}).ok());
    // The property refused while the container runs; the mode stays.
    const DispatchResult refused = c.call("MultiThreaded", {!multiThreaded()});
    EXPECT_EQ(refused.error.code(), 0x800A017Eu);
    EXPECT_EQ(refused.error.description(), "You can't change the MultiThreaded property at runtime");
    EXPECT_EQ(c.call("MultiThreaded").value, multiThreaded());
}

TEST_P(NumoxModes, GraphCallbackAndAppDlgAreAnsweredWithSetReturnValue) {
    TestContainer c(multiThreaded());
    std::vector<std::string> seenInHandler;
    c.onEvent = [&](const Event& e) {
        if (e.name != "GraphCallback" && e.name != "AppDlg") return;
        // The engine waits meanwhile, and the handler may use it.
        seenInHandler.push_back(e.name.toStdString() + ":" +
                                std::to_string(c.call("GetValue", {"before", ""}).value.isValid()) +
                                std::to_string(c.call("GetValue", {"after", ""}).value.isValid()));
        EXPECT_TRUE(c.call("SetReturnValue", {e.name, e.name == "GraphCallback" ? QVariant(0) : QVariant("")}).ok());
    };
    c.evaluate("before = 1\npause(2)\nplot(1:3)\nafter = 2\n");
    EXPECT_EQ(seenInHandler, (std::vector<std::string>{"AppDlg:10", "GraphCallback:10"}));
    EXPECT_EQ(c.order({"AppDlg", "GraphCallback", "CalcDone", "AppError"}),
              (std::vector<std::string>{"AppDlg", "GraphCallback", "CalcDone"}));
    const QVariantList dialog = c.named("AppDlg")[0].args;
    EXPECT_EQ(dialog[0], 1);
    EXPECT_EQ(AutoVariant::typeOf(dialog[1]), AutoType::Text);
    EXPECT_TRUE(dialog[1].toString().isNull());  // the engine gives no title
    EXPECT_EQ(dialog[2], "Press OK to continue : ");
    EXPECT_EQ(dialog[3], 2);
    EXPECT_EQ(c.named("GraphCallback")[0].args, (QVariantList{0, 0}));
    EXPECT_EQ(matrix(c.call("GetValue", {"after", ""}), 1, 1), std::vector<double>{2});
}

TEST_P(NumoxModes, AbortStopsALongLoop) {
    TestContainer c(multiThreaded());
    if (multiThreaded()) {
        c.call("Evaluate", {longLoop});
        c.waitUntil([&] { return c.count("AppPrint") > 0 && saysDeep(c.named("AppPrint").back()); });
        EXPECT_EQ(c.call("Abort").value, 0);
        c.waitUntil([&] { return c.count("AppError") > 0; });
    } else {
        // From inside the run, as a container's Abort button does while the run pumps.
        c.onEvent = [&](const Event& e) {
            if (saysDeep(e)) {
                EXPECT_EQ(c.call("Abort").value, 0);
            }
        };
        EXPECT_EQ(c.evaluate(longLoop).value, 8);
    }
    EXPECT_EQ(c.order({"CalcDone", "AppError"}), (std::vector<std::string>{"CalcDone", "AppError"}));
    EXPECT_NE(text(c.call("GetLastError").value).find("Aborted"), std::string::npos);
    const std::vector<double> s = matrix(c.call("GetValue", {"s", ""}), 1, 1);
    EXPECT_GE(s.at(0), 50);
    EXPECT_LT(s.at(0), 1e9);
}

TEST_P(NumoxModes, AbortDoesNothingWhenIdleOrNotAllowed) {
    TestContainer c(multiThreaded());
    EXPECT_EQ(c.call("Abort").value, 0);
    EXPECT_TRUE(c.call("OkToAbort", {false}).ok());
    c.onEvent = [&](const Event& e) {
        if (e.name == "AppPrint") c.call("Abort");
    };
    c.evaluate("disp('go')\nfor k = 1:2000, s = k; end\n");
    EXPECT_EQ(c.count("AppError"), 0);
    EXPECT_EQ(matrix(c.call("GetValue", {"s", ""}), 1, 1), std::vector<double>{2000});
}

TEST_P(NumoxModes, InputIsAnsweredEmptyAndValuesMustBePrintedByTheEngine) {
    TestContainer c(multiThreaded());
    c.evaluate("a = input('Name? ', 's')\n");
    EXPECT_EQ(c.count("AppError"), 0);
    EXPECT_EQ(c.count("AppDlg"), 0);
    EXPECT_EQ(matrix(c.call("GetValue", {"a", ""}), 0, 0), std::vector<double>{});
    // Asked to show a value itself, the control refuses and the run is aborted.
    EXPECT_EQ(c.call("SetOption", {"EnginePrint", "0"}).value, 0);
    c.clearEvents();
    c.evaluate("x = 5\ny = 6\n");
    ASSERT_GE(c.count("AppError"), 1);
    EXPECT_EQ(c.named("AppError")[0].args[0], "Please enable engine printing");
    EXPECT_EQ(c.order({"AppError", "CalcDone"}).front(), "AppError");
    EXPECT_FALSE(c.call("GetValue", {"y", ""}).value.isValid());
}

TEST_P(NumoxModes, TheVariableListIsSortedAndGrowsWithTheWorkspace) {
    TestContainer c(multiThreaded());
    const auto names = [&] {
        const DispatchResult r = c.call("GetVarList", {"", ""});
        EXPECT_EQ(AutoVariant::typeOf(r.value), 0x2008);
        const AutoArray a = AutoVariant::arrayOf(r.value);
        int32_t lo = -1;
        EXPECT_TRUE(a.lowerBound(1, &lo));
        EXPECT_EQ(lo, 0);
        std::vector<std::string> out;
        for (int64_t i = 0; i < a.elementCount(); ++i) out.push_back(a.text(i).toStdString());
        return out;
    };
    EXPECT_EQ(names(), (std::vector<std::string>{"_NUMOPATH", "_NUMOPWD"}));
    c.evaluate("zeta = 1\nAlpha = 2\nbeta = 3\n");
    EXPECT_EQ(names(), (std::vector<std::string>{"_NUMOPATH", "_NUMOPWD", "Alpha", "beta", "zeta"}));
    // Many long names: the whole list the engine gives.
    QString many;
    for (int i = 0; i < 400; ++i)
        many += QStringLiteral("variable_with_a_long_name_%1 = %1;\n").arg(i, 3, 10, QChar('0'));
    c.evaluate(many);
    const std::vector<std::string> all = names();
    EXPECT_EQ(all.size(), 405u);
    EXPECT_EQ(all.back(), "zeta");
}

TEST_P(NumoxModes, ARelationRecomputedBySetValueFiresVarChangedAtOnce) {
    TestContainer c(multiThreaded());
    c.evaluate("a = 1\nb := a + 1\n");
    c.clearEvents();
    QVariant five = AutoVariant::fromArray(numoxtest::doubleArray({{0, 1}}, [](int64_t) { return 5; }));
    // The engine calls back on the container's own thread: the event fires inside the
    // call (a multithreaded control that waited for its own reply here would hang).
    EXPECT_EQ(c.call("SetValue", {"a", AutoVariant::byReference(&five)}).value, 0);
    ASSERT_EQ(c.count("VarChanged"), 1);
    EXPECT_EQ(c.named("VarChanged")[0].args, QVariantList{"b"});
    EXPECT_EQ(matrix(c.call("GetValue", {"b", ""}), 1, 1), std::vector<double>{6});
}

// A store whose relation calls a function that runs until the container lets it end: while
// the relation is recomputed, inside the SetValue call, the container's events are served,
// and a posted call of the container reads the workspace (the stored input, the names) and
// then lets the function end. The store answers 0 once the relation and the one that reads
// it have their new values, each announced by VarChanged, and a later run goes its way.
TEST_P(NumoxModes, ContainerCallsDuringALongRecomputationOfAStoreAreServed) {
    TestContainer c(multiThreaded());
    FunctionFolder folder(c);
    folder.letGo();
    c.evaluate("a = 1;\nb := held(a);\nd := b + 1;\n");
    ASSERT_EQ(oneValue(c.call("GetValue", {"d", ""})), 11);
    for (const double a : {3.0, 4.0}) {
        SCOPED_TRACE(a);
        folder.hold();
        c.clearEvents();
        bool returned = false, served = false;
        qttest::post([&] {
            served = true;
            EXPECT_FALSE(returned);
            EXPECT_EQ(oneValue(c.call("GetValue", {"a", ""})), a);
            const QStringList names = listed(c);
            EXPECT_TRUE(names.contains("b") && names.contains("d")) << names.join(' ').toStdString();
            EXPECT_EQ(c.count("VarChanged"), 0);
            folder.letGo();
        });
        QVariant value = row({a});
        EXPECT_EQ(c.call("SetValue", {"a", AutoVariant::byReference(&value)}).value, 0);
        returned = true;
        EXPECT_TRUE(served);
        std::vector<std::string> changed;
        for (const Event& e : c.named("VarChanged")) changed.push_back(text(e.args[0]));
        EXPECT_EQ(changed, (std::vector<std::string>{"b", "d"}));
        EXPECT_EQ(oneValue(c.call("GetValue", {"b", ""})), 10 * a);
        EXPECT_EQ(oneValue(c.call("GetValue", {"d", ""})), 10 * a + 1);
        EXPECT_EQ(c.count("AppError"), 0);
        EXPECT_EQ(c.count("CalcDone"), 0);
        c.evaluate("e = d + 1;\n");
        EXPECT_EQ(c.count("AppError"), 0) << text(c.call("GetLastError").value);
        EXPECT_EQ(oneValue(c.call("GetValue", {"e", ""})), 10 * a + 2);
    }
}

// A store whose relation never ends (spin above 100) is stopped from the container's events,
// which the recomputation serves: by Abort, or, whatever OkToAbort says, by the container's
// application asked to quit (the control's SetValue runs inside the application's loop, as
// a button's does). The store reports the abort as an evaluation does (its error text for
// AppError and GetLastError, the engine's code as its answer); the stored value stays, the
// relation keeps its last value, and later stores and runs go their way.
TEST_P(NumoxModes, AbortOrTheContainersQuitStopsAStoresEndlessRecomputation) {
    const struct Case {
        const char* what;
        bool okToAbort;
        bool quits;
    } cases[] = {{"Abort", true, false}, {"quit", false, true}};
    TestContainer c(multiThreaded());
    FunctionFolder folder(c);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        EXPECT_TRUE(c.call("OkToAbort", {k.okToAbort}).ok());
        c.evaluate("a = 1;\nb := spin(a);\n");
        c.clearEvents();
        c.onEvent = [&](const Event& e) {
            if (!prints(e, "spinning")) return;
            // At the recomputation's next chance for the container's events.
            qttest::post([&] {
                if (k.quits)
                    QCoreApplication::quit();
                else
                    EXPECT_EQ(c.call("Abort").value, 0);
            });
        };
        QVariant answer;
        qttest::post([&] {
            QVariant value = row({200});
            answer = c.call("SetValue", {"a", AutoVariant::byReference(&value)}).value;
            if (!k.quits) QCoreApplication::quit();
        });
        EXPECT_EQ(QCoreApplication::exec(), 0);
        c.onEvent = nullptr;
        EXPECT_EQ(answer, 8);
        ASSERT_EQ(c.count("AppError"), 1);
        const std::string error = text(c.named("AppError")[0].args[0]);
        EXPECT_NE(error.find("Aborted"), std::string::npos) << error;
        EXPECT_EQ(text(c.call("GetLastError").value), error);
        EXPECT_EQ(c.count("VarChanged"), 0);
        EXPECT_EQ(oneValue(c.call("GetValue", {"a", ""})), 200);
        EXPECT_EQ(oneValue(c.call("GetValue", {"b", ""})), 1);
        c.clearEvents();
        QVariant five = row({5});
        EXPECT_EQ(c.call("SetValue", {"a", AutoVariant::byReference(&five)}).value, 0);
        EXPECT_EQ(oneValue(c.call("GetValue", {"b", ""})), 5);
        c.evaluate("c = b + 1;\n");
        EXPECT_EQ(c.count("AppError"), 0) << text(c.call("GetLastError").value);
        EXPECT_EQ(oneValue(c.call("GetValue", {"c", ""})), 6);
    }
}

// While a store recomputes b := rfl(a), the container stores a again from its own events (a
// call posted at each "rfl", run at the recomputation's next chance for them), eight times.
// Each of its stores is in the workspace at once and recomputes after the one in progress, as
// a store of its own: when the first SetValue returns, all eight have been made and b follows
// the last, each recomputation announced.
TEST_P(NumoxModes, StoresFromTheContainersEventsDuringAStoreAreStoresOfTheirOwn) {
    TestContainer c(multiThreaded());
    FunctionFolder folder(c);
    c.evaluate("a = 1;\nb := rfl(a);\n");
    c.clearEvents();
    double next = 1001;
    std::vector<int> answers;
    c.onEvent = [&](const Event& e) {
        if (!prints(e, "rfl") || next > 1008) return;
        qttest::post([&] {
            QVariant value = row({next});
            answers.push_back(c.call("SetValue", {"a", AutoVariant::byReference(&value)}).value.toInt());
            EXPECT_EQ(oneValue(c.call("GetValue", {"a", ""})), next);
            ++next;
        });
    };
    QVariant five = row({5});
    EXPECT_EQ(c.call("SetValue", {"a", AutoVariant::byReference(&five)}).value, 0);
    c.onEvent = nullptr;
    EXPECT_EQ(answers, std::vector<int>(8, 0));
    EXPECT_EQ(oneValue(c.call("GetValue", {"a", ""})), 1008);
    EXPECT_EQ(oneValue(c.call("GetValue", {"b", ""})), 2016);
    EXPECT_EQ(c.count("VarChanged"), 9);
    EXPECT_EQ(c.count("AppError"), 0);
}

// A relation whose recomputation fails (rr reads past xv's end) beside one that cannot fail,
// both reading a, stored by the container and by a statement: the error is reported on each
// path (the store's answer, AppError and GetLastError), the failing relation keeps its value,
// and the other follows a. A good value afterwards recomputes both.
TEST_P(NumoxModes, AFailingRelationIsReportedAndTheOthersStillFollow) {
    const struct Case {
        const char* how;
        // The store's answer (none for a multithreaded Evaluate).
        std::function<QVariant(TestContainer&)> storeFive;
    } cases[] = {
        {"SetValue",
         [](TestContainer& c) {
             QVariant five = row({5});
             return c.call("SetValue", {"a", AutoVariant::byReference(&five)}).value;
         }},
        {"a statement", [](TestContainer& c) { return c.evaluate("a = 5;\n").value; }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.how);
        TestContainer c(multiThreaded());
        c.evaluate("xv = [1 2 3];\na = 1;\nrr := xv(a);\nrs := a + 1;\n");
        c.clearEvents();
        const QVariant answer = k.storeFive(c);
        if (answer.isValid()) {
            EXPECT_NE(answer.toInt(), 0);
        }
        ASSERT_EQ(c.count("AppError"), 1);
        const std::string error = text(c.named("AppError")[0].args[0]);
        EXPECT_NE(error.find("Index out of matrix dimensions"), std::string::npos) << error;
        EXPECT_EQ(text(c.call("GetLastError").value), error);
        EXPECT_EQ(oneValue(c.call("GetValue", {"rr", ""})), 1);
        EXPECT_EQ(oneValue(c.call("GetValue", {"rs", ""})), 6);
        c.clearEvents();
        QVariant two = row({2});
        EXPECT_EQ(c.call("SetValue", {"a", AutoVariant::byReference(&two)}).value, 0);
        EXPECT_EQ(c.count("AppError"), 0);
        EXPECT_EQ(oneValue(c.call("GetValue", {"rr", ""})), 2);
        EXPECT_EQ(oneValue(c.call("GetValue", {"rs", ""})), 3);
    }
}

// The container's calls take effect in the order it makes them: a call made right after
// Evaluate has returned (in multithreaded mode, before the worker may have begun) is served
// during that run, between two of its statements and never before its first has begun, and
// after the runs queued before it. Here it replaces the function f that the run's first
// statement calls: that call, under way, keeps its result. Behind a queued run (the run
// ahead of it held until the test lets it go) the store does not hold the container: it is
// queued (SetValue answers -1) and made during the queued run all the same, and a read
// made meanwhile answers at once, from the run ahead, whose result is not there yet.
// Single-threaded, each run is over when Evaluate returns.
TEST_P(NumoxModes, ACallMadeRightAfterEvaluateIsServedDuringThatRun) {
    const struct Case {
        const char* what;
        std::vector<const char*> texts;
        std::vector<std::pair<const char*, double>> results;
        // The first text runs until the test lets it go.
        bool heldFirst;
    } cases[] = {
        {"the call's statement first", {"z = f(1)\n"}, {{"z", 400000}}, false},
        {"behind a queued run", {"h = held(1)\n", "w = f(2)\n"}, {{"h", 10}, {"w", 400000}}, true},
    };
    TestContainer c(multiThreaded());
    FunctionFolder folder(c);
    for (const Case& k : cases) {
        for (int round = 0; round < rounds; ++round) {
            SCOPED_TRACE(std::string(k.what) + ", round " + std::to_string(round));
            const bool queued = k.heldFirst && multiThreaded();
            if (queued)
                folder.hold();
            else
                folder.letGo();
            c.clearEvents();
            for (const char* t : k.texts) c.call("Evaluate", {QString::fromLatin1(t)});
            QVariant pair = row({3, 4});
            EXPECT_EQ(c.call("SetValue", {"f", AutoVariant::byReference(&pair)}).value, queued ? -1 : 0);
            if (k.heldFirst) {
                EXPECT_EQ(oneValue(c.call("GetValue", {"h", ""})), queued ? -1 : 10);
                folder.letGo();
            }
            c.waitUntil([&] { return c.count("CalcDone") == int(k.texts.size()); });
            ASSERT_EQ(c.count("AppError"), 0) << text(c.call("GetLastError").value);
            for (const auto& [name, value] : k.results) EXPECT_EQ(oneValue(c.call("GetValue", {name, ""})), value);
            EXPECT_EQ(matrix(c.call("GetValue", {"f", ""}), 1, 2), (std::vector<double>{3, 4}));
            c.evaluate("clear f x z w h\n");
        }
    }
}

// A store the engine refuses (a name that is no identifier, or a keyword; an array without
// elements) answers as the engine answers it: 1, with no AppError and GetLastError unchanged,
// with nothing running and behind a queued run alike, where it is never queued to be dropped
// later. A store between them is queued and made. A keyword in other letter case is a name
// until a program turns case off: then, queued, the engine refuses it when it is made, and the
// store reports that as a failed store does (AppError and GetLastError), never silently.
TEST_P(NumoxModes, AStoreTheEngineRefusesAnswersAtOnceAlsoBehindAQueuedRun) {
    if (!multiThreaded()) GTEST_SKIP() << "only the worker queues runs";
    struct Case {
        const char* what;
        QString name;
        QVariant value;
    };
    const QVariant one = row({1});
    const QVariant none = AutoVariant::fromArray(numoxtest::doubleArray({{0, 0}}, [](int64_t) { return 0; }));
    const Case refused[] = {
        {"a leading digit", "2abc", one}, {"no name", "", one},
        {"a blank", "a b", one},          {"a keyword", "while", one},
        {"another keyword", "end", one},  {"no elements", "e", none},
    };
    TestContainer c(true);
    FunctionFolder folder(c);
    c.evaluate("fail = nosuch + 1;\n");
    const QVariant lastError = c.call("GetLastError").value;
    ASSERT_NE(text(lastError), "");
    // Each run empties GetLastError as it begins: after the runs it shows whether anything
    // was reported meanwhile.
    const auto store = [&](const Case& k) {
        QVariant value = k.value;
        return c.call("SetValue", {k.name, AutoVariant::byReference(&value)}).value;
    };
    c.clearEvents();
    std::vector<QVariant> idle;
    for (const Case& k : refused) idle.push_back(store(k));
    for (const QVariant& answer : idle) EXPECT_EQ(answer, 1);
    EXPECT_EQ(c.count("AppError"), 0);
    EXPECT_EQ(c.call("GetLastError").value, lastError);
    folder.hold();
    c.call("Evaluate", {"h = held(1);\n"});
    c.call("Evaluate", {"w = 2;\n"});
    for (size_t i = 0; i < std::size(refused); ++i) {
        SCOPED_TRACE(refused[i].what);
        EXPECT_EQ(store(refused[i]), idle[i]);
        if (i == 2) {
            EXPECT_EQ(store({"a name", "good", row({3})}), -1);
        }
    }
    folder.letGo();
    c.waitUntil([&] { return c.count("CalcDone") == 2; });
    c.call("GetValue", {"w", ""});  // the runs' last notices are queued once through
    QCoreApplication::processEvents();
    EXPECT_EQ(c.count("AppError"), 0) << text(c.call("GetLastError").value);
    EXPECT_EQ(c.call("GetLastError").value, "");
    EXPECT_EQ(oneValue(c.call("GetValue", {"good", ""})), 3);
    EXPECT_EQ(oneValue(c.call("GetValue", {"h", ""})), 10);
    for (const char* name : {"2abc", "a b", "e"}) EXPECT_FALSE(c.call("GetValue", {name, ""}).value.isValid()) << name;

    // With case off, WHILE is the keyword.
    c.evaluate("casesen off\n");
    c.clearEvents();
    folder.hold();
    c.call("Evaluate", {"h = held(2);\n"});
    c.call("Evaluate", {"w = 3;\n"});
    EXPECT_EQ(store({"WHILE", "WHILE", one}), -1);
    folder.letGo();
    c.waitUntil([&] { return c.count("CalcDone") == 2 && c.count("AppError") == 1; });
    EXPECT_EQ(c.named("AppError")[0].args[0], "Unexpected Failure in SetValue method");
    EXPECT_EQ(c.call("GetLastError").value, "Unexpected Failure in SetValue method");
    EXPECT_EQ(c.order({"AppError", "CalcDone"}), (std::vector<std::string>{"CalcDone", "AppError", "CalcDone"}));
}

// A read made after a store queued behind a run not yet begun answers with that store, as the
// container made its calls: at once from the queue (the run ahead still going), the value stored
// last under the name and the variable list with the names stored; a run asked for after the
// store comes after it too. The target of a relation that reads the stored variable is read once
// the store has been made, waiting without a deadlock while the run ahead ends (let go from the
// container's events) and the store's recomputation waits for its VarChanged to fire.
TEST_P(NumoxModes, AReadAfterAQueuedStoreAnswersWithIt) {
    if (!multiThreaded()) GTEST_SKIP() << "only the worker queues runs";
    TestContainer c(true);
    FunctionFolder folder(c);
    c.evaluate("a = 1;\nb := a + 1;\n");
    const auto behindAQueuedRun = [&](const char* next) {
        c.clearEvents();
        folder.hold();
        c.call("Evaluate", {"h = held(1);\n"});
        c.call("Evaluate", {QString::fromLatin1(next)});
    };
    const auto store = [&](const char* name, std::vector<double> values) {
        QVariant value = row(std::move(values));
        EXPECT_EQ(c.call("SetValue", {name, AutoVariant::byReference(&value)}).value, -1) << name;
    };
    const auto settle = [&](int runs) {
        c.waitUntil([&] { return c.count("CalcDone") == runs; });
        c.call("GetValue", {"h", ""});  // the runs' last notices are queued once through
        QCoreApplication::processEvents();
        EXPECT_EQ(c.count("AppError"), 0) << text(c.call("GetLastError").value);
    };

    behindAQueuedRun("w = 1;\n");
    store("a", {5});
    store("fresh", {1, 2});
    store("a", {7, 8});
    EXPECT_EQ(matrix(c.call("GetValue", {"a", ""}), 1, 2), (std::vector<double>{7, 8}));
    EXPECT_EQ(matrix(c.call("GetValue", {"fresh", ""}), 1, 2), (std::vector<double>{1, 2}));
    const QStringList names = listed(c);
    EXPECT_EQ(names.filter(QRegularExpression("^(a|b|fresh|w)$")), (QStringList{"a", "b", "fresh"}));
    // A name no store and no relation changes answers from the run ahead.
    EXPECT_FALSE(c.call("GetValue", {"h", ""}).value.isValid());
    c.call("Evaluate", {"a = 9;\n"});
    EXPECT_EQ(matrix(c.call("GetValue", {"a", ""}), 1, 2), (std::vector<double>{7, 8}));
    EXPECT_EQ(c.count("CalcDone"), 0);
    folder.letGo();
    settle(3);
    EXPECT_EQ(oneValue(c.call("GetValue", {"a", ""})), 9);
    EXPECT_EQ(oneValue(c.call("GetValue", {"b", ""})), 10);
    EXPECT_EQ(matrix(c.call("GetValue", {"fresh", ""}), 1, 2), (std::vector<double>{1, 2}));

    behindAQueuedRun("w = 2;\n");
    store("a", {5});
    bool letGo = false;
    qttest::post([&] {
        letGo = true;
        folder.letGo();
    });
    EXPECT_EQ(oneValue(c.call("GetValue", {"b", ""})), 6);
    EXPECT_TRUE(letGo);
    EXPECT_EQ(c.named("VarChanged").size(), 1u);
    settle(2);
    EXPECT_EQ(oneValue(c.call("GetValue", {"h", ""})), 10);
    EXPECT_EQ(oneValue(c.call("GetValue", {"a", ""})), 5);
}

// A store served while a loop runs (between two of its passes) acts as a statement there: its
// relations' failure is its answer, its own AppError and GetLastError's text, and the run goes
// on to its end (a later store ends the loop, and the statement after it runs); a store whose
// relations succeed changes nothing of the run. An Abort made while the store recomputes
// (spin above 100 never ends) stops the store, which answers the abort, and the run, which
// reports its own.
TEST_P(NumoxModes, AStoreServedDuringALoopIsAStatementOfItsOwn) {
    const struct Case {
        const char* what;
        double a;
        bool abortDuringStore;
        // rr's and rs's values after the store (rs not looked at when negative).
        double rr, rs;
        // The error text the store reports, or none.
        const char* storeError;
    } cases[] = {
        {"its relation fails", 7, false, 1, 8, "Index out of matrix dimensions"},
        {"its relations succeed", 2, false, 2, 3, nullptr},
        {"aborted during its recomputation", 200, true, 1, -1, "Aborted"},
    };
    const QString loop = QStringLiteral("q = 0;\ngo = 1;\nwhile go, q = q + 1; end\nafter = 1;\n");
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        TestContainer c(multiThreaded());
        FunctionFolder folder(c);
        c.evaluate("xv = [1 2 3];\na = 1;\nrr := xv(a);\nrs := a + 1;\nrb := spin(a);\n");
        ASSERT_EQ(c.count("AppError"), 0) << text(c.call("GetLastError").value);
        c.clearEvents();
        c.onEvent = [&](const Event& e) {
            if (k.abortDuringStore && prints(e, "spinning")) qttest::post([&] { EXPECT_EQ(c.call("Abort").value, 0); });
        };
        QVariant answer;
        double atStore = -1;
        const auto store = [&] {
            atStore = oneValue(c.call("GetValue", {"q", ""}));
            QVariant value = row({k.a});
            answer = c.call("SetValue", {"a", AutoVariant::byReference(&value)}).value;
            if (k.abortDuringStore) return;
            QVariant stop = row({0});
            EXPECT_EQ(c.call("SetValue", {"go", AutoVariant::byReference(&stop)}).value, 0);
        };
        const auto underWay = [&] { return oneValue(c.call("GetValue", {"q", ""})) >= 1000; };
        if (multiThreaded()) {
            c.call("Evaluate", {loop});
            while (!underWay()) QCoreApplication::processEvents();
            store();
            c.waitUntil([&] { return c.count("CalcDone") == 1; });
            c.call("GetValue", {"q", ""});  // the run's last notices are queued once through
            QCoreApplication::processEvents();
        } else {
            std::function<void()> whenUnderWay = [&] { underWay() ? store() : qttest::post(whenUnderWay); };
            qttest::post(whenUnderWay);
            c.evaluate(loop);
        }
        c.onEvent = nullptr;
        ASSERT_GE(atStore, 1000);
        EXPECT_EQ(c.count("CalcDone"), 1);
        EXPECT_EQ(oneValue(c.call("GetValue", {"a", ""})), k.a);
        EXPECT_EQ(oneValue(c.call("GetValue", {"rr", ""})), k.rr);
        if (k.rs >= 0) {
            EXPECT_EQ(oneValue(c.call("GetValue", {"rs", ""})), k.rs);
        }
        const std::vector<Event> errors = c.named("AppError");
        if (k.storeError == nullptr) {
            EXPECT_EQ(answer, 0);
            EXPECT_TRUE(errors.empty());
            EXPECT_EQ(c.call("GetLastError").value, "");
        } else {
            EXPECT_NE(answer.toInt(), 0);
            EXPECT_EQ(answer.toInt() == 8, k.abortDuringStore);
            ASSERT_EQ(errors.size(), k.abortDuringStore ? 2u : 1u);
            EXPECT_NE(text(errors[0].args[0]).find(k.storeError), std::string::npos) << text(errors[0].args[0]);
            EXPECT_EQ(c.call("GetLastError").value, errors.back().args[0]);
        }
        // The run went on to its end, or was stopped with the store.
        const double q = oneValue(c.call("GetValue", {"q", ""}));
        EXPECT_GE(q, atStore);
        EXPECT_EQ(oneValue(c.call("GetValue", {"after", ""})), k.abortDuringStore ? -1 : 1);
        if (k.abortDuringStore) {
            EXPECT_NE(text(errors[1].args[0]).find("Aborted"), std::string::npos) << text(errors[1].args[0]);
        }
    }
}

// While a store of a recomputes b := rfl(a) (a loop of some tens of milliseconds inside), the
// container stores into a target from its own events, at the recomputation's next chance for
// them: into b, whose relation's code runs at that moment, or into c, whose relation runs
// later in the pass. Either store comes after the one in progress, as a statement there
// would: the target keeps the value stored and its relation ends (a later store of a leaves
// it), and what reads it follows that value. Neither is announced as recomputed.
TEST_P(NumoxModes, AStoreIntoATargetDuringItsRecomputationComesAfterIt) {
    const struct Case {
        const char* target;
        double stored;
        // b and c when the outer store returns, and after a later store of a = 6.
        double b, c, bLater, cLater;
    } cases[] = {
        {"b", 77, 77, 78, 77, 78},
        {"c", 50, 10, 50, 12, 50},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.target);
        TestContainer c(multiThreaded());
        FunctionFolder folder(c);
        c.evaluate("a = 1;\nb := rfl(a);\nc := b + 1;\n");
        c.clearEvents();
        QVariant answer;
        c.onEvent = [&](const Event& e) {
            if (!prints(e, "rfl") || answer.isValid()) return;
            qttest::post([&] {
                QVariant value = row({k.stored});
                answer = c.call("SetValue", {k.target, AutoVariant::byReference(&value)}).value;
                EXPECT_EQ(oneValue(c.call("GetValue", {k.target, ""})), k.stored);
            });
        };
        QVariant five = row({5});
        EXPECT_EQ(c.call("SetValue", {"a", AutoVariant::byReference(&five)}).value, 0);
        c.onEvent = nullptr;
        EXPECT_EQ(answer, 0);
        EXPECT_EQ(c.count("AppError"), 0) << text(c.call("GetLastError").value);
        EXPECT_EQ(oneValue(c.call("GetValue", {"b", ""})), k.b);
        EXPECT_EQ(oneValue(c.call("GetValue", {"c", ""})), k.c);
        for (const Event& e : c.named("VarChanged")) EXPECT_NE(e.args, QVariantList{k.target});
        QVariant six = row({6});
        EXPECT_EQ(c.call("SetValue", {"a", AutoVariant::byReference(&six)}).value, 0);
        EXPECT_EQ(oneValue(c.call("GetValue", {"b", ""})), k.bLater);
        EXPECT_EQ(oneValue(c.call("GetValue", {"c", ""})), k.cLater);
    }
}

// A definition whose evaluation failed leaves no relation: SetValue afterwards recomputes the
// whole chain. A container that writes the input back from VarChanged, as a bound field does,
// sees the store end, each relation recomputed at most twice and equal to its expression.
TEST_P(NumoxModes, SetValueFollowsTheRelationsLeftAndEndsWhenTheContainerWritesBack) {
    TestContainer c(multiThreaded());
    c.evaluate("a = [1 2 3];\nr1 := a*10;\nr2 := r1+1;\n");
    EXPECT_NE(c.evaluate("r9 := nosuch + a;\n").value, 0);
    c.clearEvents();
    QVariant nine = row({9});
    EXPECT_EQ(c.call("SetValue", {"a", AutoVariant::byReference(&nine)}).value, 0);
    std::vector<Event> changed = c.named("VarChanged");
    ASSERT_EQ(changed.size(), 2u);
    EXPECT_EQ(changed[0].args, QVariantList{"r1"});
    EXPECT_EQ(changed[1].args, QVariantList{"r2"});
    EXPECT_EQ(oneValue(c.call("GetValue", {"r2", ""})), 91);

    c.clearEvents();
    c.onEvent = [&](const Event& e) {
        if (e.name != "VarChanged" || e.args != QVariantList{"r1"}) return;
        QVariant seven = row({7});
        EXPECT_EQ(c.call("SetValue", {"a", AutoVariant::byReference(&seven)}).value, 0);
    };
    QVariant two = row({2});
    EXPECT_EQ(c.call("SetValue", {"a", AutoVariant::byReference(&two)}).value, 0);
    c.onEvent = nullptr;
    changed = c.named("VarChanged");
    for (const char* name : {"r1", "r2"}) {
        const auto notices =
            std::count_if(changed.begin(), changed.end(), [&](const Event& e) { return e.args == QVariantList{name}; });
        EXPECT_GE(notices, 1) << name;
        EXPECT_LE(notices, 2) << name;
    }
    EXPECT_EQ(oneValue(c.call("GetValue", {"r1", ""})), 70);
    EXPECT_EQ(oneValue(c.call("GetValue", {"r2", ""})), 71);
}

// An evaluation that failed (an error of any kind, or an abort) leaves its error for
// GetLastError; a SetValue afterwards, or right after the Abort while the run is still
// stopping, recomputes the relations that read the variable and fires their VarChanged.
// The first relation calls a function, whose statements yield as the run's do.
TEST_P(NumoxModes, AStoreAfterAFailedEvaluationRecomputesItsRelations) {
    const struct Case {
        const char* what;
        const char* program;  // null: a long loop, aborted
    } cases[] = {
        {"undefined name", "zz = nosuchname + 1\n"},
        {"error", "error('stop')\n"},
        {"dimension mismatch", "[1 2] * [3 4]\n"},
        {"abort", nullptr},
    };
    TestContainer c(multiThreaded());
    FunctionFolder folder(c);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        c.evaluate("a = 1;\nb := twice(a);\nd := b + 1;\n");
        c.clearEvents();
        const auto storeA = [&](double a) {
            const int changedBefore = c.count("VarChanged");
            QVariant value = row({a});
            EXPECT_EQ(c.call("SetValue", {"a", AutoVariant::byReference(&value)}).value, 0);
            // Fired inside the call: the engine calls back on the container's thread.
            std::vector<Event> changed = c.named("VarChanged");
            changed.erase(changed.begin(), changed.begin() + changedBefore);
            ASSERT_EQ(changed.size(), 2u) << "a = " << a;
            EXPECT_EQ(changed[0].args, QVariantList{"b"});
            EXPECT_EQ(changed[1].args, QVariantList{"d"});
            EXPECT_EQ(oneValue(c.call("GetValue", {"b", ""})), 2 * a);
            EXPECT_EQ(oneValue(c.call("GetValue", {"d", ""})), 2 * a + 1);
        };
        if (k.program != nullptr) {
            c.evaluate(QString::fromLatin1(k.program));
        } else {
            bool stored = false;
            c.onEvent = [&](const Event& e) {
                if (stored || !saysDeep(e)) return;
                stored = true;
                EXPECT_EQ(c.call("Abort").value, 0);
                storeA(3);
            };
            if (multiThreaded()) {
                c.call("Evaluate", {longLoop});
                c.waitUntil([&] { return c.count("AppError") > 0; });
            } else {
                EXPECT_EQ(c.evaluate(longLoop).value, 8);
            }
            c.onEvent = nullptr;
            EXPECT_TRUE(stored);
        }
        ASSERT_EQ(c.count("AppError"), 1);
        const QVariant failure = c.call("GetLastError").value;
        storeA(5);
        storeA(7);
        EXPECT_EQ(c.call("GetLastError").value, failure);
    }
}

// The container replaces the function f while a statement calling it runs: at the
// statement's own line notice (the call compiled, not made yet), or once the call has begun
// with its loop ahead. The call returns its own result; the name is a variable afterwards,
// for the container and for code compiled after the store. Cleared again, f comes back
// from its file for the next round.
TEST_P(NumoxModes, ACallInProgressKeepsItsResultWhenTheContainerReplacesTheFunction) {
    const struct Case {
        const char* when;
        std::function<bool(const Event&)> at;
    } cases[] = {
        {"at the statement", [](const Event& e) { return e.name == "DebugStep"; }},
        {"inside the call", [](const Event& e) { return prints(e, "inside"); }},
    };
    TestContainer c(multiThreaded());
    FunctionFolder folder(c);
    for (const Case& k : cases) {
        for (int round = 0; round < rounds; ++round) {
            SCOPED_TRACE(std::string(k.when) + ", round " + std::to_string(round));
            c.clearEvents();
            int answer = -1;
            c.onEvent = [&](const Event& e) {
                if (answer != -1 || !k.at(e)) return;
                QVariant pair = row({3, 4});
                answer = c.call("SetValue", {"f", AutoVariant::byReference(&pair)}).value.toInt();
            };
            c.evaluate("z = f(1)\n");
            c.onEvent = nullptr;
            EXPECT_EQ(answer, 0);
            ASSERT_EQ(c.count("AppError"), 0) << text(c.call("GetLastError").value);
            EXPECT_EQ(oneValue(c.call("GetValue", {"z", ""})), 400000);
            EXPECT_EQ(matrix(c.call("GetValue", {"f", ""}), 1, 2), (std::vector<double>{3, 4}));
            c.evaluate("w = f(2)\nclear f\n");
            EXPECT_EQ(oneValue(c.call("GetValue", {"w", ""})), 4);
        }
    }
}

// The container replaces the built-in sin while a loop calls it: the loop goes on calling
// the built-in until the container ends it, and code compiled afterwards reads the variable.
TEST_P(NumoxModes, ABuiltInReplacedDuringALoopLeavesTheLoopWorking) {
    const QString loop = QStringLiteral(
        "go = 1\nk = 0\nwhile go, k = k + 1; s = sin(k); if k == 100, disp('under way'), end, "
        "if k == 200, disp('later'), end, end\n");
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE(round);
        // Each round on a fresh engine: sin, once replaced, is gone from the workspace.
        TestContainer c(multiThreaded());
        double atStore = -1;
        c.onEvent = [&](const Event& e) {
            if (prints(e, "under way")) {
                QVariant pair = row({3, 4});
                EXPECT_EQ(c.call("SetValue", {"sin", AutoVariant::byReference(&pair)}).value, 0);
                atStore = oneValue(c.call("GetValue", {"k", ""}));
            } else if (prints(e, "later")) {
                QVariant stop = row({0});
                EXPECT_EQ(c.call("SetValue", {"go", AutoVariant::byReference(&stop)}).value, 0);
            }
        };
        c.evaluate(loop);
        c.onEvent = nullptr;
        ASSERT_EQ(c.count("AppError"), 0) << text(c.call("GetLastError").value);
        const double k = oneValue(c.call("GetValue", {"k", ""}));
        EXPECT_GE(atStore, 100);
        EXPECT_GT(k, atStore);
        EXPECT_GE(k, 200);
        EXPECT_NEAR(oneValue(c.call("GetValue", {"s", ""})), std::sin(k), 1e-12);
        EXPECT_EQ(matrix(c.call("GetValue", {"sin", ""}), 1, 2), (std::vector<double>{3, 4}));
        c.evaluate("w = sin(2)\n");
        EXPECT_EQ(oneValue(c.call("GetValue", {"w", ""})), 4);
    }
}

// While f runs, the container's calls address the workspace it sees between runs: a new
// name and a name f also uses as its own variable are stored there (f's result is its own),
// GetValue and GetVarList see the workspace's variables and none of f's.
TEST_P(NumoxModes, AStoreDuringAFunctionsRunReachesTheWorkspace) {
    TestContainer c(multiThreaded());
    FunctionFolder folder(c);
    c.evaluate("outer = 1\n");
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE(round);
        c.clearEvents();
        bool served = false;
        c.onEvent = [&](const Event& e) {
            if (!prints(e, "inside")) return;
            served = true;
            QVariant fresh = row({double(round)}), pair = row({3, 4});
            EXPECT_EQ(c.call("SetValue", {"fresh", AutoVariant::byReference(&fresh)}).value, 0);
            EXPECT_EQ(c.call("SetValue", {"y", AutoVariant::byReference(&pair)}).value, 0);
            EXPECT_EQ(oneValue(c.call("GetValue", {"outer", ""})), 1);
            EXPECT_EQ(oneValue(c.call("GetValue", {"fresh", ""})), round);
            EXPECT_FALSE(c.call("GetValue", {"n", ""}).value.isValid());
            const QStringList names = listed(c);
            EXPECT_TRUE(names.contains("outer") && names.contains("fresh") && names.contains("y"))
                << names.join(' ').toStdString();
            EXPECT_FALSE(names.contains("n") || names.contains("k")) << names.join(' ').toStdString();
        };
        c.evaluate("z = f(1)\n");
        c.onEvent = nullptr;
        EXPECT_TRUE(served);
        ASSERT_EQ(c.count("AppError"), 0) << text(c.call("GetLastError").value);
        EXPECT_EQ(oneValue(c.call("GetValue", {"z", ""})), 400000);
        EXPECT_EQ(oneValue(c.call("GetValue", {"fresh", ""})), round);
        EXPECT_EQ(matrix(c.call("GetValue", {"y", ""}), 1, 2), (std::vector<double>{3, 4}));
        c.evaluate("clear fresh y\n");
    }
}

// A loop whose passes reach no statement of their own: nothing but the engine's
// yield point lies between two passes. Each call of the container is served
// there, while the run goes on: it answers well before the loop could end (the
// loop variable, read before and after the call, moved on by a small part of
// the loop only; the time is only bounded generously), with the state of the
// pass where it was served. Abort then ends the run.
TEST_P(NumoxModes, ContainerCallsDuringALongLoopAreServedBetweenPasses) {
    TestContainer c(multiThreaded());
    constexpr double passes = 1e9;
    // A fiftieth of the loop (a fraction of a second of it): a call that waited for the run
    // would see it all, and one served between passes sees a few, plus what the loop runs while
    // the test's thread is not scheduled between its two readings.
    constexpr double fewPasses = passes / 50;
    constexpr qint64 generousMs = 1000;
    QVariant seven = AutoVariant::fromArray(numoxtest::doubleArray({{0, 1}}, [](int64_t) { return 7; }));
    std::vector<double> seen;
    bool probed = false;
    const auto loopVariable = [&] { return oneValue(c.call("GetValue", {"i", ""})); };
    // Each call timed, the loop variable read just before and just after it.
    const auto served = [&](const char* what, const std::function<void()>& call) {
        const double before = loopVariable();
        QElapsedTimer t;
        t.start();
        call();
        const qint64 ms = t.elapsed();
        const double after = loopVariable();
        EXPECT_LT(ms, generousMs) << what;
        EXPECT_GE(after, before) << what;
        EXPECT_LT(after - before, fewPasses) << what;
        seen.push_back(before);
        seen.push_back(after);
    };
    const auto probe = [&] {
        probed = true;
        served("GetValue", [&] {
            const double i = loopVariable();
            EXPECT_GE(i, 1000);
            EXPECT_LT(i, passes);
        });
        served("SetValue", [&] { EXPECT_EQ(c.call("SetValue", {"z", AutoVariant::byReference(&seven)}).value, 0); });
        EXPECT_EQ(oneValue(c.call("GetValue", {"z", ""})), 7);
        served("SetOption", [&] { EXPECT_EQ(c.call("SetOption", {"RowColMulOK", "1"}).value, 0); });
        served("GetVarList", [&] {
            const AutoArray names = AutoVariant::arrayOf(c.call("GetVarList", {"", ""}).value);
            QStringList listed;
            for (int64_t k = 0; k < names.elementCount(); ++k) listed << names.text(k);
            EXPECT_TRUE(listed.contains("i") && listed.contains("z")) << listed.join(' ').toStdString();
        });
        // The run has not ended meanwhile.
        EXPECT_EQ(c.count("CalcDone"), 0);
        EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
        EXPECT_EQ(c.call("Abort").value, 0);
    };
    const QString loop = QStringLiteral("for i = 1:1e9, end\n");
    // Once the loop is well under way (a thousand passes: the container's events are
    // handled meanwhile, in single-threaded mode by the run's own yields).
    std::function<void()> whenUnderWay = [&] {
        if (loopVariable() < 1000) {
            qttest::post(whenUnderWay);
            return;
        }
        probe();
    };
    if (multiThreaded()) {
        c.call("Evaluate", {loop});
        // The loop sends nothing once it runs: asked again and again, not waited for.
        while (loopVariable() < 1000) QCoreApplication::processEvents();
        probe();
        c.waitUntil([&] { return c.count("AppError") > 0; });
    } else {
        qttest::post(whenUnderWay);
        EXPECT_EQ(c.evaluate(loop).value, 8);
    }
    ASSERT_TRUE(probed);
    EXPECT_EQ(c.order({"CalcDone", "AppError"}), (std::vector<std::string>{"CalcDone", "AppError"}));
    EXPECT_NE(text(c.named("AppError")[0].args[0]).find("Program Aborted By User !"), std::string::npos);
    const double last = loopVariable();
    EXPECT_GE(last, seen.back());
    EXPECT_LT(last, passes);
}

// A container closes the control from a handler of each event the engine waits
// for. The control goes at once; the run stops, the worker ends and is joined,
// and no event fires after the deletion (the test's sink outlives the control,
// so one fired while the control goes would be recorded). The sanitizer builds
// see any use of the freed control.
TEST_P(NumoxModes, AHandlerOfABlockingEventMayDeleteTheControl) {
    const struct {
        const char* event;
        const char* program;
    } cases[] = {
        {"VarChanged", "va = 1\nvb := va + 1\nva = 2\nvc = 3\n"},
        {"GraphCallback", "plot(1:3)\nvc = 3\n"},
        {"AppDlg", "pause(2)\nvc = 3\n"},
        {"DebugStep", "va = 1\nvc = 3\n"},
    };
    for (const auto& k : cases) {
        TestContainer c(multiThreaded());
        std::size_t atDeletion = 0;
        c.onEvent = [&](const Event& e) {
            if (e.name != k.event || c.control() == nullptr) return;
            EXPECT_EQ(workerCount(), 1) << k.event;
            c.destroyControl();
            atDeletion = c.events().size();
        };
        // Single-threaded, the run and the deletion are over when the call returns.
        c.call("Evaluate", {QString::fromLatin1(k.program)});
        c.waitUntil([&] { return c.control() == nullptr; });
        QCoreApplication::processEvents();
        EXPECT_EQ(c.count(k.event), 1) << k.event;
        EXPECT_EQ(c.events().size(), atDeletion) << k.event;
        EXPECT_EQ(c.count("CalcDone"), 0) << k.event;
        EXPECT_EQ(workerCount(), 0) << k.event;
    }
}
