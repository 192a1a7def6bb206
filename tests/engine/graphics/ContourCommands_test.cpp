#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMdiSubWindow>
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "EngineScript.h"
#include "GraphWindowFixture.h"
#include "support/qt/QtTestApplication.h"
#include "PictureLines.h"
#include "engine/graphics/GraphCommands.h"
#include "engine/graphics/GraphicsModule.h"
#include "engine/support/EngineHost.h"

namespace {

const char* const contourGreen = "00ff00";

// What a contour command left in its slot.
struct Kept {
    int rc = -1;
    std::string error;
    int kind = 0;
    std::vector<double> levels, x, y;
    int zRows = 0, zCols = 0;
    double xmin = 0, xmax = 0, ymin = 0, ymax = 0;
    int32_t window = 0;
};

Kept run(const std::vector<std::string>& texts) {
    EngineScript script;
    Kept k;
    script.steps.push_back([&](EngineHost& h) {
        h.evaluate("Z = [1 2 3 4 5; 2 3 4 5 6; 3 4 5 6 7; 4 5 6 7 9]");
        for (const std::string& t : texts) {
            k.rc = h.evaluate(t.c_str());
            if (k.rc != 0) break;
        }
        k.error = h.errorText();
        const GraphCommands* c = GraphicsModule::commandsOf(h.engine());
        const GraphSlot& s = c->slot(c->currentSlot());
        k.kind = s.kind;
        k.levels = s.levels;
        k.x = s.x.values;
        k.y = s.y.values;
        k.zRows = s.z.rows;
        k.zCols = s.z.cols;
        k.xmin = s.xmin, k.xmax = s.xmax, k.ymin = s.ymin, k.ymax = s.ymax;
        k.window = s.window;
    });
    script.run();
    return k;
}

std::vector<double> evenly(double lo, double hi, int n) {
    std::vector<double> v;
    for (int k = 0; k < n; ++k) v.push_back(lo + (hi - lo) * k / (n - 1));
    return v;
}

}  // namespace

using ContourCommandsTest = GraphWindowFixture;

// Levels and grid coordinates of every argument form; Z has 4 rows and 5 columns, heights 1 to 9.
TEST_F(ContourCommandsTest, ArgumentFormsChooseLevelsAndGrid) {
    struct Case {
        std::vector<std::string> texts;
        int kind;
        std::vector<double> levels, x, y;
    } cases[] = {
        {{"contour(Z)"}, 3, evenly(1, 9, 11), {1, 2, 3, 4, 5}, {1, 2, 3, 4}},
        {{"cntrlb(Z)"}, 4, evenly(1, 9, 11), {1, 2, 3, 4, 5}, {1, 2, 3, 4}},
        {{"contour(Z, 1)"}, 3, {1, 9}, {1, 2, 3, 4, 5}, {1, 2, 3, 4}},
        {{"contour(Z, 3.4)"}, 3, {1, 5, 9}, {1, 2, 3, 4, 5}, {1, 2, 3, 4}},
        {{"contour(Z, 3.5)"}, 3, evenly(1, 9, 4), {1, 2, 3, 4, 5}, {1, 2, 3, 4}},
        {{"contour(Z, 100)"}, 3, evenly(1, 9, 40), {1, 2, 3, 4, 5}, {1, 2, 3, 4}},
        {{"contour(Z, -inf)"}, 3, {1, 9}, {1, 2, 3, 4, 5}, {1, 2, 3, 4}},
        {{"contour(Z, [0.5 1.5])"}, 3, {0.5, 1.5}, {1, 2, 3, 4, 5}, {1, 2, 3, 4}},
        {{"cntrlb(Z, [2; 4; 6])"}, 4, {2, 4, 6}, {1, 2, 3, 4, 5}, {1, 2, 3, 4}},
        {{"contour(Z, 2, [10 20 30], [0.5 0.25])"}, 3, {1, 9}, {10, 20, 30}, {0.5, 0.25}},
        // Three arguments draw the slot's data again, as the kind the command names.
        {{"contour(Z, [3 5])", "hold on", "cntrlb(1, 2, 3)"}, 4, {3, 5}, {1, 2, 3, 4, 5}, {1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        const Kept k = run(c.texts);
        const std::string what = c.texts.back();
        ASSERT_EQ(k.rc, 0) << what << ": " << k.error;
        EXPECT_EQ(k.kind, c.kind) << what;
        ASSERT_EQ(k.levels.size(), c.levels.size()) << what;
        for (size_t i = 0; i < c.levels.size(); ++i) EXPECT_NEAR(k.levels[i], c.levels[i], 1e-12) << what;
        EXPECT_EQ(k.x, c.x) << what;
        EXPECT_EQ(k.y, c.y) << what;
        EXPECT_EQ(k.zRows, 4) << what;
        EXPECT_EQ(k.zCols, 5) << what;
        ASSERT_NE(window(k.window), nullptr) << what;
        EXPECT_FALSE(window(k.window)->data()->pictures().empty()) << what;
    }
    // The frame spans the grid coordinates.
    const Kept k = run({"contour(Z, 3, [-2 0 7], [1 3])"});
    EXPECT_EQ(k.xmin, -2);
    EXPECT_EQ(k.xmax, 7);
    EXPECT_EQ(k.ymin, 1);
    EXPECT_EQ(k.ymax, 3);
}

TEST_F(ContourCommandsTest, ArgumentErrorsHaveTheirTexts) {
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"contour()", "Too few input arguments (min nargin=1) "},
        {"cntrlb(Z, 1, 2, 3, 4)", "Too many input arguments (max nargin=4) "},
        {"contour(1:5)", "Data type - expecting real array "},
        {"contour([1; 2; 3])", "Data type - expecting real array "},
        {"cntrlb('abcd')", "Data type - expecting real array "},
        {"contour(Z + 1i)", "Data type - expecting real array "},
        {"contour(Z, 'a')", "Data type - expecting real array "},
        {"contour(Z, [])", "Data type - expecting real array "},
        {"contour(Z, NaN)", "Data type - expecting real array "},
        {"contour(Z, 3, [], 1:4)", "Data type - expecting real array "},
        {"cntrlb(Z, 3, 1:5, 'y')", "Data type - expecting real array "},
    };
    for (const Case& c : cases) {
        const Kept k = run({c.text});
        EXPECT_NE(k.rc, 0) << c.text;
        EXPECT_NE(k.error.find(c.error), std::string::npos) << c.text << ": " << k.error;
    }
}

