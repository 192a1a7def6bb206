/*
 * Carries out the graphics commands: dispatch looks a command number up in a table built from
 * GraphicsCommands.def, checks the input count against the row's limits and calls the row's
 * handler with a CommandCells for its results, forwarding picture and eigen rows to
 * PictureCommands and EigenCommands. Each graph window has a GraphSlot in slots_ holding its
 * window, placement, title, subplot panes, limits, options and data. current_, window_, mode_,
 * rotation_ and keepContent_ choose the slot and window a drawing goes to. A drawing command calls
 * selectTarget, stores its data in the slot, then beginDrawing, the plot library calls and
 * endDrawing, in that order. Errors go through raiseText, which sets failed_ so loops such as
 * plotBody's stop.
 */
#include "engine/graphics/GraphCommands.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "engine/core/ErrorMessages.h"
#include "engine/core/ModuleApi.h"
#include "engine/core/SymbolEntry.h"
#include "engine/graphics/ArrayArg.h"
#include "engine/graphics/GraphPalette.h"
#include "engine/graphics/CommandCells.h"
#include "engine/graphics/EigenCommands.h"
#include "engine/graphics/GraphWindowService.h"
#include "engine/graphics/PictureCommands.h"
#include "engine/graphics/plot/Plot2D.h"
#include "engine/graphics/plot/PlotAxes.h"
#include "engine/graphics/plot/PlotText.h"
#include "platform/system/MessageBox.h"
#include "engine/graphics/plot/PlotAxes3D.h"
#include "engine/graphics/plot/PlotContour.h"
#include "engine/graphics/plot/PlotSurface.h"
#include "engine/graphics/plot/PlotView3D.h"

namespace {

// Indexed by the argKind constants below; the texts with %d take the number that raiseArgError
// passes.
const char* const argErrorTexts[] = {
    "Too many input arguments (max nargin=%d) ",
    "Too few input arguments (min nargin=%d) ",
    "",
    "Argument Size Mismatch ",
    "%d arguments are required ",
    "Data type - expecting real array ",
    "Data type - expecting string ",
    "Data type ",
    "Argument error ",
};

// Positions in argErrorTexts; raiseArgError falls back to an empty text for any other value.
constexpr int argKindTooMany = 0;
constexpr int argKindTooFew = 1;
constexpr int argKindSize = 3;
constexpr int argKindCount = 4;
constexpr int argKindReal = 5;
constexpr int argKindString = 6;
constexpr int argKindType = 7;
constexpr int argKindArgument = 8;
// Characters of a text argument the commands read.
constexpr int textLimit = 89;
// Characters a label or window title keeps.
constexpr int labelLimit = 29;
// Frame kinds of a drawing: what of the axis frame it draws.
constexpr int frameAxes = 0, frameGrid = 1, frameXLabel = 2, frameYLabel = 3, frameZLabel = 4, frameTitle = 5,
              frameNone = 6;

// A double as a count or index, for values a command truncates; values past any
// count (and NaN) read as -1 or the largest int so range tests refuse them.
int truncated(double v) {
    // Examples: 2.7 gives 2, -2.7 gives -2, 1e10 gives 2147483647 and NaN gives -1.
    if (std::isnan(v)) return -1;
    if (v >= 2147483647.0) return 2147483647;
    if (v <= -2147483648.0) return -2147483647 - 1;
    return static_cast<int>(std::trunc(v));
}

// Limits a frame can be drawn with: a pair that is not finite falls back to 0..1
// (1..10 on a logarithmic axis). Any finite pair is kept whole, however wide: the axes
// measure a span too wide for a double in halves.
void frameLimits(double* lo, double* hi, bool log) {
    // Either bound not finite replaces both, so a NaN xmin with a finite xmax still gives 0..1.
    if (!std::isfinite(*lo) || !std::isfinite(*hi)) {
        *lo = log ? 1 : 0;
        *hi = log ? 10 : 1;
    }
}

// The drawable range of heights: finite and above the missing-value mark. False when none is.
bool heightRange(const std::vector<double>& z, double* lo, double* hi) {
    // Values that plotHeightValid rejects are skipped; with none left both ends are set to 0 and
    // the answer is false.
    bool any = false;
    for (const double v : z) {
        if (!plot::plotHeightValid(v)) continue;
        if (!any || v < *lo) *lo = v;
        if (!any || v > *hi) *hi = v;
        any = true;
    }
    if (!any) *lo = *hi = 0;
    return any;
}

// A range the box can span: a flat one is widened about its value, one too wide for a
// double is narrowed.
void widenRange(double* lo, double* hi) {
    // A span that overflows, such as -1e308..1e308, is clipped to -1e307..1e307, so the span 2e307
    // is finite again.
    if (!std::isfinite(*hi - *lo)) {
        *lo = std::max(*lo, -1e307);
        *hi = std::min(*hi, 1e307);
    }
    const double scale = std::max(std::fabs(*lo), std::fabs(*hi));
    // A span no wider than 1e-14 of the larger magnitude counts as flat: 5..5 becomes 4.95..5.05,
    // and 0..0 becomes -1..1.
    if (*hi - *lo <= scale * 1e-14) {
        const double d = scale > 0 ? scale * 0.01 : 1;
        *lo -= d;
        *hi += d;
    }
}

}  // namespace

// engine_ is the context handed back to every service call; with null services it stays null and
// every service call is skipped.
GraphCommands::GraphCommands(ModuleApi* services, plot::PlotState& plot, GraphWindowService& windows,
                             GraphPalette* palette)
    : services_(services),
      engine_(services != nullptr ? services->context : nullptr),
      plot_(plot),
      windows_(windows),
      palette_(palette) {
    for (int k = 0; k < slotCount; ++k) {
        GraphSlot& s = slots_[k];
        // Each slot sits 0.02 further along in every corner than the one before; slot 0 spans
        // 4400..7200 across and 800..4800 up in placement units.
        s.placement[0] = std::trunc((0.55 + 0.02 * k) * 8000);
        s.placement[1] = std::trunc((0.10 + 0.02 * k) * 8000);
        s.placement[2] = std::trunc((0.90 + 0.02 * k) * 8000);
        s.placement[3] = std::trunc((0.60 + 0.02 * k) * 8000);
        // Default titles run Graph 1, Graph 2 and so on.
        std::snprintf(s.title, sizeof s.title, "Graph %d", k + 1);
    }
    // resetSlot works on cur(), the slot current_ names, so only that slot gets the reset here.
    resetSlot();
}

// The dispatch table: one row per command of the list, in number order.
struct GraphCommands::Handlers {
// Each handler named in the list becomes a constant member pointer of one Handler type: a plain
// method, a picture<> wrapper around a PictureCommands member or an eigen<> wrapper around an
// EigenCommands member.
#define GRAPHICS_METHOD(handler) static constexpr Handler handler = &GraphCommands::handler;
#define GRAPHICS_PICTURE(handler) static constexpr Handler handler = &GraphCommands::picture<&PictureCommands::handler>;
#define GRAPHICS_EIGEN(handler) static constexpr Handler handler = &GraphCommands::eigen<&EigenCommands::handler>;
#include "engine/graphics/GraphicsCommands.def"
};

// Row k holds the handler, the argument handed to it, the fewest and most inputs and the most
// results, in the list's order.
const GraphCommands::Row GraphCommands::rows_[commandCount] = {
#define GRAPHICS_COMMAND(number, word, name, handler, argument, fewest, most, results) \
    {Handlers::handler, argument, fewest, most, results},
#include "engine/graphics/GraphicsCommands.def"
};

// Names in command-number order, ended by a null entry so the array can be walked without a count.
const char* const GraphCommands::names[commandCount + 1] = {
#define GRAPHICS_COMMAND(number, word, name, ...) name,
#include "engine/graphics/GraphicsCommands.def"
    nullptr,
};

namespace {

// The list's numbers are the rows' positions: a line out of order or missing fails here.
constexpr bool numbersInOrder() {
    int next = 0;
#define GRAPHICS_COMMAND(number, ...) \
    if (number != next++) return false;
#include "engine/graphics/GraphicsCommands.def"
    // The number of lines must also equal commandCount, so the table has one row per command.
    return next == GraphCommands::commandCount;
}
static_assert(numbersInOrder(), "the command list runs 0, 1, 2, ... without gaps");

}  // namespace

