#pragma once
// PlotAxes - places a plot on the page and draws its 2-D frame: the viewport
// of a pane with room for labels, round tick values for linear and decade
// axes (limits widened to ticks), axis lines, ticks, tick labels with one
// exponent label per axis, minor decade ticks, grid lines and titles. The
// graphics commands call it when they begin a drawing.

#include "engine/graphics/plot/PlotState.h"

namespace plot {

// Frame flag bits of plotAxes2D.
enum AxesFlag : int {
    axesLogX = 0x1,
    axesLogY = 0x2,
    axesGridX = 0x4,
    axesGridY = 0x8,
    axesTightX = 0x10,
    axesTightY = 0x20,
    axesTopTicks = 0x40,
    axesRightTicks = 0x80,
    axesKeepLimits = 0x100,
    axesNoXLabels = 0x200,
    axesNoYLabels = 0x400,
    axesBottomAgain = 0x800,
    axesLeftAgain = 0x1000,
    axesNoTitle = 0x2000,
    axesNoXAxis = 0x4000,
    axesNoYAxis = 0x8000,
    axesXTitleReversed = 0x10000,
    axesYTitleReversed = 0x20000,
};

// Label flag bits of the tick and title routines.
enum LabelFlag : int {
    labelsOn = 0x1,
    labelsOtherSide = 0x2,
    labelsSkipLow = 0x4,
    labelsSkipMiddle = 0x8,
    labelsSkipHigh = 0x10,
    labelsReversed = 0x20,
};

// Ticks past this many on one axis are not drawn; only absurd input reaches it.
constexpr int maxTicks = 1000;

double plotSetLabelMetrics(PlotState& s, double h, double t);
int plotMaxLabelChars();
// A pane in percent of the device page (bottom below top), with label height and tick length.
void plotLayoutPane(PlotState& s, double left, double right, double bottom, double top, double h, double t);
void plotLayoutViewport(PlotState& s, double x0, double x1, double y0, double y1, double h, double t);

void plotLinearTicks(double a, double b, int maxCount, int tight, int keep, double* lo, double* hi, double* first,
                     double* last, double* step, int* exponent);
void plotLogTicks(double a, double b, int maxCount, double* lo, double* hi, double* step);
bool plotIsMultiple(double v, double m);

void plotXTicksLinear(PlotState& s, double y, double tickLen, double xlo, double xhi, double first, double last,
                      double step, int exponent, int labelFlags);
void plotYTicksLinear(PlotState& s, double x, double tickLen, double ylo, double yhi, double first, double last,
                      double step, int exponent, int labelFlags, int* widest);
void plotXTicksLog(PlotState& s, double y, double tickLen, double lo, double hi, double step, int labelFlags);
void plotYTicksLog(PlotState& s, double x, double tickLen, double lo, double hi, double step, int labelFlags,
                   int* widest);
void plotXGrid(PlotState& s, int style, double ylo, double yhi, double first, double last, double step);
void plotYGrid(PlotState& s, int style, double xlo, double xhi, double first, double last, double step);
void plotXTitle(PlotState& s, double xlo, double xhi, double y, const char* text, int labelFlags);
void plotYTitle(PlotState& s, double x, double ylo, double yhi, const char* text, int widest, int labelFlags);
void plotPlotTitle(PlotState& s, double xmid, double ytop, const char* text, int topTicks);

void plotAxes2D(PlotState& s, double xmin, double xmax, double ymin, double ymax, const char* xtitle,
                const char* ytitle, const char* title, int flags);
// Ten circles about the world origin, out to the larger of xmax and ymax, in colour 6.
void plotPolarGrid(PlotState& s, double xmin, double xmax, double ymin, double ymax);

}  // namespace plot
