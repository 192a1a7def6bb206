#pragma once
// PlotState - everything the plotting library knows about the picture being
// drawn: the device it draws on (read from the driver), the mappings between
// world, page and device coordinates, the clip rectangle, the pen position,
// the line style with its dash pattern state, and the installable move and
// line routines. The library's routines read and write one state; each engine
// owns its own, so two engines plot at once without meeting. The state talks
// to the outside only through its driver function.

#include "engine/graphics/plot/ViewState.h"
#include "engine/graphics/plot/ContourLabelBuffer.h"

namespace plot {

struct PlotState;

// The drawing driver: an operation number and two arrays of doubles.
using DriverFn = void (*)(void* context, int op, double* x, double* y);
// A moveto or lineto routine: a page point.
using PointFn = void (*)(PlotState& s, double x, double y);
// Draws a marker of a kind and size at the current point (the text layer installs it).
using MarkerFn = void (*)(PlotState& s, int marker, double size);

void plotDefaultMoveTo(PlotState& s, double x, double y);
void plotDefaultLineTo(PlotState& s, double x, double y);

struct PlotState {
    DriverFn driver = nullptr;
    void* driverContext = nullptr;
    bool deviceOpened = false;

    // The device description.
    double deviceId = 0, pageWidth = 0, pageHeight = 0;
    double xResolution = 1, yResolution = 1;
    int colorCount = 0;
    int deviceFlags = 0;
    double xLimit = 0, yLimit = 0;

    // Page to device.
    double xScale = 1, yScale = 1, xOffset = 0, yOffset = 0;
    double rotationCos = 1, rotationSin = 0;
    double clipXMin = 0, clipXMax = 0, clipYMin = 0, clipYMax = 0;

    // Viewport (page) and world window.
    double viewX = 0, viewWidth = 0, viewY = 0, viewHeight = 0;
    double worldX = 0, worldXSpan = 0, worldY = 0, worldYSpan = 0;
    int xLog = 0, yLog = 0;
    double worldXMin = 0, worldXMax = 0, worldYMin = 0, worldYMax = 0;

    // Pen.
    double currentX = 0, currentY = 0;
    double lastX = 0, lastY = 0;
    int lastOutcode = 0;
    int penDown = 0;  // 0: the next stroke begins with a move; -1: the pen stands at its start

    // Line style and dashing.
    int lineStyle = 1;
    int dashRestart = 1;
    int dashPhase = 1;
    double dashRemaining = 0;
    double dashTable[5][4] = {};

    // Text defaults the device opening sets (used by the text layer).
    double charSize = 0, charAngle = 0;

    // Text: glyph unit (page units per font grid step), turning, and where the glyph being drawn is anchored.
    double glyphUnit = 0.025;
    double textCos = 1, textSin = 0;
    double originX = 0, originY = 0;

    // Label metrics of the axes: character height and width, tick length (page units).
    double labelHeight = 0, labelWidth = 0, tickLength = 0;
    // Axis colours: the plot title, then per axis (x, y, z) line, grid, title, tick labels and five tick kinds.
    int titleColor = 1;
    int axisColors[3][9] = {{1, 1, 1, 1, 2, 6, 7, 5, 4}, {1, 1, 1, 1, 2, 6, 7, 5, 4}, {1, 1, 1, 1, 2, 6, 7, 5, 4}};

    // The labelled contour tracer's run of points waiting to be drawn.
    ContourLabelBuffer contourLabels;

    PointFn moveTo = plotDefaultMoveTo;
    PointFn lineTo = plotDefaultLineTo;
    MarkerFn marker = nullptr;

    // The 3-D view the surface and mesh plots work in.
    ViewState view3d;
};

// A saved clip rectangle.
struct ClipSave {
    double xMin = 0, xMax = 0, yMin = 0, yMax = 0;
};

}  // namespace plot
