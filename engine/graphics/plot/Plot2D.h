#pragma once
// Plot2D - the lowest layer of the plotting library: coordinate transforms,
// viewport and world window, the pen, clipping to the device rectangle,
// dashed lines, colour and line style, polylines, marker series, polygon fill
// and the end of a picture, all issued as driver operations on a PlotState.
// It also holds the three routines by which the graphics open the device,
// select a window and read graphic input.

#include "engine/graphics/plot/PlotState.h"

namespace plot {

// Driver operations the library issues.
enum DriverOp {
    opOpen = 1,
    opSelectWindow = 2,
    opMove = 3,
    opDraw = 4,
    opEndPicture = 5,
    opDeviceInfo = 7,
    opSetColor = 8,
    opGetInput = 9,
    opPolygon = 1024,
};

// Opens the device: the first time issues operation 1 with the instance; then
// reads the device description and resets the state. status: 0, or 2 when the
// device is not there.
void plotInit(PlotState& s, double instance, int* status);
// Selects or creates the window; placement is left, top, right, bottom in 1/8000.
double plotSelectWindow(PlotState& s, double window, double hold, double slot, const double placement[4]);
// Waits for input; with mode nonzero x and y become fractions of the window.
void plotGetInput(PlotState& s, double window, double* x, double* y, double* mode, double* reserved);

void plotSetPageMapping(PlotState& s, double x0, double x1, double y0, double y1, double dx, double dy, double dw,
                        double dh);
void plotSetPageMappingTurned(PlotState& s, double x0, double x1, double y0, double y1, double dx, double dy, double dw,
                              double dh);
double plotDeviceWidth(const PlotState& s);
double plotDeviceHeight(const PlotState& s);
void plotPageToDevice(const PlotState& s, double x, double y, double* dx, double* dy);
void plotDeviceToPage(const PlotState& s, double dx, double dy, double* x, double* y);

void plotSetViewport(PlotState& s, double x0, double width, double y0, double height);
double plotViewportHeight(const PlotState& s);
void plotSetViewportHeight(PlotState& s, double height);
void plotSetWorld(PlotState& s, double xmin, double xmax, double ymin, double ymax, int xlog, int ylog);
void plotSetWorldX(PlotState& s, double xmin, double xmax, int xlog);
void plotSetWorldY(PlotState& s, double ymin, double ymax, int ylog);
void plotGetWorldX(const PlotState& s, double* xmin, double* xmax);
void plotWorldToPage(const PlotState& s, double x, double y, double* px, double* py);
void plotPageToWorld(const PlotState& s, double px, double py, double* x, double* y);

void plotMoveTo(PlotState& s, double x, double y);
void plotLineTo(PlotState& s, double x, double y);
PointFn plotSwapMoveTo(PlotState& s, PointFn routine);
PointFn plotSwapLineTo(PlotState& s, PointFn routine);

int plotOutcode(const PlotState& s, double dx, double dy);
void plotClipLine(PlotState& s, double x0, double y0, double x1, double y1, int code0, int code1);
void plotDashedLine(PlotState& s, double x0, double y0, double x1, double y1);

void plotSelectColor(PlotState& s, int index, int* status);
void plotSetLineStyle(PlotState& s, int style);
void plotClipToViewport(PlotState& s, ClipSave* save);
void plotRestoreClip(PlotState& s, const ClipSave& save);

void plotPolylineY(PlotState& s, double x0, double x1, const double* y, int n);
void plotPolylineYMarked(PlotState& s, double x0, double x1, const double* y, int n, int marker, double size, int k);
void plotPolylineXY(PlotState& s, const double* x, const double* y, int n);
void plotMarkersXY(PlotState& s, const double* x, const double* y, int n, int marker, double size);
void plotFillPolygon(PlotState& s, const double* x, const double* y, int n, double* dx, double* dy);
void plotEndPicture(PlotState& s);

double plotRoundToInt(double v);
double plotQuantizeLength(const PlotState& s, double length);

// Dash elements one segment may step through; past that the segment ends as if
// its last element reached its end point. A
// segment is at most the device diagonal long after clipping, so only
// non-finite or absurd input reaches the cap.
constexpr int maxDashSteps = 100000;

}  // namespace plot
