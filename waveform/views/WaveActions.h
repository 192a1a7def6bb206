#pragma once
// WaveActions - the waveform editor's commands as Qt actions: one QAction per command,
// holding its label, help text (shown in the status line while the item is highlighted),
// key, enabled state and check mark, and shared by the command's menu item, tool button
// and key; Qt fires neither the item nor the key of a disabled action, so a greyed
// command's key does nothing. The menu bar, the tool bar and the status line's panes are
// built here from tables.
//
// Keys go to the first command that claims them: Ctrl+Z undoes and Ctrl+A redoes, while
// Select All and Zoom In only name those keys in their labels. Check marks are the
// program's: choosing a checkable command runs it, and the command sets the mark.
//
// States change only through apply, from a snapshot of what the rules follow (the active
// waveform window, the running command, the clipboard ...) that the main window takes
// after every command and around every engine command. The tool bar has rules of its own
// where it differs from the menus: its Save needs a waveform, its time button swaps
// between the time and the amplitude view, and Stop is its own; those carry actions of
// their own.

#include <QObject>
#include <QString>

#include <array>

class QAction;
class QLabel;
class QMainWindow;
class QMenu;
class QToolBar;
class QToolButton;

class WaveActions : public QObject {
    Q_OBJECT

public:
    enum Command {
        // File
        newCommand,
        openCommand,
        saveCommand,
        saveAsCommand,
        loadCommand,
        scriptCommand,
        exitCommand,
        // Edit
        undoCommand,
        redoCommand,
        cutCommand,
        copyCommand,
        pasteCommand,
        deleteCommand,
        selectAllCommand,
        // Draw
        freehandCommand,
        lineCommand,
        curveCommand,
        // Waveforms
        createCommand,
        deleteWaveformCommand,
        viewCommand,
        expressionCommand,
        zoomInCommand,
        zoomOutCommand,
        // D&SP
        timeCommand,
        realPartCommand,
        imaginaryPartCommand,
        amplitudeCommand,
        phaseCommand,
        // Library
        librarySelectCommand,
        libraryAddCommand,
        libraryDeleteCommand,
        // I/O
        uploadCommand,
        downloadCommand,
        // Options
        setupWaveformsCommand,
        setupUploadCommand,
        setupDownloadCommand,
        loadSetupCommand,
        saveSetupCommand,
        // Window
        cascadeCommand,
        tileCommand,
        statusWindowCommand,
        clipboardWindowCommand,
        zoomWindowCommand,
        debugWindowCommand,
        statusLineCommand,
        toolBarCommand,
        // Help
        aboutCommand,
        memoryCommand,
        // The tool bar's own: Save, the time / amplitude button, Stop
        toolSaveCommand,
        dspToolCommand,
        stopCommand,
        commandCount
    };
    Q_ENUM(Command)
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

    // Builds the actions, the menus in frame's menu bar, the tool bar and the panes.
    explicit WaveActions(QMainWindow* frame);

    QAction* action(Command c) const { return actions_[std::size_t(c)]; }
    QMenu* popup(Popup p) const { return popups_[p]; }
    QToolBar* toolBar() const { return toolBar_; }
    // The button of a tool-bar slot (spacers included).
    QToolButton* toolButton(int slot) const;
    // The three panes beside the status line's message.
    QLabel* pane(int i) const { return i >= 0 && i < 3 ? panes_[i] : nullptr; }

    void apply(const State& s);
    // The help text (and the tool tip) of Undo and Redo name the change they take back.
    void setUndoTexts(const QString& undoLabel, const QString& redoLabel);

signals:
    // An action was triggered (its item, button or key).
    void triggered(WaveActions::Command c);
    // A popup is about to open: its states are set first.
    void popupOpening(WaveActions::Popup p);

private:
    QAction* make(Command c, const char* label, const char* status, bool checkable);
    void buildToolBar(QMainWindow* frame);
    void set(Command c, bool enabled);
    void check(Command c, bool checked);
    void setTip(Command c, const QString& tip);

    std::array<QAction*, std::size_t(commandCount)> actions_{};
    std::array<QString, std::size_t(commandCount)> help_{};
    QMenu* popups_[popupCount] = {};
    QToolBar* toolBar_ = nullptr;
    QToolButton* tools_[toolSlots] = {};
    QLabel* panes_[3] = {};
};
