#include "engine/graphics/GraphCommands.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/core/ErrorMessages.h"
#include "engine/core/ModuleApi.h"
#include "engine/core/SymbolEntry.h"
#include "engine/graphics/CommandCells.h"
#include "engine/graphics/EigenCommands.h"
#include "engine/graphics/GraphWindowService.h"
#include "engine/graphics/PictureCommands.h"
#include "engine/graphics/plot/Plot2D.h"
#include "engine/graphics/plot/PlotAxes.h"

namespace {

enum Command {
    cmdRedispatch = 0,
    cmdPlot = 1,
    cmdSemilogx = 2,
    cmdSemilogy = 3,
    cmdLoglog = 4,
    cmdSubplot = 7,
    cmdHold = 8,
    cmdMeta = 17,
    cmdPrint = 18,
    cmdPlay = 19,
    cmdGwclr = 23,
    cmdInput = 24,
    cmdClg = 25,
    cmdRealForm = 29,
    cmdComplexForm = 30,
};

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

constexpr int argKindSize = 3;
constexpr int argKindReal = 5;
constexpr int argKindString = 6;
// Command numbers lie below this.
constexpr double commandLimit = 31;
// Characters of a text argument the commands read.
constexpr int textLimit = 89;

}  // namespace

GraphCommands::GraphCommands(ModuleApi* services, plot::PlotState& plot, GraphWindowService& windows)
    : services_(services), engine_(services != nullptr ? services->context : nullptr), plot_(plot), windows_(windows) {
    for (int k = 0; k < slotCount; ++k) {
        GraphSlot& s = slots_[k];
        s.placement[0] = std::trunc((0.55 + 0.02 * k) * 8000);
        s.placement[1] = std::trunc((0.10 + 0.02 * k) * 8000);
        s.placement[2] = std::trunc((0.90 + 0.02 * k) * 8000);
        s.placement[3] = std::trunc((0.60 + 0.02 * k) * 8000);
        std::snprintf(s.title, sizeof s.title, "Graph %d", k + 1);
    }
    resetSlot();
}

bool GraphCommands::handles(int command) {
    switch (command) {
    case cmdRedispatch:
    case cmdPlot:
    case cmdSemilogx:
    case cmdSemilogy:
    case cmdLoglog:
    case cmdSubplot:
    case cmdHold:
    case cmdGwclr:
    case cmdClg:
    case cmdMeta:
    case cmdPrint:
    case cmdPlay:
    case cmdInput:
    case cmdRealForm:
    case cmdComplexForm:
        return true;
    default:
        return false;
    }
}

void GraphCommands::dispatch(int command, int* outCount, SymbolEntry** outs, int inCount, SymbolEntry** ins) {
    failed_ = false;
    const int asked = outCount != nullptr ? *outCount : 0;
    if (outCount != nullptr) *outCount = 0;
    CommandCells cells(services_, asked, outCount, outs);
    if (inCount < 0 || ins == nullptr) inCount = 0;
    switch (command) {
    case cmdRedispatch:
        if (inCount >= 1) {
            const Arg a = argOf(ins[0]);
            // Numbers beyond the table (NaN and huge values among them) do nothing.
            if (a.isArray && a.count() > 0 && a.data[0] > -1 && a.data[0] < commandLimit) {
                // The command chosen sees the result cells the call came with.
                if (outCount != nullptr) *outCount = asked;
                dispatch(static_cast<int>(std::trunc(a.data[0])), outCount, outs, inCount - 1, ins + 1);
            }
        }
        break;
    case cmdPlot:
    case cmdSemilogx:
    case cmdSemilogy:
    case cmdLoglog:
        plotCommand(command, inCount, ins);
        break;
    case cmdSubplot:
        subplot(inCount, ins);
        break;
    case cmdHold:
        hold(inCount, ins);
        break;
    case cmdGwclr:
    case cmdClg:
        clear(inCount, ins);
        break;
    case cmdMeta:
        PictureCommands(*this, cells).meta(inCount, ins);
        break;
    case cmdPrint:
        PictureCommands(*this, cells).print(inCount);
        break;
    case cmdPlay:
        PictureCommands(*this, cells).play(inCount, ins);
        break;
    case cmdInput:
        PictureCommands(*this, cells).input(inCount, ins);
        break;
    case cmdRealForm:
        EigenCommands(cells).realForm(inCount, ins);
        break;
    case cmdComplexForm:
        EigenCommands(cells).complexForm(inCount, ins);
        break;
    default:
        break;
    }
}

