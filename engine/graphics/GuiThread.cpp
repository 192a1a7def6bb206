/*
 * Tells whether a Qt application exists and whether the caller is on its thread. Runs work on that
 * thread, either directly or through a blocking queued call.
 */
#include "engine/graphics/GuiThread.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

bool GuiThread::available() { return QCoreApplication::instance() != nullptr; }

bool GuiThread::isCurrent() {
    QCoreApplication* app = QCoreApplication::instance();
    return app != nullptr && QThread::currentThread() == app->thread();
}

bool GuiThread::run(const std::function<void()>& work) {
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr) return false;
    // On the GUI thread the work runs in place, because a blocking queued call to the caller's own
    // thread would wait forever.
    if (QThread::currentThread() == app->thread()) {
        work();
        return true;
    }
    QMetaObject::invokeMethod(app, work, Qt::BlockingQueuedConnection);
    return true;
}
