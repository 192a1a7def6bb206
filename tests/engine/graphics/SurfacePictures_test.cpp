#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <atomic>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <thread>

#include "ScreenshotFolder.h"
#include "GraphWindowFixture.h"
#include "support/qt/QtTestApplication.h"
#include "engine/graphics/GraphCommands.h"
#include "engine/graphics/GraphicsModule.h"
#include "engine/support/EngineHost.h"

namespace {

// Runs program text on an engine of its own thread, as a host does, pumping the GUI thread
// until it is done; answers the window the current slot drew into.
int32_t drawOnEngineThread(const std::string& text, int* rc) {
    std::atomic<bool> done{false};
    int32_t window = 0;
    std::thread t([&] {
        {
            EngineHost host;
            QalixSetCallBack(host.engine(), QalixGraphWindow, nullptr, nullptr);
            *rc = host.evaluate(text);
            const GraphCommands* c = GraphicsModule::commandsOf(host.engine());
            window = c->slot(c->currentSlot()).window;
        }
        QMetaObject::invokeMethod(
            qApp, [&done] { done = true; }, Qt::QueuedConnection);
    });
    qttest::pumpUntil([&done] { return done.load(); });
    t.join();
    return window;
}

}  // namespace

using SurfacePicturesTest = GraphWindowFixture;

TEST_F(SurfacePicturesTest, SurfacesAndContoursAreShownAndKept) {
    // A hill on a tilted plane, 15 rows by 17 columns.
    const std::string data =
        "X = ones(15,1)*(-2:0.25:2); Y = (-2:0.25:1.5)'*ones(1,17); Z = 3*exp(-X.^2 - 2*Y.^2) + 0.3*X; ";
    struct Case {
        const char* file;
        const char* command;
        int minColours;  // distinct colours besides the background
    } cases[] = {
        {"mesh.png", "mesh(Z)", 1},
        {"fill3d.png", "fill3d(Z)", 5},
        {"surcnt.png", "surcnt(4019, Z)", 5},
        {"contour.png", "contour(Z, 8)", 5},
        {"contour-labelled.png", "cntrlb(Z, 6)", 5},
    };
    const std::filesystem::path dir = screenshotFolder();
    for (const Case& c : cases) {
        int rc = -1;
        const int32_t win = drawOnEngineThread(data + c.command, &rc);
        ASSERT_EQ(rc, 0) << c.command;
        ASSERT_NE(window(win), nullptr) << c.command;
        const QImage img = shown(win);
        std::set<QRgb> colours;
        int ink = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const QRgb p = img.pixel(x, y);
                if (QColor(p) == QColor(Qt::white)) continue;
                colours.insert(p);
                ++ink;
            }
        EXPECT_GT(ink, 200) << c.command;
        EXPECT_GE(static_cast<int>(colours.size()), c.minColours) << c.command;
        EXPECT_TRUE(img.save(QString::fromStdString((dir / c.file).string()))) << c.command;
    }
}
