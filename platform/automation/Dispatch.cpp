/*
 * Routes calls by name or id onto a control's meta-object. Names resolve to ids through the
 * DispatchTable and ids to members, and each path checks the calling thread first. Properties go
 * through QMetaProperty, while methods are found by name and argument count and invoked directly.
 * Every path clears the pending error before the member runs and takes it afterwards, so a raised
 * error replaces the value as the call's result.
 */
#include "platform/automation/Dispatch.h"

#include <QMetaMethod>
#include <QMetaProperty>
#include <QPointer>
#include <QThread>
#include <array>

#include "platform/automation/AutoVariant.h"
#include "platform/automation/AutomationControl.h"

namespace numora {

namespace {

// QMetaMethod::invoke takes at most this many arguments.
constexpr int maxArguments = 10;

// The value stays invalid and the error carries the dispatcher's code.
DispatchResult failure(uint32_t code) { return DispatchResult{QVariant(), DispatchError::ofDispatcher(code)}; }

// A control's pending error and its members are its own thread's alone.
bool onItsThread(const AutomationControl* control) { return QThread::currentThread() == control->thread(); }

// The result of a member once it has run: what it raised, unless its control is gone.
DispatchResult outcome(const QPointer<AutomationControl>& control, QVariant value) {
    // A member that deleted its control leaves nothing to take an error from, so the value is
    // returned as it is.
    if (control.isNull()) return DispatchResult{std::move(value), DispatchError()};
    if (DispatchError e = control->takeError()) return DispatchResult{QVariant(), e};
    return DispatchResult{std::move(value), DispatchError()};
}

DispatchResult invokeMethod(AutomationControl* control, const char* name, const QVariantList& args) {
    const QMetaObject* mo = control->metaObject();
    QMetaMethod method;
    bool named = false;
    // The search covers all methods, inherited ones included; signals are skipped, so events are
    // never invoked as methods.
    for (int i = 0; i < mo->methodCount(); ++i) {
        const QMetaMethod m = mo->method(i);
        if (m.methodType() == QMetaMethod::Signal || m.name() != name) continue;
        named = true;
        // Among overloads of one name the last with a matching argument count wins; a name with no
        // such overload fails as a wrong count, not as an unknown name.
        if (m.parameterCount() == args.size()) method = m;
    }
    if (!named) return failure(DispatchError::unknownName);
    // More than ten arguments fail even when a method takes them, since invoke cannot pass them.
    if (!method.isValid() || args.size() > maxArguments) return failure(DispatchError::badParameterCount);

    // QVariant parameters take the argument itself (a by-reference value stays one);
    // others take it converted to their type.
    std::array<QVariant, maxArguments> converted;
    std::array<QGenericArgument, maxArguments> passed;
    for (int i = 0; i < args.size(); ++i) {
        const QMetaType t = method.parameterMetaType(i);
        if (t == QMetaType::fromType<QVariant>()) {
            passed[std::size_t(i)] = QGenericArgument("QVariant", &args[i]);
            continue;
        }
        // converted holds each converted argument until invoke returns, because passed only points
        // into it.
        QVariant& c = converted[std::size_t(i)];
        c = AutoVariant::dereferenced(args[i]);
        // This is QVariant's own conversion: the text "7" converts to int, while "x" fails with
        // typeMismatch.
        if (!c.convert(t)) return failure(DispatchError::typeMismatch);
        passed[std::size_t(i)] = QGenericArgument(t.name(), c.constData());
    }
    const QMetaType rt = method.returnMetaType();
    QVariant result;
    QGenericReturnArgument ret;
    if (rt == QMetaType::fromType<QVariant>()) {
        ret = QGenericReturnArgument("QVariant", &result);
    } else if (rt.id() != QMetaType::Void) {
        // A value of the return type gives invoke storage to write into; a void method leaves ret
        // empty and result invalid.
        result = QVariant(rt);
        ret = QGenericReturnArgument(rt.name(), result.data());
    }
    // Clearing first keeps an error left over from earlier out of this call's result.
    control->takeError();
    // The guard notices if the member deletes the control while it runs.
    const QPointer<AutomationControl> alive(control);
    // Entries of passed beyond the argument count stay default-constructed, and invoke treats them
    // as absent.
    method.invoke(control, Qt::DirectConnection, ret, passed[0], passed[1], passed[2], passed[3], passed[4], passed[5],
                  passed[6], passed[7], passed[8], passed[9]);
    return outcome(alive, result);
}

QMetaProperty propertyOf(AutomationControl* control, const char* name) {
    const QMetaObject* mo = control->metaObject();
    const int index = mo->indexOfProperty(name);
    return index >= 0 ? mo->property(index) : QMetaProperty();
}

DispatchResult readProperty(AutomationControl* control, const char* name) {
    const QMetaProperty p = propertyOf(control, name);
    // A member that is in the table but not in the meta-object reads as not found.
    if (!p.isValid()) return failure(DispatchError::memberNotFound);
    control->takeError();
    const QPointer<AutomationControl> alive(control);
    QVariant v = p.read(control);
    return outcome(alive, v);
}

DispatchResult writeProperty(AutomationControl* control, const char* name, const QVariant& value) {
    const QMetaProperty p = propertyOf(control, name);
    if (!p.isValid() || !p.isWritable()) return failure(DispatchError::memberNotFound);
    QVariant v = AutoVariant::dereferenced(value);
    // A value already of the property's type is passed unconverted; any other value must pass
    // QVariant's conversion.
    if (v.metaType() != p.metaType() && !v.convert(p.metaType())) return failure(DispatchError::typeMismatch);
    control->takeError();
    const QPointer<AutomationControl> alive(control);
    // The outcome comes from what the setter raises, not from the value write returns.
    p.write(control, v);
    return outcome(alive, QVariant());
}

// The member of a name (case-blind) handed on by its id; unknown names fail.
template <typename ById>
DispatchResult byName(AutomationControl* control, const QString& name, ById byId) {
    // The thread is checked before the name is looked up.
    if (!onItsThread(control)) return failure(DispatchError::wrongThread);
    const DispatchTable::Member* m = control->dispatchTable().member(name);
    return m != nullptr ? byId(m->id) : failure(DispatchError::unknownName);
}

const DispatchTable::Member* propertyMember(AutomationControl* control, int id) {
    const DispatchTable::Member* m = control->dispatchTable().member(id);
    // Methods are filtered out, so get and put by a method's id fail as not found.
    return m != nullptr && m->kind == DispatchTable::Kind::Property ? m : nullptr;
}

}  // namespace

DispatchResult Dispatch::call(AutomationControl* control, const QString& name, const QVariantList& args) {
    return byName(control, name, [&](int id) { return call(control, id, args); });
}

DispatchResult Dispatch::call(AutomationControl* control, int id, const QVariantList& args) {
    if (!onItsThread(control)) return failure(DispatchError::wrongThread);
    const DispatchTable::Member* m = control->dispatchTable().member(id);
    if (m == nullptr) return failure(DispatchError::memberNotFound);
    // A property called like a method reads with no argument and writes with one.
    if (m->kind == DispatchTable::Kind::Property) {
        if (args.isEmpty()) return readProperty(control, m->name);
        if (args.size() == 1) return writeProperty(control, m->name, args.front());
        return failure(DispatchError::badParameterCount);
    }
    return invokeMethod(control, m->name, args);
}

DispatchResult Dispatch::get(AutomationControl* control, const QString& name) {
    return byName(control, name, [&](int id) { return get(control, id); });
}

DispatchResult Dispatch::get(AutomationControl* control, int id) {
    if (!onItsThread(control)) return failure(DispatchError::wrongThread);
    const DispatchTable::Member* m = propertyMember(control, id);
    return m != nullptr ? readProperty(control, m->name) : failure(DispatchError::memberNotFound);
}

DispatchResult Dispatch::put(AutomationControl* control, const QString& name, const QVariant& value) {
    return byName(control, name, [&](int id) { return put(control, id, value); });
}

DispatchResult Dispatch::put(AutomationControl* control, int id, const QVariant& value) {
    if (!onItsThread(control)) return failure(DispatchError::wrongThread);
    const DispatchTable::Member* m = propertyMember(control, id);
    return m != nullptr ? writeProperty(control, m->name, value) : failure(DispatchError::memberNotFound);
}

}  // namespace numora