void GraphCommands::dispatch(int command, int* outCount, SymbolEntry** outs, int inCount, SymbolEntry** ins) {
    // failed_ covers one call: handlers and plotBody read it to stop after an error raised beneath
    // them.
    failed_ = false;
    // Results the caller asked for; none is filled until a command fills it.
    const int asked = outCount != nullptr && outs != nullptr ? std::max(*outCount, 0) : 0;
    // The reported count starts at 0, so a command that fails or returns early reports no results.
    if (outCount != nullptr) *outCount = 0;
    // An unknown command number returns without raising any error.
    if (command < 0 || command >= commandCount) return;
    // A null ins is treated as no inputs, so handlers, which read ins only below inCount, see
    // none.
    if (inCount < 0 || ins == nullptr) inCount = 0;
    const Row& row = rows_[command];
    if (!inputsWithin(row.fewestInputs, row.mostInputs, inCount)) return;
    // The cells never offer more results than the row allows: asking for 3 from a row allowing 1
    // gives cells for 1.
    CommandCells cells(services_, std::min(asked, row.mostResults), outCount, outs);
    (this->*row.handler)(cells, row.argument, inCount, ins);
}

// Raises with the bound in the text, for example "Too few input arguments (min nargin=2) ", and
// answers false.
bool GraphCommands::inputsWithin(int fewest, int most, int inCount) {
    if (inCount < fewest) {
        raiseArgError(argKindTooFew, fewest);
        return false;
    }
    if (inCount > most) {
        raiseArgError(argKindTooMany, most);
        return false;
    }
    return true;
}

// The PictureCommands lives only for this call, built on this object and the call's cells.
template <void (PictureCommands::*command)(int, SymbolEntry**)>
void GraphCommands::picture(CommandCells& cells, int, int inCount, SymbolEntry** ins) {
    (PictureCommands(*this, cells).*command)(inCount, ins);
}

// A new EigenCommands is built on the call's cells for each call.
template <void (EigenCommands::*command)(int, SymbolEntry**)>
void GraphCommands::eigen(CommandCells& cells, int, int inCount, SymbolEntry** ins) {
    (EigenCommands(cells).*command)(inCount, ins);
}

// Runs another command chosen by the first input's number, with the remaining inputs as its own; a
// non-array, empty or non-finite first input does nothing.
void GraphCommands::replot(CommandCells& cells, int, int inCount, SymbolEntry** ins) {
    if (inCount < 1) return;
    const Arg a = argOf(ins[0]);
    if (!a.isArray || a.count() == 0 || !std::isfinite(a.data[0])) return;
    // The chosen command is asked for as many results as this call was.
    int count = cells.asked();
    // Going through dispatch again resets failed_ and checks the chosen row's input limits; count
    // comes back as the results that command filled, and the outer cells then report that count.
    dispatch(truncated(a.data[0]), &count, cells.outs(), inCount - 1, ins + 1);
    cells.setFilled(count);
}

GraphCommands::Arg GraphCommands::argOf(SymbolEntry* cell) const { return CellArg::read(services_, cell); }

// A kind outside the table formats the empty text; number fills the %d of texts that have one.
void GraphCommands::raiseArgError(int kind, int number) {
    char text[96];
    const char* format = kind >= 0 && kind < static_cast<int>(std::size(argErrorTexts)) ? argErrorTexts[kind] : "";
    std::snprintf(text, sizeof text, format, number);
    raiseText(text);
}

void GraphCommands::raiseText(const char* text) {
    // failed_ is set even when no raiseError service is present, so loops that test it still stop.
    failed_ = true;
    if (services_ != nullptr && services_->raiseError != nullptr) services_->raiseError(engine_, errorWithDetail, text);
}

// Case-sensitive substring test over at most the first textLimit characters; codes 1..255 become
// their characters and others blanks, so "ON" is found in "TURN ON" but not in "on".
bool GraphCommands::contains(const Arg& text, const char* word) {
    if (!text.isArray || text.data == nullptr) return false;
    std::string s;
    const int n = std::min(text.count(), textLimit);
    for (int i = 0; i < n; ++i) {
        const double c = text.data[i];
        s.push_back(c >= 1 && c < 256 ? static_cast<char>(static_cast<int>(c)) : ' ');
    }
    return s.find(word) != std::string::npos;
}

// --- slot state ---

void GraphCommands::resetSlot() {
    // Clears the labels and the per-plot options but keeps the window, placement, title, subplot
    // layout, hold, limits and autoscale.
    GraphSlot& s = cur();
    s.plotTitle[0] = s.xLabel[0] = s.yLabel[0] = s.zLabel[0] = '\0';
    s.polar = s.logX = s.logY = 0;
    s.verticalGrid = s.horizontalGrid = 1;
    s.topTicks = s.rightTicks = 1;
    s.noXLabels = s.noYLabels = 0;
    s.xTight = s.yTight = 1;
    s.gridOn = 0;
    s.ticksOut = 0;
    s.markerOn = 0;
    s.autoColor = 1;
    s.color = 0;
    s.lineStyle = 0;
}

// Steps the pane round the layout: with 2 x 2 panes it runs 0, 1, 2, 3, then 0 again.
void GraphCommands::nextPane() {
    GraphSlot& s = cur();
    const int total = s.rows * s.cols;
    s.pane = total < 1 ? 0 : (s.pane + 1) % total;
    // Content is kept on any pane past the first, or while held; selectTarget and plotSelectWindow
    // read this flag.
    keepContent_ = (s.pane != 0 || s.hold) ? 1 : 0;
}

// pane is 1-based and stored as the pane before it, since nextPane steps before drawing: 2 x 2
// with pane 1 stores (4 + 1 - 2) % 4 = 3, which the next step turns into 0. A pane of 0 or below
// acts as 1.
void GraphCommands::setSubplot(int rows, int cols, int pane, GraphSlot& slot) {
    const int m = std::max(rows, 1), n = std::max(cols, 1), total = m * n;
    slot.pane = (total + std::max(pane, 1) - 2) % total;
    // The same layout keeps its panes; content is kept when a pane past the first is chosen.
    if (slot.rows == m && slot.cols == n) {
        keepContent_ = pane >= 2 ? 1 : 0;
        return;
    }
    slot.rows = m;
    slot.cols = n;
    slot.panes.assign(static_cast<size_t>(total), GraphSlot::Pane{});
    // Panes are in percent of the page with integer division, so 3 columns are 33 wide each and
    // the strip from 99 to 100 is left over.
    const int w = 100 / n, h = 100 / m;
    for (int r = 0; r < m; ++r)
        for (int c = 0; c < n; ++c) {
            GraphSlot::Pane& p = slot.panes[static_cast<size_t>(r * n + c)];
            p.left = c * w;
            p.right = p.left + w;
            // Row 0 is the top one: with 2 rows, row 0 spans 50..100 and row 1 spans 0..50.
            p.lower = (m - 1 - r) * h;
            p.upper = p.lower + h;
        }
    keepContent_ = 0;
}

// Called once by each drawing command before it stores its data. When content is kept the current
// slot stays; otherwise mode 1 (Normal, set by gwsel) moves to the next slot of the rotation,
// which takes on the old slot's layout and limits, and mode 0 keeps current_, wrapped into the
// rotation.
int GraphCommands::selectTarget() {
    nextPane();
    if (keepContent_) return current_;
    const int before = current_;
    // With rotation 3 and current_ 2, mode 1 moves to slot 0.
    current_ = mode_ == 1 ? (current_ + 1) % rotation_ : current_ % rotation_;
    window_ = cur().window;
    if (mode_ == 1) {
        const GraphSlot& old = slots_[before];
        GraphSlot& s = cur();
        // Pane 0 stores the last pane, so the nextPane below lands on pane 0 of the new slot.
        setSubplot(old.rows, old.cols, 0, s);
        s.xmin = old.xmin;
        s.xmax = old.xmax;
        s.ymin = old.ymin;
        s.ymax = old.ymax;
        s.autoscale = old.autoscale;
        // Limits set by axis turn the new slot's autoscale off once; the flag is then cleared.
        if (axisFixed_) {
            s.autoscale = 0;
            axisFixed_ = 0;
        }
        nextPane();
    }
    return current_;
}

void GraphCommands::setHold(int flag) {
    // Releasing hold turns autoscale back on, so the next plot sets its limits from its data.
    cur().hold = flag != 0 ? 1 : 0;
    if (!cur().hold) cur().autoscale = 1;
}

void GraphCommands::setLimits(double x0, double x1, double y0, double y1) {
    GraphSlot& s = cur();
    s.xmin = x0;
    s.xmax = x1;
    s.ymin = y0;
    s.ymax = y1;
}

// Widens the limits to cover the new ranges as well, for the groups after the first in plotBody.
void GraphCommands::growLimits(double x0, double x1, double y0, double y1) {
    GraphSlot& s = cur();
    s.xmin = std::min(s.xmin, x0);
    s.xmax = std::max(s.xmax, x1);
    s.ymin = std::min(s.ymin, y0);
    s.ymax = std::max(s.ymax, y1);
}

