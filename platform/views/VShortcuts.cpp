/*
 * Keeps a map from key codes to guarded menu actions. A filter installed on the application turns
 * key presses in the frame's window into triggers of those actions. The parent frame owns the
 * object, and the destructor takes the filter off again if the application still exists.
 */
#include "platform/views/VShortcuts.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QWidget>

#include "platform/views/VKeyCode.h"
#include "platform/views/VNotifier.h"

namespace numora {

VShortcuts::VShortcuts(QWidget* frame) : QObject(frame), frame_(frame) { qApp->installEventFilter(this); }

VShortcuts::~VShortcuts() {
    if (qApp != nullptr) qApp->removeEventFilter(this);
}

bool VShortcuts::add(int code, QAction* item) {
    const auto it = keys_.find(code);
    // A code whose action has been deleted may be bound again; a live binding is never replaced.
    if (it != keys_.end() && !it->second.isNull()) return false;
    keys_[code] = item;
    return true;
}

void VShortcuts::remove(int code) { keys_.erase(code); }

QAction* VShortcuts::find(int code) const {
    const auto it = keys_.find(code);
    return it == keys_.end() ? nullptr : it->second.data();
}

bool VShortcuts::translateKey(int code) {
    QAction* item = find(code);
    if (item == nullptr) return false;
    // As when its popup opens, the item's state is brought up to date first.
    if (auto* menu = qobject_cast<QMenu*>(item->parent())) VNotifier::popupOpening(menu);
    // A disabled item leaves the key unconsumed, so it reaches the focused widget.
    if (!item->isEnabled()) return false;
    item->trigger();
    return true;
}

bool VShortcuts::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) return false;
    auto* w = static_cast<QWidget*>(watched);
    // Presses in other top-level windows, and any press while a modal widget is open, pass
    // untouched; a composed code of 0 is never looked up.
    if (w->window() != frame_ || QApplication::activeModalWidget() != nullptr) return false;
    const int code = VKeyCode::compose(static_cast<QKeyEvent*>(event));
    return code != 0 && translateKey(code);
}

}  // namespace numora
