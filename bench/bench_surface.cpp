// Surface pictures: a 200 by 200 height grid drawn as a hidden-line mesh (the
// mesh command's plot) and as a band-filled surface with frame and axes (the
// fill3d setting), each against a 2-D line plot of the same data (one line per
// column, as plot draws a matrix), all recorded through the drawing driver in
// the same run; time per picture and the ratio to the line plot are printed.
// Then the fill3d command on a 1000 by 1000 grid, through the engine, first
// with no graph window (nothing is recorded or painted) and then drawn into a
// graph window that paints it once: what the window holds and paints must
// cost no more than a few times the command itself, in time and in peak memory.
// The size of the window's picture, per cell of the grid, is printed beside them,
// and what a short line plotted over it with hold on costs: about the picture
// once more in memory, since the held recording starts from a copy of it.
// Every picture is also painted as a graph window paints it, into a plain image,
// through the drawing context (whose small polygons go straight into the image)
// and by the painter alone, in the same run: the best time of each, the median
// ratio of the two, and the pixels in which the two images differ, are printed
// beside each.
#include <malloc.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "OneWindow.h"
#include "engine/graphics/GraphDriver.h"
#include "engine/graphics/GraphView.h"
#include "engine/graphics/GraphWindow.h"
#include "engine/graphics/GraphWindowData.h"
#include "engine/graphics/GraphWindowService.h"
#include "engine/graphics/plot/Plot2D.h"
#include "engine/graphics/plot/PlotAxes3D.h"
#include "engine/graphics/plot/PlotSurface.h"
#include "platform/gdi/PainterContext.h"
#include "platform/gdi/WmfPlayer.h"