bool GraphCommands::addsToAxes() const {
    const GraphSlot& s = cur();
    // True only when held, the slot's axes were drawn and its window is still live; beginDrawing
    // then skips the frame and the drawing adds to the axes already there.
    return s.hold && s.axesLaidOut && s.window != 0 && windows_.isLiveWindow(s.window);
}

void GraphCommands::beginDrawing(int frameKind) {
    GraphSlot& s = cur();
    // Asked before the window is chosen: the window that takes the place of one closed
    // holds no axes.
    const bool adds = addsToAxes();
    // The slot records whatever window plotSelectWindow answers, and the caption and focus follow
    // it.
    window_ = static_cast<int32_t>(plot::plotSelectWindow(plot_, window_, keepContent_, current_, s.placement));
    int status = 0;
    plot::plotInit(plot_, 0, &status);
    s.window = window_;
    if (window_ != 0) {
        windows_.focusWindow(window_);
        windows_.setCaption(window_, s.title);
    }
    // The frame is drawn in colour 0 and style 0; the series' colour and style are saved first and
    // set again after the frame.
    const int color = s.color, style = s.lineStyle;
    if (!adds) {
        s.color = 0;
        s.lineStyle = 0;
        drawFrame(frameKind);
        // Only the plain axes frame marks the axes as laid out; grid and label parts drawn over
        // them do not.
        if (frameKind == frameAxes) s.axesLaidOut = 1;
    }
    setSeriesColor(color);
    setSeriesStyle(style);
}

void GraphCommands::endDrawing() { plot::plotEndPicture(plot_); }

// Maps the whole device one to one, then narrows the mapping by the slot's kind: kind 5 to the
// pane, 6 and 7 to a centred square, 1 to 4 through plotLayoutPane, and kind 0 keeps the whole
// page. Only kinds 0 to 4 go on to draw axes.
void GraphCommands::drawFrame(int frameKind) {
    GraphSlot& s = cur();
    const double W = plot::plotDeviceWidth(plot_), H = plot::plotDeviceHeight(plot_);
    plot::plotSetPageMapping(plot_, 0, W, 0, H, 0, 0, W, H);
    // The pane index is clamped into the table, so panes must hold at least one entry.
    const size_t index = static_cast<size_t>(std::clamp(s.pane, 0, static_cast<int>(s.panes.size()) - 1));
    const GraphSlot::Pane& p = s.panes[index];
    // E, the pane's larger side in percent, scales the tick labels and the tick length.
    const double E = std::max(p.upper - p.lower, p.right - p.left);
    if (s.kind == 5) {
        // The pane in percent units, less 5 % at its left and bottom.
        const double x0 = p.left * W / 100, x1 = p.right * W / 100, y0 = p.lower * H / 100, y1 = p.upper * H / 100;
        // On a 1000 x 800 device a full pane gives x0 0, x1 1000 and dx 50, so the mapping starts
        // at 50 and is 950 wide.
        const double dx = 0.05 * (x1 - x0), dy = 0.05 * (y1 - y0);
        if (p.right > p.left && p.upper > p.lower)
            plot::plotSetPageMapping(plot_, p.left, p.right, p.lower, p.upper, x0 + dx, y0 + dy, (x1 - x0) - dx,
                                     (y1 - y0) - dy);
        return;
    }
    if (s.kind == 6 || s.kind == 7) {
        // -5..5 both ways, square, in the middle of the page.
        const double side = std::min(W, H);
        // On a 1000 x 800 device the square is 800 on a side and starts 100 from the left.
        if (side > 0) plot::plotSetPageMapping(plot_, -5, 5, -5, 5, (W - side) / 2, (H - side) / 2, side, side);
        return;
    }
    // The tick length is 0.002 E, its sign chosen by ticksOut.
    if (s.kind >= 1 && s.kind <= 4)
        plot::plotLayoutPane(plot_, p.left, p.right, p.lower, p.upper, tickLabelShare * E,
                             (s.ticksOut == 1 ? 1 : -1) * 0.002 * E);
    else if (s.kind != 0)
        return;
    const int logBits = (s.logX ? plot::axesLogX : 0) | (s.logY ? plot::axesLogY : 0);
    double xmin = s.xmin, xmax = s.xmax, ymin = s.ymin, ymax = s.ymax;
    frameLimits(&xmin, &xmax, s.logX != 0);
    frameLimits(&ymin, &ymax, s.logY != 0);
    // Tight bits come from the slot's xTight and yTight, which resetSlot turns on and setGridStyle
    // can change.
    const int tight = (s.xTight ? plot::axesTightX : 0) | (s.yTight ? plot::axesTightY : 0);
    // A part drawn over the frame repeats its lines without tick labels.
    const int over = logBits | tight | plot::axesNoXLabels | plot::axesNoYLabels;
    // A blank stands for no text.
    auto text = [](const char* label) { return label[0] != '\0' ? label : " "; };
    switch (frameKind) {
    case frameAxes: {
        const int flags = logBits | tight | (s.topTicks ? plot::axesTopTicks : 0) |
                          (s.rightTicks ? plot::axesRightTicks : 0) | (s.noXLabels ? plot::axesNoXLabels : 0) |
                          (s.noYLabels ? plot::axesNoYLabels : 0);
        // The axes frame takes the tick, label and tight options from the slot, with every text
        // blank.
        plot::plotAxes2D(plot_, xmin, xmax, ymin, ymax, " ", " ", " ", flags);
        break;
    }
    case frameGrid:
        plot::plotAxes2D(plot_, xmin, xmax, ymin, ymax, " ", " ", " ",
                         over | (s.verticalGrid ? plot::axesGridX : 0) | (s.horizontalGrid ? plot::axesGridY : 0));
        // The polar grid is drawn over the rectangular one, in the same limits.
        if (s.polar) plot::plotPolarGrid(plot_, xmin, xmax, ymin, ymax);
        break;
    case frameXLabel:
        plot::plotAxes2D(plot_, xmin, xmax, ymin, ymax, text(s.xLabel), " ", " ", over);
        break;
    case frameYLabel:
        plot::plotAxes2D(plot_, xmin, xmax, ymin, ymax, " ", text(s.yLabel), " ", over);
        break;
    case frameTitle:
        plot::plotAxes2D(plot_, xmin, xmax, ymin, ymax, " ", " ", text(s.plotTitle), over);
        break;
    // frameZLabel and frameNone draw nothing here; frameNone still leaves the page mapping set,
    // which text relies on.
    default:
        break;
    }
}

void GraphCommands::setSeriesColor(int color) {
    cur().color = color;
    // The palette index is one above the colour, so colour 0 selects entry 1.
    int index = color + 1;
    // Series past the palette wrap round it instead of going undrawn; below entry 1 they
    // wrap from the top. A device without colours takes the index as it is.
    const int count = plot_.colorCount;
    // With colorCount 8, colour 8 gives index 9, which wraps to 1, and colour -1 gives index 0,
    // which wraps to 8.
    if (count >= 1 && (index < 1 || index > count)) index = 1 + (((index - 1) % count) + count) % count;
    int status = 0;
    plot::plotSelectColor(plot_, index, &status);
}

void GraphCommands::setSeriesStyle(int style) {
    // Only two bits are kept, so parseLineSpec's styles 4 and 5 reach the library as 0 and 1.
    cur().lineStyle = style & 3;
    plot::plotSetLineStyle(plot_, cur().lineStyle);
}

// Reads at most the first two characters of the first row: letters set a colour and turn autoColor
// off, symbols set a marker or a line style, and a later character overrides an earlier one.
void GraphCommands::parseLineSpec(const Arg& spec) {
    GraphSlot& s = cur();
    s.autoColor = 1;
    s.markerOn = 0;
    if (spec.data == nullptr || spec.count() == 0) return;
    // The first row, first two characters.
    char text[3] = {};
    const int n = std::min(spec.cols, 2);
    for (int i = 0; i < n; ++i) {
        // The text is column-major: character i of row 0 sits at i * rows.
        const double c = spec.data[static_cast<size_t>(i) * static_cast<size_t>(spec.rows)];
        text[i] = c >= 1 && c < 128 ? static_cast<char>(static_cast<int>(c)) : ' ';
    }
    for (int i = 0; i < n; ++i) {
        switch (text[i]) {
        case '*':
            s.markerOn = 1;
            s.marker = 12;
            break;
        case '+':
            s.markerOn = 1;
            s.marker = 11;
            break;
        case 'o':
        case 'O':
            s.markerOn = 1;
            s.marker = 10;
            break;
        case '.':
            s.markerOn = 1;
            s.marker = 3;
            break;
        case 'x':
        case 'X':
            s.markerOn = 1;
            s.marker = 4;
            break;
        case '-':
            // text has a third, zero element, so a lone "-", or one in the second place, sees '\0'
            // after it and takes style 4.
            if (text[i + 1] == '\0') {
                s.lineStyle = 4;
            } else if (text[i + 1] == '-') {
                s.lineStyle = 2;
                ++i;
            } else if (text[i + 1] == '.') {
                s.lineStyle = 3;
                ++i;
            }
            break;
        case ':':
            s.lineStyle = 5;
            break;
        case 'b':
        case 'B':
            s.color = 3;
            s.autoColor = 0;
            break;
        case 'g':
        case 'G':
            s.color = 2;
            s.autoColor = 0;
            break;
        case 'r':
        case 'R':
        case 'w':
        case 'W':
            s.color = 1;
            s.autoColor = 0;
            break;
        case 'i':
        case 'I':
            s.color = 0;
            s.autoColor = 0;
            break;
        default:
            break;
        }
    }
}

