/*
 * Installs one application-wide event filter that sees every key press sent to a widget. It
 * swallows Alt+F6 with a beep while a modal window is open. It turns F1 into a What's This request
 * for the nearest window that has help text, or into help mode with Shift.
 */
#include "platform/views/VNotifierKeys.h"

#include <QApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QWhatsThis>
#include <QWidget>

#include "platform/views/VBeep.h"
#include "platform/views/VNotifier.h"

namespace numora {

namespace {
// The nearest window from w outwards that offers help.
QWidget* helpOffered(QWidget* w) {
    for (; w != nullptr; w = w->parentWidget())
        if (!w->whatsThis().isEmpty()) return w;
    return nullptr;
}
}  // namespace

void VNotifierKeys::install() {
    static VNotifierKeys* keys = nullptr;
    // The static pointer makes later calls no-ops; without an application nothing is installed,
    // and a later call may still install.
    if (keys != nullptr || qApp == nullptr) return;
    keys = new VNotifierKeys(qApp);
    qApp->installEventFilter(keys);
}

bool VNotifierKeys::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_F6 && (key->modifiers() & Qt::AltModifier) &&
        QApplication::activeModalWidget() != nullptr) {
        VBeep::beep();
        return true;
    }
    // While help mode is on, F1 is left to Qt's own What's This handling.
    if (key->key() != Qt::Key_F1 || QWhatsThis::inWhatsThisMode()) return false;
    QWidget* helper = helpOffered(static_cast<QWidget*>(watched));
    if (helper == nullptr) return false;
    if (key->modifiers() & Qt::ShiftModifier) {
        QWhatsThis::enterWhatsThisMode();
    } else {
        // The request is aimed at the helper's centre, given in both local and global coordinates.
        const QPoint at = helper->rect().center();
        QHelpEvent request(QEvent::WhatsThis, at, helper->mapToGlobal(at));
        QApplication::sendEvent(helper, &request);
    }
    return true;
}

}  // namespace numora
