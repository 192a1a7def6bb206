#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMdiSubWindow>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "EngineScript.h"
#include "GraphWindowFixture.h"
#include "support/qt/QtTestApplication.h"
#include "PictureLines.h"
#include "engine/graphics/GraphCommands.h"
#include "engine/graphics/GraphicsModule.h"
#include "engine/graphics/GuiThread.h"
#include "engine/support/EngineHost.h"

namespace {

const char* const red = "0000ff";
const char* const green = "00ff00";
const char* const blue = "ff0000";
const char* const black = "000000";

struct Limits {
    double x0, x1, y0, y1;
};

Limits limitsOf(EngineHost& h) {
    const GraphCommands* c = GraphicsModule::commandsOf(h.engine());
    const GraphSlot& s = c->slot(c->currentSlot());
    return {s.xmin, s.xmax, s.ymin, s.ymax};
}

}  // namespace

using PlotCommandsTest = GraphWindowFixture;

TEST_F(PlotCommandsTest, APlotFromTheEngineBecomesAPictureInAGraphWindow) {
    EngineScript script;
    int32_t win = 0;
    int rc = -1;
    script.steps.push_back([&](EngineHost& h) {
        rc = h.evaluate("plot([1 4 2 8])");
        win = windowOf(h);
    });
    script.run();
    ASSERT_EQ(rc, 0);
    ASSERT_NE(win, 0);
    GraphWindow* w = window(win);
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->data()->pictures().size(), 1u);
    const PictureLines p = readPicture(w->data()->pictures()[0]);
    // The series: one red polyline through its four points; the frame: black axis lines
    // and labels, red ticks.
    EXPECT_EQ(p.lineCount(red) >= 1, true);
    EXPECT_GT(p.lineCount(black), 10);
    EXPECT_EQ(p.outside, 0);
    const QImage img = shown(win);
    EXPECT_GT(countColor(img, QColor(255, 0, 0)), 20);
    EXPECT_GT(countColor(img, QColor(0, 0, 0)), 50);
}

// Limits the plot forms choose, the series they draw and their colours.
TEST_F(PlotCommandsTest, PlotFormsChooseLimitsAndSeries) {
    struct Case {
        const char* text;
        Limits limits;
        std::map<std::string, int> seriesPoints;  // points drawn in each series colour
    } cases[] = {
        {"plot([3 1 2 5 4])", {1, 5, 1, 5}, {{red, 5}}},
        {"plot([1 2; 3 4; 5 6; 7 8; 9 10])", {1, 5, 1, 10}, {{red, 5}, {green, 5}}},
        {"plot(1:5, [1 2 3 4 5; 2 3 4 5 6; 0 1 0 1 0])", {1, 5, 0, 6}, {{red, 5}, {green, 5}, {blue, 5}}},
        {"plot([0 1 2], [5 6; 7 8; 9 10])", {0, 2, 5, 10}, {{red, 3}, {green, 3}}},
        {"plot(1:3, [2 4 6], 'r')", {1, 3, 2, 6}, {{green, 0}, {red, 3}}},
        {"plot(1:3, [2 4 6], 'g')", {1, 3, 2, 6}, {{green, 3}}},
        {"plot([0 1], [0 1], [2 3], [-5 5])", {0, 3, -5, 5}, {{red, 4}}},
        {"semilogy(1:4, [1 10 100 1000])", {1, 4, 1, 1000}, {{red, 4}}},
        {"loglog([1 10 100], [0 2 3])", {1, 100, 2, 3}, {{red, 2}}},
        {"plot([1 NaN 3 inf 5])", {1, 5, 1, 5}, {{red, 2}}},
        {"plot(_plotz)", {1, 3, 1, 2}, {{red, 3}}},
    };
    for (const Case& c : cases) {
        EngineScript script;
        int rc = -1;
        Limits got{};
        int32_t win = 0;
        std::string error;
        script.steps.push_back([&](EngineHost& h) {
            h.evaluate("_plotz = [1+1i 2+2i 3+1i]");
            rc = h.evaluate(c.text);
            error = h.errorText();
            got = limitsOf(h);
            win = windowOf(h);
        });
        script.run();
        ASSERT_EQ(rc, 0) << c.text << ": " << error;
        EXPECT_DOUBLE_EQ(got.x0, c.limits.x0) << c.text;
        EXPECT_DOUBLE_EQ(got.x1, c.limits.x1) << c.text;
        EXPECT_DOUBLE_EQ(got.y0, c.limits.y0) << c.text;
        EXPECT_DOUBLE_EQ(got.y1, c.limits.y1) << c.text;
        ASSERT_NE(window(win), nullptr) << c.text;
        const auto& pictures = window(win)->data()->pictures();
        ASSERT_FALSE(pictures.empty()) << c.text;
        const PictureLines p = readPicture(pictures.back());
        EXPECT_EQ(p.outside, 0) << c.text;
        // Series colours carry only the series (the frame draws ticks in red: count its points apart).
        for (const auto& [color, points] : c.seriesPoints) {
            if (color == red) continue;
            EXPECT_EQ(p.pointCount(color), points) << c.text << " " << color;
        }
    }
}

