/*
 * Calls the installed hook when one is set; otherwise it uses Qt's application beep.
 */
#include "platform/views/VBeep.h"

#include <QApplication>

namespace numora {

namespace {
VBeep::Hook& beepHook() {
    static VBeep::Hook h;
    return h;
}
}  // namespace

void VBeep::beep() {
    if (beepHook()) {
        beepHook()();
        return;
    }
    QApplication::beep();
}

void VBeep::setHook(Hook hook) { beepHook() = std::move(hook); }

}  // namespace numora
