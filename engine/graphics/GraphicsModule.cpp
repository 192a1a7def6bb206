#include "engine/graphics/GraphicsModule.h"

#include <cstring>
#include <map>
#include <memory>
#include <mutex>

#include "engine/core/ModuleApi.h"
#include "engine/graphics/GraphCommands.h"
#include "engine/graphics/GraphDriver.h"
#include "engine/graphics/QtGraphWindows.h"
#include "engine/graphics/plot/Plot2D.h"
#include "engine/graphics/plot/PlotText.h"

namespace {

// The module's state for one engine.
struct State {
    explicit State(ModuleApi* s) : services(s), driver(QtGraphWindows::instance(), s) {
        plot.driver = [](void* context, int op, double* x, double* y) {
            static_cast<GraphDriver*>(context)->operation(op, x, y);
        };
        plot.driverContext = &driver;
        plot.marker = plot::plotMarker;
        int status = 0;
        plot::plotInit(plot, static_cast<double>(reinterpret_cast<intptr_t>(s->instance)), &status);
    }
    ModuleApi* services = nullptr;
    // Its current window and drawing state; destroyed with the engine, which
    // ends any picture left open so no window waits on a closed engine.
    GraphDriver driver;
    // The plotting library's state for this engine, drawing through its driver.
    plot::PlotState plot;
    // The graph slots and the commands that draw into them.
    GraphCommands commands{services, plot, QtGraphWindows::instance(), &driver.palette()};
};

// Engines may live on different threads; the map itself is shared.
std::mutex statesMutex;
std::map<const QalixProgram*, std::unique_ptr<State>>& states() {
    static std::map<const QalixProgram*, std::unique_ptr<State>> map;
    return map;
}

State* stateOf(const QalixProgram* engine) {
    std::lock_guard<std::mutex> lock(statesMutex);
    auto it = states().find(engine);
    return it == states().end() ? nullptr : it->second.get();
}

}  // namespace

int GraphicsModule::init(ModuleApi* services, const char* const** namesOut) {
    if (services != nullptr) {
        // A second init for the same engine replaces its state; the old one is
        // destroyed outside the lock.
        std::unique_ptr<State> old;
        auto state = std::make_unique<State>(services);
        std::lock_guard<std::mutex> lock(statesMutex);
        std::unique_ptr<State>& slot = states()[services->context];
        old = std::move(slot);
        slot = std::move(state);
    }
    if (namesOut != nullptr) *namesOut = GraphCommands::names;
    return 1;
}

int GraphicsModule::call(QalixProgram* engine, int command, int* outCount, SymbolEntry** outs, int inCount,
                         SymbolEntry** ins) {
    if (command == -1) {
        if (outs != nullptr) std::memcpy(reinterpret_cast<char*>(outs), versionText, std::strlen(versionText) + 1);
        return 1;
    }
    // The state is only ever closed on the engine's own thread, so it stays while the command runs.
    if (State* state = stateOf(engine)) {
        // The commands read how many results were asked for before they answer how many they filled.
        state->commands.dispatch(command, outCount, outs, inCount, ins);
    } else if (outCount != nullptr) {
        *outCount = 0;
    }
    return 0;
}

int GraphicsModule::close(QalixProgram* engine) {
    std::unique_ptr<State> state;
    {
        std::lock_guard<std::mutex> lock(statesMutex);
        auto it = states().find(engine);
        if (it == states().end()) return 1;
        state = std::move(it->second);
        states().erase(it);
    }
    // Destroyed outside the lock: ending its pictures may wait for the GUI thread.
    state.reset();
    return 1;
}

plot::PlotState* GraphicsModule::plotOf(const QalixProgram* engine) {
    std::lock_guard<std::mutex> lock(statesMutex);
    auto it = states().find(engine);
    return it == states().end() ? nullptr : &it->second->plot;
}

GraphDriver* GraphicsModule::driverOf(const QalixProgram* engine) {
    std::lock_guard<std::mutex> lock(statesMutex);
    auto it = states().find(engine);
    return it == states().end() ? nullptr : &it->second->driver;
}

bool GraphicsModule::hasState(const QalixProgram* engine) {
    std::lock_guard<std::mutex> lock(statesMutex);
    return states().count(engine) != 0;
}

int GraphicsModule::createGraphWindow(int parent, int x, int y, int width, int height) {
    return QtGraphWindows::createChild(parent, x, y, width, height);
}

const GraphCommands* GraphicsModule::commandsOf(const QalixProgram* engine) {
    State* state = stateOf(engine);
    return state != nullptr ? &state->commands : nullptr;
}
