// Placeholder bodies, replaced by the menus and tool bar.
#include "ide/QalixView.h"

namespace numora {

void QalixView::buildMenus() {}
bool QalixView::updatePopup(QMenu*) { return false; }
bool QalixView::setActiveWindow(QWidget*, int, int, bool, bool, bool) { return true; }
void QalixView::updateToolBar() {}
void QalixView::showStatus(const QString& text) { setStatusText(text); }
void QalixView::setDebugMenuShown(bool) {}

}  // namespace numora
