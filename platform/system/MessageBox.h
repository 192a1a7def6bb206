#pragma once
// Message-box hook: code below the programs (run-time image builder, WAVE reader, ...)
// raises its message boxes here. With no hook installed the box is written to standard
// error as "caption: text" and answered without waiting for anyone: the answer is the
// one that declines (Cancel, No, Abort) when the box offers it, else OK. Programs
// install a hook that shows a modal box on the GUI thread; tests install a recorder.
// The hook is the process's one (it lives beside the window tables), so the boxes of the
// engine library reach the program that hosts it.

namespace numora {

// Style bits: one button set, optionally an icon and a modality.
enum MessageBoxStyle : unsigned {
    mbOk = 0x0,
    mbOkCancel = 0x1,
    mbAbortRetryIgnore = 0x2,
    mbYesNoCancel = 0x3,
    mbYesNo = 0x4,
    mbRetryCancel = 0x5,
    mbButtonMask = 0xF,

    mbIconStop = 0x10,
    mbIconQuestion = 0x20,
    mbIconExclamation = 0x30,
    mbIconInformation = 0x40,
    mbIconMask = 0xF0,

    mbSystemModal = 0x1000,
};

// The button that closed the box.
enum MessageBoxResult : int {
    mbResultOk = 1,
    mbResultCancel = 2,
    mbResultAbort = 3,
    mbResultRetry = 4,
    mbResultIgnore = 5,
    mbResultYes = 6,
    mbResultNo = 7,
};

// A hook shows the box and answers the button pressed. caption may be null.
using MessageBoxHook = int (*)(void* context, const char* text, const char* caption, unsigned style);

struct MessageBoxSlot {
    MessageBoxHook hook = nullptr;
    void* context = nullptr;
};

// Shows a message box through the installed hook (or standard error).
int showMessageBox(const char* text, const char* caption, unsigned style);

// Installs a hook (null restores the default) and answers the previous one.
MessageBoxSlot setMessageBoxHook(MessageBoxHook hook, void* context);
MessageBoxSlot setMessageBoxHook(MessageBoxSlot slot);

// The answer the default hook gives for a style: the declining button of its set.
int defaultMessageBoxAnswer(unsigned style);

}  // namespace numora
