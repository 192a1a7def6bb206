#pragma once
// WaveAppView - the waveform editor's main window: the frame titled "Tracewright" with the
// clipboard, zoom and status windows along the bottom, the hidden debug/output window, one
// set of windows per open waveform, the editing modes (drawing with a tool, zoom, placing
// a library waveform) and the start-up sequence. It holds the document by reference; the
// document owns the engine session, which runs on this thread: the engine's yield runs the
// event loop, so commands arrive while an engine call is on the stack. Nothing that such a
// call may still use is deleted meanwhile: closing the window and removing waveform windows
// wait until the outermost engine call has returned.
//
// Each command is one QAction (WaveActions) that menus, tool bar and keys share; it runs
// a member named in its row, and the window brings every command's state up to date
// afterwards. The views tell the window of their changes through signals. The engine
// host (WaveEngineHost) makes the engine and answers its callbacks; it tells the window
// of the status line's text, and the document of a recomputed variable, which the window
// that shows it reads back, through signals. An engine error in a command the user gave
// is shown to the user.
//
// Its parts are objects of their own that know nothing of it: the document's commands
// (WaveDocument: File, Waveforms and Library, through the narrow interface
// WaveCommandSite), the document's waveform windows (WaveWindows), the edit and draw
// commands with the editing modes (WaveDrawing), the D&SP commands (WaveTransforms), the
// I/O commands (WaveTransfers, through WaveCommandSite too) and the actions
// (WaveActions); the window builds them and connects their signals. Its own commands live
// in WaveAppCommands.cpp (Options, Window and Help, and the commands the user gave as the
// parts run them), and what it follows of each waveform window in WaveAppWindows.cpp.

#include <QPointer>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "common/desktop/OutputWindow.h"
#include "numeng1.h"
#include "platform/system/MessageBox.h"
#include "platform/views/VMdiFrame.h"
#include "waveform/WaveErrors.h"
#include "waveform/views/AbortBar.h"
#include "waveform/views/StatusView.h"
#include "waveform/views/WaveActions.h"
#include "waveform/views/WaveCommandSite.h"
#include "waveform/views/WaveClipView.h"
#include "waveform/views/WaveWindows.h"
#include "waveform/views/WaveZoomView.h"

class GraphicObj;
class QAction;
class QMdiSubWindow;
class ViewSet;
class WaveDocument;
class WaveEditView;
class WaveEngineHost;
class WaveModel;
class WaveTransfers;
class WaveTransforms;
class WaveDrawing;

namespace numora {
class VDeferredStartup;
}  // namespace numora

class WaveAppView : public numora::VMdiFrame, public WaveCommandSite {
    Q_OBJECT

public:
    static constexpr const char* productName = waveProductName;

    // Where the program finds and keeps its files.
    struct Places {
        std::string programFiles;   // the folder put on the engine's search path
        std::string settingsFile;   // waveform.ini
        std::string cataloguePath;  // waveform.cfg ("" for the default place)
        std::string libraryFolder;  // waveform.wlb ("" for the current directory)
        static Places standard();
    };

    WaveAppView(WaveModel& model, int characterHeight, const Places& places = Places::standard());
    ~WaveAppView() override;

    // Held while the program runs a nested loop of its own (a message box, a dialog):
    // windows are not deleted meanwhile, as the code that opened it is still on the stack.
    class Hold : public WaveWindows::Hold {
    public:
        explicit Hold(WaveAppView* view) : WaveWindows::Hold(view != nullptr ? view->windows_ : nullptr) {}
    };

    // The one application view while it lives.
    static WaveAppView* current();

    // The start-up: the window's first showing (about box, set-up dialog) and the deferred
    // part the notifier runs once the main loop runs (RowColMulOK, "startup",
    // EnableRelations).
    void showStartup();
    int runStartup(int);
    // The construction completed (an engine runs); the program runs only then.
    bool startupFlag() const { return startupFlag_; }
    numora::VDeferredStartup* deferredStartup() const { return startup_; }
    bool relationsEnabled() const { return enableRelations_ != 0; }