GraphCommands::Arg GraphCommands::argOf(SymbolEntry* cell) const {
    Arg a;
    if (cell == nullptr || cell->kind != SymbolEntry::DARRAY || cell->value.array == nullptr || services_ == nullptr ||
        services_->matrixInfo == nullptr)
        return a;
    double* data = nullptr;
    int type = 0;
    services_->matrixInfo(engine_, cell->value.array, &data, &a.rows, &a.cols, &type);
    a.data = data;
    a.isArray = data != nullptr || a.rows * a.cols == 0;
    a.isComplex = type == 1;
    a.isString = (cell->flags & SymbolEntry::STRING) != 0;
    return a;
}

const char* GraphCommands::Arg::typeName() const {
    if (!isArray || count() == 0) return "[]";
    if (isString) return "string";
    if (isComplex) return count() == 1 ? "complex" : "complex array";
    return count() == 1 ? "real" : "real array";
}

void GraphCommands::raiseArgError(int kind, int number) {
    char text[96];
    const char* format = kind >= 0 && kind < static_cast<int>(std::size(argErrorTexts)) ? argErrorTexts[kind] : "";
    std::snprintf(text, sizeof text, format, number);
    raiseText(text);
}

void GraphCommands::raiseText(const char* text) {
    failed_ = true;
    if (services_ != nullptr && services_->raiseError != nullptr) services_->raiseError(engine_, errorWithDetail, text);
}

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

void GraphCommands::nextPane() {
    GraphSlot& s = cur();
    const int total = s.rows * s.cols;
    s.pane = total < 1 ? 0 : (s.pane + 1) % total;
    keepContent_ = (s.pane != 0 || s.hold) ? 1 : 0;
}

void GraphCommands::setSubplot(int rows, int cols, int pane, GraphSlot& slot) {
    const int m = std::max(rows, 1), n = std::max(cols, 1), total = m * n;
    slot.pane = (total + std::max(pane, 1) - 2) % total;
    if (slot.rows == m && slot.cols == n) {
        keepContent_ = pane >= 2 ? 1 : 0;
        return;
    }
    slot.rows = m;
    slot.cols = n;
    slot.panes.assign(static_cast<size_t>(total), GraphSlot::Pane{});
    const int w = 100 / n, h = 100 / m;
    for (int r = 0; r < m; ++r)
        for (int c = 0; c < n; ++c) {
            GraphSlot::Pane& p = slot.panes[static_cast<size_t>(r * n + c)];
            p.left = c * w;
            p.right = p.left + w;
            p.lower = (m - 1 - r) * h;
            p.upper = p.lower + h;
        }
    keepContent_ = 0;
}

int GraphCommands::selectTarget() {
    nextPane();
    if (keepContent_) return current_;
    const int before = current_;
    current_ = mode_ == 1 ? (current_ + 1) % rotation_ : current_ % rotation_;
    window_ = cur().window;
    if (mode_ == 1) {
        const GraphSlot& old = slots_[before];
        GraphSlot& s = cur();
        setSubplot(old.rows, old.cols, 0, s);
        s.xmin = old.xmin;
        s.xmax = old.xmax;
        s.ymin = old.ymin;
        s.ymax = old.ymax;
        s.autoscale = old.autoscale;
        if (axisFixed_) {
            s.autoscale = 0;
            axisFixed_ = 0;
        }
        nextPane();
    }
    return current_;
}

