/*
 * Routes message boxes to one process-wide hook slot guarded by a mutex; with no hook installed,
 * the box is printed to standard error and answered with the declining button of its set. Both the
 * mutex and the slot are function-local statics, so they exist on first use whatever the static
 * initialisation order.
 */
#include "platform/system/MessageBox.h"

#include <cstdio>
#include <mutex>

namespace numora {
namespace {

std::mutex& hookMutex() {
    static std::mutex m;
    return m;
}

MessageBoxSlot& currentHook() {
    static MessageBoxSlot slot;
    return slot;
}

}  // namespace

int defaultMessageBoxAnswer(unsigned style) {
    // Only the low four bits choose the answer, so mbYesNo | mbIconQuestion (0x24) masks to 0x4
    // and gives mbResultNo.
    switch (style & mbButtonMask) {
    case mbOkCancel:
    case mbYesNoCancel:
    case mbRetryCancel:
        return mbResultCancel;
    case mbYesNo:
        return mbResultNo;
    case mbAbortRetryIgnore:
        return mbResultAbort;
    default:
        return mbResultOk;
    }
}

int showMessageBox(const char* text, const char* caption, unsigned style) {
    // The slot is copied under the lock and the hook called outside it, so a hook that installs
    // another hook or shows a box of its own does not deadlock on this non-recursive mutex.
    MessageBoxSlot slot;
    {
        std::lock_guard<std::mutex> lock(hookMutex());
        slot = currentHook();
    }
    if (slot.hook) return slot.hook(slot.context, text ? text : "", caption, style);
    if (caption && *caption)
        std::fprintf(stderr, "%s: %s\n", caption, text ? text : "");
    else
        std::fprintf(stderr, "%s\n", text ? text : "");
    return defaultMessageBoxAnswer(style);
}

MessageBoxSlot setMessageBoxHook(MessageBoxHook hook, void* context) {
    return setMessageBoxHook(MessageBoxSlot{hook, context});
}

MessageBoxSlot setMessageBoxHook(MessageBoxSlot slot) {
    std::lock_guard<std::mutex> lock(hookMutex());
    MessageBoxSlot old = currentHook();
    // A slot with a null hook is stored as empty, so a context never outlives its hook.
    currentHook() = slot.hook ? slot : MessageBoxSlot{};
    return old;
}

}  // namespace numora