// The columns of a matrix run along x and its rows along y, whatever its shape: heights that
// grow along the columns give vertical contour lines, heights that grow down the rows
// horizontal ones. The third level is the only one drawn, in the third colour (green).
TEST_F(ContourCommandsTest, ColumnsRunAlongXAndRowsAlongY) {
    struct Case {
        const char* data;
        bool vertical;
    } cases[] = {
        {"H = ones(3, 1) * (1:7)", true},
        {"H = (1:7)' * ones(1, 3)", false},
        {"H = ones(6, 1) * (1:2)", true},
        {"H = (1:2)' * ones(1, 6)", false},
    };
    for (const char* command : {"contour", "cntrlb"})
        for (const Case& c : cases) {
            EngineScript script;
            int rc = -1;
            int32_t win = 0;
            script.steps.push_back([&](EngineHost& h) {
                h.evaluate(c.data);
                rc = h.evaluate((std::string(command) + "(H, [-1 -2 1.5])").c_str());
                const GraphCommands* cmds = GraphicsModule::commandsOf(h.engine());
                win = cmds->slot(cmds->currentSlot()).window;
            });
            script.run();
            ASSERT_EQ(rc, 0) << command << " " << c.data;
            ASSERT_NE(window(win), nullptr);
            const PictureLines p = readPicture(window(win)->data()->pictures().back());
            ASSERT_TRUE(p.lines.count(contourGreen)) << command << " " << c.data;
            long lowX = 1L << 40, highX = -(1L << 40), lowY = lowX, highY = highX;
            for (const auto& line : p.lines.at(contourGreen))
                for (const auto& [x, y] : line) {
                    lowX = std::min(lowX, x), highX = std::max(highX, x);
                    lowY = std::min(lowY, y), highY = std::max(highY, y);
                }
            // One straight line across the frame (a labelled line breaks round its label).
            const long along = c.vertical ? highY - lowY : highX - lowX;
            const long across = c.vertical ? highX - lowX : highY - lowY;
            EXPECT_GT(along, 1000) << command << " " << c.data;
            if (std::string(command) == "contour") {
                EXPECT_LE(across, 1) << c.data;
            }
        }
}

