#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <thread>

#include "LabelPoints.h"
#include "RecordingContext.h"
#include "ScreenshotFolder.h"
#include "GraphWindowFixture.h"
#include "support/qt/QtTestApplication.h"
#include "engine/graphics/GraphCommands.h"
#include "engine/graphics/GraphicsModule.h"
#include "engine/support/EngineHost.h"
#include "platform/gdi/PainterContext.h"
#include "platform/gdi/WmfPlayer.h"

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

namespace {

// The record of the window that text drew one picture into, or null.
const GraphWindowData* drawnInAWindow(const char* text) {
    int rc = -1;
    const int32_t win = drawOnEngineThread(text, &rc);
    auto* w = dynamic_cast<GraphWindow*>(numora::WidgetIds::widget(win));
    const GraphWindowData* data = rc == 0 && w != nullptr ? w->data() : nullptr;
    return data != nullptr && data->pictures().size() == 1 ? data : nullptr;
}

// Plays a picture as the graph window plays it, except that the painter draws every
// polygon itself (mapped as the window maps it): what the painter's own fill gives.
class PaintersOwn : public numora::PainterContext {
public:
    explicit PaintersOwn(QPainter& p) : PainterContext(p), painter_(p) {}
    int createPen(uint32_t c, int width) override { return keep(PainterContext::createPen(c, width), c, true); }
    int createBrush(uint32_t c) override { return keep(PainterContext::createBrush(c), c, false); }
    void selectObject(int i) override {
        PainterContext::selectObject(i);
        if (objects_.count(i) != 0) (objects_[i].pen ? pen_ : brush_) = objects_[i].colour;
    }
    void deleteObject(int i) override {
        PainterContext::deleteObject(i);
        objects_.erase(i);
    }
    bool polygon(const numora::GdiPoint* p, int n) override {
        std::vector<QPointF> d;
        for (int i = 0; i < n; ++i) d.push_back(toDevice(p[i].x, p[i].y));
        painter_.setPen(QPen(pen_, 0));
        painter_.setBrush(brush_);
        painter_.drawPolygon(d.data(), n, Qt::OddEvenFill);
        return true;
    }

private:
    struct Object {
        QColor colour;
        bool pen;
    };
    int keep(int i, uint32_t c, bool pen) {
        objects_[i] = Object{QColor(numora::gdiRed(c), numora::gdiGreen(c), numora::gdiBlue(c)), pen};
        return i;
    }
    QPainter& painter_;
    std::map<int, Object> objects_;
    QColor pen_ = Qt::black, brush_ = Qt::white;
};

}  // namespace

// A fine surface's tiny cells, set straight into the window's image, land on the pixels the
// painter's own fill and outline of them set: the window's picture as the window paints it is
// the same, pixel for pixel, as the picture played with the painter drawing every polygon.
TEST_F(SurfacePicturesTest, TinyCellsPaintAsThePainterFillsThem) {
    const char* cases[] = {
        "fill3d(rand(200))",
        "x = -3:0.15:2.85; fill3d(exp(-(ones(40,1)*x).^2 - (x'*ones(1,40)).^2))",
        "x = -3:0.15:2.85; surcnt(4019, exp(-(ones(40,1)*x).^2 - (x'*ones(1,40)).^2))",
    };
    for (const char* command : cases) {
        const GraphWindowData* data = drawnInAWindow(command);
        ASSERT_NE(data, nullptr) << command;

        for (const QSize size : {QSize(300, 300), QSize(279, 279), QSize(517, 389)}) {
            QImage shown(size, QImage::Format_RGB32), painters(size, QImage::Format_RGB32);
            {
                QPainter p(&shown);
                data->paint(p, size);
            }
            {
                painters.fill(Qt::white);
                QPainter p(&painters);
                PaintersOwn own(p);
                own.setViewportExt(size.width(), size.height());
                ASSERT_TRUE(numora::WmfPlayer::play(data->pictures().front(), own)) << command;
            }
            int differing = 0;
            for (int y = 0; y < size.height(); ++y)
                for (int x = 0; x < size.width(); ++x) differing += shown.pixel(x, y) != painters.pixel(x, y);
            EXPECT_EQ(differing, 0) << command << " at " << size.width() << "x" << size.height();
        }
    }
}

// The points of the numbers in the labels show at every window size, each where the text
// puts it: never gone ("10 00"), and, where a point is smaller than a pixel, never more than
// one pixel (two pixels one above the other read as a comma, "1,0").
TEST_F(SurfacePicturesTest, LabelsKeepTheirPointsAtEveryWindowSize) {
    const char* cases[] = {"x = 1:10; y = x'; z = y*x; mesh(z)", "plot(0:0.1:1)"};
    for (const char* command : cases) {
        const GraphWindowData* data = drawnInAWindow(command);
        ASSERT_NE(data, nullptr) << command;
        RecordingContext drawn;
        ASSERT_TRUE(numora::WmfPlayer::play(data->pictures().front(), drawn));
        const std::vector<LabelPoint> points = labelPoints(drawn);
        ASSERT_GE(points.size(), 3u) << command;
        for (int side = 150; side <= 620; side += 13) {
            const QSize size(side, side * 3 / 4 + (side % 2) * 40);
            QImage shown(size, QImage::Format_RGB32);
            {
                QPainter p(&shown);
                data->paint(p, size);
            }
            for (const LabelPoint& pt : points) {
                const PointShown seen = pointShown(shown, pt);
                EXPECT_GE(seen.inked, 1) << command << " at " << size.width() << "x" << size.height();
                if (seen.alone) {
                    EXPECT_EQ(seen.inked, 1) << command << " at " << size.width() << "x" << size.height();
                }
            }
        }
    }
}
