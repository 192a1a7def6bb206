// The commands that add to a plot and manage the graph windows (axis, title,
// labels, grid, text, polar, gwsel, gwinit, _pinq), run by an engine on its own
// thread into graph windows of a test main window.

#include <gtest/gtest.h>

#include <QMdiSubWindow>
#include <QPointer>
#include <algorithm>
#include <string>
#include <vector>

#include "EngineScript.h"
#include "GraphWindowFixture.h"
#include "PictureLines.h"
#include "engine/graphics/GraphNumbers.h"
#include "engine/graphics/GuiThread.h"

namespace {

// The graphics command state of the host's engine, dereferenced directly.
const GraphCommands& commandsOf(EngineHost& h) { return *GraphicsModule::commandsOf(h.engine()); }
// A reference into the command state, so the tests copy its fields out inside the engine step.
const GraphSlot& currentOf(EngineHost& h) {
    const GraphCommands& c = commandsOf(h);
    return c.slot(c.currentSlot());
}
// Looks the variable up in the engine's workspace and returns its elements, so a limits vector
// comes back as four doubles.
std::vector<double> elementsNamed(EngineHost& h, const char* name) { return h.elementsOf(h.record(name)); }

// The caption of a graph window as the MDI area shows it.
std::string captionOf(int32_t id) {
    // "<gone>" marks an id that no longer names a widget, which is how the gwinit test sees that a
    // window was destroyed.
    QWidget* w = numora::WidgetIds::widget(id);
    if (w == nullptr) return "<gone>";
    // A graph window in the MDI area sits in a subwindow whose title is the visible caption; a
    // window without one reports its own title.
    auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget());
    return (sub != nullptr ? sub->windowTitle() : w->windowTitle()).toStdString();
}

}  // namespace

using GraphWindowCommandsTest = GraphWindowFixture;

// Each text must fail with a nonzero code and an error text containing the fragment; find lets the
// engine append more after it.
TEST_F(GraphWindowCommandsTest, ArgumentErrorsHaveTheirTexts) {
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"axis([1 2 3])", "Data type "},
        {"axis([])", "Data type "},
        {"axis([1 2 3 4] + 1i)", "Data type "},
        {"title(5)", "Argument error "},
        {"xlabel([1 2])", "Argument error "},
        {"ylabel([])", "Argument error "},
        {"zlabel(1)", "Argument error "},
        {"grid([])", "Argument error "},
        {"grid(1i)", "Argument error "},
        {"text(1, 2)", "Argument error "},
        {"text(1, 2, 'a', 5)", "Argument error "},
        {"text(1, 2, 'a', 'b', 'c')", "Argument error "},
        {"text([1 2], 3, 'a')", "Argument error "},
        {"text([], [], 'a')", "Argument error "},
        {"text('a', 'b', 'c')", "Argument error "},
        {"polar(1:3)", "2 arguments are required "},
        {"polar(1:3, 1:3, 'r')", "2 arguments are required "},
        {"polar('ab', 1:2)", "Data type - expecting real array "},
        {"polar(1:3, [1 2 3] + 1i)", "Data type - expecting real array "},
        {"polar(1:3, 1:4)", "Argument Size Mismatch "},
        {"gwsel", "One to three arguments are expected"},
        {"gwsel(1, [], [], 4)", "One to three arguments are expected"},
        {"gwsel('a')", "Argument 1, string, type error"},
        {"gwsel([])", "Argument 1, [], type error"},
        {"gwsel(1 + 2i)", "Argument 1, complex, type error"},
        {"gwsel([1 2] + 2i)", "Argument 1, complex array, type error"},
        {"gwsel(1, 'x')", "Argument 2, string, type error"},
        {"gwsel(1, [], 5)", "Argument 3, real, type error"},
        {"gwsel(1, [], [1 2])", "Argument 3, real array, type error"},
        {"gwinit", "Too few input arguments (min nargin=1) "},
        {"gwinit(1, [], [], 4)", "Too many input arguments (max nargin=3) "},
        {"gwinit(ones(2, 3))", "Argument Size Mismatch "},
        {"gwinit('a')", "Data type - expecting real array "},
        {"gwinit(4, 5)", "Data type - expecting string "},
        {"gwinit(4, [], ones(2, 2))", "Argument Size Mismatch "},
        {"gwinit(4, [], 'abc')", "Data type - expecting real array "},
        {"_pinq(5)", "Data type "},
    };
    for (const Case& c : cases) {
        const Outcome o = runOne(c.text);
        EXPECT_NE(o.rc, 0) << c.text;
        EXPECT_NE(o.error.find(c.error), std::string::npos) << c.text << ": " << o.error;
    }
}

