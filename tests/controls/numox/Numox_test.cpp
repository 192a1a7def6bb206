// The engine control driven by a container through call-by-name, in both of
// its modes: evaluations and their events, arrays in and out, every dispatch
// error, the replies a container gives, and aborting.
#include <gtest/gtest.h>

#include <limits>

#include "controls/numox/TestContainer.h"
#include "platform/automation/AutoType.h"
#include "platform/automation/AutoVariant.h"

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
    c.evaluate("big = zeros(3, 3)\n");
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
