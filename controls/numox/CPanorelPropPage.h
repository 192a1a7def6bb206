#pragma once
// CPanorelPropPage - the engine control's property page "General": three check
// boxes for the control's three properties, laid out in dialog units (a page
// of 250 x 62). The boxes show the control's values when the page is given the
// control and write the changed ones back when the container applies the page,
// so a running container's refusal to switch MultiThreaded comes back as the
// control's error.

#include <QCheckBox>
#include <QPointer>

#include "platform/automation/ControlClass.h"
#include "platform/automation/PropertyPage.h"

namespace numox {

class CPanorelPropPage : public numora::PropertyPage {
    Q_OBJECT

public:
    explicit CPanorelPropPage(QWidget* parent = nullptr);

    static numora::ControlClass registration();

    QString caption() const override;
    void setControl(numora::AutomationControl* control) override;
    numora::DispatchError apply() override;

private:
    struct Box {
        QCheckBox* box;
        const char* property;
        bool shown;
    };
    Box boxes_[3];
    QPointer<numora::AutomationControl> control_;
};

}  // namespace numox
