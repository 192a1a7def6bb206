// Graph pictures: recording a polyline of a million points through the
// drawing driver (page points mapped, batched into 25-point polylines and
// written as WMF records), and repainting the recorded picture with the WMF
// player onto an image, each against QPainter drawing the same points onto
// the same image directly, measured in the same run.
#include <QImage>
#include <QPainter>
#include <QPointF>
#include <cmath>
#include <cstdio>
#include <vector>

#include "BenchSupport.h"
#include "OneWindow.h"
#include "engine/graphics/GraphDriver.h"
#include "engine/graphics/GraphWindowService.h"
#include "platform/gdi/PainterContext.h"
#include "platform/gdi/WmfPlayer.h"

namespace {

constexpr int width = 800, height = 600;

}  // namespace

int main() {
    const int n = 1000000;
    std::vector<double> px(n), py(n);
    for (int i = 0; i < n; ++i) {
        px[i] = 15.0 * i / (n - 1);
        py[i] = 5 + 4.5 * std::sin(i * 0.001) * std::cos(i * 0.00003);
    }
    // The same points in image pixels, as the painting map puts them.
    std::vector<QPointF> direct(n);
    for (int i = 0; i < n; ++i)
        direct[i] = QPointF(graph::pageToLogicalX(px[i]) * double(width) / 10000,
                            (graph::pageToLogicalY(py[i]) - 5000) * double(height) / -10000);

    QImage image(width, height, QImage::Format_RGB32);
    const double painted = bench::bestSeconds(5, [&] {
        image.fill(Qt::white);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setPen(QPen(Qt::red, 0));
        p.drawPolyline(direct.data(), n);
    });

    OneWindow window;
    GraphDriver driver(window, nullptr);
    const double recorded = bench::bestSeconds(5, [&] {
        double x[9] = {1, 0, 0, 0, 0, 8000, 8000, 0, 0}, y[1] = {};
        driver.operation(graph::opSelectWindow, x, y);
        x[0] = 2;
        driver.operation(graph::opSetColor, x, y);
        x[0] = px[0], y[0] = py[0];
        driver.operation(graph::opMove, x, y);
        for (int i = 1; i < n; ++i) {
            x[0] = px[i], y[0] = py[i];
            driver.operation(graph::opDraw, x, y);
        }
        driver.operation(graph::opEndPicture, x, y);
    });

    bool played = true;
    const double repainted = bench::bestSeconds(5, [&] {
        image.fill(Qt::white);
        QPainter p(&image);
        numora::PainterContext dc(p);
        dc.setViewportExt(width, height);
        played = numora::WmfPlayer::play(window.picture, dc) && played;
    });

    std::printf("graph pictures, a polyline of %d points on a %dx%d image\n", n, width, height);
    std::printf("  QPainter directly        %8.2f ms\n", painted * 1e3);
    std::printf("  record through driver    %8.2f ms   ratio %.2f\n", recorded * 1e3, recorded / painted);
    std::printf("  repaint from the picture %8.2f ms   ratio %.2f\n", repainted * 1e3, repainted / painted);
    std::printf("  picture bytes %zu%s\n", window.picture.size(), played ? "" : " (did not play)");
    return played ? 0 : 1;
}