TEST_F(PlotCommandsTest, ArgumentErrorsHaveTheirTexts) {
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"plot([1 2 3 4], [1 2 3 4 5])", "Argument Size Mismatch "},
        {"plot('abc')", "Data type - expecting real array "},
        {"plot([])", "Data type - expecting real array "},
        {"plot([1 2], 'r', [])", "Data type - expecting real array "},
        {"subplot('x')", "Data type - expecting real array "},
        {"clg('x')", "Argument 1, string, type error"},
        {"gwclr([])", "Argument 1, [], type error"},
    };
    for (const Case& c : cases) {
        const Outcome e = runOne(c.text);
        EXPECT_NE(e.rc, 0) << c.text;
        EXPECT_NE(e.error.find(c.error), std::string::npos) << c.text << ": " << e.error;
    }
}

// Complex data are split or reduced through the engine's own functions before the command
// checks them; a refusal still names the command that was called, never those functions.
TEST_F(PlotCommandsTest, RefusedComplexDataNameTheCalledCommand) {
    struct Case {
        const char* text;
        const char* command;
        const char* error;
    } cases[] = {
        {"plot(1i*[1 2], [1 2 3])", "plot", "Argument Size Mismatch "},
        {"plot([1 2 3], 1i*[1 2])", "plot", "Argument Size Mismatch "},
        {"semilogy(1i*[1 2 3], [1 2])", "semilogy", "Argument Size Mismatch "},
        {"semilogx([1 2], 1i*[1 2 3], 'r')", "semilogx", "Argument Size Mismatch "},
        {"loglog(1i*[1 2; 3 4], 1i*[1 2 3; 4 5 6])", "loglog", "Argument Size Mismatch "},
        {"plot(1i*[1 2 3], 'r', 'abc')", "plot", "Data type - expecting real array "},
        {"_plot(1, 1i*[1 2], [1 2 3])", "_plot", "Argument Size Mismatch "},
    };
    for (const Case& c : cases) {
        const Outcome e = runOne(c.text);
        EXPECT_NE(e.rc, 0) << c.text;
        EXPECT_NE(e.error.find(std::string("while executing '") + c.command + "'"), std::string::npos)
            << c.text << ": " << e.error;
        EXPECT_NE(e.error.find(c.error), std::string::npos) << c.text << ": " << e.error;
    }
}

// Normal mode sends unheld plots to the next window; hold keeps adding to one picture;
// clg empties the window and releases the hold.
TEST_F(PlotCommandsTest, HoldAddsToThePictureAndNewPlotsTakeTheNextWindow) {
    EngineScript script;
    int32_t first = 0, second = 0, held = 0;
    int holdOn = -1, holdOff = -1, afterClg = -1;
    int rcHold = -1, rcClg = -1;
    script.steps.push_back([&](EngineHost& h) {
        const GraphCommands* c = GraphicsModule::commandsOf(h.engine());
        h.evaluate("plot([1 2 3])");
        first = windowOf(h);
        h.evaluate("plot([3 2 1])");
        second = windowOf(h);
        rcHold = h.evaluate("hold on");
        holdOn = c->slot(c->currentSlot()).hold;
        h.evaluate("plot([1 2 3], [2 2 2], 'g')");
        held = windowOf(h);
        h.evaluate("hold off");
        holdOff = c->slot(c->currentSlot()).hold;
        h.evaluate("hold");
        rcClg = h.evaluate("clg");
        afterClg = c->slot(c->currentSlot()).hold;
    });
    script.run();
    ASSERT_EQ(rcHold, 0);
    ASSERT_EQ(rcClg, 0);
    EXPECT_EQ(holdOn, 1);
    EXPECT_EQ(holdOff, 0);
    EXPECT_EQ(afterClg, 0);
    ASSERT_NE(first, 0);
    EXPECT_NE(first, second);
    EXPECT_EQ(held, second);
    // The first window keeps its plot; the second was cleared by clg.
    EXPECT_FALSE(window(first)->data()->pictures().empty());
    EXPECT_TRUE(window(second)->data()->pictures().empty());
}

