#pragma once
// CSorelGrpPropPage - the graph control's property page "General". The control
// has no properties of its own to set, so the page (250 x 62 dialog units)
// only names the control and exchanges nothing.

#include "platform/automation/ControlClass.h"
#include "platform/automation/PropertyPage.h"

namespace numoxg {

class CSorelGrpPropPage : public numora::PropertyPage {
    Q_OBJECT

public:
    explicit CSorelGrpPropPage(QWidget* parent = nullptr);

    static numora::ControlClass registration();

    QString caption() const override;
    void setControl(numora::AutomationControl* control) override;
    numora::DispatchError apply() override;
};

}  // namespace numoxg
