#pragma once
// WaveEditView - the window in which the user edits one waveform: a framed plotting area,
// a cursor crosshair and a selection (inverted), both drawn so that drawing them again
// removes them, scroll bars over the waveform's extent once it is zoomed, keyboard moves,
// and the mouse given to the current mode: selecting, freehand drawing, a drawing tool,
// placing a library waveform or zooming. It keeps the status and zoom windows in step with
// itself, and carries the editing commands (undo, clipboard, zoom, expression entry,
// resampling, rebuilding a time waveform from a component pair).
//
// The active view, the view that has the focus and the one that lost it last are shared by
// all editing views and forget a view that is destroyed. Views never delete each other:
// a family view that goes stale is removed by whoever holds the view sets, which the view
// tells through a signal (it waits while an engine call is on the stack). The view is told
// the current drawing tool through a slot, and knows nothing of the main window.

#include <QPointer>
#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "waveform/views/WaveView.h"

class GraphicObj;
class StatusView;
class ViewSet;
class WaveClipView;
class WaveZoomView;

class WaveEditView : public WaveView {
    Q_OBJECT

public:
    // The private clipboard format of an archived sample list.
    static constexpr const char* clipboardFormat = "application/x-numora-datapointlist";
    static constexpr int margin = 5;
    // The text of a command that needs an active waveform window and finds none.
    static constexpr const char* selectWaveformText = "Select a waveform and try again";

    WaveEditView(WaveModel& model, Waveform* waveform, WaveClipView* clip, WaveZoomView* zoom, StatusView* status,
                 QWidget* parent = nullptr);
    ~WaveEditView() override;

    static WaveEditView* activeView();
    static void setActiveView(WaveEditView* view);
    // Becomes the active view at once, the zoom and status windows following it (its focus
    // may come only once the main window is active).
    void takeActive();
    static WaveEditView* focusView();
    static bool zoomFollows();
    static void setZoomFollows(bool on);

    // The zoom window shows this view's waveform (when the follow switch is on).
    void followZoom();
    // Hands this view, its waveform and its second port to a drawing tool.
    void startTool(GraphicObj* tool);
    // Reads the waveform's variable back from the engine. A variable that holds no samples
    // leaves the waveform as it is, which a window always has some of: false then.
    bool fetchFromEngine();
    void setExtent(int first, int last, double lower, double upper, bool redraw) override;
    void showEquation(bool flag) override;
    void waveformChanged(bool changed, bool redraw) override;
    void setAmplitudeScale(double value);
    void setUnits();
    // The status window reads out the cursor and the selection anew (the active view's).
    void refreshReadouts();

    ViewSet* viewSet() const { return viewSet_; }
    void setViewSet(ViewSet* set) { viewSet_ = set; }
    bool upToDate() const { return upToDate_; }
    void setUpToDate(bool on) { upToDate_ = on; }
    bool isActive() const { return active_; }
    // The expression entry offers the relation form (":=", auto update).
    void setRelationsEnabled(bool on) { relationsEnabled_ = on; }

    // The cursor: moves to (trace index, y), wrapping at the edges; resetSelection makes
    // the selection empty there; keepHidden: the crosshair is hidden already.
    void moveCursor(int traceIndex, int y, bool resetSelection, bool keepHidden);
    void showCursor();
    void hideCursor();
    bool cursorShown() const { return cursorShown_; }
    // The selection's inverted rectangle.
    void showHighlight();
    void removeHighlight();
    bool highlightShown() const { return highlightShown_; }
    LinePort& toolPort() const { return *toolPort_; }

    // The editing commands.
    void undo();
    void redo();
    void cut();
    void copy();
    void paste();
    void deleteSelection();
    void selectAll();
    void zoomIn();
    void zoomOut();
    void editEquation();
    bool evaluate(bool noRefresh, std::string* failure = nullptr);
    void resample(int first, int last);
    void recomposePair();
    void extendStroke(int x, int y);
    void updatePlaceRect(int x, int y);
    void insertLibraryWaveform();
    bool placeShown() const { return placeShown_; }

    // A right-button release at a client point, as the mouse or Escape gives it.
    void rightButtonRelease(QPoint position);
    // The drawing tool's notice that it changed the waveform.
    void toolChanged(bool redraw);
    // Hands the samples to the engine, showing its error.
    void publishSamples();

public slots:
    // The drawing tool the Draw commands chose (null: freehand or none); its owner tells
    // every view again before it lets go of it.
    void setCurrentTool(GraphicObj* tool) { tool_ = tool; }

signals:
    // Told on focus: whether this is a time waveform (Expression applies to those only).
    void domainChanged(bool timeWaveform);
    // The family views of the set in these slots are stale: they are to go with their
    // waveforms.
    void familyStale(ViewSet* set, const std::vector<int>& slotList);
    // A command of the view shows its progress (copy and paste of long texts).
    void progressText(const std::string& text);
    // A dialog of the view runs a nested loop (true) and has returned (false): nothing it
    // may still use is deleted meanwhile.
    void nestedLoop(bool open);
    // Something the commands' states follow changed (zoomed in or out, the clipboard).
    void statesChanged();

protected:
    void holdWindows(bool open) override { emit nestedLoop(open); }
    void render() override;
    void restoreFigures() override;
    bool paintHeld() const override { return paintLock_; }
    QRect plotArea(int w, int h) const override;
    bool timeCurrent() const override;
    // This is the active view, or is becoming it (its focus-in runs).
    bool current() const;

    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    bool mapPort(LinePort& port) const;
    void drawCrosshair();
    void invertHighlight();
    void drawFrameBand();
    void refreshCursorReadouts();
    void refreshSelectionReadouts();
    void dragSelectionTo(int traceIndex, int y);
    int clampedTrace(int logicalX) const;
    int cursorSample() const;
    void setScrollBars(int first, int last, double top, double bottom);
    void hideScrollBars();
    void horizontalScrolled(int position);
    void verticalScrolled(int position);
    // Shows the window [first, last] x [bottom, top] after a scroll bar moved.
    void scrollTo(int first, int last, double top, double bottom, bool markZoom);
    void restoreSnapshot(const Waveform& snapshot);
    // What follows an edit of the samples by a command, which the history calls label.
    void samplesEdited(const char* label);
    void setDrawingShape(bool over);
    void drawPlacePreview();
    GraphicObj* tool() const { return tool_; }

    QPointer<WaveClipView> clip_;
    QPointer<WaveZoomView> zoom_;
    QPointer<StatusView> status_;
    GraphicObj* tool_ = nullptr;
    bool relationsEnabled_ = false;
    QColor cursorColour_;
    std::unique_ptr<LinePort> toolPort_;
    QPoint drawStart_;
    int drawnFirst_ = INT_MAX, drawnLast_ = INT_MIN;
    bool moved_ = false;
    bool paintLock_ = false;
    bool buttonDown_ = false;
    QPoint placeStart_;
    bool placeShown_ = false;
    QRect placeRect_;
    QColor placeColourA_, placeColourB_;
    ViewSet* viewSet_ = nullptr;
    bool upToDate_ = true;
    bool claiming_ = false;
    bool active_ = false;
    bool cursorShown_ = false;
    bool highlightShown_ = false;
    bool settingBars_ = false;
};
