#pragma once
// NumoxgFactory - the plugin entry of the control library numoxg: it makes the
// graph control (Panorel.GraphCtrl.1) and its property page
// (Panorel.GraphCtrlPropPage.1), and lists both with their registration values.

#include <QObject>

#include "platform/automation/ControlFactory.h"

namespace numoxg {

class NumoxgFactory : public QObject, public numora::ControlFactory {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID NUMORA_CONTROL_FACTORY_IID)
    Q_INTERFACES(numora::ControlFactory)

public:
    QList<numora::ControlClass> classes() const override;
    QWidget* create(const QString& progId, QWidget* parent) override;
};

}  // namespace numoxg