// --- commands ---

void GraphCommands::plotCommand(CommandCells&, int argument, int inCount, SymbolEntry** ins) {
    // args holds views of cells; made holds the temporaries part() creates, released only after
    // drawing so the views stay valid while plotBody reads them.
    std::vector<Arg> args;
    std::vector<SymbolEntry*> made;
    // Complex data: one complex argument (with or without a specification) plots imag
    // against real; otherwise every complex argument is reduced to its real part.
    auto part = [&](const char* name, SymbolEntry* cell) -> SymbolEntry* {
        // part answers null when a service it needs is absent or the new value cannot be made.
        if (services_ == nullptr || services_->newValue == nullptr || services_->callFunction == nullptr)
            return nullptr;
        SymbolEntry* out = services_->newValue(engine_);
        if (out == nullptr) return nullptr;
        made.push_back(out);
        int nargin = 1;
        SymbolEntry* in[1] = {cell};
        // Calls the engine's function of that name with the cell as its one input and out as its
        // one output.
        services_->callFunction(engine_, name, &nargin, in, 1, &out);
        return out;
    };
    // Polar data keep their type: complex angles or radii are refused as data.
    const bool polar = argument == 4;
    // plot(z) or plot(z, 'r*') with z complex draws imag(z) against real(z); plot(x, z) draws
    // real(z) against x.
    const bool splitOne =
        !polar && (inCount == 1 || (inCount == 2 && argOf(ins[1]).isString)) && argOf(ins[0]).isComplex;
    for (int k = 0; k < inCount; ++k) {
        const Arg a = argOf(ins[k]);
        if (polar) {
            args.push_back(a);
        } else if (a.isComplex && k == 0 && splitOne) {
            args.push_back(argOf(part("real", ins[k])));
            args.push_back(argOf(part("imag", ins[k])));
        } else if (a.isComplex) {
            args.push_back(argOf(part("real", ins[k])));
        } else {
            args.push_back(a);
        }
    }
    // selectTarget runs before resetSlot so the reset applies to the slot about to be drawn.
    selectTarget();
    resetSlot();
    // Bit 1 of the argument sets a logarithmic x axis, bit 2 a logarithmic y axis; the value 4
    // alone selects polar.
    cur().logX = argument & 1;
    cur().logY = argument & 2 ? 1 : 0;
    cur().polar = polar ? 1 : 0;
    plotBody(args);
    if (services_ != nullptr && services_->releaseValue != nullptr)
        for (SymbolEntry* c : made) services_->releaseValue(engine_, c);
}

// Splits args into groups of one or two numeric arrays, each optionally ended by a string: x, y,
// 'r', y2 gives {x, y, 'r'} and {y2}.
bool GraphCommands::readGroups(const std::vector<Arg>& args, std::vector<Group>* groups) {
    size_t at = 0;
    while (at < args.size()) {
        Group g;
        size_t j = at;
        for (; j < args.size() && j < at + 3; ++j) {
            if (args[j].isString) {
                g.spec = args[j];
                g.hasSpec = true;
                break;
            }
            // A third numeric array starts a new group.
            if (g.numeric == 2) break;
            (g.numeric == 0 ? g.a : g.b) = args[j];
            ++g.numeric;
        }
        // A group that begins with a string, or holds an array that is not real, is refused.
        if (g.numeric == 0 || !g.a.real() || (g.numeric == 2 && !g.b.real())) {
            raiseArgError(argKindReal);
            return false;
        }
        groups->push_back(g);
        at += static_cast<size_t>(g.numeric) + (g.hasSpec ? 1 : 0);
    }
    return true;
}

// Skips values that are not finite and, on a log axis, values of 0 or below; with none left the
// range is 0..1 (1..10 on a log axis) and the answer is false.
bool GraphCommands::range(const Arg& a, bool positiveOnly, double* lo, double* hi) const {
    bool any = false;
    for (int i = 0; i < a.count(); ++i) {
        const double v = a.data[i];
        if (!std::isfinite(v) || (positiveOnly && v <= 0)) continue;
        if (!any || v < *lo) *lo = v;
        if (!any || v > *hi) *hi = v;
        any = true;
    }
    if (!any) {
        *lo = positiveOnly ? 1 : 0;
        *hi = positiveOnly ? 10 : 1;
    }
    return any;
}

// Sets the limits from every group when autoscaling, then draws each group with drawSeries,
// holding from the second on so later groups add to the same axes; autoscale, hold and
// keepContent_ are restored at the end.
void GraphCommands::plotBody(std::vector<Arg>& args) {
    GraphSlot& s = cur();
    s.kind = 2;
    const int savedAutoscale = s.autoscale, savedHold = s.hold, savedKeep = keepContent_;
    // Polar takes exactly two arguments, angles and radii.
    if (s.polar && args.size() != 2) {
        raiseArgError(argKindCount, 2);
        return;
    }
    std::vector<Group> groups;
    if (!readGroups(args, &groups)) return;
    // Limits come from the data only when autoscaling, not fixed by axis and not adding to held
    // axes.
    if (s.autoscale && !axisFixed_ && !addsToAxes() && !groups.empty()) {
        bool firstGroup = true;
        for (const Group& g : groups) {
            double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
            if (g.numeric == 1) {
                range(g.a, s.logY != 0, &y0, &y1);
                x0 = 1;
                // A lone y is drawn against 1..n, so x runs 1..n, n being a row vector's length or
                // otherwise the row count.
                x1 = g.a.rows == 1 ? g.a.cols : g.a.rows;
            } else if (s.polar) {
                // The polar extent comes from the radii alone.
                range(g.b, false, &x0, &x1);
                y0 = x0;
                y1 = x1;
            } else {
                range(g.a, s.logX != 0, &x0, &x1);
                range(g.b, s.logY != 0, &y0, &y1);
            }
            if (s.polar) {
                // Polar limits are symmetric about the origin, the same on both axes.
                const double m = std::max({std::fabs(x0), std::fabs(x1), std::fabs(y0), std::fabs(y1)});
                x0 = y0 = -m;
                x1 = y1 = m;
            }
            if (firstGroup)
                setLimits(x0, x1, y0, y1);
            else
                growLimits(x0, x1, y0, y1);
            firstGroup = false;
        }
    }
    s.autoscale = 0;
    s.autoColor = 1;
    s.color = 0;
    s.lineStyle = 0;
    bool firstGroup = true;
    for (const Group& g : groups) {
        if (g.numeric == 1) {
            const int n = g.a.rows == 1 ? g.a.cols : g.a.rows;
            // A lone y is stored as it is, and x becomes the row 1..n.
            s.y.values.assign(g.a.data, g.a.data + g.a.count());
            s.y.rows = g.a.rows;
            s.y.cols = g.a.cols;
            s.x.values.resize(static_cast<size_t>(n));
            for (int i = 0; i < n; ++i) s.x.values[static_cast<size_t>(i)] = i + 1;
            s.x.rows = 1;
            s.x.cols = n;
        } else if (s.polar) {
            ArrayArg angles, radii;
            angles.attachData(g.a.data, g.a.rows, g.a.cols, false, false);
            radii.attachData(g.b.data, g.b.rows, g.b.cols, false, false);
            // Angles and radii that do not pair up are drawn as they are.
            ArrayArg::polarToCartesian(radii, angles);
            s.x.values.assign(angles.data(), angles.data() + angles.count());
            s.x.rows = angles.rows();
            s.x.cols = angles.cols();
            s.y.values.assign(radii.data(), radii.data() + radii.count());
            s.y.rows = radii.rows();
            s.y.cols = radii.cols();
        } else {
            s.x.values.assign(g.a.data, g.a.data + g.a.count());
            s.x.rows = g.a.rows;
            s.x.cols = g.a.cols;
            const bool vector = g.a.rows == 1 || g.a.cols == 1;
            const int length = g.a.count();
            // A vector x of length n with a y that is n wide but not n tall is transposed so each
            // series is a column: x 1 x 3 with y 2 x 3 stores y as 3 x 2.
            if (vector && g.b.rows != length && g.b.cols == length) {
                s.y.values.resize(static_cast<size_t>(g.b.count()));
                for (int r = 0; r < g.b.rows; ++r)
                    for (int c = 0; c < g.b.cols; ++c)
                        s.y.values[static_cast<size_t>(r) * static_cast<size_t>(g.b.cols) + static_cast<size_t>(c)] =
                            g.b.data[static_cast<size_t>(c) * static_cast<size_t>(g.b.rows) + static_cast<size_t>(r)];
                s.y.rows = g.b.cols;
                s.y.cols = g.b.rows;
            } else {
                s.y.values.assign(g.b.data, g.b.data + g.b.count());
                s.y.rows = g.b.rows;
                s.y.cols = g.b.cols;
            }
        }
        if (g.hasSpec)
            parseLineSpec(g.spec);
        else
            s.markerOn = 0;
        // From the second group on, hold and content keeping are forced so the series draw over
        // the first; both are restored after the loop.
        if (!firstGroup) {
            s.hold = 1;
            keepContent_ = 1;
        }
        firstGroup = false;
        drawSeries();
        // An error raised while drawing stops the remaining groups.
        if (failed_) break;
    }
    s.autoscale = savedAutoscale;
    s.hold = savedHold;
    keepContent_ = savedKeep;
}

