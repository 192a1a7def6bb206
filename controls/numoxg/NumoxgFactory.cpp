/*
 * Makes the control or its property page for a prog id matched case-blind against each class's
 * registration, and lists both registrations; any other prog id yields null.
 */
#include "controls/numoxg/NumoxgFactory.h"

#include "controls/numoxg/CSorelGrpCtrl.h"
#include "controls/numoxg/CSorelGrpPropPage.h"

namespace numoxg {

QList<numora::ControlClass> NumoxgFactory::classes() const {
    return {CSorelGrpCtrl::registration(), CSorelGrpPropPage::registration()};
}

QWidget* NumoxgFactory::create(const QString& progId, QWidget* parent) {
    if (progId.compare(CSorelGrpCtrl::registration().progId, Qt::CaseInsensitive) == 0)
        return new CSorelGrpCtrl(parent);
    if (progId.compare(CSorelGrpPropPage::registration().progId, Qt::CaseInsensitive) == 0)
        return new CSorelGrpPropPage(parent);
    return nullptr;
}

}  // namespace numoxg
