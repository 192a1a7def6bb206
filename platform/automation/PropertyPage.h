#pragma once
// PropertyPage - the base of a control's property pages: a page shows the
// properties of the control it is given and writes the ones the user changed
// back through Dispatch when the container applies it, so a property the
// control refuses (in the state it is in) comes back as the refusal's error.
// Pages are created by their own ProgIDs, as the control lists them.

#include <QWidget>

#include "platform/automation/DispatchError.h"

namespace numora {

class AutomationControl;

class PropertyPage : public QWidget {
    Q_OBJECT

public:
    explicit PropertyPage(QWidget* parent = nullptr);
    ~PropertyPage() override;

    // The page's caption in the container's property sheet.
    virtual QString caption() const = 0;
    // Shows the control's properties (null: none).
    virtual void setControl(AutomationControl* control) = 0;
    // Writes what changed; the first refusal, or no error.
    virtual DispatchError apply() = 0;
};

}  // namespace numora