// Splits x and y into series, a single row being one series and otherwise each column one, checks
// they pair up, draws the frame once and then each series in finite runs.
void GraphCommands::drawSeries() {
    GraphSlot& s = cur();
    auto shape = [](const GraphSlot::Data& d, int* series, int* points) {
        if (d.rows == 1) {
            *series = 1;
            *points = d.cols;
        } else {
            *series = d.cols;
            *points = d.rows;
        }
    };
    int sx = 0, px = 0, sy = 0, py = 0;
    shape(s.x, &sx, &px);
    shape(s.y, &sy, &py);
    // One side with one series serves every series of the other; two counts above one
    // must agree, or the shorter side would be read past its end.
    if (px != py || (sx > 1 && sy > 1 && sx != sy)) {
        raiseArgError(argKindSize);
        return;
    }
    // x 10 x 1 with y 10 x 3 gives sx 1 and sy 3: three series, all against the one x column.
    const int series = std::max(sx, sy);
    beginDrawing(0);
    std::vector<double> xs, ys;
    for (int k = 0; k < series; ++k) {
        // With autoColor each series moves one colour on: from colour 0 the series take colours 1,
        // 2, 3.
        if (s.autoColor) setSeriesColor(s.color + 1);
        const double* x = s.x.values.data() + static_cast<size_t>(sx == 1 ? 0 : k) * static_cast<size_t>(px);
        const double* y = s.y.values.data() + static_cast<size_t>(sy == 1 ? 0 : k) * static_cast<size_t>(py);
        // Markers are drawn one colour further on, and the step is taken back after the series so
        // the sequence of series colours does not change.
        if (s.markerOn) setSeriesColor(s.color + 1);
        // Points that cannot be drawn break the line; each finite run is drawn on its own.
        int i = 0;
        // Points 1, NaN, 3, 4 draw a single point and then a two-point line; indexing x by py is
        // sound because px equals py was checked.
        while (i < py) {
            while (i < py && !(std::isfinite(x[i]) && std::isfinite(y[i]))) ++i;
            xs.clear();
            ys.clear();
            while (i < py && std::isfinite(x[i]) && std::isfinite(y[i])) {
                xs.push_back(x[i]);
                ys.push_back(y[i]);
                ++i;
            }
            // An empty run happens only when the series ends in points that cannot be drawn.
            if (xs.empty()) continue;
            const int n = static_cast<int>(xs.size());
            if (s.markerOn)
                plot::plotMarkersXY(plot_, xs.data(), ys.data(), n, s.marker, 0.2);
            else
                plot::plotPolylineXY(plot_, xs.data(), ys.data(), n);
        }
        if (s.markerOn) setSeriesColor(s.color - 1);
    }
    endDrawing();
}

void GraphCommands::subplot(CommandCells&, int, int inCount, SymbolEntry** ins) {
    // No argument means code 111: one pane.
    int code = 111;
    if (inCount == 1) {
        const Arg a = argOf(ins[0]);
        if (!a.real()) {
            raiseArgError(argKindReal);
            return;
        }
        const double v = a.data[0];
        // The code is three digits, rows, columns and pane; more rows than that would only
        // make a pane table too large to draw in.
        code = std::isfinite(v) ? static_cast<int>(std::clamp(std::trunc(v), 0.0, 999.0)) : 0;
    }
    // Code 234 gives 2 rows, 3 columns and pane 4; a code of 5 gives 0 rows and 0 columns, which
    // setSubplot raises to 1 each.
    setSubplot(code / 100, (code % 100) / 10, code % 10, cur());
}

void GraphCommands::hold(CommandCells&, int, int inCount, SymbolEntry** ins) {
    // With no argument, hold toggles.
    int flag = cur().hold ? 0 : 1;
    if (inCount == 1) {
        const Arg a = argOf(ins[0]);
        if (a.isString && a.count() > 0) {
            // Later tests win: a text holding both "on" and "off" sets hold off, and one holding
            // neither keeps the toggle.
            if (contains(a, "ON")) flag = 1;
            if (contains(a, "OFF")) flag = 0;
            if (contains(a, "on")) flag = 1;
            if (contains(a, "off")) flag = 0;
        } else if (a.real()) {
            // A number sets hold when its truncated value is nonzero, so 0.5 and NaN both release
            // it.
            flag = std::isfinite(a.data[0]) && std::trunc(a.data[0]) != 0 ? 1 : 0;
        } else {
            raiseArgError(argKindString);
            return;
        }
    }
    setHold(flag);
}

// With a number k, clears graph window k if k is within the rotation and its window is live; with
// no argument, clears the current window. The current slot's hold, square and autoscale are reset
// either way, even when nothing was cleared.
void GraphCommands::clear(CommandCells&, int, int inCount, SymbolEntry** ins) {
    int32_t cleared = 0;
    if (inCount >= 1) {
        const Arg a = argOf(ins[0]);
        if (!a.real()) {
            const std::string text = std::string("Argument 1, ") + a.typeName() + ", type error";
            raiseText(text.c_str());
            return;
        }
        const double v = a.data[0] - 1;
        // k is 0-based; 1e12 or NaN gives -1 and clears nothing.
        const int k = std::isfinite(v) && std::fabs(v) < 1e9 ? static_cast<int>(std::trunc(v)) : -1;
        if (k >= 0 && k < rotation_ && slots_[k].window != 0 && windows_.isLiveWindow(slots_[k].window))
            cleared = slots_[k].window;
    } else if (window_ != 0 && windows_.isLiveWindow(window_)) {
        cleared = window_;
    }
    if (cleared != 0) {
        windows_.clearWindow(cleared);
        // Every slot drawing on the cleared window must lay out its axes again on its next
        // drawing.
        for (GraphSlot& slot : slots_)
            if (slot.window == cleared) slot.axesLaidOut = 0;
    }
    GraphSlot& s = cur();
    s.hold = 0;
    s.square = 0;
    s.autoscale = 1;
}

// --- axis, labels, grid, text ---

void GraphCommands::raiseTypeError(int argument, const ArrayArg& a) {
    // Builds text such as "Argument 2, <type>, type error" from the argument's type name.
    const std::string text = "Argument " + std::to_string(argument) + ", " + a.typeName() + ", type error";
    raiseText(text.c_str());
}

// Draws one frame part over what the window holds by forcing content keeping for a single
// beginDrawing, then restores the flag.
void GraphCommands::drawOver(int frameKind) {
    const int saved = keepContent_;
    keepContent_ = 1;
    beginDrawing(frameKind);
    endDrawing();
    keepContent_ = saved;
}

void GraphCommands::axis(CommandCells& cells, int, int inCount, SymbolEntry** ins) {
    GraphSlot& s = cur();
    // The limits as they were, whatever the arguments change; made for a statement too.
    if (double* v = cells.makeResult(0, 1, 4)) {
        v[0] = s.xmin;
        v[1] = s.xmax;
        v[2] = s.ymin;
        v[3] = s.ymax;
    }
    // Alone as a statement (no result asked for) it switches autoscaling.
    if (inCount == 0 && cells.asked() == 0) s.autoscale = s.autoscale ? 0 : 1;
    if (inCount != 1) return;
    const Arg a = argOf(ins[0]);
    // arg supplies the real test and the limit values; a supplies the text search.
    ArrayArg arg;
    arg.attach(services_, ins[0]);
    if (arg.isString()) {
        // Both cases are listed because contains is case-sensitive; "Square" matches neither.
        if (contains(a, "square") || contains(a, "SQUARE"))
            s.square = 1;
        else if (contains(a, "normal") || contains(a, "NORMAL"))
            s.square = 0;
    } else if (arg.isReal() && arg.count() >= 4) {
        // Only the first four values count: xmin, xmax, ymin, ymax, in that order.
        setLimits(arg.data()[0], arg.data()[1], arg.data()[2], arg.data()[3]);
        s.autoscale = 0;
        // axisFixed_ stays set until selectTarget carries the limits to a new slot; plots and
        // surfaces meanwhile leave the limits alone.
        axisFixed_ = 1;
    } else {
        raiseArgError(argKindType);
    }
}