// The limits a plot takes from its data, from axis, and from the slot before it.
TEST_F(GraphWindowCommandsTest, PlotFormsChooseTheirLimits) {
    // Expected limits of the current slot. Polar limits are square at plus or minus the largest
    // finite radius magnitude: [-7 2] gives 7, and no finite radius gives 1. Plot limits come from
    // the finite values of x and y taken separately, so the 1 paired with NaN still counts.
    // semilogx limits stay in data units, 1 to 100.
    struct Case {
        const char* text;
        double x0, x1, y0, y1;
    } cases[] = {
        {"polar([0 1 2], [2 5 3])", -5, 5, -5, 5},
        {"polar([0 1], [-7 2])", -7, 7, -7, 7},
        {"polar(1:3, [1 NaN 2])", -2, 2, -2, 2},
        {"polar([1 2], [NaN inf])", -1, 1, -1, 1},
        {"polar([1 2 3], 'r')", -3, 3, -3, 3},
        {"semilogx([1 10 100], [1 2 3])", 1, 100, 1, 3},
        {"plot([1 2], [3 4], 'r*')", 1, 2, 3, 4},
        {"plot([2 NaN 4], [inf 1 -3])", 2, 4, -3, 1},
        {"axis([0 10 -1 1]); plot([5 6 7])", 0, 10, -1, 1},
        // Each new slot takes the fixed limits over until autoscale comes back.
        {"axis([0 10 -1 1]); plot(1:3); plot(1:3)", 0, 10, -1, 1},
        {"axis([0 10 -1 1]); plot(1:3); hold off; plot(1:4)", 1, 4, 1, 4},
        {"axis([0 10 -1 1]); plot(1:3); clg; plot(1:4)", 1, 4, 1, 4},
    };
    for (const Case& c : cases) {
        EngineScript script;
        int rc = -1;
        std::string error;
        double got[4] = {};
        // The step runs on the engine's thread. Everything it learns is captured by reference and
        // checked only after run returns.
        script.steps.push_back([&](EngineHost& h) {
            rc = h.evaluate(c.text);
            error = h.errorText();
            const GraphSlot& s = currentOf(h);
            got[0] = s.xmin, got[1] = s.xmax, got[2] = s.ymin, got[3] = s.ymax;
        });
        script.run();
        // ASSERT stops at the first text that fails, since its limits would mean nothing.
        ASSERT_EQ(rc, 0) << c.text << ": " << error;
        EXPECT_DOUBLE_EQ(got[0], c.x0) << c.text;
        EXPECT_DOUBLE_EQ(got[1], c.x1) << c.text;
        EXPECT_DOUBLE_EQ(got[2], c.y0) << c.text;
        EXPECT_DOUBLE_EQ(got[3], c.y1) << c.text;
    }
}

