// Contour pictures: the contour picture of a 200 x 200 surface (11 levels, as
// the command draws with the default palette) recorded through the drawing
// driver, beside the 2-D line plot of the same matrix (200 series of 200
// points) recorded the same way, measured in the same run. Both pictures
// include the frame, and the contour includes turning the matrix into the
// tracer's grid.
#include <cmath>
#include <cstdio>
#include <vector>

#include "BenchSupport.h"
#include "OneWindow.h"
#include "engine/graphics/GraphDriver.h"
#include "engine/graphics/GraphWindowService.h"
#include "engine/graphics/HeightGrid.h"
#include "engine/graphics/plot/Plot2D.h"
#include "engine/graphics/plot/PlotAxes.h"
#include "engine/graphics/plot/PlotContour.h"

namespace {

constexpr int rows = 200, cols = 200;

}  // namespace

int main() {
    // Column-major heights: two bumps and a ripple, so every level has several lines.
    std::vector<double> z(static_cast<size_t>(rows) * cols);
    for (int c = 0; c < cols; ++c)
        for (int r = 0; r < rows; ++r) {
            const double x = c / 20.0 - 5, y = r / 20.0 - 5;
            z[static_cast<size_t>(c) * rows + r] = std::exp(-(x - 2) * (x - 2) - y * y) +
                                                   0.8 * std::exp(-(x + 2) * (x + 2) - (y - 1) * (y - 1)) +
                                                   0.1 * std::sin(3 * x) * std::cos(2 * y);
        }
    double lo = z[0], hi = z[0];
    for (double v : z) lo = std::min(lo, v), hi = std::max(hi, v);

    OneWindow window;
    GraphDriver driver(window, nullptr);
    plot::PlotState s;
    s.driver = [](void* context, int op, double* x, double* y) {
        static_cast<GraphDriver*>(context)->operation(op, x, y);
    };
    s.driverContext = &driver;
    const double placement[4] = {0, 0, 8000, 8000};
    auto begin = [&](double y0, double y1) {
        plot::plotSelectWindow(s, 0, 0, 0, placement);
        int status = 0;
        plot::plotInit(s, 1, &status);
        const double W = plot::plotDeviceWidth(s), H = plot::plotDeviceHeight(s);
        plot::plotSetPageMapping(s, 0, W, 0, H, 0, 0, W, H);
        plot::plotLayoutPane(s, 0, 100, 0, 100, 0.35, -0.2);
        plot::plotAxes2D(s, 1, cols, y0, y1, " ", " ", " ", plot::axesTightX | plot::axesTightY);
    };

    std::vector<double> xs(rows);
    for (int r = 0; r < rows; ++r) xs[static_cast<size_t>(r)] = r + 1;
    size_t plotBytes = 0, contourBytes = 0;
    const double plotted = bench::bestSeconds(5, [&] {
        begin(lo, hi);
        for (int c = 0; c < cols; ++c) {
            int status = 0;
            plot::plotSelectColor(s, 1 + c % 11, &status);
            plot::plotPolylineXY(s, xs.data(), z.data() + static_cast<size_t>(c) * rows, rows);
        }
        plot::plotEndPicture(s);
        plotBytes = window.picture.size();
    });

    std::vector<double> levels(11);
    for (int k = 0; k < 11; ++k) levels[static_cast<size_t>(k)] = lo + (hi - lo) * k / 10;
    const double contoured = bench::bestSeconds(5, [&] {
        begin(1, rows);
        HeightGrid grid;
        grid.assign(z.data(), rows, cols);
        plot::plotContourB(s, grid.data(), grid.ld(), grid.nx(), grid.ny(), 1, cols, 1, rows, 11, levels.data(), 1);
        plot::plotEndPicture(s);
        contourBytes = window.picture.size();
    });

    std::printf("contour pictures of a %d x %d surface, recorded through the driver\n", rows, cols);
    std::printf("  plot, %d series of %d points %8.2f ms   (%zu bytes)\n", cols, rows, plotted * 1e3, plotBytes);
    std::printf("  contour, 11 levels           %8.2f ms   ratio %.2f   (%zu bytes)\n", contoured * 1e3,
                contoured / plotted, contourBytes);
    return contourBytes > 0 && plotBytes > 0 ? 0 : 1;
}