void GraphCommands::label(CommandCells&, int argument, int inCount, SymbolEntry** ins) {
    GraphSlot& s = cur();
    const int frame = argument;
    // The argument picks the text: the title, x or y label, and for any other value the z label.
    char* target = frame == frameTitle    ? s.plotTitle
                   : frame == frameXLabel ? s.xLabel
                   : frame == frameYLabel ? s.yLabel
                                          : s.zLabel;
    // A non-string is refused before the text is touched; with no argument the text is only
    // cleared and nothing is drawn.
    if (inCount == 1 && !argOf(ins[0]).isString) {
        raiseArgError(argKindArgument);
        return;
    }
    target[0] = '\0';
    if (inCount == 1) {
        ArrayArg text;
        text.attachTransposed(services_, ins[0]);
        // The title, labels and window titles all share labelLimit.
        text.rowToString(target, 0, labelLimit + 1);
    }
    if (target[0] == '\0') return;
    // Only the new part is drawn, over what the window already shows.
    drawOver(frame);
}

void GraphCommands::grid(CommandCells&, int, int inCount, SymbolEntry** ins) {
    // No argument, or more than two, turns the grid on.
    if (inCount < 1 || inCount > 2) {
        setGrid(1);
        return;
    }
    const Arg a = argOf(ins[0]);
    int state = 0;
    if (a.real()) {
        // A number sets the state without drawing; the style step below decides what is drawn.
        state = truncated(a.data[0]) != 0 ? 1 : 0;
    } else if (a.isString && a.count() > 0) {
        // A string holding neither "on" nor "off" toggles the grid.
        state = cur().gridOn ? 0 : 1;
        if (contains(a, "ON")) state = 1;
        if (contains(a, "OFF")) state = 0;
        if (contains(a, "on")) state = 1;
        if (contains(a, "off")) state = 0;
        // setGrid may run again below; that second call finds gridOn already set and draws nothing
        // more.
        setGrid(state);
    } else {
        raiseArgError(argKindArgument);
        return;
    }
    const Arg style = inCount == 2 ? argOf(ins[1]) : Arg{};
    // With a real style code the options are set and nothing is drawn.
    if (style.real())
        setGridStyle(state, truncated(style.data[0]));
    else
        setGrid(state);
}

void GraphCommands::setGrid(int on) {
    GraphSlot& s = cur();
    s.verticalGrid = s.horizontalGrid = on;
    // The grid is drawn only when it goes from off to on, so repeated "grid on" draws it once.
    const bool draw = on != 0 && s.gridOn == 0;
    s.gridOn = on;
    if (draw) drawOver(frameGrid);
}

void GraphCommands::setGridStyle(int on, int code) {
    // Codes are nine option bits; others name no options.
    if (code < 0 || code > 511) return;
    GraphSlot& s = cur();
    s.xTight = code & 1 ? 1 : 0;
    s.yTight = code & 2 ? 1 : 0;
    s.topTicks = code & 4 ? 1 : 0;
    s.rightTicks = code & 8 ? 1 : 0;
    s.noXLabels = code & 16 ? 1 : 0;
    s.noYLabels = code & 32 ? 1 : 0;
    s.ticksOut = code & 64 ? 1 : 0;
    s.gridOn = on;
    s.verticalGrid = on != 0 && (code & 128) ? 1 : 0;
    s.horizontalGrid = on != 0 && (code & 256) ? 1 : 0;
}

void GraphCommands::text(CommandCells&, int, int inCount, SymbolEntry** ins) {
    // text(x, y, s), optionally with a fourth argument that must be a string.
    if (inCount != 3 && !(inCount == 4 && argOf(ins[3]).isString)) {
        raiseArgError(argKindArgument);
        return;
    }
    const Arg x = argOf(ins[0]), y = argOf(ins[1]);
    if (!x.real() || !y.real() || x.count() != y.count()) {
        raiseArgError(argKindArgument);
        return;
    }
    const int n = x.count();
    ArrayArg s;
    s.attachTransposed(services_, ins[2]);
    // Content keeping is forced so the texts go onto the existing drawing.
    const int saved = keepContent_;
    keepContent_ = 1;
    beginDrawing(frameNone);
    for (int i = 0; i < n; ++i) {
        // A text that is not a string stays empty: nothing is written for it.
        char line[textLimit + 1] = {};
        // With one text line per point each point takes its own line; otherwise every point takes
        // the first line.
        s.rowToString(line, s.lines() == n ? i : 0, sizeof line);
        // A point with no place on the page (not a number, or too far to map) is not written.
        double px = 0, py = 0;
        plot::plotWorldToPage(plot_, x.data[i], y.data[i], &px, &py);
        // Only points with a finite page position are written.
        if (!std::isfinite(px) || !std::isfinite(py)) continue;
        plot::plotPolylineXY(plot_, &x.data[i], &y.data[i], 1);
        plot::plotSetTextSizeAngle(plot_, plot_.labelHeight, 0);
        plot::plotText(plot_, line);
    }
    endDrawing();
    keepContent_ = saved;
}

// --- windows: gwsel, gwinit, _pinq ---

void GraphCommands::placeSlot(int k, const ArrayArg& records, int line) {
    GraphSlot& s = slots_[k];
    const double x = records.at(line, 0), y = records.at(line, 1), w = records.at(line, 2), h = records.at(line, 3);
    // x, y, width and height become corners times 8000: 0.25, 0.25, 0.5, 0.5 gives 2000, 2000,
    // 6000, 6000.
    s.placement[0] = std::trunc(8000 * x);
    s.placement[1] = std::trunc(8000 * y);
    s.placement[2] = std::trunc(8000 * (x + w));
    s.placement[3] = std::trunc(8000 * (y + h));
    // Only a live window is moved now; the slot keeps the placement in any case.
    if (s.window != 0 && windows_.isLiveWindow(s.window))
        windows_.placeWindow(s.window, s.placement, services_ != nullptr && services_->graphWindow != nullptr);
}

void GraphCommands::titleSlot(int k, const ArrayArg& titles, int row) {
    GraphSlot& s = slots_[k];
    titles.rowToString(s.title, row, labelLimit + 1);
    // The caption changes at once only on a live window.
    if (s.window != 0 && windows_.isLiveWindow(s.window)) windows_.setCaption(s.window, s.title);
}

// gwsel(k) makes slot k - 1, wrapped into the rotation, current in Random Access mode; k below 1
// goes back to Normal mode at slot 0. A change of mode prints the new mode and resets every slot
// of the rotation to one pane with no hold, no square and autoscaling.
void GraphCommands::gwsel(CommandCells&, int, int inCount, SymbolEntry** ins) {
    if (inCount < 1 || inCount > 3) {
        raiseText("One to three arguments are expected");
        return;
    }
    ArrayArg n;
    n.attach(services_, ins[0]);
    if (!n.isReal()) {
        raiseTypeError(1, n);
        return;
    }
    const int k = truncated(n.data()[0]);
    const int before = mode_;
    // Numbers below 1 (and NaN) go back to Normal mode.
    if (k < 1) {
        mode_ = 1;
        current_ = 0;
    } else {
        mode_ = 0;
        // k 5 with rotation 3 selects slot 1.
        current_ = (k - 1) % rotation_;
    }
    // The current window follows the chosen slot, even when the mode does not change.
    window_ = cur().window;
    if (mode_ != before) {
        if (services_ != nullptr && services_->print != nullptr)
            services_->print(engine_, mode_ == 1 ? "Graphics Mode: Normal\r\n" : "Graphics Mode: Random Access\r\n");
        for (int i = 0; i < rotation_; ++i) {
            GraphSlot& s = slots_[i];
            s.rows = s.cols = 1;
            s.pane = 0;
            s.panes.assign(1, GraphSlot::Pane{});
            s.hold = 0;
            s.square = 0;
            s.autoscale = 1;
        }
    }
    if (inCount < 2) return;
    ArrayArg placement;
    // An empty placement or title is skipped without error.
    placement.attachTransposed(services_, ins[1]);
    if (placement.isReal()) {
        // A record too short to place a window ends the command quietly.
        if (placement.lineLength() < 4) return;
        placeSlot(current_, placement, 0);
    } else if (!placement.isEmpty()) {
        raiseTypeError(2, placement);
        return;
    }
    if (inCount < 3) return;
    ArrayArg title;
    title.attachTransposed(services_, ins[2]);
    if (title.isString())
        titleSlot(current_, title, 0);
    else if (!title.isEmpty())
        raiseTypeError(3, title);
}

