#pragma once
// EngineScript and OpRecorder - an engine driven on its own thread as a host
// runs it, and a recorder of the plotting operations it issues. The script's
// steps evaluate program text and read the engine's graph state on the
// engine's thread while the test pumps the GUI thread. The recorder sits
// between the plotting library and the engine's driver, passing everything
// on, so a test checks every operation of a real drawing: coordinates finite
// and on the device page, polygons of 3 to 200 points, colours the palette
// holds, and each picture ended last.

#include <atomic>
#include <cmath>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <QCoreApplication>
#include <QMetaObject>

#include "support/qt/QtTestApplication.h"
#include "engine/graphics/GraphCommands.h"
#include "engine/graphics/GraphicsModule.h"
#include "engine/graphics/plot/Plot2D.h"
#include "engine/support/EngineHost.h"

struct EngineScript {
    std::vector<std::function<void(EngineHost&)>> steps;
    std::atomic<bool> done{false};
    std::thread thread;

    ~EngineScript() {
        if (thread.joinable()) finish();
    }
    void start() {
        thread = std::thread([this] {
            {
                EngineHost host;
                // Without a host answering for windows, plots open their own in the MDI area.
                QalixSetCallBack(host.engine(), QalixGraphWindow, nullptr, nullptr);
                for (auto& step : steps) step(host);
            }
            QMetaObject::invokeMethod(
                qApp, [this] { done = true; }, Qt::QueuedConnection);
        });
    }
    void finish() {
        qttest::pumpUntil([this] { return done.load(); });
        thread.join();
    }
    void run() {
        start();
        finish();
    }
};

// Runs one text in a fresh engine; answers the run's result and error text.
struct Outcome {
    int rc = 0;
    std::string error;
};

inline Outcome runOne(const std::string& text) {
    EngineScript script;
    Outcome out;
    script.steps.push_back([&](EngineHost& h) {
        out.rc = h.evaluate(text);
        out.error = h.errorText();
    });
    script.run();
    return out;
}

class OpRecorder {
public:
    struct Op {
        int op;
        std::vector<double> x, y;
    };

    explicit OpRecorder(QalixProgram* engine) : state_(GraphicsModule::plotOf(engine)) {
        if (state_ == nullptr) return;
        driver_ = state_->driver;
        context_ = state_->driverContext;
        state_->driver = &OpRecorder::forward;
        state_->driverContext = this;
    }
    ~OpRecorder() {
        if (state_ == nullptr) return;
        state_->driver = driver_;
        state_->driverContext = context_;
    }
    OpRecorder(const OpRecorder&) = delete;
    OpRecorder& operator=(const OpRecorder&) = delete;

    std::vector<Op> ops;

    int count(int op) const {
        int n = 0;
        for (const Op& o : ops) n += o.op == op;
        return n;
    }
    // Lines drawn (pen-down steps).
    int draws() const { return count(plot::opDraw); }

    // What breaks the rules of a sound picture, one line each; empty when none.
    std::string faults() const {
        std::string out;
        const double xLimit = state_->xLimit + 1e-9, yLimit = state_->yLimit + 1e-9;
        auto onPage = [&](double x, double y) {
            return std::isfinite(x) && std::isfinite(y) && x >= -1e-9 && y >= -1e-9 && x <= xLimit && y <= yLimit;
        };
        bool open = false;
        for (size_t i = 0; i < ops.size(); ++i) {
            const Op& o = ops[i];
            const std::string at = " at op #" + std::to_string(i) + " (" + std::to_string(o.op) + ")\n";
            if (o.op == plot::opSelectWindow) open = true;
            if (o.op == plot::opEndPicture) open = false;
            if (o.op == plot::opMove || o.op == plot::opDraw) {
                if (!onPage(o.x[0], o.y[0])) out += "point off the page" + at;
            } else if (o.op > plot::opPolygon) {
                const int n = o.op - plot::opPolygon;
                if (n < 3 || n > 200) out += "polygon of " + std::to_string(n) + " points" + at;
                for (int k = 0; k < n && k < static_cast<int>(o.x.size()); ++k)
                    if (!onPage(o.x[static_cast<size_t>(k)], o.y[static_cast<size_t>(k)]))
                        out += "polygon point off the page" + at;
            } else if (o.op == plot::opSetColor) {
                const double c = o.x[0];
                const bool zeroAllowed = (state_->deviceFlags & 4) != 0;
                if (!(c >= (zeroAllowed ? 0 : 1) && c <= state_->colorCount))
                    out += "colour " + std::to_string(c) + " of " + std::to_string(state_->colorCount) + at;
            }
        }
        if (open) out += "a picture was not ended\n";
        if (!ops.empty() && ops.back().op != plot::opEndPicture && count(plot::opSelectWindow) > 0)
            out += "the last operation is not the end of the picture\n";
        return out;
    }

private:
    static void forward(void* context, int op, double* x, double* y) {
        auto* self = static_cast<OpRecorder*>(context);
        Op o{op, {}, {}};
        // A polygon carries its points; every other operation its first values.
        const int n = op > plot::opPolygon ? op - plot::opPolygon : 1;
        o.x.assign(x, x + n);
        o.y.assign(y, y + n);
        self->ops.push_back(std::move(o));
        if (self->driver_ != nullptr) self->driver_(self->context_, op, x, y);
    }

    plot::PlotState* state_;
    plot::DriverFn driver_ = nullptr;
    void* context_ = nullptr;
};
