#pragma once
// ControlFactory - the one interface of a control plugin library. A library
// built with Q_PLUGIN_METADATA(IID NUMORA_CONTROL_FACTORY_IID) and
// Q_INTERFACES(numora::ControlFactory) lists the classes it makes (with their
// registration values) and makes one by ProgID; QPluginLoader finds the
// factory, the registry file finds the library.

#include <QList>
#include <QObject>
#include <QString>

#include "platform/automation/ControlClass.h"

class QWidget;

namespace numora {

class ControlFactory {
public:
    virtual ~ControlFactory() = default;
    virtual QList<ControlClass> classes() const = 0;
    // A new control or property page of a listed ProgID (case-blind), or null.
    virtual QWidget* create(const QString& progId, QWidget* parent) = 0;
};

}  // namespace numora

#define NUMORA_CONTROL_FACTORY_IID "org.numora.automation.ControlFactory/1.0"
Q_DECLARE_INTERFACE(numora::ControlFactory, NUMORA_CONTROL_FACTORY_IID)