// Heights no frame can show still finish, in bounded time, with a sound picture or an error.
TEST_F(ContourCommandsTest, AwkwardHeightsFinishSoundly) {
    const char* const data[] = {
        "H = [1 2 3; 4 NaN 6; 7 8 9]",
        "H = [NaN NaN; NaN NaN]",
        "H = [inf 1 2; 3 -inf 5; 6 7 inf]",
        "H = [-inf -inf; inf inf]",
        "H = 3 * ones(4, 5)",
        "H = [1 2 1; 2 -1e30 2; 1 2 1]",
        "H = 1e15 * [1 -1 1; -1 3 -1; 1 -1 1]",
        "H = [1e308 -1e308; -1e308 1e308]",
        "H = 1:6",
        "H = [1; 2; 3]",
        "H = [1 2; 3 4]",
        "H = 7",
    };
    const char* const forms[] = {"contour(H)",
                                 "cntrlb(H)",
                                 "contour(H, 5)",
                                 "cntrlb(H, [0 1e15])",
                                 "contour(H, 2, [3 3], [-inf 4])",
                                 "cntrlb(H, 3, [1 NaN], [2 2])"};
    int drawn = 0;
    for (const char* d : data) {
        EngineScript script;
        script.steps.push_back([&](EngineHost& h) {
            h.evaluate(d);
            for (const char* f : forms) {
                const int rc = h.evaluate(f);
                if (rc != 0) {
                    EXPECT_NE(h.errorText().find("Data type - expecting real array "), std::string::npos)
                        << d << " " << f << ": " << h.errorText();
                    h.clearError();
                } else {
                    ++drawn;
                }
            }
        });
        script.run();
    }
    EXPECT_GE(drawn, 9 * 6);
    // Every picture left in the windows plays back with finite, on-page points.
    for (QMdiSubWindow* sub : area->subWindowList()) {
        auto* w = dynamic_cast<GraphWindow*>(sub->widget());
        if (w == nullptr) continue;
        for (const auto& picture : w->data()->pictures()) EXPECT_EQ(readPicture(picture).outside, 0);
    }
}

// A labelled contour writes its levels along the lines: more strokes than the plain one,
// in the colour of the level.
TEST_F(ContourCommandsTest, LabelledContoursWriteTheirLevels) {
    std::map<std::string, size_t> strokes;
    for (const char* command : {"contour", "cntrlb"}) {
        EngineScript script;
        int32_t win = 0;
        script.steps.push_back([&](EngineHost& h) {
            h.evaluate("t = -2:0.2:2; R = (t' .^ 2) * ones(1, 21) + ones(21, 1) * (t .^ 2);");
            h.evaluate((std::string(command) + "(R, [-1 -1 2])").c_str());
            const GraphCommands* cmds = GraphicsModule::commandsOf(h.engine());
            win = cmds->slot(cmds->currentSlot()).window;
        });
        script.run();
        ASSERT_NE(window(win), nullptr);
        const PictureLines p = readPicture(window(win)->data()->pictures().back());
        ASSERT_TRUE(p.lines.count(contourGreen)) << command;
        for (const auto& line : p.lines.at(contourGreen)) strokes[command] += line.size();
    }
    EXPECT_GT(strokes["cntrlb"], strokes["contour"] + 20);
}

// On ordinary grids, whose steps are longer than a label, every long straight line of a
// labelled contour carries labels. The level lines of these grids run straight up the
// picture, so a stroke that is not upright is a tick of the frame or part of a label's
// glyphs; the plain contour draws only the ticks.
TEST_F(ContourCommandsTest, OrdinaryGridsGetLabelsAlongLongStraightLines) {
    for (const int rows : {11, 16}) {
        std::map<std::string, int> glyphStrokes;
        for (const char* command : {"contour", "cntrlb"}) {
            EngineScript script;
            int32_t win = 0;
            int rc = -1;
            script.steps.push_back([&](EngineHost& h) {
                h.evaluate(("L = ones(" + std::to_string(rows) + ", 1) * (1:21);").c_str());
                rc = h.evaluate((std::string(command) + "(L, 11)").c_str());
                const GraphCommands* cmds = GraphicsModule::commandsOf(h.engine());
                win = cmds->slot(cmds->currentSlot()).window;
            });
            script.run();
            ASSERT_EQ(rc, 0) << command;
            ASSERT_NE(window(win), nullptr) << command;
            const PictureLines p = readPicture(window(win)->data()->pictures().back());
            EXPECT_EQ(p.outside, 0) << command;
            int& n = glyphStrokes[command];
            for (const auto& [colour, drawn] : p.lines) {
                if (colour == "000000") continue;  // the frame's lines
                for (const PictureLines::Line& line : drawn)
                    for (const auto& point : line)
                        if (point.first != line.front().first) {
                            ++n;
                            break;
                        }
            }
        }
        // Eleven level lines, each with at least two labels of at least one slanted stroke.
        EXPECT_GE(glyphStrokes["cntrlb"], glyphStrokes["contour"] + 11 * 2) << rows << " rows";
    }
}