void GraphCommands::setHold(int flag) {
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

void GraphCommands::growLimits(double x0, double x1, double y0, double y1) {
    GraphSlot& s = cur();
    s.xmin = std::min(s.xmin, x0);
    s.xmax = std::max(s.xmax, x1);
    s.ymin = std::min(s.ymin, y0);
    s.ymax = std::max(s.ymax, y1);
}

void GraphCommands::beginDrawing(int frameKind) {
    GraphSlot& s = cur();
    window_ = static_cast<int32_t>(
        plot::plotSelectWindow(plot_, window_, keepContent_, current_, s.placement));
    int status = 0;
    plot::plotInit(plot_, 0, &status);
    s.window = window_;
    const int color = s.color, style = s.lineStyle;
    if (!s.hold) {
        s.color = 0;
        s.lineStyle = 0;
        drawFrame(frameKind);
    }
    setSeriesColor(color);
    setSeriesStyle(style);
}

void GraphCommands::endDrawing() { plot::plotEndPicture(plot_); }

void GraphCommands::drawFrame(int frameKind) {
    GraphSlot& s = cur();
    const double W = plot::plotDeviceWidth(plot_), H = plot::plotDeviceHeight(plot_);
    plot::plotSetPageMapping(plot_, 0, W, 0, H, 0, 0, W, H);
    const size_t index = static_cast<size_t>(std::clamp(s.pane, 0, static_cast<int>(s.panes.size()) - 1));
    const GraphSlot::Pane& p = s.panes[index];
    const double E = std::max(p.upper - p.lower, p.right - p.left);
    if (s.kind >= 1 && s.kind <= 4)
        plot::plotLayoutPane(plot_, p.left, p.right, p.lower, p.upper, 0.0035 * E,
                             (s.ticksOut == 1 ? 1 : -1) * 0.002 * E);
    else if (s.kind != 0)
        return;
    const int logBits = (s.logX ? plot::axesLogX : 0) | (s.logY ? plot::axesLogY : 0);
    const int tight = (s.xTight ? plot::axesTightX : 0) | (s.yTight ? plot::axesTightY : 0);
    if (frameKind == 0 && !s.hold) {
        const int flags = logBits | tight | (s.topTicks ? plot::axesTopTicks : 0) |
                          (s.rightTicks ? plot::axesRightTicks : 0) | (s.noXLabels ? plot::axesNoXLabels : 0) |
                          (s.noYLabels ? plot::axesNoYLabels : 0);
        plot::plotAxes2D(plot_, s.xmin, s.xmax, s.ymin, s.ymax, " ", " ", " ", flags);
    }
}

void GraphCommands::setSeriesColor(int color) {
    cur().color = color;
    int index = color + 1;
    // Series past the palette wrap round it instead of going undrawn.
    const int count = plot_.colorCount;
    if (count > 1 && (index < 1 || index > count)) index = 1 + (((index - 1) % count) + count) % count;
    int status = 0;
    plot::plotSelectColor(plot_, index, &status);
}

void GraphCommands::setSeriesStyle(int style) {
    cur().lineStyle = style & 3;
    plot::plotSetLineStyle(plot_, cur().lineStyle);
}

void GraphCommands::parseLineSpec(const Arg& spec) {
    GraphSlot& s = cur();
    s.autoColor = 1;
    s.markerOn = 0;
    if (spec.data == nullptr || spec.count() == 0) return;
    // The first row, first two characters.
    char text[3] = {};
    const int n = std::min(spec.cols, 2);
    for (int i = 0; i < n; ++i) {
        const double c = spec.data[static_cast<size_t>(i) * static_cast<size_t>(spec.rows)];
        text[i] = c >= 1 && c < 128 ? static_cast<char>(static_cast<int>(c)) : ' ';
    }
    for (int i = 0; i < n; ++i) {
        switch (text[i]) {
        case '*': s.markerOn = 1; s.marker = 12; break;
        case '+': s.markerOn = 1; s.marker = 11; break;
        case 'o': case 'O': s.markerOn = 1; s.marker = 10; break;
        case '.': s.markerOn = 1; s.marker = 3; break;
        case 'x': case 'X': s.markerOn = 1; s.marker = 4; break;
        case '-':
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
        case ':': s.lineStyle = 5; break;
        case 'b': case 'B': s.color = 3; s.autoColor = 0; break;
        case 'g': case 'G': s.color = 2; s.autoColor = 0; break;
        case 'r': case 'R': case 'w': case 'W': s.color = 1; s.autoColor = 0; break;
        case 'i': case 'I': s.color = 0; s.autoColor = 0; break;
        default: break;
        }
    }
}

// --- commands ---

void GraphCommands::plotCommand(int command, int inCount, SymbolEntry** ins) {
    std::vector<Arg> args;
    std::vector<SymbolEntry*> made;
    // Complex data: one complex argument (with or without a specification) plots imag
    // against real; otherwise every complex argument is reduced to its real part.
    auto part = [&](const char* name, SymbolEntry* cell) -> SymbolEntry* {
        if (services_ == nullptr || services_->newValue == nullptr || services_->callFunction == nullptr) return nullptr;
        SymbolEntry* out = services_->newValue(engine_);
        if (out == nullptr) return nullptr;
        made.push_back(out);
        int nargin = 1;
        SymbolEntry* in[1] = {cell};
        services_->callFunction(engine_, name, &nargin, in, 1, &out);
        return out;
    };
    const bool splitOne = (inCount == 1 || (inCount == 2 && argOf(ins[1]).isString)) && argOf(ins[0]).isComplex;
    for (int k = 0; k < inCount; ++k) {
        const Arg a = argOf(ins[k]);
        if (a.isComplex && k == 0 && splitOne) {
            args.push_back(argOf(part("real", ins[k])));
            args.push_back(argOf(part("imag", ins[k])));
        } else if (a.isComplex) {
            args.push_back(argOf(part("real", ins[k])));
        } else {
            args.push_back(a);
        }
    }
    selectTarget();
    resetSlot();
    cur().logX = command == cmdSemilogx || command == cmdLoglog ? 1 : 0;
    cur().logY = command == cmdSemilogy || command == cmdLoglog ? 1 : 0;
    plotBody(args);
    if (services_ != nullptr && services_->releaseValue != nullptr)
        for (SymbolEntry* c : made) services_->releaseValue(engine_, c);
}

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
            if (g.numeric == 2) break;
            (g.numeric == 0 ? g.a : g.b) = args[j];
            ++g.numeric;
        }
        if (g.numeric == 0 || !g.a.real() || (g.numeric == 2 && !g.b.real())) {
            raiseArgError(argKindReal);
            return false;
        }
        groups->push_back(g);
        at += static_cast<size_t>(g.numeric) + (g.hasSpec ? 1 : 0);
    }
    return true;
}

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
    // A span too wide for a double is narrowed so the ticks can be counted.
    if (!std::isfinite(*hi - *lo)) {
        *lo = std::max(*lo, -1e307);
        *hi = std::min(*hi, 1e307);
    }
    return any;
}

