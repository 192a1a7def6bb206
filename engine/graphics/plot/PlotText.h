#pragma once
// PlotText - the stroke font, text size and angle, the label formatters of
// the axes and the twelve plot markers. Text is drawn as lines through the
// installed moveto and lineto routines, so it is scaled, turned, clipped and
// recorded like any other line of a picture.

#include <cstddef>

#include "engine/graphics/plot/PlotState.h"

namespace plot {

// Glyph unit = size / 12; the text turns counter-clockwise by degrees.
void plotSetTextSizeAngle(PlotState& s, double size, double degrees);
// A glyph grid point relative to the character origin, in page units.
void plotGlyphPoint(const PlotState& s, double gx, double gy, double* px, double* py);
// Strokes one character at the origin and moves to the next character origin.
void plotStrokeChar(PlotState& s, int code);
// Draws a string from the current point, solid; ends at the text's end on its baseline.
void plotText(PlotState& s, const char* text);
// Draws a string turned half a turn within the box the upright text would take.
void plotTextReversed(PlotState& s, const char* text);

double plotCharHeightUnits();
double plotCharAdvanceUnits();
double plotCharWidthUnits();
double plotCharHeight(const PlotState& s);
double plotTextWidth(const PlotState& s, int n);
double plotCharInkWidth(const PlotState& s, double height);
double plotCharAdvanceFor(const PlotState& s, double height);
double plotTextAdvance(const PlotState& s, const char* text);

// Marker k (1 to 12) of the given size at the current point; the pen ends where it started.
void plotMarker(PlotState& s, int marker, double size);

// Label formatters; size is the buffer's size (at least 16 bytes are enough for any value).
void plotFormatInt(long value, char* buffer, size_t size);
void plotFormatScaled(long mantissa, int exponent, char* buffer, size_t size, int* needsExponent);
void plotLogLabel(int exponent, char* buffer, size_t size);

}  // namespace plot
