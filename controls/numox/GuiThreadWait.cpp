/*
 * Tells whether the caller runs on the application's thread and, for that thread, runs the calls
 * posted to the application object.
 */
#include "controls/numox/GuiThreadWait.h"

#include <QCoreApplication>
#include <QEvent>
#include <QThread>

namespace numox {

bool GuiThreadWait::onGuiThread() {
    QCoreApplication* app = QCoreApplication::instance();
    return app != nullptr && QThread::currentThread() == app->thread();
}

void GuiThreadWait::serveGuiWork() {
    QCoreApplication::sendPostedEvents(QCoreApplication::instance(), QEvent::MetaCall);
}

}  // namespace numox