namespace {

void toDriver(void* context, int op, double* x, double* y) { static_cast<GraphDriver*>(context)->operation(op, x, y); }

constexpr int n = 200;

// Kilobytes of a "Vm..." line of the process's status.
long statusKb(const char* field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    const std::string key = std::string(field) + ":";
    while (std::getline(in, line))
        if (line.compare(0, key.size(), key) == 0) return std::stol(line.substr(key.size()));
    return -1;
}

// What a run of fn costs: CPU seconds and the peak of resident memory above what was
// resident before it, in megabytes (the peak is reset first; freed heap goes back), and
// the peak of the whole process.
struct Cost {
    double seconds = 0, peakMb = 0, processMb = 0;
};
Cost measure(const std::function<void()>& fn) {
    malloc_trim(0);
    { std::ofstream("/proc/self/clear_refs") << "5"; }
    const long before = statusKb("VmRSS");
    Cost c;
    // CPU time of this thread (the engine's and the window's): waiting for a core on a
    // shared machine is no part of the cost, page faults are.
    const double t0 = bench::threadSeconds();
    fn();
    c.seconds = bench::threadSeconds() - t0;
    const long peak = statusKb("VmHWM");
    c.peakMb = double(peak - before) / 1024;
    c.processMb = double(peak) / 1024;
    return c;
}

// The bytes of a graph window's pictures.
size_t pictureSize(GraphWindow* graph) {
    size_t bytes = 0;
    if (graph->data() != nullptr)
        for (const numora::WmfPicture& picture : graph->data()->pictures()) bytes += picture.size();
    return bytes;
}

// The pictures painted into a plain image of the size at the whole view, as a graph window
// paints them: CPU seconds through the drawing context and by the painter alone (the best
// of `runs`, the two alternated), the median ratio of the runs' pairs, and how many pixels of
// the two images differ.
struct PaintCost {
    double direct = 0, painter = 0;
    double ratio = 0;  // the median of the runs' ratios, each of two paints made one after the other
    long differing = 0;
};
PaintCost paintBothWays(const std::vector<numora::WmfPicture>& pictures, QSize size, int runs) {
    // Both paint into the same image, so neither gains from where its pixels lie in memory.
    QImage canvas(size, QImage::Format_RGB32), direct, painted;
    auto paint = [&](numora::PainterContext::SmallPolygons small, QImage& result) {
        canvas.fill(Qt::white);
        const double t0 = bench::threadSeconds();
        QPainter painter(&canvas);
        {
            numora::PainterContext dc(painter, small);
            const GraphRect view = GraphView::defaultRect();
            dc.setMapMode(numora::gdiMapAnisotropic);
            dc.setWindowOrg(view.left, view.top);
            dc.setWindowExt(view.width(), view.height());
            dc.setViewportOrg(0, 0);
            dc.setViewportExt(size.width(), size.height());
            for (const numora::WmfPicture& picture : pictures) numora::WmfPlayer::play(picture, dc);
        }
        painter.end();
        const double seconds = bench::threadSeconds() - t0;
        if (result.isNull()) result = canvas.copy();
        return seconds;
    };
    PaintCost c{1e300, 1e300, 0, 0};
    // Each goes first in turn, so neither gains from what the other left in the caches; the
    // ratio of each run's pair, taken a moment apart, keeps a load that comes and goes on a
    // shared machine out of the ratio printed.
    std::vector<double> ratios;
    for (int r = 0; r < runs; ++r) {
        double d = 0, p = 0;
        if (r % 2 == 0) d = paint(numora::PainterContext::smallSetDirectly, direct);
        p = paint(numora::PainterContext::smallByPainter, painted);
        if (r % 2 != 0) d = paint(numora::PainterContext::smallSetDirectly, direct);
        c.direct = std::min(c.direct, d);
        c.painter = std::min(c.painter, p);
        if (p > 0) ratios.push_back(d / p);
    }
    std::sort(ratios.begin(), ratios.end());
    if (!ratios.empty())
        c.ratio = ratios.size() % 2 != 0 ? ratios[ratios.size() / 2]
                                         : (ratios[ratios.size() / 2 - 1] + ratios[ratios.size() / 2]) / 2;
    for (int y = 0; y < size.height(); ++y) {
        const auto* a = reinterpret_cast<const QRgb*>(direct.constScanLine(y));
        const auto* b = reinterpret_cast<const QRgb*>(painted.constScanLine(y));
        for (int x = 0; x < size.width(); ++x) c.differing += a[x] != b[x];
    }
    return c;
}

void printPaint(const char* what, const PaintCost& c, double unit, const char* unitName) {
    std::printf("  %-29s %8.2f %s   by the painter alone %8.2f %s   ratio %.2f%s\n", what, c.direct * unit, unitName,
                c.painter * unit, unitName, c.ratio, c.differing == 0 ? "" : "   PIXELS DIFFER");
    if (c.differing != 0) std::printf("    %ld pixels differ\n", c.differing);
}

// The engine's smooth grid holds the heights of the formula: its largest, smallest and
// summed values agree with the same formula worked out here on the same points.
bool smoothHeightsAreRight(bench::Engine& engine) {
    if (engine.run("zmax = max(max(Z)); zmin = min(min(Z)); zsum = sum(sum(Z));") < 0) return false;
    double zmax = -1e300, zmin = 1e300, zsum = 0, zabs = 0;
    for (int r = 0; r < 1000; ++r)
        for (int c = 0; c < 1000; ++c) {
            const double x = -3 + c * (6.0 / 999), y = -3 + r * (6.0 / 999);
            const double v = 3 * (1 - x) * (1 - x) * std::exp(-x * x - (y + 1) * (y + 1)) -
                             10 * (x / 5 - x * x * x - std::pow(y, 5)) * std::exp(-x * x - y * y) -
                             std::exp(-(x + 1) * (x + 1) - y * y) / 3;
            zmax = std::max(zmax, v), zmin = std::min(zmin, v), zsum += v, zabs += std::fabs(v);
        }
    auto near = [](double a, double b) { return std::fabs(a - b) <= 1e-9 * std::max(1.0, std::fabs(b)); };
    const double got[3] = {engine.scalar("zmax"), engine.scalar("zmin"), engine.scalar("zsum")};
    const bool right = near(got[0], zmax) && near(got[1], zmin) && std::fabs(got[2] - zsum) <= 1e-9 * zabs;
    std::printf("smooth grid heights: max %.6f, min %.6f, sum %.3f (here %.6f, %.6f, %.3f)%s\n", got[0], got[1], got[2],
                zmax, zmin, zsum, right ? "" : "  WRONG");
    return right;
}

// fill3d of a 1000 by 1000 grid, with no window and in a graph window, then a line held
// over it; false on an error.
bool surfaceInWindow(int argc, char** argv) {
    const char* fill = "fill3d(Z)";
    // The same heights as the pictures above, on the finer grid.
    // With the argument "random", uniform random heights instead: every cell then crosses
    // several bands, and the picture holds several pieces a cell.
    const bool random = argc > 1 && std::string(argv[1]) == "random";
    // A number takes a point that follows it ("2." is 2), so the element-wise product
    // after a power stands apart from its exponent.
    const char* grid =
        random ? "Z = rand(1000)"
               : "x = -3:6/999:3; X = ones(1000, 1) * x; Y = X'; "
                 "Z = 3*(1-X).^2 .*exp(-X.^2-(Y+1).^2) - 10*(X/5-X.^3-Y.^5).*exp(-X.^2-Y.^2) - exp(-(X+1).^2-Y.^2)/3";
    Cost none, window, held;
    {
        bench::Engine engine;
        if (engine.run(grid) < 0) return false;
        if (!random && !smoothHeightsAreRight(engine)) return false;
        // No desktop: the command runs all its drawing with nowhere to draw to.
        none = measure([&] { engine.run(fill); });
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    auto main = std::make_unique<QMainWindow>();
    main->setWindowTitle("Numora ");
    auto* area = new QMdiArea;
    area->setProperty("windowClass", "MDIClient");
    main->setCentralWidget(area);
    main->resize(840, 640);
    main->show();
    bool painted = false, heldPainted = false;
    double command = 0, paint = 0, heldCommand = 0, heldPaint = 0;
    size_t pictureBytes = 0, heldBytes = 0;
    PaintCost windowPaint;
    {
        bench::Engine engine;
        if (engine.run(grid) < 0) return false;
        // The command, then the window shows the picture: it paints it once (grabbing paints
        // it whether or not the platform shows it).
        auto drawAndShow = [&](const char* text, bool* shown, size_t* bytes, double* commandSeconds,
                               double* paintSeconds) {
            const double t0 = bench::threadSeconds();
            engine.run(text);
            const double t1 = bench::threadSeconds();
            const QList<QMdiSubWindow*> subs = area->subWindowList();
            if (subs.isEmpty()) return;
            auto* graph = dynamic_cast<GraphWindow*>(subs.last()->widget());
            if (graph == nullptr) return;
            *shown = !graph->viewport()->grab().isNull();
            *bytes = pictureSize(graph);
            *commandSeconds = t1 - t0;
            *paintSeconds = bench::threadSeconds() - t1;
        };
        window = measure([&] { drawAndShow(fill, &painted, &pictureBytes, &command, &paint); });
        // The window's picture painted again both ways, into an image of the window's size.
        if (!area->subWindowList().isEmpty())
            if (auto* graph = dynamic_cast<GraphWindow*>(area->subWindowList().last()->widget());
                graph != nullptr && graph->data() != nullptr)
                windowPaint = paintBothWays(graph->data()->pictures(), graph->viewport()->size(), 5);
        // A short line over it, held: the window records its picture again with the line.
        held = measure([&] { drawAndShow("hold on; plot(1:3)", &heldPainted, &heldBytes, &heldCommand, &heldPaint); });
    }
    std::printf("fill3d of a 1000x1000 grid%s through the engine (CPU seconds)\n", random ? " of random heights" : "");
    std::printf("  no window                     %8.2f s    peak +%6.1f MB (process %6.1f MB)\n", none.seconds,
                none.peakMb, none.processMb);
    std::printf(
        "  in a graph window, painted    %8.2f s    peak +%6.1f MB (process %6.1f MB)   command %.2f s, "
        "paint %.2f s\n",
        window.seconds, window.peakMb, window.processMb, command, paint);
    printPaint("its picture painted again", windowPaint, 1, "s");
    std::printf("  the window's picture             %8.1f MB, %.0f bytes a cell\n", double(pictureBytes) / (1 << 20),
                double(pictureBytes) / (999.0 * 999.0));
    std::printf("  window ratios: time %.2f, peak memory %.2f (process %.2f)\n", window.seconds / none.seconds,
                window.peakMb / none.peakMb, window.processMb / none.processMb);
    const double pictureMb = double(pictureBytes) / (1 << 20);
    std::printf(
        "  hold on; plot(1:3) over it    %8.2f s    peak +%6.1f MB (process %6.1f MB)   command %.2f s, paint %.2f s, "
        "picture %.1f MB\n",
        held.seconds, held.peakMb, held.processMb, heldCommand, heldPaint, double(heldBytes) / (1 << 20));
    std::printf("  held plot ratios: time %.2f of the window's fill3d, peak rise %.2f pictures\n",
                held.seconds / window.seconds, held.peakMb / pictureMb);
    return painted && heldPainted && heldBytes > pictureBytes && windowPaint.differing == 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<double> z(static_cast<size_t>(n) * n);
    double zmin = 1e300, zmax = -1e300;
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            const double x = -3 + 6.0 * i / (n - 1), y = -3 + 6.0 * j / (n - 1);
            const double v = 3 * (1 - x) * (1 - x) * std::exp(-x * x - (y + 1) * (y + 1)) -
                             10 * (x / 5 - x * x * x - std::pow(y, 5)) * std::exp(-x * x - y * y) -
                             std::exp(-(x + 1) * (x + 1) - y * y) / 3;
            z[static_cast<size_t>(j) * n + i] = v;
            zmin = std::min(zmin, v), zmax = std::max(zmax, v);
        }
    std::vector<int> work(z.size());

    OneWindow window;
    GraphDriver driver(window, nullptr);
    plot::PlotState s;
    s.driver = toDriver;
    s.driverContext = &driver;
    const double placement[4] = {0, 0, 8000, 8000};
    auto begin = [&] {
        plot::plotSelectWindow(s, 1, 0, 0, placement);
        int status = 0;
        plot::plotInit(s, 0, &status);
        plot::plotSetPageMapping(s, 0, 15, 0, 10, 0, 0, 15, 10);
    };

    const double lines = bench::bestSeconds(3, [&] {
        begin();
        plot::plotSetViewport(s, 1, 13, 1, 8);
        plot::plotSetWorld(s, 1, n, zmin, zmax, 0, 0);
        std::vector<double> xs(n), ys(n);
        for (int i = 0; i < n; ++i) xs[static_cast<size_t>(i)] = i + 1;
        for (int j = 0; j < n; ++j) {
            for (int i = 0; i < n; ++i) ys[static_cast<size_t>(i)] = z[static_cast<size_t>(j) * n + i];
            plot::plotPolylineXY(s, xs.data(), ys.data(), n);
        }
        plot::plotEndPicture(s);
    });
    const numora::WmfPicture linePicture = window.picture;

    plot::ViewBox box;
    box.xmin = 1, box.xmax = n, box.ymin = 1, box.ymax = n, box.zmin = zmin, box.zmax = zmax;
    box.xAspect = 1, box.yAspect = 1, box.width = 15, box.height = 10;
    const double eye[3] = {8 * zmax, 135, 40};
    int meshStatus = 0;
    const double mesh = bench::bestSeconds(3, [&] {
        begin();
        meshStatus =
            plot::plotAxes3D(s, z.data(), n, work.data(), n, n, eye, box, "x", "y", "z", 0.3, plot::meshHiddenLines);
        plot::plotEndPicture(s);
    });
    const size_t meshBytes = window.picture.size();
    const numora::WmfPicture meshPicture = window.picture;

    const int levelCount = 11;
    std::vector<double> levels(levelCount);
    for (int k = 0; k < levelCount; ++k)
        levels[static_cast<size_t>(k)] = zmin + (k + 1) * (zmax - zmin) / (levelCount + 1);
    std::vector<int> bands(levelCount + 1);
    for (int k = 0; k <= levelCount; ++k) bands[static_cast<size_t>(k)] = 2 + k % 11;
    int fillStatus = 0;
    const double filled = bench::bestSeconds(3, [&] {
        begin();
        plot::ViewBox fb = box;
        fb.width = 9.8, fb.height = 9.8, fb.x0 = 2.5, fb.y0 = 0;
        plot::SurfaceRecord r;
        r.z = z.data();
        r.ld = n;
        r.work = work.data();
        r.nx = n;
        r.ny = n;
        r.view = eye;
        r.box = &fb;
        r.parts = plot::partFrame | plot::partSurfaceBands;
        for (int k = 0; k < 4; ++k) {
            r.bandColours[k] = bands.data();
            r.levelCounts[k] = levelCount;
            r.levels[k] = levels.data();
        }
        fillStatus = plot::plotSurface3D(s, r);
        plot::plotEndPicture(s);
    });

    // Each picture painted as a window of 800 by 600 pixels paints it.
    const QSize paintSize(800, 600);
    const PaintCost linePaint = paintBothWays({linePicture}, paintSize, 15);
    const PaintCost meshPaint = paintBothWays({meshPicture}, paintSize, 15);
    const PaintCost filledPaint = paintBothWays({window.picture}, paintSize, 15);

    std::printf("surface pictures of a %dx%d grid, recorded through the driver\n", n, n);
    std::printf("  2-D plot, one line per column %8.2f ms\n", lines * 1e3);
    std::printf("  mesh, hidden lines removed    %8.2f ms   ratio %.2f   (%zu picture bytes)\n", mesh * 1e3,
                mesh / lines, meshBytes);
    std::printf("  filled surface in bands       %8.2f ms   ratio %.2f   (%zu picture bytes)\n", filled * 1e3,
                filled / lines, window.picture.size());
    std::printf("painted into %dx%d pixels (CPU)\n", paintSize.width(), paintSize.height());
    printPaint("2-D plot", linePaint, 1e3, "ms");
    printPaint("mesh", meshPaint, 1e3, "ms");
    printPaint("filled surface", filledPaint, 1e3, "ms");
    const bool paintsAgree = linePaint.differing == 0 && meshPaint.differing == 0 && filledPaint.differing == 0;
    const bool windowOk = surfaceInWindow(argc, argv);
    return meshStatus == 0 && fillStatus == 0 && paintsAgree && windowOk ? 0 : 1;
}