// axis answers the limits as they were; _pinq answers the state a plot would use.
TEST_F(GraphWindowCommandsTest, AxisAndPinqAnswerTheSlotState) {
    // One engine runs every statement in order, so each query sees the state the earlier ones
    // left.
    EngineScript script;
    std::vector<double> before, fixedFlag, limits, freeFlag, sub, held, none;
    int autoscaleAfterRead = -1, square = -1, rc = -1;
    script.steps.push_back([&](EngineHost& h) {
        h.evaluate("plot([1 2 3], [4 5 6])");
        // Used as a value, axis returns [xmin xmax ymin ymax], here 1 3 4 6. The check below shows
        // this read leaves autoscale at 1.
        h.evaluate("v = axis");
        before = elementsNamed(h, "v");
        autoscaleAfterRead = currentOf(h).autoscale;
        // This is 0 because the limits are still automatic.
        h.evaluate("f = _pinq('axis')");
        freeFlag = elementsNamed(h, "f");
        h.evaluate("axis([0 10 -1 1])");
        // After fixed limits the flag is 1, and the second output holds the fixed limits.
        h.evaluate("[f, l] = _pinq('which axis')");
        fixedFlag = elementsNamed(h, "f");
        limits = elementsNamed(h, "l");
        h.evaluate("axis('square')");
        square = currentOf(h).square;
        // _pinq('subplot') answers the subplot code of the current plot, 223 here.
        h.evaluate("subplot(223); plot(1:3); s = _pinq('subplot')");
        sub = elementsNamed(h, "s");
        h.evaluate("hold on; k = _pinq('hold')");
        held = elementsNamed(h, "k");
        // An unknown query does not fail: rc stays 0 and the answer is 0.
        rc = h.evaluate("n = _pinq('nothing')");
        none = elementsNamed(h, "n");
    });
    script.run();
    EXPECT_EQ(before, (std::vector<double>{1, 3, 4, 6}));
    EXPECT_EQ(autoscaleAfterRead, 1);
    EXPECT_EQ(freeFlag, std::vector<double>{0});
    EXPECT_EQ(fixedFlag, std::vector<double>{1});
    EXPECT_EQ(limits, (std::vector<double>{0, 10, -1, 1}));
    EXPECT_EQ(square, 1);
    EXPECT_EQ(sub, std::vector<double>{223});
    EXPECT_EQ(held, std::vector<double>{1});
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(none, std::vector<double>{0});
}

// axis alone, as a statement, switches autoscaling (and still answers the limits as ans);
// asked for its value it only reads them.
TEST_F(GraphWindowCommandsTest, AxisAloneTogglesAutoscalingAndAReadDoesNot) {
    // ans: the elements ans holds after the text (set to 0 first).
    struct Case {
        // autoscale is the slot's flag after the text. ans counts the elements ans holds, where 1
        // means the text never replaced the 0 put there first.
        const char* text;
        int autoscale;
        size_t ans;
    } cases[] = {
        {"plot(1:3); axis", 0, 4},
        {"plot(1:3); axis;", 0, 4},
        {"plot(1:3); axis; axis", 1, 4},
        {"plot(1:3); v = axis;", 1, 1},
        {"plot(1:3); v = axis + 0;", 1, 1},
        {"plot(1:3); _plot(9)", 0, 4},
        {"plot(1:3); v = _plot(9);", 1, 1},
        {"axis([0 10 -1 1]); axis", 1, 4},
        {"plot(1:3); axis([0 10 -1 1]); v = axis;", 0, 4},
    };
    // A second axis turns autoscaling back on, axis alone after axis([...]) turns it on, and
    // _plot(9) acts as axis does.
    for (const Case& c : cases) {
        EngineScript script;
        int rc = -1, autoscale = -1;
        std::string error;
        std::vector<double> ans;
        script.steps.push_back([&](EngineHost& h) {
            // The ans = 0 prefix makes an untouched ans show up as one element.
            rc = h.evaluate(std::string("ans = 0; ") + c.text);
            error = h.errorText();
            autoscale = currentOf(h).autoscale;
            ans = elementsNamed(h, "ans");
        });
        script.run();
        ASSERT_EQ(rc, 0) << c.text << ": " << error;
        EXPECT_EQ(autoscale, c.autoscale) << c.text;
        // A statement's value is the limits; an assignment leaves ans alone.
        EXPECT_EQ(ans.size(), c.ans) << c.text;
    }
    // The plot after a toggle off keeps the limits of the slot before it.
    EngineScript script;
    double limits[4] = {};
    script.steps.push_back([&](EngineHost& h) {
        // plot(1:3) sets 1..3 on both axes. After the toggle, the plot of 5:9 keeps those limits
        // instead of taking 1..5 by 5..9.
        h.evaluate("plot(1:3); axis; plot(5:9)");
        const GraphSlot& s = currentOf(h);
        limits[0] = s.xmin, limits[1] = s.xmax, limits[2] = s.ymin, limits[3] = s.ymax;
    });
    script.run();
    EXPECT_EQ(std::vector<double>(limits, limits + 4), (std::vector<double>{1, 3, 1, 3}));
}

