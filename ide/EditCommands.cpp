/*
 * Records which child window the Edit commands act on, and carries the commands out there. The
 * record holds the window, its kind and its edit, copy and paste flags. Focus changes set it for
 * the Program, Output and Interactive windows, and other windows set it by calling
 * setActiveWindow. Each change is announced through activeWindowChanged. Every command acts on the
 * recorded window, and most of them skip changes while the session runs. Each command ends with
 * restoreFocus, so that window gets the keyboard back.
 */
#include "ide/EditCommands.h"

#include <QApplication>
#include <QMetaObject>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "common/desktop/InputDialog.h"
#include "common/desktop/OutputWindow.h"
#include "ide/IdeEngineHost.h"
#include "ide/InteractiveWindow.h"
#include "ide/ProgramWindow.h"
#include "platform/views/VMessageBox.h"

namespace numora {

// kind_ stays None until the first report, so undo and the searches do nothing before one arrives.
EditCommands::EditCommands(IdeEngineHost* session, ProgramWindow* program, OutputWindow* output,
                           InteractiveWindow* interactive, QObject* parent)
    : QObject(parent),
      session_(session),
      program_(program),
      output_(output),
      interactive_(interactive),
      active_(interactive) {
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { focusChanged(now); });
}

void EditCommands::focusChanged(QWidget* now) {
    // Only exact matches count. Focus on any other widget, a child of these windows included,
    // leaves the record as it is.
    if (now == program_)
        setActiveWindow(program_, Program, true, true, true);
    else if (now == output_)
        setActiveWindow(output_, Output, false, true, false);
    else if (now == interactive_)
        setActiveWindow(interactive_, Interactive, true, true, true);
}

void EditCommands::setActiveWindow(QWidget* window, int kind, bool canEdit, bool canCopy, bool canPaste) {
    active_ = window;
    kind_ = kind;
    canEdit_ = canEdit;
    canCopy_ = canCopy;
    canPaste_ = canPaste;
    emit activeWindowChanged(kind);
}

void EditCommands::restoreFocus() {
    QWidget* w = active_;
    if (w == nullptr) return;
    if (w == program_)
        setActiveWindow(w, Program, true, true, true);
    else if (w == output_)
        setActiveWindow(w, Output, false, true, false);
    else if (w == interactive_)
        setActiveWindow(w, Interactive, true, true, true);
    else
        setActiveWindow(w, kind_, canEdit_, canCopy_, canPaste_);
    // Setting the focus can raise focusChanged again, which records the same values a second time.
    w->setFocus();
}

void EditCommands::keepActiveWhile(const std::function<void()>& f) {
    QPointer<QWidget> previous = active_;
    const int kind = kind_;
    f();
    // Only the window and the kind are put back. The flags keep whatever f's focus changes set,
    // and no signal is sent.
    active_ = previous;
    kind_ = kind;
}

namespace {
// The active window when it is one of the three text windows (kinds 1 to 3).
TextEditorWindow* textWindow(QWidget* w, int kind) {
    return kind >= EditCommands::Program && kind <= EditCommands::Interactive ? dynamic_cast<TextEditorWindow*>(w)
                                                                              : nullptr;
}
}  // namespace

void EditCommands::clearSelection() {
    if (session_->running() || active_ == nullptr) return;
    // The whole text is emptied: the Output window through clearText, the editors by setting empty
    // text, and other widgets through an invokable named clear if they have one.
    if (active_ == output_)
        output_->clearText();
    else if (auto* t = dynamic_cast<TextEditorWindow*>(active_.data()))
        t->setPlainText(QString());
    else
        QMetaObject::invokeMethod(active_, "clear");
    restoreFocus();
}

void EditCommands::selectAll() {
    if (active_ != nullptr) QMetaObject::invokeMethod(active_, "selectAll");
    restoreFocus();
}

void EditCommands::undo() {
    // The editor is picked by kind_, not through active_. The static casts need both windows to be
    // TextEditorWindows.
    if (!session_->running() && (kind_ == Program || kind_ == Interactive))
        (kind_ == Program ? static_cast<TextEditorWindow*>(program_) : static_cast<TextEditorWindow*>(interactive_))
            ->undoChange();
    restoreFocus();
}

void EditCommands::cut() {
    if (!session_->running() && active_ != nullptr) QMetaObject::invokeMethod(active_, "cut");
    restoreFocus();
}

void EditCommands::copy() {
    if (active_ != nullptr) QMetaObject::invokeMethod(active_, "copy");
    restoreFocus();
}

void EditCommands::paste() {
    if (!session_->running() && active_ != nullptr) QMetaObject::invokeMethod(active_, "paste");
    restoreFocus();
}

// The member pointer lets find, findNext and replaceAll share one guard. Their bool result is
// ignored.
void EditCommands::search(bool (TextEditorWindow::*how)()) {
    if (!session_->running())
        if (TextEditorWindow* t = textWindow(active_, kind_)) (t->*how)();
    restoreFocus();
}

void EditCommands::find() { search(&TextEditorWindow::find); }

void EditCommands::findNext() { search(&TextEditorWindow::findNext); }

void EditCommands::replaceAll() { search(&TextEditorWindow::replaceAll); }

void EditCommands::gotoLine() {
    const QPoint at = session_->dialogPosition();
    const std::optional<std::string> answer =
        InputDialog::ask("Line Number :", std::string(), program_->window(), at.x(), at.y(), {});
    if (!answer) return;
    // strtol reads at most 15 characters and stops at the first non-digit: "120abc" gives 120, and
    // an empty answer gives 0.
    const std::string digits = answer->substr(0, 15);
    const int n = int(std::strtol(digits.c_str(), nullptr, 10));
    bool found = false;
    // The Program window refuses lines below 1 here. A non-text active window always counts as not
    // found.
    if (active_ == program_)
        found = n >= 1 && program_->selectLine(n);
    else if (auto* t = dynamic_cast<TextEditorWindow*>(active_.data()))
        found = t->selectTextLine(n);
    if (!found) {
        char text[64];
        std::snprintf(text, sizeof text, "Line Number %i was not found !", n);
        VMessageBox::showWarning(program_->window(), "Numora", text);
    }
    restoreFocus();
}

// Kinds other than Program and Interactive answer false. Each call also re-emits
// activeWindowChanged through restoreFocus.
bool EditCommands::canUndo() {
    bool can = false;
    if (kind_ == Program) can = program_->canUndo();
    if (kind_ == Interactive) can = interactive_->canUndo();
    restoreFocus();
    return can;
}

}  // namespace numora
