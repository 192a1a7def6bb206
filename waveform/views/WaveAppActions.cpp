// The commands of the main window as actions: one QAction each, with its text, its key
// and its check mark, which menus, tool bar and keys share. Keys go to the first command
// that claims them (Ctrl+Z undoes, Ctrl+A redoes); Select All and Zoom In show those keys
// in their texts without having them. A checkable command's mark is the program's to set:
// choosing it runs the command, which decides the mark.
#include <QAction>
#include <QKeySequence>

#include "common/desktop/OutputWindow.h"
#include "waveform/WaveErrors.h"
#include "waveform/views/StatusView.h"
#include "waveform/views/WaveAppView.h"
#include "waveform/views/WaveClipView.h"
#include "waveform/views/WaveEditView.h"
#include "waveform/views/WaveZoomView.h"

QAction* WaveAppView::addCommand(Command c, const char* text, std::function<void()> run, QKeySequence key,
                                 bool checkable) {
    auto* a = new QAction(QString::fromLatin1(text), this);
    a->setShortcut(key);
    a->setShortcutContext(Qt::WindowShortcut);
    a->setCheckable(checkable);
    connect(a, &QAction::triggered, this, [a, checkable, run = std::move(run)](bool checked) {
        if (checkable)
            a->setChecked(!checked);
        run();
    });
    addAction(a);
    actions_[c] = a;
    return a;
}

void WaveAppView::editCommand(void (WaveEditView::*command)()) {
    leaveMode(0);
    if (WaveEditView* v = WaveEditView::activeView())
        (v->*command)();
}

void WaveAppView::buildActions() {
    addCommand(undoCommand, "&Undo", [this] { editCommand(&WaveEditView::undo); }, QKeySequence(Qt::CTRL | Qt::Key_Z));
    addCommand(redoCommand, "&Redo", [this] { editCommand(&WaveEditView::redo); }, QKeySequence(Qt::CTRL | Qt::Key_A));
    addCommand(cutCommand, "&Cut", [this] { editCommand(&WaveEditView::cut); }, QKeySequence(Qt::CTRL | Qt::Key_X));
    addCommand(copyCommand, "C&opy", [this] { editCommand(&WaveEditView::copy); }, QKeySequence(Qt::CTRL | Qt::Key_C));
    addCommand(pasteCommand, "&Paste", [this] { editCommand(&WaveEditView::paste); }, QKeySequence(Qt::CTRL | Qt::Key_V));
    addCommand(deleteCommand, "&Delete", [this] { editCommand(&WaveEditView::deleteSelection); }, QKeySequence(Qt::Key_Delete));
    addCommand(selectAllCommand, "&Select All\tCtrl+A", [this] { editCommand(&WaveEditView::selectAll); });
    addCommand(freehandCommand, "&Freehand", [this] { drawCommand(0); }, {}, true);
    addCommand(lineCommand, "&Line", [this] { drawCommand(1); }, {}, true);
    addCommand(curveCommand, "&Curve Fitting", [this] { drawCommand(2); }, {}, true);
    addCommand(createCommand, "&Create", [this] { askNewWaveform(); }, QKeySequence(Qt::CTRL | Qt::Key_N));
    addCommand(expressionCommand, "&Expression...", [this] {
        leaveMode(0);
        if (WaveEditView* v = WaveEditView::activeView())
            v->editEquation();
        else
            showError("Select a waveform and try again");
    }, QKeySequence(Qt::CTRL | Qt::Key_E));
    addCommand(zoomInCommand, "Zoom &In\tCtrl+Z", [this] { zoomInMode(); }, {}, true);
    addCommand(zoomOutCommand, "Zoom &Out", [this] {
        leaveMode(0);
        if (WaveEditView* v = WaveEditView::activeView())
            v->zoomOut();
        else
            showError("Select a waveform and try again");
    }, QKeySequence(Qt::CTRL | Qt::Key_O));
    addCommand(cascadeCommand, "&Cascade", [this] { cascade(); });
    addCommand(tileCommand, "&Tile", [this] { tile(); });
    // The bottom windows' marks follow Qt's toggle: unchecked shows the window.
    const struct {
        Command c;
        const char* text;
        QWidget* view;
        bool on;
    } windows[] = {{statusWindowCommand, "&Status Window", statusView_, true},
                   {clipboardWindowCommand, "&Clipboard Window", clipView_, true},
                   {zoomWindowCommand, "&Zoom Window", zoomView_, true},
                   {debugWindowCommand, "&Debug Window", debugView_, false}};
    for (const auto& w : windows) {
        auto* a = new QAction(QString::fromLatin1(w.text), this);
        a->setCheckable(true);
        a->setChecked(w.on);
        const Command c = w.c;
        QWidget* view = w.view;
        connect(a, &QAction::triggered, this, [this, c, view] { toggleBottomWindow(c, view); });
        addAction(a);
        actions_[c] = a;
    }
    action(undoCommand)->setEnabled(false);
}
