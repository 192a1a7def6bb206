#pragma once
// WaveActions - the waveform editor's commands as Qt actions: one QAction per command,
// holding its label, help text (shown in the status line while the item is highlighted),
// key, enabled state and check mark, and shared by the command's menu item, tool button
// and key; Qt fires neither the item nor the key of a disabled action, so a greyed
// command's key does nothing. The menu bar, the tool bar and the status line's panes are
// built here from tables whose rows each name the member they run; the action machinery
// is CommandActions, shared with the IDE.
//
// Keys go to the first command that claims them: Ctrl+Z undoes and Ctrl+A redoes, while
// Select All and Zoom In only name those keys in their labels. Check marks are the
// program's: choosing a checkable command runs it, and the command sets the mark. Every
// command but the editing modes' own and Stop first ends the current editing mode.
//
// States change only through apply, from a snapshot of what the rules follow (the active
// waveform window, the running command, the clipboard ...) that the main window takes
// after every command and around every engine command. The tool bar has rules of its own
// where it differs from the menus: its Save needs a waveform, its time button swaps
// between the time and the amplitude view, and Stop is its own; those carry actions of
// their own.

#include "common/desktop/CommandActions.h"

class QLabel;
class QMainWindow;
class QMenu;
class WaveAppView;
class WaveDocument;
class WaveDrawing;
class WaveTransfers;
class WaveTransforms;
class WaveWindows;

class WaveActions : public numora::CommandActions {
    Q_OBJECT

public:
    enum Popup {
        fileMenu,
        editMenu,
        drawMenu,
        waveformsMenu,
        dspMenu,
        libraryMenu,
        ioMenu,
        optionsMenu,
        windowMenu,
        helpMenu,
        popupCount
    };
    Q_ENUM(Popup)

    // What the states follow, as the main window sees it at the moment.
    struct State {
        bool running = false;        // a command runs: the busy state is on or an engine call is on the stack
        bool abortable = false;      // the running engine command may be stopped
        bool active = false;         // a waveform window is the active one
        bool waveform = false;       // the active window has its waveform
        bool shown = false;          // a waveform window is shown (minimised ones count)
        bool timeView = true;        // the active window is a time window, or there is none
        bool transformable = false;  // the active window is a transform window, or its size is a power of two
        bool canUndo = false, canRedo = false;
        bool clipboard = false;  // the editing clipboard holds samples
        bool zoomedIn = false;   // the active waveform is zoomed in
        bool expression = true;  // the expression entry applies to the active window
    };

    static constexpr int toolSlots = 24;
    // The help text of a transform item that does not apply.
    static constexpr const char* notPowerOfTwo = "Not available - waveform size is not power of 2";

    // The objects whose members the commands run.
    struct Work {
        WaveAppView* app;
        WaveDocument* document;
        WaveWindows* windows;
        WaveDrawing* drawing;
        WaveTransforms* transforms;
        WaveTransfers* transfers;
    };

    // Builds the actions, the menus in frame's menu bar, the tool bar and the panes.
    WaveActions(QMainWindow* frame, const Work& work);

    QMenu* popup(Popup p) const { return CommandActions::popup(p); }
    // The three panes beside the status line's message.
    QLabel* pane(int i) const { return i >= 0 && i < 3 ? panes_[i] : nullptr; }
    // The commands that decide about the editing modes themselves (the modes' own and
    // Stop): the others end the current mode first.
    static bool keepsMode(const QString& command);

    void apply(const State& s);
    // The help text (and the tool tip) of Undo and Redo name the change they take back.
    void setUndoTexts(const QString& undoLabel, const QString& redoLabel);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel* panes_[3] = {};
    bool reasonShown_ = false;
};
