#pragma once
// NumoxFactory - the plugin entry of the control library numox: it makes the
// engine control (Numora.PanorelCtrl.1) and its property page
// (Numora.PanorelPropPage.1), and lists both with their registration values.

#include <QObject>

#include "platform/automation/ControlFactory.h"

namespace numox {

class NumoxFactory : public QObject, public numora::ControlFactory {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID NUMORA_CONTROL_FACTORY_IID)
    Q_INTERFACES(numora::ControlFactory)

public:
    QList<numora::ControlClass> classes() const override;
    QWidget* create(const QString& progId, QWidget* parent) override;
};

}  // namespace numox
