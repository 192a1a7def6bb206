#pragma once
// VNotifierKeys - the keys the notifier itself answers, for every window of
// the program, before the focused widget sees them: while a modal window is
// open, Alt+F6 (which would switch to another window of the program) is
// refused with a beep; F1 passes a help request to the window that has the
// focus, and Shift+F1 enters help mode, in which the next click shows the
// help of the window clicked (Esc leaves it). A window offers help by its
// What's This text; F1 on a window without one does nothing.

#include <QObject>

namespace numora {

class VNotifierKeys : public QObject {
public:
    // Puts the keys in place for the application, once.
    static void install();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;
};

}  // namespace numora
