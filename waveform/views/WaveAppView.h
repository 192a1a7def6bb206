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
// Each command is one QAction (text, key, checked state) that menus, tool bar and keys
// share; the views tell the window of their changes through signals.

#include <QKeySequence>
#include <QPointer>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/desktop/OutputWindow.h"
#include "numeng1.h"
#include "platform/system/MessageBox.h"
#include "platform/views/VMdiFrame.h"
#include "waveform/CascadePosition.h"
#include "waveform/views/AbortBar.h"
#include "waveform/views/StatusView.h"
#include "waveform/views/WaveClipView.h"
#include "waveform/views/WaveZoomView.h"

class GraphicObj;
class QAction;
class QMdiSubWindow;
class ViewSet;
class WaveEditView;
class WaveModel;
class Waveform;

namespace numora {
class VDeferredStartup;
}  // namespace numora

class WaveAppView : public numora::VMdiFrame {
    Q_OBJECT

public:
    static constexpr const char* productName = "Tracewright";
    static constexpr int windowWidth = 500, windowHeight = 200;

    // Where the program finds and keeps its files.
    struct Places {
        std::string programFiles;   // the folder put on the engine's search path
        std::string settingsFile;   // waveform.ini
        std::string cataloguePath;  // waveform.cfg ("" for the default place)
        static Places standard();
    };

    // The commands this window offers as actions.
    enum Command {
        undoCommand, redoCommand, cutCommand, copyCommand, pasteCommand, deleteCommand, selectAllCommand,
        freehandCommand, lineCommand, curveCommand, createCommand, expressionCommand, zoomInCommand,
        zoomOutCommand, cascadeCommand, tileCommand, statusWindowCommand, clipboardWindowCommand,
        zoomWindowCommand, debugWindowCommand, commandCount
    };

    WaveAppView(WaveModel& model, int characterHeight, const Places& places = Places::standard());
    ~WaveAppView() override;

    // Held while the program runs a nested loop of its own (a message box, a dialog):
    // windows are not deleted meanwhile, as the code that opened it is still on the stack.
    class Hold {
    public:
        explicit Hold(WaveAppView* view);
        ~Hold();
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

    private:
        QPointer<WaveAppView> view_;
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
    QAction* action(Command c) const { return actions_[c]; }

    // Waveform windows.
    WaveEditView* openEditWindow(Waveform* waveform, bool activate);
    void openWindows(const std::vector<Waveform*>& waveforms);
    WaveEditView* findViewByName(const std::string& name) const;
    std::vector<WaveEditView*> collectVisibleViews(bool includeMinimised) const;
    WaveEditView* neighbourView(WaveEditView* view) const;
    void activateTopView();
    void activateCurrent();
    void activateView(WaveEditView* view);
    void placeNext();
    void resetCascade() { cascade_.reset(); }
    const CascadePosition& cascadePosition() const { return cascade_; }
    const std::vector<std::unique_ptr<ViewSet>>& viewSets() const { return viewSets_; }
    // Makes a waveform of that name with its window (fetch: its samples from the engine
    // variable of the name); null after a refusal, which is shown.
    WaveEditView* createWaveform(const std::string& name, bool fetch);

    // Removing windows: done at once when no engine call is on the stack, else when the
    // outermost one has returned.
    void removeViewSet(ViewSet* set);
    // The family views of set in the given slots go with their waveforms.
    void dropFamilyViews(ViewSet* set, std::initializer_list<int> slotList);
    bool engineBusy() const;
    // An engine call or a nested loop of the program is on the stack.
    bool inUse() const;

    // Modes.
    void leaveMode(int kept);
    void selectTool();
    void setInsertMode(bool on);
    bool drawCommand(int tool);
    bool zoomInMode();
    bool cascade();
    bool tile();
    GraphicObj* currentTool() const { return drawingTool_.get(); }
    int currentToolNumber() const { return currentTool_; }
    void setStatusCaption(const std::string& text);

    // The progress window: -1 opens it, -2 closes it, other values are percentages.
    void progress(int n);
    AbortBar* progressWindow() const { return progressBar_; }

    // What the active editing view reports.
    void updateUndoRedoText(int flags);
    bool enableExpression(bool on);
    bool canUndo() const { return canUndo_; }
    bool canRedo() const { return canRedo_; }
    bool expressionEnabled() const { return expressionEnabled_; }

signals:
    // The main window closed and let go of its windows.
    void closed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    static int onYield(int zero, void* view);
    void buildActions();
    QAction* addCommand(Command c, const char* text, std::function<void()> run, QKeySequence key = {},
                        bool checkable = false);
    void toggleBottomWindow(Command c, QWidget* view);
    bool allowClose();
    void onMainWindowClosed();
    void onResized();
    void onRightButton(QPoint position);
    void runDeferred();
    void scheduleDeferred();
    void deleteViewSet(ViewSet* set);
    void deleteFamilyView(ViewSet* set, int slot);
    void editCommand(void (WaveEditView::*command)());
    bool askNewWaveform();

    WaveModel& model_;
    QalixProgram* engineHandle_ = nullptr;
    Places places_;
    QPointer<WaveClipView> clipView_;
    QPointer<WaveZoomView> zoomView_;
    QPointer<StatusView> statusView_;
    QPointer<numora::OutputWindow> debugView_;
    std::vector<std::unique_ptr<ViewSet>> viewSets_;
    CascadePosition cascade_;
    int currentTool_ = -3;
    std::unique_ptr<GraphicObj> drawingTool_;
    bool canUndo_ = false, canRedo_ = false, expressionEnabled_ = true;
    bool startupBoxShown_ = false;
    bool startupFlag_ = false;
    int enableRelations_ = 1;
    int statusLineHeight_ = 0;
    numora::VDeferredStartup* startup_ = nullptr;
    QAction* actions_[commandCount] = {};
    QPointer<AbortBar> progressBar_;
    // Work that waits for the outermost engine call to return.
    bool closePending_ = false;
    std::vector<ViewSet*> setsToRemove_;
    std::vector<std::pair<ViewSet*, int>> familyToRemove_;
    bool deferredPosted_ = false;
    int holds_ = 0;
    numora::MessageBoxSlot previousBoxHook_;
    int resizing_ = 0;
};
