#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QPainter>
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
#include "platform/gdi/DrawContext.h"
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

// Plays a picture with the painter drawing every polygon and line itself, mapped as the
// graph window maps it (the viewport the whole image): what the painter's own fill gives.
class PaintersOwn : public numora::DrawContext {
public:
    PaintersOwn(QPainter& p, QSize size) : painter_(p), vw_(size.width()), vh_(size.height()) {}
    void setMapMode(int) override {}
    void setWindowOrg(int x, int y) override { ox_ = x, oy_ = y; }
    void setWindowExt(int x, int y) override { wx_ = x, wy_ = y; }
    void setViewportOrg(int, int) override {}
    void setViewportExt(int, int) override {}
    // Even indices are pens, odd ones brushes.
    int createPen(uint32_t c, int) override { return 2 * add(c); }
    int createBrush(uint32_t c) override { return 2 * add(c) + 1; }
    void selectObject(int i) override {
        if (i % 2 == 1)
            painter_.setBrush(colours_[i / 2]);
        else
            painter_.setPen(QPen(colours_[i / 2], 0));
    }
    void deleteObject(int) override {}
    void polyline(const numora::GdiPoint* p, int n) override {
        const std::vector<QPointF> d = device(p, n);
        painter_.drawPolyline(d.data(), n);
    }
    bool polygon(const numora::GdiPoint* p, int n) override {
        const std::vector<QPointF> d = device(p, n);
        painter_.drawPolygon(d.data(), n, Qt::OddEvenFill);
        return true;
    }

private:
    int add(uint32_t c) {
        colours_.push_back(QColor(numora::gdiRed(c), numora::gdiGreen(c), numora::gdiBlue(c)));
        return static_cast<int>(colours_.size()) - 1;
    }
    std::vector<QPointF> device(const numora::GdiPoint* p, int n) const {
        std::vector<QPointF> d;
        for (int i = 0; i < n; ++i)
            d.emplace_back((p[i].x - ox_) * vw_ / wx_, (p[i].y - oy_) * vh_ / wy_);
        return d;
    }
    QPainter& painter_;
    double ox_ = 0, oy_ = 0, wx_ = 1, wy_ = 1, vw_, vh_;
    std::vector<QColor> colours_;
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
        int rc = -1;
        const int32_t win = drawOnEngineThread(command, &rc);
        ASSERT_EQ(rc, 0) << command;
        ASSERT_NE(window(win), nullptr) << command;
        const GraphWindowData* data = window(win)->data();
        ASSERT_NE(data, nullptr) << command;
        ASSERT_EQ(data->pictures().size(), 1u) << command;


        for (const QSize size : {QSize(300, 300), QSize(279, 279), QSize(517, 389)}) {
            QImage shown(size, QImage::Format_RGB32), painters(size, QImage::Format_RGB32);
            {
                QPainter p(&shown);
                data->paint(p, size);
            }
            {
                painters.fill(Qt::white);
                QPainter p(&painters);
                PaintersOwn own(p, size);
                ASSERT_TRUE(numora::WmfPlayer::play(data->pictures().front(), own)) << command;
            }
            int differing = 0;
            for (int y = 0; y < size.height(); ++y)
                for (int x = 0; x < size.width(); ++x) differing += shown.pixel(x, y) != painters.pixel(x, y);
            EXPECT_EQ(differing, 0) << command << " at " << size.width() << "x" << size.height();
        }
    }
}
