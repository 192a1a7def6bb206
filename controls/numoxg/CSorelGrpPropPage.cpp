/*
 * Lays out the "General" property page: one label on a fixed-size page, registered under its own
 * prog id; setControl ignores the control and apply returns an empty error, so nothing is
 * exchanged.
 */
#include "controls/numoxg/CSorelGrpPropPage.h"

#include <QFontMetrics>
#include <QLabel>

#include "platform/automation/DialogUnits.h"

namespace numoxg {

using numora::DialogUnits;

CSorelGrpPropPage::CSorelGrpPropPage(QWidget* parent) : PropertyPage(parent) {
    const QFontMetrics fm(font());
    // Sizes come from the page's font metrics, so the layout follows the font in use.
    setFixedSize(DialogUnits::rect(fm, 0, 0, 250, 62).size());
    auto* text = new QLabel(QStringLiteral("Properties of Panorel Graph Control"), this);
    text->setGeometry(DialogUnits::rect(fm, 7, 7, 126, 8));
}

numora::ControlClass CSorelGrpPropPage::registration() {
    return numora::ControlClass::propertyPage(QStringLiteral("Panorel.GraphCtrlPropPage.1"),
                                              QStringLiteral("Panorel Graph Property Page"));
}

QString CSorelGrpPropPage::caption() const { return QStringLiteral("General"); }

void CSorelGrpPropPage::setControl(numora::AutomationControl*) {}

numora::DispatchError CSorelGrpPropPage::apply() { return {}; }

}  // namespace numoxg
