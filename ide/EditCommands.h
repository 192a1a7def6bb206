#pragma once
// EditCommands - the child window the Edit menu acts on and the Edit
// commands themselves. Each child window tells of taking the focus (its kind
// and what it can do: edit, copy, paste); the commands then act on that
// window by its kind, as the MDI example's cut, copy and paste act on the
// active child. Changes of the active window are told through
// activeWindowChanged, which the Edit items' states and the debugger follow.

#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;

namespace numora {

class IdeEngineHost;
class InteractiveWindow;
class OutputWindow;
class ProgramWindow;
class TextEditorWindow;

class EditCommands : public QObject {
    Q_OBJECT

public:
    // Kinds of the child windows, as they report taking the focus.
    enum Kind { None = 0, Program = 1, Output = 2, Interactive = 3, Stack = 4, Breakpoints = 5, Variables = 6 };

    EditCommands(IdeEngineHost* session, ProgramWindow* program, OutputWindow* output, InteractiveWindow* interactive,
                 QObject* parent = nullptr);

    QWidget* activeWindow() const { return active_; }
    int activeKind() const { return kind_; }
    bool canEdit() const { return canEdit_; }
    bool canCopy() const { return canCopy_; }
    bool canPaste() const { return canPaste_; }
    // The active Program or Interactive window's undo state (false for the
    // other kinds); the active window takes the focus again first.
    bool canUndo();
    // The active window takes the focus again and tells of it once more.
    void restoreFocus();
    // Runs f, which may move the focus, keeping the active window as it was.
    void keepActiveWhile(const std::function<void()>& f);

public slots:
    // A child window took the focus: records it for the Edit commands.
    void setActiveWindow(QWidget* window, int kind, bool canEdit, bool canCopy, bool canPaste);
    void clearSelection();
    void selectAll();
    void undo();
    void cut();
    void copy();
    void paste();
    // The editors handle the Del key themselves; the item names it only.
    void deleteSelection() {}
    void find();
    void findNext();
    void replaceAll();
    void gotoLine();

signals:
    void activeWindowChanged(int kind);

private:
    // The Program, Output and Interactive windows report by their focus.
    void focusChanged(QWidget* now);
    // A search of the active text window, while no program runs.
    void search(bool (TextEditorWindow::*how)());

    IdeEngineHost* session_;
    ProgramWindow* program_;
    OutputWindow* output_;
    InteractiveWindow* interactive_;
    QPointer<QWidget> active_;
    int kind_ = None;
    bool canEdit_ = true, canCopy_ = true, canPaste_ = true;
};

}  // namespace numora
