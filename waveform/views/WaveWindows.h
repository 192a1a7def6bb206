#pragma once
// WaveWindows - the waveform editor's document windows: one set of windows per open
// waveform (its time window and the transform windows of its family), placed in cascade
// or tiled in the MDI area, found by name, activated, and removed. The engine's yield runs
// the event loop, so commands arrive while an engine call is on the stack: windows leave
// their set (and a set the list) at once and are hidden, and are deleted only when no
// engine call and no nested loop of the program is on the stack, so code that still holds
// them finds them (doing nothing). The main window's close waits the same way.
//
// A new waveform window is told to the main window (viewMade), which connects what it
// follows of it; a stale family and a view's nested loops come here through the view's
// own signals. Nothing here reaches the main window.

#include <QObject>
#include <QPointer>

#include <memory>
#include <string>
#include <vector>

#include "waveform/CascadePosition.h"

class QMdiArea;
class StatusView;
class ViewSet;
class WaveClipView;
class WaveEditView;
class WaveModel;
class WaveZoomView;
class Waveform;

namespace numora {
class EngineHost;
}  // namespace numora

class WaveWindows : public QObject {
    Q_OBJECT

public:
    static constexpr int windowWidth = 500, windowHeight = 200;

    WaveWindows(WaveModel& model, QMdiArea* area, QObject* parent = nullptr);
    ~WaveWindows() override;

    // Held while the program runs a nested loop of its own (a message box, a dialog):
    // windows are not deleted meanwhile, as the code that opened it is still on the stack.
    class Hold {
    public:
        explicit Hold(WaveWindows* windows);
        ~Hold();
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

    private:
        QPointer<WaveWindows> windows_;
    };

    // The bottom windows new waveform windows report to, and which the placement leaves room for.
    void setBottomViews(WaveClipView* clip, WaveZoomView* zoom, StatusView* status);
    // The engine calls on the stack hold deletions back.
    void setEngineHost(const numora::EngineHost* host) { host_ = host; }

    WaveEditView* openEditWindow(Waveform* waveform, bool activate);
    // A hidden window of waveform in slot of set.
    WaveEditView* openFamilyView(ViewSet* set, int slot, Waveform* waveform);
    // A transform waveform goes into the set of its time waveform (named as its own name
    // without the suffix); the ones without it open as time windows and are answered.
    std::vector<const Waveform*> openWindows(const std::vector<Waveform*>& waveforms);
    // Makes a waveform of that name with its window (fetch: its samples from the engine
    // variable of the name); null after a refusal, which is shown.
    WaveEditView* createWaveform(const std::string& name, bool fetch);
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

    // Removing windows, as the header says.
    void removeViewSet(ViewSet* set);
    // The family views of set in the given slots go with their waveforms.
    void dropFamilyViews(ViewSet* set, const std::vector<int>& slotList);
    // The document's waveforms go (retired until nothing uses them) with their windows.
    void clearDocument();
    // An engine call or a nested loop of the program is on the stack.
    bool inUse() const;
    // The main window's close waits until nothing is in use (closeDue).
    void closeWhenFree();
    // A close waits for the run on the stack to return.
    bool closeWaiting() const { return closePending_; }
    // Every window goes at once (the main window closes).
    void closeAll();

public slots:
    // Window > Cascade and Tile.
    bool cascade();
    bool tile();
    // A nested loop of the program opens (true) or has returned.
    void nestedLoop(bool open);
    // Deletes what waits for it, once nothing is in use.
    void scheduleDeferred();

signals:
    // A new waveform window: the main window connects what it follows of it.
    void viewMade(WaveEditView* view);
    // The close the main window asked for can go on now.
    void closeDue();
    // The active window was closed: another one is active now, or none.
    void activeChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void attach(WaveEditView* view);
    void activeClosed(WaveEditView* closed);
    void runDeferred();
    void deleteViewSet(ViewSet* set);

    WaveModel& model_;
    QMdiArea* area_;
    const numora::EngineHost* host_ = nullptr;
    QPointer<WaveClipView> clipView_;
    QPointer<WaveZoomView> zoomView_;
    QPointer<StatusView> statusView_;
    std::vector<std::unique_ptr<ViewSet>> viewSets_;
    CascadePosition cascade_;
    std::vector<std::unique_ptr<ViewSet>> setsToRemove_;
    std::vector<QPointer<WaveEditView>> viewsToRemove_;
    bool deferredPosted_ = false;
    bool closePending_ = false;
    int holds_ = 0;
};