// The first argument sets the rotation and may place windows, the second sets titles and the third
// the palette; an empty argument changes nothing.
void GraphCommands::gwinit(CommandCells&, int, int inCount, SymbolEntry** ins) {
    if (inCount < 1) {
        raiseArgError(argKindTooFew, 1);
        return;
    }
    if (inCount > 3) {
        raiseArgError(argKindTooMany, 3);
        return;
    }
    bool tookEffect = false;
    ArrayArg first;
    first.attachTransposed(services_, ins[0]);
    if (first.type() == ArrayArg::real) {
        // ArrayArg::real sets the rotation from the first value, clamped to 1..slotCount, so 0 or
        // NaN gives 1.
        rotation_ = std::clamp(truncated(first.data()[0]), 1, slotCount);
        tookEffect = true;
    } else if (first.isReal() && first.lineLength() >= 4) {
        // Other real arguments need lines of at least four values: one line per slot, with the
        // rotation set to the number of lines, at most slotCount.
        rotation_ = std::min(first.lines(), slotCount);
        for (int k = 0; k < rotation_; ++k) placeSlot(k, first, k);
        tookEffect = true;
    } else if (first.isReal()) {
        raiseArgError(argKindSize);
        return;
    } else if (!first.isEmpty()) {
        raiseArgError(argKindReal);
        return;
    }
    if (inCount >= 2) {
        ArrayArg titles;
        titles.attachTransposed(services_, ins[1]);
        if (titles.isString()) {
            // Title lines past the rotation are ignored.
            const int n = std::min(titles.lines(), rotation_);
            for (int k = 0; k < n; ++k) titleSlot(k, titles, k);
            tookEffect = true;
        } else if (!titles.isEmpty()) {
            raiseArgError(argKindString);
            return;
        }
    }
    if (inCount >= 3) {
        ArrayArg colors;
        colors.attachTransposed(services_, ins[2]);
        // Colours come as lines of three values, passed to the palette flattened line by line.
        if (colors.isReal() && colors.lineLength() == 3) {
            std::vector<double> triples;
            triples.reserve(static_cast<size_t>(colors.lines()) * 3);
            for (int k = 0; k < colors.lines(); ++k)
                for (int c = 0; c < 3; ++c) triples.push_back(colors.at(k, c));
            if (palette_ != nullptr) palette_->set(colors.lines(), triples.data());
        } else if (colors.isReal()) {
            raiseArgError(argKindSize);
            return;
        } else if (!colors.isEmpty()) {
            raiseArgError(argKindReal);
            return;
        }
    }
    // Only a first or second argument that took effect lets the slots beyond the rotation go;
    // colours alone change no windows.
    if (!tookEffect) return;
    // The slots beyond the rotation let go of their windows: those the graphics opened
    // close, those a host gave stay with the host (which answers for the slot again).
    for (int k = rotation_; k < slotCount; ++k) {
        GraphSlot& s = slots_[k];
        if (s.window != 0 && windows_.isLiveWindow(s.window)) windows_.destroyWindow(s.window);
        s.window = 0;
    }
}

// Answers one number about the current slot, chosen by the text; later topic words win, so a text
// holding both "axis" and "subplot" asks about the subplot.
void GraphCommands::pinq(CommandCells& cells, int, int inCount, SymbolEntry** ins) {
    if (inCount < 1) return;
    const Arg a = argOf(ins[0]);
    if (!a.isString) {
        raiseArgError(argKindType);
        return;
    }
    enum { none, axisTopic, holdTopic, subplotTopic } topic = none;
    if (contains(a, "axis")) topic = axisTopic;
    if (contains(a, "hold")) topic = holdTopic;
    if (contains(a, "subplot")) topic = subplotTopic;
    double* v = cells.makeResult(0, 1, 1);
    // Nothing is answered when the caller's cells give no result.
    if (v == nullptr) return;
    const GraphSlot& s = cur();
    switch (topic) {
    case axisTopic:
        // 1 when the limits are fixed, 0 while autoscaling; a second result gives the limits
        // themselves.
        v[0] = s.autoscale == 0 ? 1 : 0;
        if (cells.hasResult(1)) {
            if (double* limits = cells.makeResult(1, 1, 4)) {
                limits[0] = s.xmin;
                limits[1] = s.xmax;
                limits[2] = s.ymin;
                limits[3] = s.ymax;
            }
        }
        break;
    case holdTopic:
        v[0] = s.hold ? 1 : 0;
        break;
    case subplotTopic:
        // Reported as a subplot code with the pane 1-based: 2 rows, 3 columns and pane index 3
        // give 234.
        v[0] = 100.0 * s.rows + 10.0 * s.cols + s.pane + 1;
        break;
    default:
        // A text naming no topic answers 0.
        v[0] = 0;
        break;
    }
}

// --- surfaces ---

void GraphCommands::surcnt(CommandCells& cells, int, int inCount, SymbolEntry** ins) {
    if (inCount < 1) return;
    const Arg a = argOf(ins[0]);
    if (!a.real()) {
        raiseArgError(argKindReal);
        return;
    }
    const double v = a.data[0];
    // NaN and the infinities give style 0; other values are truncated and clamped to the int
    // range.
    surcntStyle_ = std::isfinite(v) ? static_cast<int>(std::clamp(std::trunc(v), -2147483648.0, 2147483647.0)) : 0;
    // The arguments after the style are those of mesh, within its limits.
    const Row& mesh = rows_[cmdMesh];
    // surcntStyle_ outlives this call: every later surfaceCommand copies it into its slot.
    if (inputsWithin(mesh.fewestInputs, mesh.mostInputs, inCount - 1)) surfaceCommand(cells, 7, inCount - 1, ins + 1);
}

// Takes z alone, or z, eye, target, x and y; other input counts skip the reading and draw what the
// slot already holds.
void GraphCommands::surfaceCommand(CommandCells&, int kind, int inCount, SymbolEntry** ins) {
    selectTarget();
    resetSlot();
    GraphSlot& s = cur();
    s.kind = kind;
    s.style3d = surcntStyle_;
    if (inCount == 1 || inCount == 5) {
        const Arg z = argOf(ins[0]);
        // z must be real and at least 2 x 2.
        if (!z.real() || z.rows < 2 || z.cols < 2) {
            raiseArgError(argKindReal);
            return;
        }
        // The product is taken in long long so it cannot overflow, and a grid past
        // plot::maxGridPoints is refused before anything is copied.
        if (static_cast<long long>(z.rows) * static_cast<long long>(z.cols) > plot::maxGridPoints) {
            raiseText("Not enough memory ");
            return;
        }
        Arg eye, target, x, y;
        if (inCount == 5) {
            eye = argOf(ins[1]);
            target = argOf(ins[2]);
            x = argOf(ins[3]);
            y = argOf(ins[4]);
            if (!eye.real() || eye.count() < 3 || !target.real() || target.count() < 3 || !x.real() || !y.real()) {
                raiseArgError(argKindReal);
                return;
            }
        }
        // Everything is read; only now does the slot take the new data.
        s.z.values.assign(z.data, z.data + z.count());
        s.z.rows = z.rows;
        s.z.cols = z.cols;
        // Heights are ranged here for the levels and ranged again in renderSurface.
        heightRange(s.z.values, &s.zmin, &s.zmax);
        // levelColorCount_ - 1 levels, at least one, evenly spaced over the valid heights: zmin 0,
        // zmax 10 and 5 levels give 0, 2.5, 5, 7.5, 10.
        const int n = std::max(levelColorCount_ - 1, 1);
        s.levels.resize(static_cast<size_t>(n));
        for (int k = 0; k < n; ++k)
            s.levels[static_cast<size_t>(k)] = n == 1 ? s.zmin : s.zmin + k * (s.zmax - s.zmin) / (n - 1);
        // With z alone, x runs 1..cols, y runs 1..rows, and a default eye is chosen for the kind.
        if (inCount == 1) {
            s.x.values.resize(static_cast<size_t>(z.cols));
            for (int i = 0; i < z.cols; ++i) s.x.values[static_cast<size_t>(i)] = i + 1;
            s.x.rows = 1;
            s.x.cols = z.cols;
            s.y.values.resize(static_cast<size_t>(z.rows));
            for (int i = 0; i < z.rows; ++i) s.y.values[static_cast<size_t>(i)] = i + 1;
            s.y.rows = 1;
            s.y.cols = z.rows;
            s.eye[0] = 8 * s.zmax;
            s.eye[1] = kind == 7 ? 200 : 135;
            s.eye[2] = kind == 7 ? 25 : 40;
            // A target of 1, 1, 1 gives aspect ratios of 1 in renderSurface.
            s.target[0] = s.target[1] = s.target[2] = 1;
        } else {
            // Only the first three values of eye and target are taken.
            std::copy(eye.data, eye.data + 3, s.eye);
            std::copy(target.data, target.data + 3, s.target);
            s.x.values.assign(x.data, x.data + x.count());
            s.x.rows = x.rows;
            s.x.cols = x.cols;
            s.y.values.assign(y.data, y.data + y.count());
            s.y.rows = y.rows;
            s.y.cols = y.cols;
        }
    }
    renderSurface();
}

