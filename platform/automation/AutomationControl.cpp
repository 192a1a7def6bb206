/*
 * Implements the control base: the site and its ambient fallbacks, one pending-error slot that the
 * dispatcher clears before each member and takes after it, and the property exchange. The exchange
 * walks the DispatchTable's properties that have a valid persisted default, and reads or writes
 * each one by name through the meta-object.
 */
#include "platform/automation/AutomationControl.h"

#include <QMetaProperty>

#include "platform/automation/ControlSite.h"

namespace numora {

AutomationControl::AutomationControl(QWidget* parent) : QWidget(parent) {}

AutomationControl::~AutomationControl() = default;

QStringList AutomationControl::propertyPages() const { return {}; }

void AutomationControl::setClientSite(ControlSite* site) {
    site_ = site;
    siteChanged();
}

// Without a site the control behaves as in a running container, in user mode and with black text.
bool AutomationControl::ambientUserMode() const { return site_ == nullptr || site_->userMode(); }

QColor AutomationControl::ambientForeColor() const { return site_ != nullptr ? site_->foreColor() : QColor(0, 0, 0); }

void AutomationControl::raiseError(const DispatchError& error) {
    // A later error never replaces one already pending, so the caller sees the first cause.
    if (!pending_) pending_ = error;
}

DispatchError AutomationControl::takeError() {
    DispatchError e = pending_;
    pending_ = DispatchError();
    return e;
}

QVariantMap AutomationControl::saveProperties() const {
    QVariantMap out;
    // Only table members are loaded back, so loadProperties never reads the version entry written
    // here.
    out.insert(QLatin1String(versionKey), dispatchTable().library().exchangeVersion);
    const QMetaObject* mo = metaObject();
    for (const DispatchTable::Member& m : dispatchTable().members()) {
        if (m.kind != DispatchTable::Kind::Property || !m.persistedDefault.isValid()) continue;
        const int index = mo->indexOfProperty(m.name);
        if (index >= 0) out.insert(QLatin1String(m.name), mo->property(index).read(this));
    }
    return out;
}

void AutomationControl::loadProperties(const QVariantMap& stored) {
    loading_ = true;
    const QMetaObject* mo = metaObject();
    for (const DispatchTable::Member& m : dispatchTable().members()) {
        if (m.kind != DispatchTable::Kind::Property || !m.persistedDefault.isValid()) continue;
        const int index = mo->indexOfProperty(m.name);
        if (index < 0) continue;
        // A missing key yields the default, so an empty map resets every such property.
        const QVariant v = stored.value(QLatin1String(m.name), m.persistedDefault);
        // A stored value of the wrong kind gives way to the default.
        if (!mo->property(index).write(this, v)) mo->property(index).write(this, m.persistedDefault);
    }
    loading_ = false;
    // Errors that setters raised while loading are discarded, so nothing stays pending after the
    // load.
    takeError();
}

void AutomationControl::siteChanged() {}

void AutomationControl::notifyPropertyChanged(int id) {
    emit propertyChanged(id);
    modified_ = true;
}

}  // namespace numora