TEST_F(PlotCommandsTest, HeldPlotsKeepThePicture) {
    EngineScript script;
    int32_t win = 0;
    script.steps.push_back([&](EngineHost& h) {
        h.evaluate("plot([1 2 3])");
        h.evaluate("hold on");
        h.evaluate("plot([3 2 1], 'g')");
        win = windowOf(h);
    });
    script.run();
    ASSERT_NE(window(win), nullptr);
    const auto& pictures = window(win)->data()->pictures();
    ASSERT_FALSE(pictures.empty());
    const PictureLines p = readPicture(pictures.back());
    // The held plot is drawn over the first: both series and the frame are in the picture.
    EXPECT_EQ(p.pointCount(green), 3);
    EXPECT_GT(p.lineCount(black), 10);
}

// A held plot into a window without axes (a new one, or one cleared) lays them out as an
// unheld plot does, and the held plots after it keep them: the picture of each text, read
// back from the metafile meta writes, holds the lines of the picture its reference draws, and
// the window shows that picture.
TEST_F(PlotCommandsTest, AHeldPlotIntoAWindowWithoutAxesLaysThemOut) {
    struct Case {
        const char* text;
        const char* reference;
    } cases[] = {
        {"hold on; plot(1:3)", "plot(1:3)"},
        {"hold on; x = 0:0.1:6; for k = 1:5, plot(x, k*sin(x+k/10)); end",
         "x = 0:0.1:6; plot(x, sin(x+1/10)); hold on; for k = 2:5, plot(x, k*sin(x+k/10)); end"},
        {"plot(1:3); clg; hold on; plot([4 1 3 2])", "plot([4 1 3 2])"},
        {"hold on; mesh([1 2 3; 2 3 4; 3 4 6])", "mesh([1 2 3; 2 3 4; 3 4 6])"},
        {"hold on; contour([1 2 3; 2 3 4; 3 4 6], 4)", "contour([1 2 3; 2 3 4; 3 4 6], 4)"},
    };
    const std::string file = (std::filesystem::temp_directory_path() /
                              ("numora_held_" + std::to_string(QCoreApplication::applicationPid()) + ".wmf"))
                                 .string();
    struct Drawn {
        int rc = -1;
        std::string error;
        Limits limits{};
        std::vector<uint8_t> meta, shown;
    };
    auto draw = [&](const char* text) {
        Drawn d;
        EngineScript script;
        int32_t win = 0;
        script.steps.push_back([&](EngineHost& h) {
            d.rc = h.evaluate(text);
            if (d.rc == 0) d.rc = h.evaluate(std::string("meta ") + file);
            d.error = h.errorText();
            d.limits = limitsOf(h);
            win = windowOf(h);
        });
        script.run();
        std::ifstream in(file, std::ios::binary);
        d.meta.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        std::filesystem::remove(file);
        if (window(win) != nullptr && !window(win)->data()->pictures().empty())
            d.shown = window(win)->data()->pictures().back().bytes();
        return d;
    };
    // The lines of each colour: how many, and their points.
    auto linesOf = [](const std::vector<uint8_t>& picture) {
        std::map<std::string, std::pair<int, int>> lines;
        for (const auto& [color, list] : readPicture(picture).lines)
            lines[color] = {static_cast<int>(list.size()), readPicture(picture).pointCount(color)};
        return lines;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const Drawn held = draw(c.text), reference = draw(c.reference);
        ASSERT_EQ(held.rc, 0) << held.error;
        ASSERT_EQ(reference.rc, 0) << reference.error;
        ASSERT_FALSE(held.meta.empty());
        EXPECT_EQ(held.shown, held.meta);
        EXPECT_EQ(linesOf(held.meta), linesOf(reference.meta));
        EXPECT_GT(readPicture(held.meta).lineCount(black), 3);
        EXPECT_EQ(readPicture(held.meta).outside, readPicture(reference.meta).outside);
        EXPECT_DOUBLE_EQ(held.limits.x0, reference.limits.x0);
        EXPECT_DOUBLE_EQ(held.limits.x1, reference.limits.x1);
        EXPECT_DOUBLE_EQ(held.limits.y0, reference.limits.y0);
        EXPECT_DOUBLE_EQ(held.limits.y1, reference.limits.y1);
    }
}

