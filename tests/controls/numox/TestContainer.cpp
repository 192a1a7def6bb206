/*
 * Registers the control library, creates the control by ProgID on the container's own form, and
 * attaches an event sink that records each event before handing it to the test's onEvent handler.
 * Tests reach the control only through call(), which dispatches by name. evaluate() layers a wait
 * on call() so that, in multithreaded mode, it returns once the run's events have been delivered.
 * waitUntil() pumps the GUI thread's event loop, named() and order() filter the recorded events,
 * and doubleArray() builds filled arrays for SetValue.
 */
#include "controls/numox/TestContainer.h"

#include <QCoreApplication>
#include <QEventLoop>

#include "platform/automation/AutoType.h"
#include "platform/automation/AutomationControl.h"
#include "platform/automation/ControlRegistry.h"
#include "platform/automation/Dispatch.h"

namespace numoxtest {

QString pluginPath() { return QStringLiteral(NUMOX_PLUGIN); }

// config_ is the first member, so the fresh configuration folder is in place before
// registerLibrary writes to it. A failed registration is only warned about; createControl then
// fails too and reports its own error.
TestContainer::TestContainer(bool multiThreaded) : multiThreaded_(multiThreaded), form_(new QWidget) {
    QString error;
    if (!numora::ControlRegistry::registerLibrary(pluginPath(), &error)) qWarning("%s", qPrintable(error));
    // The form becomes the control's parent and this container its site, and MultiThreaded is
    // passed in as a stored property, as a container loads it.
    control_ = numora::ControlRegistry::createControl(QString::fromLatin1(progId), form_.get(), this,
                                                      {{QStringLiteral("MultiThreaded"), multiThreaded}}, &error);
    if (control_ == nullptr) {
        qWarning("%s", qPrintable(error));
        return;
    }
    // No sink is made when creation failed, so a container without a control records nothing.
    sink_ = std::make_unique<numora::EventSink>(control_, [this](const Event& e) {
        events_.push_back(e);
        if (onEvent) onEvent(e);
    });
}

TestContainer::~TestContainer() { destroyControl(); }

void TestContainer::destroyControl() {
    // The sink goes after the control: an event fired while the control goes is recorded.
    numora::AutomationControl* control = control_;
    // control_ is nulled before the delete, so a later destroyControl (the destructor's, or one
    // from a handler) deletes nothing twice, and call() afterwards dispatches on null.
    control_ = nullptr;
    delete control;
    sink_.reset();
}

numora::DispatchResult TestContainer::call(const char* name, const QVariantList& args) {
    return numora::Dispatch::call(control_, QString::fromLatin1(name), args);
}

numora::DispatchResult TestContainer::evaluate(const QString& text) {
    // Counted first, so CalcDones from earlier runs cannot end the wait.
    const int before = count("CalcDone");
    numora::DispatchResult r = call("Evaluate", {text});
    // A failed call fires no CalcDone to wait for, and a single-threaded Evaluate returns only
    // after its run has ended.
    if (!r.ok() || !multiThreaded_) return r;
    waitUntil([&] { return count("CalcDone") > before; });
    // The control lets go of the engine only after an AppError has followed its
    // CalcDone: once an engine call is through, every event is in the queue.
    call("GetValue", {QStringLiteral("_NUMOPWD"), QString()});
    // Delivers the events now queued to the sink, and so to onEvent.
    QCoreApplication::processEvents();
    return r;
}

void TestContainer::waitUntil(const std::function<bool()>& done) {
    // Events already posted are handled once before the first check. WaitForMoreEvents then sleeps
    // between checks instead of spinning, but it never returns if done() never holds.
    QCoreApplication::processEvents();
    while (!done()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

std::vector<Event> TestContainer::named(const char* name) const {
    std::vector<Event> out;
    for (const Event& e : events_)
        if (e.name == QLatin1String(name)) out.push_back(e);
    return out;
}

std::vector<std::string> TestContainer::order(std::initializer_list<const char*> names) const {
    std::vector<std::string> out;
    // The outer loop runs over the records, so the output keeps their recorded order. A name
    // passed twice is pushed twice for each matching event.
    for (const Event& e : events_)
        for (const char* n : names)
            if (e.name == QLatin1String(n)) out.push_back(n);
    return out;
}

numora::AutoArray doubleArray(std::vector<numora::AutoArray::Bound> bounds,
                              const std::function<double(int64_t)>& value) {
    // The element's flat offset is passed to value. For example, bounds {{1, 10}, {1, 10}} give
    // 100 doubles, and value(99) fills the last one.
    numora::AutoArray a = numora::AutoArray::create(numora::AutoType::Double, bounds);
    for (int64_t i = 0; i < a.elementCount(); ++i) a.doubles()[i] = value(i);
    return a;
}

}  // namespace numoxtest