void GraphCommands::plotBody(std::vector<Arg>& args) {
    GraphSlot& s = cur();
    s.kind = 2;
    const int savedAutoscale = s.autoscale, savedHold = s.hold, savedKeep = keepContent_;
    std::vector<Group> groups;
    if (!readGroups(args, &groups)) return;
    if (s.autoscale && !axisFixed_ && !s.hold && !groups.empty()) {
        bool firstGroup = true;
        for (const Group& g : groups) {
            double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
            if (g.numeric == 1) {
                range(g.a, s.logY != 0, &y0, &y1);
                x0 = 1;
                x1 = g.a.rows == 1 ? g.a.cols : g.a.rows;
            } else {
                range(g.a, s.logX != 0, &x0, &x1);
                range(g.b, s.logY != 0, &y0, &y1);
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
            s.y.values.assign(g.a.data, g.a.data + g.a.count());
            s.y.rows = g.a.rows;
            s.y.cols = g.a.cols;
            s.x.values.resize(static_cast<size_t>(n));
            for (int i = 0; i < n; ++i) s.x.values[static_cast<size_t>(i)] = i + 1;
            s.x.rows = 1;
            s.x.cols = n;
        } else {
            s.x.values.assign(g.a.data, g.a.data + g.a.count());
            s.x.rows = g.a.rows;
            s.x.cols = g.a.cols;
            const bool vector = g.a.rows == 1 || g.a.cols == 1;
            const int length = g.a.count();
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
        if (!firstGroup) {
            s.hold = 1;
            keepContent_ = 1;
        }
        firstGroup = false;
        drawSeries();
        if (failed_) break;
    }
    s.autoscale = savedAutoscale;
    s.hold = savedHold;
    keepContent_ = savedKeep;
}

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
    if (px != py) {
        raiseArgError(argKindSize);
        return;
    }
    const int series = std::max(sx, sy);
    beginDrawing(0);
    std::vector<double> xs, ys;
    for (int k = 0; k < series; ++k) {
        if (s.autoColor) setSeriesColor(s.color + 1);
        const double* x = s.x.values.data() + static_cast<size_t>(sx == 1 ? 0 : k) * static_cast<size_t>(px);
        const double* y = s.y.values.data() + static_cast<size_t>(sy == 1 ? 0 : k) * static_cast<size_t>(py);
        if (s.markerOn) setSeriesColor(s.color + 1);
        // Points that cannot be drawn break the line; each finite run is drawn on its own.
        int i = 0;
        while (i < py) {
            while (i < py && !(std::isfinite(x[i]) && std::isfinite(y[i]))) ++i;
            xs.clear();
            ys.clear();
            while (i < py && std::isfinite(x[i]) && std::isfinite(y[i])) {
                xs.push_back(x[i]);
                ys.push_back(y[i]);
                ++i;
            }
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

void GraphCommands::subplot(int inCount, SymbolEntry** ins) {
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
    setSubplot(code / 100, (code % 100) / 10, code % 10, cur());
}

void GraphCommands::hold(int inCount, SymbolEntry** ins) {
    int flag = cur().hold ? 0 : 1;
    if (inCount == 1) {
        const Arg a = argOf(ins[0]);
        if (a.isString && a.count() > 0) {
            if (contains(a, "ON")) flag = 1;
            if (contains(a, "OFF")) flag = 0;
            if (contains(a, "on")) flag = 1;
            if (contains(a, "off")) flag = 0;
        } else if (a.real()) {
            flag = std::isfinite(a.data[0]) && std::trunc(a.data[0]) != 0 ? 1 : 0;
        } else {
            raiseArgError(argKindString);
            return;
        }
    }
    setHold(flag);
}

void GraphCommands::clear(int inCount, SymbolEntry** ins) {
    if (inCount >= 1) {
        const Arg a = argOf(ins[0]);
        if (!a.real()) {
            const std::string text = std::string("Argument 1, ") + a.typeName() + ", type error";
            raiseText(text.c_str());
            return;
        }
        const double v = a.data[0] - 1;
        const int k = std::isfinite(v) && std::fabs(v) < 1e9 ? static_cast<int>(std::trunc(v)) : -1;
        if (k >= 0 && k < rotation_ && slots_[k].window != 0 && windows_.isLiveWindow(slots_[k].window))
            windows_.clearWindow(slots_[k].window);
    } else if (window_ != 0 && windows_.isLiveWindow(window_)) {
        windows_.clearWindow(window_);
    }
    GraphSlot& s = cur();
    s.hold = 0;
    s.square = 0;
    s.autoscale = 1;
}