// Data out to the largest doubles: the frame holds every point, however wide the range,
// and the picture stays on the page.
TEST_F(PlotCommandsTest, FramesHoldDataOutToTheLargestDoubles) {
    struct Case {
        const char* text;
        std::vector<std::pair<double, double>> points;
    };
    const double top = 1.7976931348623157e308;
    const std::vector<Case> cases = {
        {"plot([-1e308 1e308])", {{1, -1e308}, {2, 1e308}}},
        {"plot([-1.7976931348623157e308 1.7976931348623157e308])", {{1, -top}, {2, top}}},
        {"plot([1e308 1.7e308 1.5e308])", {{1, 1e308}, {2, 1.7e308}, {3, 1.5e308}}},
        {"plot([-1e308 1e308], [0 1])", {{-1e308, 0}, {1e308, 1}}},
        {"plot([0 -1.7e308], [1.7e308 -1.7e308])", {{0, 1.7e308}, {-1.7e308, -1.7e308}}},
    };
    for (const Case& c : cases) {
        EngineScript script;
        int rc = -1;
        int32_t win = 0;
        std::vector<std::pair<double, double>> pages;
        double left = 0, right = 0, bottom = 0, upper = 0;
        script.steps.push_back([&](EngineHost& h) {
            rc = h.evaluate(c.text);
            win = windowOf(h);
            const plot::PlotState& st = *GraphicsModule::plotOf(h.engine());
            left = st.viewX, right = st.viewX + st.viewWidth;
            bottom = st.viewY, upper = st.viewY + st.viewHeight;
            for (const auto& [x, y] : c.points) {
                double px = 0, py = 0;
                plot::plotWorldToPage(st, x, y, &px, &py);
                pages.emplace_back(px, py);
            }
        });
        script.run();
        ASSERT_EQ(rc, 0) << c.text;
        for (const auto& [px, py] : pages) {
            EXPECT_GE(px, left - 1e-9) << c.text;
            EXPECT_LE(px, right + 1e-9) << c.text;
            EXPECT_GE(py, bottom - 1e-9) << c.text;
            EXPECT_LE(py, upper + 1e-9) << c.text;
        }
        ASSERT_NE(window(win), nullptr) << c.text;
        EXPECT_EQ(readPicture(window(win)->data()->pictures().back()).outside, 0) << c.text;
    }
}

// Data no frame can show still finishes with a sound picture or an error.
TEST_F(PlotCommandsTest, AwkwardDataFinishesSoundly) {
    const char* const texts[] = {
        "plot([NaN NaN])",
        "plot([inf -inf])",
        "plot([1e300 -1e300])",
        "plot(5)",
        "plot(1e300, 1e300)",
        "semilogx([0 -1], [1 2])",
        "loglog([NaN 1], [inf 2])",
        "plot([-1e308 1e308])",
        "plot(zeros(0,3))",
        "plot(1:3, 'x')",
        "plot(1:3, '--')",
        "plot([1 2], [3 4], ':')",
        "subplot(221)",
        "subplot(-5)",
        "subplot(1e12)",
        "_plot(1, [1 2 3])",
    };
    for (const char* text : texts) {
        EngineScript script;
        script.steps.push_back([&](EngineHost& h) {
            h.evaluate(text);
            h.clearError();
            h.evaluate("plot([1 2])");
        });
        script.run();
    }
    // Every picture left in the windows plays back with finite, on-page points.
    for (QMdiSubWindow* sub : area->subWindowList()) {
        auto* w = dynamic_cast<GraphWindow*>(sub->widget());
        if (w == nullptr) continue;
        for (const auto& picture : w->data()->pictures()) EXPECT_EQ(readPicture(picture).outside, 0);
    }
}