    WaveModel& model() const { return model_; }
    QalixProgram* engineHandle() const { return engineHandle_; }
    WaveClipView* clipView() const { return clipView_; }
    WaveZoomView* zoomView() const { return zoomView_; }
    StatusView* statusView() const { return statusView_; }
    numora::OutputWindow* debugView() const { return debugView_; }
    QMdiSubWindow* bottomFrame(QWidget* view) const;
    QAction* action(const char* command) const { return actions_->action(command); }
    WaveActions* actions() const { return actions_; }
    // Brings every command's state up to date (after every command and around every
    // engine command).
    void updateCommands();
    WaveActions::State commandState() const;

    // The Options, Window and Help commands.
    bool setupWaveforms();
    bool setupUpload();
    bool setupDownload();
    bool loadSetup();
    bool saveSetup();
    // Each shows its window or bar when its mark is off, and hides it when it is on.
    bool toggleStatusWindow();
    bool toggleClipboardWindow();
    bool toggleZoomWindow();
    bool toggleDebugWindow();
    bool toggleStatusLine();
    bool toggleToolBar();
    bool about();
    bool memory();
    bool stop();

    // The document's commands: File, Waveforms and Library.
    WaveDocument* document() const { return document_; }

    // The D&SP commands.
    WaveTransforms* transforms() const { return transforms_; }

    // The engine host: the engine, its callbacks, the diary, input requests and pauses.
    WaveEngineHost* engineHost() const { return host_; }
    // The status line's message.
    QString statusText() const;
    // A command text the user gave, and its error (WaveCommandSite).
    std::string runUserCommand(const std::string& text, bool* stopped, std::string* printed = nullptr) override;
    void showEngineError(const char* text) override;
    // The I/O commands.
    WaveTransfers* transfers() const { return transfers_; }

    // The document's waveform windows.
    WaveWindows* windows() const { return windows_; }
    bool engineBusy() const;

    // The edit and draw commands and the editing modes.
    WaveDrawing* drawing() const { return drawing_; }

    // The progress window: -1 opens it, -2 closes it, other values are percentages.
    void progress(int n);
    AbortBar* progressWindow() const { return progressBar_; }

    // What the active editing view reports.
    void updateUndoRedoText(int flags);
    bool enableExpression(bool on);
    bool canUndo() const { return canUndo_; }
    bool canRedo() const { return canRedo_; }
    void updateMenuItems(WaveActions::Popup popup);
    bool expressionEnabled() const { return expressionEnabled_; }

signals:
    // The main window closed and let go of its windows.
    void closed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void connectWork();
    bool allowClose();
    void onMainWindowClosed();
    void onResized();
    void onRightButton(QPoint position);

    // Connects a new waveform window to what the main window follows of it.
    void connectView(WaveEditView* view);
    bool toggleShown(QWidget* target, const char* mark);
    // The error of a run the user stopped, on the status line, where it stays until the
    // user's next command: a later run of the same command clears the line to it again.
    void showStoppedText(std::string text);
    void showStatusLine(const QString& text);

    WaveModel& model_;
    QalixProgram* engineHandle_ = nullptr;
    Places places_;
    QPointer<WaveClipView> clipView_;
    QPointer<WaveZoomView> zoomView_;
    QPointer<StatusView> statusView_;
    QPointer<numora::OutputWindow> debugView_;
    bool canUndo_ = false, canRedo_ = false, expressionEnabled_ = true;
    bool startupBoxShown_ = false;
    bool startupFlag_ = false;
    int enableRelations_ = 1;
    int statusLineHeight_ = 0;
    numora::VDeferredStartup* startup_ = nullptr;
    WaveActions* actions_ = nullptr;
    WaveTransfers* transfers_ = nullptr;
    WaveWindows* windows_ = nullptr;
    WaveDrawing* drawing_ = nullptr;
    WaveTransforms* transforms_ = nullptr;
    WaveDocument* document_ = nullptr;
    QPointer<AbortBar> progressBar_;
    numora::MessageBoxSlot previousBoxHook_;
    int resizing_ = 0;
    WaveEngineHost* host_ = nullptr;
    // The user asked the running command to stop (its error goes to the status line).
    bool stopRequested_ = false;
    // The stop shown on the status line, held until the user's next command.
    QString stoppedText_;
    bool closedTold_ = false;
};
