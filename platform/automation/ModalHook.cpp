/*
 * Holds one process-wide hook in a function-local static and sends each modal dialog either to it
 * or to the dialog's own exec().
 */
#include "platform/automation/ModalHook.h"

#include <QDialog>
#include <utility>

namespace numora {

namespace {

ModalHook::Hook& hook() {
    static ModalHook::Hook h;
    return h;
}

}  // namespace

int ModalHook::exec(QDialog& dialog) { return hook() ? hook()(dialog) : dialog.exec(); }

void ModalHook::setHook(Hook h) { hook() = std::move(h); }

}  // namespace numora
