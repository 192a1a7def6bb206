#pragma once
// TestContainer - a container for the engine control's tests, without forms:
// it registers the control library in a configuration folder of its own
// (XDG_CONFIG_HOME pointed at a fresh directory), creates the control by
// ProgID through the registry and the plugin loader, calls it by name only,
// records every event in order and lets a test answer events (SetReturnValue
// from a GraphCallback handler, say) the way a container's handlers do.

#include <QVariant>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/automation/AutoArray.h"
#include "platform/automation/ControlSite.h"
#include "platform/automation/DispatchResult.h"
#include "platform/automation/EventSink.h"
#include "support/controls/ConfigFolder.h"

namespace numora {
class AutomationControl;
}

namespace numoxtest {

using Event = numora::EventSink::Event;

// The control library under test (the build gives its path).
QString pluginPath();

using ConfigFolder = controltest::ConfigFolder;

class TestContainer : public numora::ControlSite {
public:
    static constexpr const char* progId = "Numora.PanorelCtrl.1";

    // Registers the library and creates the control on a form of its own, in run mode,
    // multithreaded or not (a stored property, as a container loads it).
    explicit TestContainer(bool multiThreaded);
    ~TestContainer() override;

    bool userMode() const override { return running; }
    bool running = true;

    numora::AutomationControl* control() const { return control_; }
    bool multiThreaded() const { return multiThreaded_; }

    numora::DispatchResult call(const char* name, const QVariantList& args = {});

    // Evaluates text and comes back when every event of that evaluation has fired (at
    // once in single-threaded mode); the result of Evaluate.
    numora::DispatchResult evaluate(const QString& text);
    // Runs the GUI thread's events until done() holds.
    void waitUntil(const std::function<bool()>& done);

    // Events so far, and those of one name.
    const std::vector<Event>& events() const { return events_; }
    std::vector<Event> named(const char* name) const;
    int count(const char* name) const { return int(named(name).size()); }
    // Names of the recorded events of the given names, in order.
    std::vector<std::string> order(std::initializer_list<const char*> names) const;
    void clearEvents() { events_.clear(); }

    // The container's own handler, run after an event is recorded.
    std::function<void(const Event&)> onEvent;

    // Deletes the control now (the events already recorded stay); a handler may do it.
    void destroyControl();

private:
    ConfigFolder config_;
    bool multiThreaded_;
    std::unique_ptr<QWidget> form_;
    numora::AutomationControl* control_ = nullptr;
    std::unique_ptr<numora::EventSink> sink_;
    std::vector<Event> events_;
};

// A column-major array of doubles with the given bounds, its elements value(offset).
numora::AutoArray doubleArray(std::vector<numora::AutoArray::Bound> bounds,
                              const std::function<double(int64_t)>& value);

}  // namespace numoxtest
