#pragma once
// ViewState - what the 3-D plots keep between their steps: the data box after
// its aspect factors, the eye and the projection rows, the grid the heights
// lie on, the fit of the projected picture into its page rectangle, the near
// and far grid edges that carry the box labels, the plane onto which 2-D
// drawing is mapped, and the installed fill routine. It lives inside the
// plotting state, so each engine has its own.

namespace plot {

struct PlotState;

// A fill routine: page points, with two work arrays of at least n doubles.
using FillFn = void (*)(PlotState& s, const double* x, const double* y, int n, double* dx, double* dy);

// The box of the data and the page rectangle the picture is fitted into.
struct ViewBox {
    double xmin = 0, xmax = 1, ymin = 0, ymax = 1, zmin = 0, zmax = 1;
    double xAspect = 0, yAspect = 0;
    double width = 1, height = 1, x0 = 0, y0 = 0;
};

struct ViewState {
    ViewBox box;
    double centre[3] = {};
    double eye[3] = {};
    double rowA[3] = {1, 0, 0}, rowB[3] = {0, 1, 0}, rowV[3] = {0, 0, 1};
    const double* z = nullptr;
    int ld = 0;
    int nx = 0, ny = 0;
    double fnx = 0, fny = 0, dx = 1, dy = 1, zScale = 1, zOffset = 0;
    double eyeGrid[3] = {};
    double halfStep = 0;
    double extXMin = 0, extXMax = 0, extYMin = 0, extYMax = 0;
    double fitScale = 1, fitX = 0, fitY = 0;
    int nearX = 1, farX = 1, nearY = 1, farY = 1;
    double tickX = 0, tickY = 0;
    double labelHeight = 0, labelWidth = 0;
    double lastX = 0, lastY = 0, savedX = 0, savedY = 0;
    double planeO[3] = {}, planeU[3] = {1, 0, 0}, planeV[3] = {0, 1, 0};
    FillFn fill = nullptr;  // null: the plain polygon fill
    // The colour the band fills selected last (-1: none yet), so runs of one band select once.
    int fillColour = -1;
    // Sight walk: code -1 (seen from below) counts as hidden.
    bool undersideHidden = false;
    // Mesh strokes: a visible stroke is open, so the next piece continues it.
    bool strokeOpen = false;
};

}  // namespace plot