TEST_F(GraphWindowCommandsTest, GwselChoosesTheSlotAndTheMode) {
    // slot is zero-based, so gwsel(3) selects slot 2; mode 0 is random access and 1 is normal.
    // Random access keeps plots in slot 2, and gwsel(11) leaves slot 2 selected. gwsel(0) returns
    // to slot 0 in normal mode, where the next plot moves on to slot 1. gwsel(NaN) selects slot 0
    // with the mode unchanged.
    struct Step {
        const char* text;
        int slot, mode;
        const char* printed;  // the mode line, or "" when the mode stays
    } steps[] = {
        {"gwsel(3)", 2, 0, "Graphics Mode: Random Access\r\n"},
        {"plot(1:3)", 2, 0, ""},
        {"plot(1:3)", 2, 0, ""},
        {"gwsel(11)", 2, 0, ""},
        {"gwsel(5)", 4, 0, ""},
        {"gwsel(0)", 0, 1, "Graphics Mode: Normal\r\n"},
        {"plot(1:3)", 1, 1, ""},
        {"gwsel(NaN)", 0, 1, ""},
    };
    EngineScript script;
    std::vector<std::string> failures;
    script.steps.push_back([&](EngineHost& h) {
        // All steps share one engine, so each starts from the state the previous one left.
        // Mismatches are gathered and reported together after run.
        for (const Step& s : steps) {
            // Cleared per step so printedText holds only this step's output, which is the mode
            // line only when the mode changes.
            h.printed.clear();
            if (h.evaluate(s.text) != 0) failures.push_back(std::string(s.text) + ": " + h.errorText());
            const GraphCommands& c = commandsOf(h);
            if (c.currentSlot() != s.slot || c.mode() != s.mode)
                failures.push_back(std::string(s.text) + ": slot " + std::to_string(c.currentSlot()) + " mode " +
                                   std::to_string(c.mode()));
            if (h.printedText() != s.printed) failures.push_back(std::string(s.text) + " printed " + h.printedText());
        }
    });
    script.run();
    EXPECT_TRUE(failures.empty()) << ::testing::PrintToString(failures);
}

