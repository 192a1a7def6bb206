#pragma once
// GraphDriver - the one device all plotting draws through. Each operation
// comes as a number with two arrays of doubles (page units in, results out in
// x[]), and the driver turns it into drawing on the current graph window and,
// with identical calls, into the recording that becomes the window's picture.
// Lines are batched into polylines of 25 points; page points map onto the
// logical plane; pens and brushes come from the palette. The driver also
// decides where a window comes from: the one already selected, one the host
// answers through the graph-window service, or a new MDI child.
//
// One driver belongs to one engine (its current window, palette and drawing
// state are that engine's) and runs on that engine's thread.

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "engine/graphics/GraphNumbers.h"
#include "engine/graphics/GraphPalette.h"
#include "platform/gdi/DrawContext.h"

class GraphWindowService;
struct ModuleApi;
namespace numora {
class WmfRecorder;
}

class GraphDriver {
public:
    // services may be null (no engine: no host windows are asked for).
    GraphDriver(GraphWindowService& windows, ModuleApi* services);
    ~GraphDriver();
    GraphDriver(const GraphDriver&) = delete;
    GraphDriver& operator=(const GraphDriver&) = delete;

    // Runs one operation; x and y must hold what the operation reads and writes
    // (x at least 9 values for operation 2, 8 for operations 7 and 9). Unknown operations are ignored.
    void operation(int op, double* x, double* y);

    int32_t currentWindow() const { return current_; }
    GraphPalette& palette() { return palette_; }
    // True while a picture is being recorded for the window.
    bool drawing(int32_t window) const { return drawings_.count(window) != 0; }

private:
    struct Drawing;

    void selectWindow(double* x);
    void beginPicture(int32_t window);
    void endPicture();
    void moveTo(double x, double y);
    void drawTo(double x, double y);
    void setColor(double index);
    void polygon(int n, const double* x, const double* y);
    void getInput(double* x);
    void deviceInfo(double* x) const;
    void flush(Drawing& d);
    Drawing* currentDrawing();

    GraphWindowService& windows_;
    ModuleApi* services_;
    GraphPalette palette_;
    int32_t current_ = 0;
    std::map<int32_t, std::unique_ptr<Drawing>> drawings_;
};