// The mesh's box labels in the pane's percent units, which the mesh's page mapping (drawFrame)
// turns into 95 % of the pane's share of the page: four fifths as tall on the page as the tick
// labels of a 2-D plot in the same pane (the fit keeps room for 14 label widths beside the mesh,
// so taller labels shrink the mesh). At 0.9 units they were a few pixels high in a window of the
// default size.
double GraphCommands::meshLabelSize(const GraphSlot::Pane& p) const {
    const double H = plot::plotDeviceHeight(plot_);
    const double E = std::max(p.upper - p.lower, p.right - p.left);
    // A device with no height falls back to 0.9.
    if (!(H > 0)) return 0.9;
    return std::max(0.9, 0.8 * tickLabelShare * E * 100 / (0.95 * H));
}

// Draws the slot's stored surface: derives the limits and height range, builds a ViewBox, copies z
// into row-major heights, then draws a mesh (kind 5) through plotAxes3D or a contour surface
// through plotSurface3D.
void GraphCommands::renderSurface() {
    GraphSlot& s = cur();
    const int rows = s.z.rows, cols = s.z.cols;
    // Stored data that do not form a full rows x cols grid draw nothing.
    if (rows < 2 || cols < 2 || s.z.values.size() != static_cast<size_t>(rows) * static_cast<size_t>(cols)) return;
    auto dataRange = [this](const GraphSlot::Data& d, double* lo, double* hi) {
        Arg a;
        a.data = d.values.data();
        a.rows = 1;
        // The stored values are viewed as one row, so range sees every element whatever their
        // shape.
        a.cols = static_cast<int>(d.values.size());
        a.isArray = true;
        range(a, false, lo, hi);
    };
    double x0 = 0, x1 = 1, y0 = 0, y1 = 1;
    dataRange(s.x, &x0, &x1);
    dataRange(s.y, &y0, &y1);
    // The limits follow the data only when autoscaling, not fixed by axis and not adding to held
    // axes.
    if (s.autoscale && !axisFixed_ && !addsToAxes()) setLimits(x0, x1, y0, y1);
    heightRange(s.z.values, &s.zmin, &s.zmax);

    plot::ViewBox box;
    box.xmin = s.xmin, box.xmax = s.xmax, box.ymin = s.ymin, box.ymax = s.ymax;
    // Limits that are not finite fall back to the data's own range.
    if (!std::isfinite(box.xmin) || !std::isfinite(box.xmax)) box.xmin = x0, box.xmax = x1;
    if (!std::isfinite(box.ymin) || !std::isfinite(box.ymax)) box.ymin = y0, box.ymax = y1;
    box.zmin = s.zmin, box.zmax = s.zmax;
    widenRange(&box.xmin, &box.xmax);
    widenRange(&box.ymin, &box.ymax);
    widenRange(&box.zmin, &box.zmax);
    // The target's ratios stretch the box; a target without a height stretches nothing.
    const double ax = s.target[0] / s.target[2], ay = s.target[1] / s.target[2];
    box.xAspect = std::isfinite(ax) ? ax : 0;
    box.yAspect = std::isfinite(ay) ? ay : 0;
    const size_t index = static_cast<size_t>(std::clamp(s.pane, 0, static_cast<int>(s.panes.size()) - 1));
    const GraphSlot::Pane& p = s.panes[index];
    box.width = p.right - p.left, box.height = p.upper - p.lower, box.x0 = p.left, box.y0 = p.lower;

    // The library steps along x through contiguous heights: the matrix goes over transposed,
    // so x runs along its columns and y along its rows for every surface command.
    std::vector<double>& heights = surfaceHeights_;
    std::vector<int>& work = surfaceWork_;
    // The buffers are members, so repeated drawing reuses their storage; a failed allocation
    // raises an error instead of throwing out of the command.
    try {
        heights.resize(static_cast<size_t>(rows) * static_cast<size_t>(cols));
        work.assign(heights.size(), 0);
    } catch (const std::bad_alloc&) {
        raiseText("Not enough memory ");
        return;
    }
    // A 2 x 3 z stored column-major as a b c d e f, that is [a c e; b d f], becomes a c e b d f.
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            heights[static_cast<size_t>(r) * static_cast<size_t>(cols) + static_cast<size_t>(c)] =
                s.z.values[static_cast<size_t>(c) * static_cast<size_t>(rows) + static_cast<size_t>(r)];
    const char* xt = s.xLabel[0] ? s.xLabel : " ";
    const char* yt = s.yLabel[0] ? s.yLabel : " ";
    const char* zt = s.zLabel[0] ? s.zLabel : " ";

    beginDrawing(0);
    if (s.kind == 5) {
        plot::plotAxes3D(plot_, heights.data(), cols, work.data(), cols, rows, s.eye, box, xt, yt, zt, meshLabelSize(p),
                         plot::meshHiddenLines);
    } else {
        // Kind 6 uses a fixed parts mask; the other kinds take the style set by surcnt.
        int parts = s.kind == 6 ? 0x280 : s.style3d;
        const int n = static_cast<int>(s.levels.size());
        std::vector<double> levels(static_cast<size_t>(n));
        std::vector<int> bands(static_cast<size_t>(n) + 1), styles(static_cast<size_t>(n));
        std::vector<char> labels(static_cast<size_t>(n) * plot::contourLabelSize);
        // The slot then keeps the levels as the library call leaves them.
        plot::plotContourLevels(plot_, n, levels.data(), labels.data(), bands.data(), styles.data(), box.zmin,
                                box.zmax);
        s.levels = levels;
        // Floor bands need room below the surface: zmin 0 and zmax 10 lower zmin to -5.5.
        if (parts & plot::partFloorBands) box.zmin = box.zmin - (box.zmax - box.zmin) / 2 - 0.5;
        // A mask with none of the three drawn parts is cleared to 0, so nothing is drawn.
        if ((parts & (plot::partSurfaceBands | plot::partMeshLines | plot::partBandLines)) == 0) parts = 0;
        // The surface uses a fixed box placement of its own instead of the pane's.
        box.xAspect = 1.0, box.yAspect = 1.0, box.width = 9.8, box.height = 9.8, box.x0 = -5.0, box.y0 = -5.5;
        plot::SurfaceRecord r;
        r.z = heights.data();
        r.ld = cols;
        r.work = work.data();
        r.nx = cols;
        r.ny = rows;
        r.view = s.eye;
        r.box = &box;
        r.xTitle = xt, r.yTitle = yt, r.zTitle = zt;
        r.labelHeight = 0.05;
        r.tickLength = 0.025;
        r.parts = parts;
        r.contourStyles = styles.data();
        r.contourLabels = labels.data();
        const double extension[6] = {0.01, 0.05, 0.05, 0.04, 0.01, 0.01};
        std::copy(extension, extension + 6, r.extension);
        for (int k = 0; k < 4; ++k) {
            // Entry 1 gets no band colours; the other three share one array.
            r.bandColours[k] = k == 1 ? nullptr : bands.data();
            r.levelCounts[k] = n;
            r.levels[k] = levels.data();
        }
        // The surface draws its axes in one colour; the 2-D plots that follow keep theirs.
        int axisColors[3][9];
        // All 27 entries of the 3 x 9 axis colour table are copied aside, and put back after the
        // surface together with the title colour.
        std::copy(&plot_.axisColors[0][0], &plot_.axisColors[0][0] + 27, &axisColors[0][0]);
        const int titleColor = plot_.titleColor;
        plot::plotSet3DStyle(plot_, 1);
        // Without any part of the surface asked for, nothing is drawn, box and axes included.
        if (parts != 0) plot::plotSurface3D(plot_, r);
        std::copy(&axisColors[0][0], &axisColors[0][0] + 27, &plot_.axisColors[0][0]);
        plot_.titleColor = titleColor;
    }
    endDrawing();
}
