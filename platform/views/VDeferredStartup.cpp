#include "platform/views/VDeferredStartup.h"

#include <QCoreApplication>
#include <QEvent>

#include "platform/views/VNotifier.h"

namespace numora {

namespace {
const QEvent::Type startupMessage = QEvent::Type(QEvent::User + 0x523);
}  // namespace

VDeferredStartup::VDeferredStartup(std::function<void()> hook, QObject* parent)
    : QObject(parent), hook_(std::move(hook)) {}

void VDeferredStartup::post() { QCoreApplication::postEvent(this, new QEvent(startupMessage)); }

bool VDeferredStartup::event(QEvent* e) {
    if (e->type() != startupMessage) return QObject::event(e);
    // After the hook has run, a further message (the second posted one) is ignored.
    if (done_) return true;
    if (reposts_ <= maxReposts && !VNotifier::mainLoopRunning()) {
        ++reposts_;
        post();
        return true;
    }
    done_ = true;
    if (hook_) hook_();
    return true;
}

}  // namespace numora
