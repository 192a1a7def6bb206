/*
 * Builds the property page's three check boxes, each tied by name to one boolean property of the
 * control, and keeps for each box the value last read from or written to the control. setControl
 * reads the properties through the dispatch layer and shows them. apply writes back only the boxes
 * that differ from that kept value and answers the first error.
 */
#include "controls/numox/CPanorelPropPage.h"

#include <QFontMetrics>

#include "platform/automation/AutomationControl.h"
#include "platform/automation/DialogUnits.h"
#include "platform/automation/Dispatch.h"

namespace numox {

using numora::DialogUnits;

CPanorelPropPage::CPanorelPropPage(QWidget* parent)
    : PropertyPage(parent),
      boxes_{{new QCheckBox(QStringLiteral("Numora engine to compile and provide debugging support"), this),
              "DebugInfo", false},
             {new QCheckBox(QStringLiteral("Enable abort execution in progress"), this), "OkToAbort", false},
             {new QCheckBox(QStringLiteral("Calculate in a separate thread"), this), "MultiThreaded", false}} {
    const QFontMetrics fm(font());
    // Sizes are dialog units converted with the page font's metrics, so the page and its boxes
    // scale with the font.
    setFixedSize(DialogUnits::rect(fm, 0, 0, 250, 62).size());
    boxes_[0].box->setGeometry(DialogUnits::rect(fm, 7, 7, 208, 10));
    boxes_[1].box->setGeometry(DialogUnits::rect(fm, 7, 26, 125, 10));
    boxes_[2].box->setGeometry(DialogUnits::rect(fm, 7, 45, 110, 10));
}

numora::ControlClass CPanorelPropPage::registration() {
    return numora::ControlClass::propertyPage(QStringLiteral("Numora.PanorelPropPage.1"),
                                              QStringLiteral("Panorel Property Page"));
}

QString CPanorelPropPage::caption() const { return QStringLiteral("General"); }

void CPanorelPropPage::setControl(numora::AutomationControl* control) {
    control_ = control;
    for (Box& b : boxes_) {
        const numora::DispatchResult r = control != nullptr
                                             ? numora::Dispatch::get(control, QString::fromLatin1(b.property))
                                             : numora::DispatchResult{};
        // With no control or a failed read, the box shows unchecked and keeps false, so checking
        // it later counts as a change for apply.
        b.shown = r.ok() && r.value.toBool();
        b.box->setChecked(b.shown);
        b.box->setEnabled(control != nullptr);
    }
}

numora::DispatchError CPanorelPropPage::apply() {
    if (control_ == nullptr) return {};
    numora::DispatchError first;
    for (Box& b : boxes_) {
        // A failed put leaves shown unchanged, so the next apply tries that property again; the
        // later boxes are still written.
        if (b.box->isChecked() == b.shown) continue;
        const numora::DispatchResult r =
            numora::Dispatch::put(control_, QString::fromLatin1(b.property), b.box->isChecked());
        if (r.ok())
            b.shown = b.box->isChecked();
        else if (!first)
            first = r.error;
    }
    // Empty when nothing changed or every put succeeded.
    return first;
}

}  // namespace numox