// The level labels are as tall as the axes' numbers (a third of a page unit), not a tenth of a
// page unit, which left them a few pixels high in a window of the default size. On this grid
// the level lines run straight up, so the labels' glyphs run up the lines too and a label's
// height lies across them: the slanted strokes of one level's colour span it.
TEST_F(ContourCommandsTest, LevelLabelsAreAsTallAsTheAxesNumbers) {
    EngineScript script;
    int32_t win = 0;
    script.steps.push_back([&](EngineHost& h) {
        h.evaluate("L = ones(11, 1) * (1:21);");
        h.evaluate("cntrlb(L, 11)");
        const GraphCommands* cmds = GraphicsModule::commandsOf(h.engine());
        win = cmds->slot(cmds->currentSlot()).window;
    });
    script.run();
    ASSERT_NE(window(win), nullptr);
    const PictureLines p = readPicture(window(win)->data()->pictures().back());
    ASSERT_TRUE(p.lines.count(contourGreen));
    long lo = std::numeric_limits<long>::max(), hi = std::numeric_limits<long>::min();
    for (const PictureLines::Line& line : p.lines.at(contourGreen)) {
        bool upright = true;
        for (const auto& point : line) upright = upright && point.first == line.front().first;
        if (upright) continue;
        for (const auto& point : line) lo = std::min(lo, point.first), hi = std::max(hi, point.first);
    }
    ASSERT_LT(lo, hi);
    // Logical units across per page unit (the page's 15.25 units fill 10000); a digit is two
    // thirds of the text size tall, so a third of a page unit gives about 0.23 units.
    const double across = 10000 / 15.25;
    EXPECT_GT((hi - lo) / across, 0.2);
}

// The lines of a contour do not depend on the scale of the heights: across the largest
// doubles, where two heights differ by more than a double holds, the picture is the one
// the small heights give.
TEST_F(ContourCommandsTest, ContoursAcrossTheLargestDoublesKeepTheirLines) {
    auto pictureOf = [&](const std::string& scale, const char* form) {
        Kept k = run({std::string("H = ") + scale + " * [1 -1 0.5; -1 1 -0.5; 0.25 -1 1]", std::string(form)});
        EXPECT_EQ(k.rc, 0) << scale << " " << form << ": " << k.error;
        std::map<std::string, std::vector<PictureLines::Line>> lines;
        if (window(k.window) != nullptr) lines = readPicture(window(k.window)->data()->pictures().back()).lines;
        return lines;
    };
    for (const char* form : {"contour(H)", "contour(H, [-0.5 0 0.5] * H(1, 1))"}) {
        const auto small = pictureOf("1", form);
        // Black frame, red ticks (and first level), and the further levels in colours of their own.
        EXPECT_GE(small.size(), 3u) << form;
        for (const char* scale : {"1e307", "1e308", "1.7976931348623157e308"}) {
            const auto large = pictureOf(scale, form);
            // The same lines in the same colours, each point within a logical unit (rounding).
            ASSERT_EQ(large.size(), small.size()) << scale << " " << form;
            for (const auto& [color, list] : small) {
                ASSERT_EQ(large.count(color), 1u) << scale << " " << form << " " << color;
                const auto& other = large.at(color);
                ASSERT_EQ(other.size(), list.size()) << scale << " " << form << " " << color;
                for (size_t i = 0; i < list.size(); ++i) {
                    ASSERT_EQ(other[i].size(), list[i].size()) << scale << " " << form << " " << color;
                    for (size_t k = 0; k < list[i].size(); ++k) {
                        EXPECT_LE(std::labs(other[i][k].first - list[i][k].first), 1) << scale << " " << form;
                        EXPECT_LE(std::labs(other[i][k].second - list[i][k].second), 1) << scale << " " << form;
                    }
                }
            }
        }
    }
}