// Series of x and y pair up when their counts are equal or one side has a single series;
// two different counts above one are refused before anything is drawn.
TEST_F(PlotCommandsTest, SeriesCountsPairUpOrAreRefused) {
    struct Case {
        const char* text;
        int series;  // 0: refused with a size mismatch
    } cases[] = {
        {"plot([1 2; 3 4], [5 6; 7 8])", 2},     {"plot([1 2 3], [1 2; 3 4; 5 6])", 2},
        {"plot([1 2; 3 4; 5 6], [1 2 3])", 2},   {"plot(rand(3, 3), rand(3, 3))", 3},
        {"plot([1 2; 3 4], [1 2 3; 4 5 6])", 0}, {"plot(rand(3, 3), rand(3, 2))", 0},
        {"plot(rand(4, 2), rand(4, 5))", 0},     {"polar([1 2; 3 4], -ones(2, 3))", 0},
    };
    for (const Case& c : cases) {
        EngineScript script;
        int rc = -1, selects = -1;
        std::string error;
        int32_t win = 0;
        script.steps.push_back([&](EngineHost& h) {
            OpRecorder rec(h.engine());
            rc = h.evaluate(c.text);
            error = h.errorText();
            selects = rec.count(plot::opSelectWindow);
            win = windowOf(h);
        });
        script.run();
        if (c.series == 0) {
            EXPECT_NE(rc, 0) << c.text;
            EXPECT_NE(error.find("Argument Size Mismatch "), std::string::npos) << c.text << ": " << error;
            EXPECT_EQ(selects, 0) << c.text << ": nothing is drawn";
            continue;
        }
        ASSERT_EQ(rc, 0) << c.text << ": " << error;
        ASSERT_NE(window(win), nullptr) << c.text;
        const PictureLines p = readPicture(window(win)->data()->pictures().back());
        // Series 2 and 3 are drawn in green and blue, one polyline each.
        EXPECT_EQ(p.lineCount(green), 1) << c.text;
        EXPECT_EQ(p.lineCount(blue), c.series >= 3 ? 1 : 0) << c.text;
    }
}

// However small, large or equal its finite data, a plot draws its frame with ticks,
// and a grid drawn over it afterwards adds its lines.
TEST_F(PlotCommandsTest, EveryPlotDrawsItsFrame) {
    const char* const texts[] = {
        "plot(5e-324)",     "plot(-5e-324)",  "semilogx(5e-324)", "plot(1:3, ones(1, 3) * 5e-324)",
        "plot([0 5e-324])", "plot(2.2e-308)", "plot(1e308)",      "plot(-1.7976931348623157e308)",
        "plot([7 7])",
    };
    for (const char* text : texts) {
        EngineScript script;
        int rc = -1, gridRc = -1;
        int32_t win = 0;
        std::vector<uint8_t> before, after;
        script.steps.push_back([&](EngineHost& h) {
            rc = h.evaluate(text);
            win = windowOf(h);
            GuiThread::run([&] {
                if (GraphWindow* w = window(win)) before = w->data()->pictures().back().bytes();
            });
            gridRc = h.evaluate("grid(1)");
            GuiThread::run([&] {
                if (GraphWindow* w = window(win)) after = w->data()->pictures().back().bytes();
            });
        });
        script.run();
        ASSERT_EQ(rc, 0) << text;
        ASSERT_EQ(gridRc, 0) << text;
        const PictureLines frame = readPicture(before), grid = readPicture(after);
        // The frame: axis lines and tick labels in black, ticks in red.
        EXPECT_GT(frame.lineCount(black), 10) << text;
        EXPECT_GE(frame.lineCount(red), 4) << text;
        EXPECT_EQ(frame.outside, 0) << text;
        auto total = [](const PictureLines& p) {
            size_t n = 0;
            for (const auto& entry : p.lines) n += entry.second.size();
            return n;
        };
        EXPECT_GT(total(grid), total(frame)) << text;
        EXPECT_EQ(grid.outside, 0) << text;
    }
}