// Windows are captioned from their slots' titles; gwsel and gwinit retitle, move
// and (when the rotation shrinks) destroy them.
TEST_F(GraphWindowCommandsTest, WindowsFollowTheirSlotsTitlesAndPlaces) {
    EngineScript script;
    int32_t win[3] = {};
    std::vector<std::string> captions;
    std::string afterGwsel, afterGwinit;
    int rotation = 0;
    bool thirdSlotCleared = false;
    std::string errors;
    script.steps.push_back([&](EngineHost& h) {
        // Three plots in normal mode fill slots 0 to 2 with windows captioned Graph 1 to Graph 3.
        for (int k = 0; k < 3; ++k) {
            h.evaluate("plot(1:3)");
            win[k] = currentOf(h).window;
        }
        for (int k = 0; k < 3; ++k) captions.push_back(captionOf(win[k]));
        // The placement is in fractions of the area: left 0, top 0, half the width and a quarter
        // of the height. The title becomes the caption.
        if (h.evaluate("gwsel(2, [0 0 0.5 0.25], 'Mine')") != 0) errors += h.errorText();
        afterGwsel = captionOf(win[1]);
        // gwinit(2, titles) shrinks the rotation to two slots and captions the first two windows
        // with the rows of the title matrix. It destroys the third window and sets slot 2's window
        // id to 0.
        if (h.evaluate("gwinit(2, ['one'; 'two'])") != 0) errors += h.errorText();
        afterGwinit = captionOf(win[0]) + "," + captionOf(win[1]) + "," + captionOf(win[2]);
        rotation = commandsOf(h).rotation();
        thirdSlotCleared = commandsOf(h).slot(2).window == 0;
    });
    script.run();
    EXPECT_TRUE(errors.empty()) << errors;
    EXPECT_EQ(captions, (std::vector<std::string>{"Graph 1", "Graph 2", "Graph 3"}));
    EXPECT_EQ(afterGwsel, "Mine");
    EXPECT_EQ(afterGwinit, "one,two,<gone>");
    EXPECT_EQ(rotation, 2);
    EXPECT_TRUE(thirdSlotCleared);
    // The second window was moved to the left half and upper quarter of the area.
    QWidget* frame = numora::WidgetIds::widget(win[1])->parentWidget();
    // The graph window's parent is its MDI subwindow frame, and the frame's parent is the widget
    // whose size the fractions are compared with.
    const QWidget* parent = frame->parentWidget();
    EXPECT_EQ(frame->geometry().x(), 0);
    // One pixel of slack allows for integer rounding of the fractions.
    EXPECT_NEAR(frame->width(), parent->width() / 2, 1);
    EXPECT_NEAR(frame->height(), parent->height() / 4, 1);
}

namespace {

// A host that answers the graphics' window requests: slot 3 gets its frame, any other slot
// the window of its graph control.
struct HostWindows {
    // frame and control hold widget ids. asked records each slot the engine requests a window for,
    // in order.
    int32_t frame = 0, control = 0;
    std::vector<int> asked;
};
// Writes the chosen id through out, sends slot 3 to the frame and every other slot to the control,
// and returns 0.
int giveHostWindow(int, int slot, void* out, void* ctx) {
    auto* host = static_cast<HostWindows*>(ctx);
    host->asked.push_back(slot);
    *static_cast<int32_t*>(out) = slot == 3 ? host->frame : host->control;
    return 0;
}

}  // namespace

// A window a host gives (a frame of its own, the window of a graph control) stays the
// host's: gwinit lets go of it without destroying it, and the host's next answer for the
// slot is drawn into again, after gwinit(1) and gwinit(8) alike.
TEST_F(GraphWindowCommandsTest, GwinitLetsGoOfHostWindowsWithoutDestroyingThem) {
    // The host's form holds a plain frame at the left and a graph control made by createChild at
    // 320,0. The QPointers turn null if either widget is deleted, which the checks after run rely
    // on.
    QWidget form;
    form.resize(640, 320);
    form.show();
    QPointer<QWidget> frame = new QWidget(&form);
    frame->setGeometry(0, 0, 300, 300);
    frame->show();
    HostWindows host;
    host.frame = numora::WidgetIds::idOf(frame);
    host.control = QtGraphWindows::createChild(numora::WidgetIds::idOf(&form), 320, 0, 279, 279);
    ASSERT_NE(host.control, 0);
    QPointer<QWidget> control = numora::WidgetIds::widget(host.control);
    // The points of the longest red line a window shows: the plotted series.
    auto lines = [](int32_t id) {
        const GraphWindowData* d = GraphWindowData::find(id);
        if (d == nullptr || d->pictures().empty()) return -1;
        PictureLines drawn = readPicture(d->pictures().back());
        size_t longest = 0;
        for (const PictureLines::Line& line : drawn.lines["0000ff"]) longest = std::max(longest, line.size());
        return static_cast<int>(longest);
    };
    EngineScript script;
    std::string errors;
    std::vector<int> before, after;
    script.steps.push_back([&](EngineHost& h) {
        // From here the engine asks the host for windows: gwsel(4) asks for slot 3 and gwsel(2)
        // for slot 1, since slots count from zero.
        QalixSetCallBack(h.engine(), QalixGraphWindow, &host, reinterpret_cast<void*>(&giveHostWindow));
        for (const char* text : {"gwsel(4); plot(1:10)", "gwsel(2); plot(1:10)", "gwinit(1)"})
            if (h.evaluate(text) != 0) errors += h.errorText();
        // Window data and pictures are read on the GUI thread through GuiThread::run, from inside
        // the engine step.
        GuiThread::run([&] { before = {lines(host.frame), lines(host.control)}; });
        // After gwinit(8) each plot asks the host again and draws the five-point series into the
        // same two widgets.
        for (const char* text : {"gwinit(8); gwsel(4); plot(1:5)", "gwsel(2); plot(1:5)"})
            if (h.evaluate(text) != 0) errors += h.errorText();
        GuiThread::run([&] { after = {lines(host.frame), lines(host.control)}; });
    });
    script.run();
    EXPECT_TRUE(errors.empty()) << errors;
    ASSERT_FALSE(frame.isNull());
    ASSERT_FALSE(control.isNull());
    EXPECT_TRUE(frame->isVisible());
    EXPECT_TRUE(control->isVisible());
    // The engine asks once per slot before gwinit and once per slot after gwinit(8).
    EXPECT_EQ(host.asked, (std::vector<int>{3, 1, 3, 1}));
    // Both kept their ten-point line through gwinit(1), and both show the five-point one after.
    EXPECT_EQ(before, (std::vector<int>{10, 10}));
    EXPECT_EQ(after, (std::vector<int>{5, 5}));
}

