/*
 * Renders a handful of typical plot programs, each in its own EngineScript, and saves what each
 * graph window shows as a PNG in the screenshot folder for a person to look at. The single script
 * step evaluates the program and records its result, its error text and the window of the current
 * graph slot. The test reads those only after script.run() returns, then looks the window up
 * through the fixture and takes its picture. The picture checks are coarse: many black pixels for
 * a frame, and some pixels that are neither black nor white for coloured series.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "ScreenshotFolder.h"
#include "EngineScript.h"
#include "GraphWindowFixture.h"
#include "engine/graphics/GraphCommands.h"
#include "engine/graphics/GraphicsModule.h"

namespace fs = std::filesystem;

// A few typical plots rendered in their graph windows and kept as PNG files for a person to
// look at (ScreenshotFolder.h; scripts/screenshots.sh). They are checked only for showing a frame and series.
TEST_F(GraphWindowFixture, TypicalPlotsRenderToPictures) {
    // The name is both the label in failure messages and the PNG file name.
    struct Shot {
        const char* name;
        const char* program;
    } shots[] = {
        {"sine", "x = 0:0.1:6.3; plot(x, sin(x))"},
        {"series-and-markers", "x = 1:10; a = 10 - x; b = 5 + 0 * x; plot(x, [x; a; b]', x, sqrt(x) * 3, '*')"},
        {"semilogy", "semilogy(1:6, [1 10 100 1e3 1e4 1e5], 'b')"},
        {"loglog-dashed", "loglog([1 10 100 1000], [2 30 200 9000], '--')"},
        {"subplot",
         "subplot(221); plot([1 3 2 4]); subplot(222); plot([4 3 2 1], 'r'); subplot(223); "
         "plot([1 2 3], [1 4 9], 'o'); subplot(224); plot(sin(0:0.5:6))"},
        {"hold", "plot([1 2 3 4], [1 4 9 16]); hold on; plot([1 2 3 4], [16 9 4 1], 'g'); hold off"},
        {"lower-case-title",
         "t = 0:0.2:6.4; plot(t, sin(t)); title('time in ms: mV, not MV'); xlabel('abcdefghijklm'); "
         "ylabel('nopqrstuvwxyz')"},
        {"labelled-contour", "L = ones(11, 1) * (1:21); cntrlb(L, 11)"},
    };
    // The folder is looked up once; every shot is written into it.
    const fs::path dir = screenshotFolder();
    for (const Shot& shot : shots) {
        EngineScript script;
        int rc = -1;
        int32_t win = 0;
        std::string error;
        // The step captures by reference and only runs inside script.run(), so rc, error and win
        // hold the step's values only after that call.
        script.steps.push_back([&](EngineHost& h) {
            rc = h.evaluate(shot.program);
            error = h.errorText();
            const GraphCommands* c = GraphicsModule::commandsOf(h.engine());
            win = c->slot(c->currentSlot()).window;
        });
        script.run();
        // An ASSERT leaves the whole test, so shots after a failing one are neither drawn nor
        // saved.
        ASSERT_EQ(rc, 0) << shot.name << ": " << error;
        ASSERT_NE(window(win), nullptr) << shot.name;
        const QImage image = shown(win);
        const fs::path file = dir / (std::string(shot.name) + ".png");
        // A failed save is only an EXPECT, so the picture checks below still run.
        EXPECT_TRUE(image.save(QString::fromStdString(file.string()), "PNG")) << file;
        EXPECT_GT(countColor(image, QColor(0, 0, 0)), 100) << shot.name << ": the frame";
        // Every pixel minus the white and the black ones leaves the other colours: a 400 by 300
        // image with 110000 white and 9000 black pixels leaves 1000.
        EXPECT_GT(image.width() * image.height() - countColor(image, QColor(255, 255, 255)) -
                      countColor(image, QColor(0, 0, 0)),
                  50)
            << shot.name << ": coloured series";
    }
}
