/*
 * Wraps Qt's event loop in static calls and keeps a file-level flag that run() sets around
 * QCoreApplication::exec and that tests may set directly.
 */
#include "platform/views/VNotifier.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEventLoop>
#include <QMenu>

#include "platform/views/VMdiFrame.h"

namespace numora {

namespace {
bool mainLoop = false;
}  // namespace

void VNotifier::yield() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

// done() is tested before each pass, so a condition that is already true returns without
// processing anything.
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

bool VNotifier::popupOpening(QMenu* popup) {
    // Walks outwards from the popup to the first VMdiFrame ancestor; a popup with none gets false.
    for (QWidget* w = popup; w != nullptr; w = w->parentWidget())
        if (auto* frame = dynamic_cast<VMdiFrame*>(w)) return frame->popupOpening(popup);
    return false;
}

}  // namespace numora
