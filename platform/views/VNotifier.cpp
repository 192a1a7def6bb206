#include "platform/views/VNotifier.h"

#include <QCoreApplication>
#include <QEventLoop>

namespace numora {

namespace {
bool mainLoop = false;
}  // namespace

void VNotifier::yield() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

void VNotifier::waitUntil(const std::function<bool()>& done) {
    while (!done()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

int VNotifier::run() {
    mainLoop = true;
    const int code = QCoreApplication::exec();
    mainLoop = false;
    return code;
}

bool VNotifier::mainLoopRunning() { return mainLoop; }

void VNotifier::setMainLoopRunning(bool running) { mainLoop = running; }

}  // namespace numora
