/*
 * Renders a control's table as text: a library line, a coclass line, then one dispinterface block
 * for properties and methods and one for events. Each member is matched to the meta-object by name
 * and written with its id and types. Properties are matched through indexOfProperty, and methods
 * and events through the first method of that name and kind. A member with no match becomes a
 * missing line.
 */
#include "platform/automation/TypeDescription.h"

#include <QMetaMethod>
#include <QMetaObject>
#include <QMetaProperty>
#include <QMetaType>
#include <QStringList>

#include "platform/automation/DispatchTable.h"

namespace numora {

namespace {

// Example: a method int add(double a, QString b) comes out as long add(double a, BSTR b); a
// parameter with no recorded name gets an empty name after the space.
QString signature(const QMetaMethod& m) {
    QStringList params;
    const QList<QByteArray> names = m.parameterNames();
    for (int i = 0; i < m.parameterCount(); ++i)
        params << TypeDescription::typeName(m.parameterType(i)) + ' ' + QString::fromLatin1(names.value(i));
    return TypeDescription::typeName(m.returnType()) + ' ' + QString::fromLatin1(m.name()) + '(' +
           params.join(QStringLiteral(", ")) + ')';
}

// Among overloads, or a signal and a method sharing a name, the first one of the requested kind in
// meta-object order is the one described.
QMetaMethod methodNamed(const QMetaObject& mo, const char* name, bool signal) {
    for (int i = 0; i < mo.methodCount(); ++i) {
        const QMetaMethod m = mo.method(i);
        if ((m.methodType() == QMetaMethod::Signal) == signal && m.name() == name) return m;
    }
    return QMetaMethod();
}

QString memberLine(const QMetaObject& mo, const DispatchTable::Member& m) {
    const QString id = QString::number(m.id);
    switch (m.kind) {
    case DispatchTable::Kind::Property: {
        const int index = mo.indexOfProperty(m.name);
        if (index < 0) break;
        const QMetaProperty p = mo.property(index);
        return id + " property " + TypeDescription::typeName(p.userType()) + ' ' + m.name +
               (p.isWritable() ? "" : " readonly");
    }
    case DispatchTable::Kind::Method:
    case DispatchTable::Kind::Event: {
        const bool event = m.kind == DispatchTable::Kind::Event;
        const QMetaMethod method = methodNamed(mo, m.name, event);
        if (!method.isValid()) break;
        return id + (event ? " event " : " method ") + signature(method);
    }
    }
    // Reached only after a failed lookup, since every matched kind returns inside the switch.
    return id + " missing " + m.name;
}

}  // namespace

QString TypeDescription::typeName(int metaTypeId) {
    switch (metaTypeId) {
    case QMetaType::Void:
        return QStringLiteral("void");
    case QMetaType::QVariant:
        return QStringLiteral("VARIANT");
    case QMetaType::Bool:
        return QStringLiteral("BOOL");
    case QMetaType::Int:
        return QStringLiteral("long");
    case QMetaType::Double:
        return QStringLiteral("double");
    case QMetaType::QString:
        return QStringLiteral("BSTR");
    default:
        return QString::fromLatin1(QMetaType(metaTypeId).name());
    }
}

QString TypeDescription::text(const QMetaObject& metaObject, const DispatchTable& table) {
    const DispatchTable::Library& lib = table.library();
    QStringList lines;
    lines << QStringLiteral("library %1 %2 \"%3\"").arg(lib.name, lib.version, lib.help);
    lines << QStringLiteral("coclass %1 default %2 source %3")
                 .arg(lib.coclass, lib.dispatchInterface, lib.eventInterface);
    for (const bool events : {false, true}) {
        lines << QStringLiteral("dispinterface ") + (events ? lib.eventInterface : lib.dispatchInterface);
        for (const DispatchTable::Member& m : table.members())
            if ((m.kind == DispatchTable::Kind::Event) == events) lines << "  " + memberLine(metaObject, m);
    }
    return lines.join('\n') + '\n';
}

}  // namespace numora
