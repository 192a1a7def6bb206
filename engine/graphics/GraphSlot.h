#pragma once
// GraphSlot - what one of the sixteen graph windows keeps to draw itself
// again: plot kind, hold and autoscale, the series style in force, the window
// with its placement and title, the subplot layout with its pane table, the
// axis limits, the data of the last plot (with the heights and levels of a
// contour), the label texts and the options of the axis frame.

#include <array>
#include <cstdint>
#include <vector>

struct GraphSlot {
    // A column-major matrix of plot data.
    struct Data {
        std::vector<double> values;
        int rows = 0, cols = 0;
    };
    // A pane in percent of the page, x from the left and y from the bottom.
    struct Pane {
        int left = 0, right = 100, upper = 100, lower = 0;
    };

    int kind = 1;
    int hold = 0;
    // 1 once a plot has laid out axes in the slot's window; a held plot adds to them. A new,
    // closed or cleared window holds none, so a held plot into it lays them out first.
    int axesLaidOut = 0;
    int autoscale = 1;
    int square = 0;
    int markerOn = 0;
    int autoColor = 1;
    int color = 0;
    int lineStyle = 0;
    int marker = 0;
    int32_t window = 0;
    double placement[4] = {};  // left, top, right, bottom in 1/8000 of the parent's client area
    char title[30] = {};
    int cols = 1, rows = 1;
    int pane = 0;
    std::vector<Pane> panes{Pane{}};
    double xmin = 0, xmax = 1, ymin = 0, ymax = 1;
    Data x, y;
    char plotTitle[30] = {}, xLabel[30] = {}, yLabel[30] = {}, zLabel[30] = {};
    int gridOn = 0;
    int ticksOut = 0;
    int verticalGrid = 1, horizontalGrid = 1;
    int topTicks = 1, rightTicks = 1;
    int noXLabels = 0, noYLabels = 0;
    int xTight = 1, yTight = 1;
    int polar = 0;
    int logX = 0, logY = 0;
    // Contours and surfaces: the height matrix as the user gave it (x runs along its columns, y along
    // its rows), its range of drawable heights, the levels, the eye (distance, azimuth,
    // elevation), the target whose ratios stretch the box, and the part flags.
    Data z;
    double zmin = 0, zmax = 1;
    std::vector<double> levels;
    double eye[3] = {}, target[3] = {1, 1, 1};
    int style3d = 0;
};
