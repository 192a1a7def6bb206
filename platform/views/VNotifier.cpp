#include "platform/views/VNotifier.h"

#include <QCoreApplication>
#include <QEventLoop>

namespace numora {

void VNotifier::yield() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

void VNotifier::waitUntil(const std::function<bool()>& done) {
    while (!done()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

}  // namespace numora
