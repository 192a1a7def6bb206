#pragma once
// EventSink - a container's receiver of a control's events. Events are the
// control's signals; a container that knows the control only by its ProgID
// cannot connect to them by C++ type, so the sink connects to every event of
// the control's DispatchTable at run time and hands each one to its handler
// as (id, name, arguments), the way an event interface is called by id.
//
// The sink is a QObject with one slot per event that moc knows nothing of: its
// qt_metacall takes the calls past QObject's own methods (the same way
// QSignalSpy receives any signal). Events arrive on the control's thread,
// directly from the emitting code; the handler may call back into the control,
// and may delete the control or the sink itself.

#include <QMetaMethod>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <functional>
#include <memory>
#include <vector>

namespace numora {

class AutomationControl;

class EventSink : public QObject {
public:
    struct Event {
        int id;
        QString name;
        QVariantList args;
    };
    using Handler = std::function<void(const Event&)>;

    // Connects to every event in the control's table that the control has as a signal.
    EventSink(AutomationControl* control, Handler handler);
    ~EventSink() override;

    // How many events are connected.
    int connectedCount() const { return int(events_.size()); }

    int qt_metacall(QMetaObject::Call call, int id, void** args) override;

private:
    struct Connected {
        int id;
        QString name;
        QMetaMethod signal;
    };
    std::vector<Connected> events_;
    // Shared with a call in progress, which outlives a sink deleted by its handler.
    std::shared_ptr<const Handler> handler_;
};

}  // namespace numora