// What the adding commands draw over a plot, counted as pen-down steps.
TEST_F(GraphWindowCommandsTest, AddingCommandsDrawOverThePlot) {
    // The bounds apply to the pen-down steps the recorder counts for text alone. Cases at 0,0 must
    // draw nothing: a numeric text string, a NaN position, title with no argument, zlabel,
    // grid('off'), a second grid('on'), grid(1, 0), and title while hold is on.
    struct Case {
        const char* setup;
        const char* text;
        int minDraws, maxDraws;  // pen-down steps the command issues
    } cases[] = {
        {"plot([0 10], [0 10])", "text(5, 5, 'AB')", 3, 1000},
        {"plot([0 10], [0 10])", "text([1 2], [3 4], ['ab'; 'cd'])", 6, 1000},
        {"plot([0 10], [0 10])", "text(1, 2, 5)", 0, 0},
        {"plot([0 10], [0 10])", "text(NaN, 2, 'a')", 0, 0},
        {"plot([0 10], [0 10])", "title('Result')", 10, 100000},
        {"plot([0 10], [0 10])", "xlabel('x')", 1, 100000},
        {"plot([0 10], [0 10])", "title", 0, 0},
        {"plot([0 10], [0 10])", "zlabel('z')", 0, 0},
        {"plot([0 10], [0 10])", "grid", 10, 100000},
        {"plot([0 10], [0 10])", "grid('off')", 0, 0},
        {"plot([0 10], [0 10]); grid('on')", "grid('on')", 0, 0},
        {"plot([0 10], [0 10])", "grid(1, 0)", 0, 0},
        // The polar grid: ten circles of 360 points.
        {"polar([0 1 2], [1 2 3])", "grid", 3600, 100000},
        {"plot([0 10], [0 10]); hold on", "title('held')", 0, 0},
    };
    for (const Case& c : cases) {
        EngineScript script;
        int rc = -1, draws = -1;
        std::string error, faults;
        script.steps.push_back([&](EngineHost& h) {
            h.evaluate(c.setup);
            // Created after setup so only the command's own operations are counted; faults must
            // stay empty in every case.
            OpRecorder rec(h.engine());
            rc = h.evaluate(c.text);
            error = h.errorText();
            draws = rec.draws();
            faults = rec.faults();
        });
        script.run();
        ASSERT_EQ(rc, 0) << c.text << ": " << error;
        EXPECT_GE(draws, c.minDraws) << c.setup << "; " << c.text;
        EXPECT_LE(draws, c.maxDraws) << c.setup << "; " << c.text;
        EXPECT_EQ(faults, "") << c.text;
    }
}

