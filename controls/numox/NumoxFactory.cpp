/*
 * Lists the engine control and its property page, and creates either one from its program id.
 */
#include "controls/numox/NumoxFactory.h"

#include "controls/numox/CPanorelCtrl.h"
#include "controls/numox/CPanorelPropPage.h"

namespace numox {

QList<numora::ControlClass> NumoxFactory::classes() const {
    return {CPanorelCtrl::registration(), CPanorelPropPage::registration()};
}

QWidget* NumoxFactory::create(const QString& progId, QWidget* parent) {
    // Ids match without regard to case; an unknown id answers null.
    if (progId.compare(CPanorelCtrl::registration().progId, Qt::CaseInsensitive) == 0) return new CPanorelCtrl(parent);
    if (progId.compare(CPanorelPropPage::registration().progId, Qt::CaseInsensitive) == 0)
        return new CPanorelPropPage(parent);
    return nullptr;
}

}  // namespace numox
