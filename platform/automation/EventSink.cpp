/*
 * Delivers a control's signals to a container's handler without moc. Each table event that the
 * control has as a signal gets a slot index just past QObject's own methods. qt_metacall maps
 * those indices back to the event, copies the signal's arguments into QVariants and then calls the
 * handler.
 */
#include "platform/automation/EventSink.h"

#include <QMetaMethod>
#include <utility>

#include "platform/automation/AutomationControl.h"

namespace numora {

namespace {

QMetaMethod signalNamed(const QMetaObject* mo, const char* name) {
    for (int i = 0; i < mo->methodCount(); ++i) {
        const QMetaMethod m = mo->method(i);
        if (m.methodType() == QMetaMethod::Signal && m.name() == name) return m;
    }
    return QMetaMethod();
}

}  // namespace

EventSink::EventSink(AutomationControl* control, Handler handler)
    : handler_(std::make_shared<const Handler>(std::move(handler))) {
    const int firstSlot = QObject::staticMetaObject.methodCount();
    for (const DispatchTable::Member& m : control->dispatchTable().members()) {
        if (m.kind != DispatchTable::Kind::Event) continue;
        const QMetaMethod signal = signalNamed(control->metaObject(), m.name);
        if (!signal.isValid()) continue;
        // The slot is the next position in events_, so events_[k] always belongs to slot firstSlot
        // + k; an event whose signal fails to connect takes no slot.
        const int slot = firstSlot + int(events_.size());
        if (QMetaObject::connect(control, signal.methodIndex(), this, slot, Qt::DirectConnection, nullptr))
            events_.push_back(Connected{m.id, QString::fromLatin1(m.name), signal});
    }
}

EventSink::~EventSink() = default;

int EventSink::qt_metacall(QMetaObject::Call call, int id, void** args) {
    id = QObject::qt_metacall(call, id, args);
    if (id < 0 || call != QMetaObject::InvokeMetaMethod) return id;
    const int rest = id - int(events_.size());
    if (id < int(events_.size())) {
        const Connected& c = events_[std::size_t(id)];
        Event e{c.id, c.name, {}};
        for (int i = 0; i < c.signal.parameterCount(); ++i) {
            // A QVariant parameter is passed on as it is; any other type is copied into a QVariant
            // of the signal's declared type from the argument's address.
            const QMetaType t = c.signal.parameterMetaType(i);
            // args[0] is the return slot; the arguments follow.
            e.args.append(t == QMetaType::fromType<QVariant>() ? *static_cast<const QVariant*>(args[i + 1])
                                                               : QVariant(t, args[i + 1]));
        }
        // Nothing of the sink is touched once the handler has run: it may be gone.
        const std::shared_ptr<const Handler> handler = handler_;
        if (*handler) (*handler)(e);
    }
    return rest;
}

}  // namespace numora