// The title keeps 29 characters, and grid(1, 194) turns grid, outward ticks and vertical lines on,
// with horizontal lines and tight x off. After ylabel with no argument and a new plot, the title
// and x label are empty.
TEST_F(GraphWindowCommandsTest, LabelsAndGridOptionsAreKeptUntilTheNextPlot) {
    EngineScript script;
    std::string title, xlabel, cleared;
    int gridOn = -1, xTight = -1, ticksOut = -1, vertical = -1, horizontal = -1;
    script.steps.push_back([&](EngineHost& h) {
        h.evaluate("plot(1:3)");
        h.evaluate("title('A title longer than twenty-nine characters')");
        h.evaluate("xlabel('time')");
        title = currentOf(h).plotTitle;
        xlabel = currentOf(h).xLabel;
        h.evaluate("grid(1, 64 + 128 + 2)");
        const GraphSlot& s = currentOf(h);
        gridOn = s.gridOn, xTight = s.xTight, ticksOut = s.ticksOut;
        vertical = s.verticalGrid, horizontal = s.horizontalGrid;
        h.evaluate("ylabel");
        h.evaluate("plot(1:3)");
        cleared = std::string(currentOf(h).plotTitle) + currentOf(h).xLabel;
    });
    script.run();
    EXPECT_EQ(title, "A title longer than twenty-ni");
    EXPECT_EQ(xlabel, "time");
    EXPECT_EQ(gridOn, 1);
    EXPECT_EQ(xTight, 0);
    EXPECT_EQ(ticksOut, 1);
    EXPECT_EQ(vertical, 1);
    EXPECT_EQ(horizontal, 0);
    EXPECT_EQ(cleared, "");
}

// Colour indices wrap round the palette, however many series and whatever palette gwinit gives.
TEST_F(GraphWindowCommandsTest, SeriesColoursStayInThePalette) {
    // The default palette with 14 or 30 series, and gwinit palettes of two colours, one colour,
    // and NaN, huge or negative values. Each text plots more series than colours, and the recorder
    // must see colour changes and no faults.
    const char* const texts[] = {
        "plot(ones(3, 14))",
        "gwinit(8, [], [255 0 0; 0 255 0]); plot(ones(2, 5))",
        "gwinit(8, [], [9 9 9]); plot(ones(2, 3), 'o')",
        "gwinit(8, [], [NaN 1e300 -5]); plot(ones(2, 3))",
        "plot(ones(2, 30), 'x')",
    };
    for (const char* text : texts) {
        EngineScript script;
        int rc = -1, colours = 0;
        std::string faults, error;
        script.steps.push_back([&](EngineHost& h) {
            OpRecorder rec(h.engine());
            rc = h.evaluate(text);
            error = h.errorText();
            faults = rec.faults();
            colours = rec.count(plot::opSetColor);
        });
        script.run();
        ASSERT_EQ(rc, 0) << text << ": " << error;
        EXPECT_GT(colours, 0) << text;
        EXPECT_EQ(faults, "") << text;
    }
}

// Awkward data through every 2-D command: each ends with an error or a sound picture.
TEST_F(GraphWindowCommandsTest, AwkwardDataFinishesWithASoundPictureOrAnError) {
    // Each value replaces every D in the twenty forms below, and one engine works through all the
    // forms for that value.
    const char* const data[] = {
        "NaN", "[NaN NaN]", "inf",       "-inf",       "[inf -inf 1]", "1e300", "[1e300 -1e300]", "[-1e308 1e308]",
        "[]",  "5",         "[0 1e300]", "zeros(0, 3)"};
    const char* const forms[] = {
        "plot(D)",
        "plot(D, D)",
        "plot(D, D, 'o')",
        "semilogx(D, D)",
        "semilogy(D)",
        "loglog(D, D)",
        "polar(D, D)",
        "polar(D, 'x')",
        "text(D, D, 'a')",
        "text(1, 2, D)",
        "axis([D D D D]); plot(1:3)",
        "axis([1 2 3 4]); plot(D)",
        "plot(D); title('t')",
        "plot(D); grid",
        "polar(D, D); grid",
        "plot(D); xlabel('x'); ylabel('y')",
        "subplot(D)",
        "gwsel(D); plot(D)",
        "gwinit(D); plot(D)",
        "hold(D)",
    };
    for (const char* d : data) {
        EngineScript script;
        std::vector<std::string> failures;
        script.steps.push_back([&](EngineHost& h) {
            for (const char* form : forms) {
                std::string text = form;
                // Each D becomes the value in parentheses, so -inf or [] stays one operand. No
                // value string holds a D, so searching on from at + 1 never matches inserted text.
                for (size_t at = text.find('D'); at != std::string::npos; at = text.find('D', at + 1))
                    text.replace(at, 1, std::string("(") + d + ")");
                // Resets before every form with a plot, slot 0 in normal mode, eight slots in
                // rotation, hold off and a cleared graph, so no form inherits the previous one's
                // state.
                h.evaluate("plot([1 2]); gwsel(0); gwinit(8); hold off; clg");
                h.clearError();
                OpRecorder rec(h.engine());
                const int rc = h.evaluate(text);
                // A failure passes only with an error text; a nonzero code without one counts
                // against the form.
                if (rc != 0 && h.errorText().empty()) failures.push_back(text + ": failed without an error text");
                const std::string faults = rec.faults();
                if (!faults.empty()) failures.push_back(text + ": " + faults);
                h.clearError();
            }
        });
        script.run();
        EXPECT_TRUE(failures.empty()) << d << ": " << ::testing::PrintToString(failures);
    }
}

// Whatever numbers a placement holds, a new window and a window moved there lie inside
// the area, at least as large as the smallest usable window.
TEST_F(GraphWindowCommandsTest, ExtremePlacementsGiveAWindowThatCanBeSeenAndReached) {
    // Huge, infinite, tiny, NaN, negative and off-edge placements, each tried on a new window and
    // on one moved there.
    const char* const placements[] = {
        "[1e9 1e9 1e9 1e9]",           "[inf -inf inf -inf]", "[0 0 1e-9 1e-9]",
        "[-1e9 -1e9 1e-9 1e-9]",       "[NaN NaN NaN NaN]",   "[0.99 0.99 0.5 0.5]",
        "[-1e308 1e308 1e308 -1e308]", "[0.5 0.5 -3 -3]",
    };
    for (const char* placement : placements) {
        for (const bool existing : {false, true}) {
            EngineScript script;
            int32_t win = 0;
            std::string errors;
            script.steps.push_back([&](EngineHost& h) {
                // A plot before the placement moves its window; one after opens a new one.
                const std::string first = existing ? "gwsel(1); plot(1:3); " : "gwinit(8); ";
                if (h.evaluate(first + "gwsel(1, " + placement + "); plot(1:3)") != 0) errors += h.errorText();
                win = currentOf(h).window;
            });
            script.run();
            const std::string what = std::string(placement) + (existing ? " moved" : " new");
            EXPECT_TRUE(errors.empty()) << what << ": " << errors;
            QWidget* w = numora::WidgetIds::widget(win);
            ASSERT_NE(w, nullptr) << what;
            QWidget* frame = w->parentWidget();
            // The frame's geometry is in its parent's coordinates, so the client rectangle starts
            // at 0,0 with the parent's size.
            const QRect client(QPoint(0, 0), frame->parentWidget()->size());
            EXPECT_TRUE(client.contains(frame->geometry())) << what;
            // The smallest usable size is capped by the area, since the frame must also lie inside
            // it.
            EXPECT_GE(frame->width(), std::min(graph::smallestWindowWidth, client.width())) << what;
            EXPECT_GE(frame->height(), std::min(graph::smallestWindowHeight, client.height())) << what;
            EXPECT_TRUE(frame->isVisible()) << what;
        }
    }
}
