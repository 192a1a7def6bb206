#pragma once
// WaveView - the base of every window that shows one waveform: the editing window, the
// clipboard window and the zoom window. It owns the view's backing image and the port
// that draws into it, and the undo history of its waveform. Drawing happens on the image
// (the trace over its grid, and whatever figures a derived view shows); the paint event
// only copies the image, and a full repaint (redraw) renders the image anew and then
// redraws or forgets the figures that were shown. The waveform belongs to the document;
// every operation first asks the document whether it still holds it and does nothing when
// it does not. Closing the window hides it.
//
// Positions are logical units of the 700 x 500 drawing space; the waveform's client
// rectangle (x, y, width, height) is the part of the view's client area it is mapped onto.

#include <QAbstractScrollArea>
#include <QColor>
#include <QImage>
#include <memory>
#include <string>

#include "waveform/GridLines.h"
#include "waveform/Waveform.h"

class DataPointList;
class LinePort;
class QMdiSubWindow;
class WaveModel;
class WaveformStack;

class WaveView : public QAbstractScrollArea {
    Q_OBJECT

public:
    static constexpr QRgb gridColour = 0xFFFA00FA;  // RGB(250, 0, 250)

    WaveView(WaveModel& model, Waveform* waveform, QWidget* parent = nullptr);
    ~WaveView() override;

    Waveform* waveform() const { return waveform_; }
    WaveModel& model() const { return model_; }
    // The document still holds this view's waveform.
    bool holdsWaveform() const;
    // The waveform's samples; null when the document no longer holds it.
    DataPointList* samples() const;

    // The waveform's extent and visible window both become [first, last] x [lower, upper]
    // (its samples resized to the new length, new ones 0.0); redraw repaints.
    virtual void setExtent(int first, int last, double lower, double upper, bool redraw);
    void setIndexRange(int first, int last, bool redraw);
    void setValueRange(double lower, double upper, bool redraw);
    virtual void showEquation(bool flag);
    // Records a change of the waveform (an imaginary part corrects its first sample).
    virtual void waveformChanged(bool changed, bool redraw);
    // Refits the value range when the waveform's auto-scale is set and it reports bounds.
    void fitValueRange();
    // Gives the waveform samples first ... last of list (adopt: the list itself when it
    // fits); publish hands them to the engine, showing its error. Answers whether the
    // waveform took the list (the caller deletes it otherwise).
    bool replaceSamples(bool adopt, DataPointList* list, int first, int last, bool publish, bool redraw);
    // Stores the samples in the engine under the waveform's name: the engine's error
    // text, or empty.
    std::string publishToEngine();
    // Runs the waveform's equation in the engine and reads the result back; false after
    // an error, which is shown, or given to failure when that is set. An equation read
    // from a file runs only as screenEquations lets it; every equation may be stopped with
    // Stop, which is told through runStopped (the status line) either way.
    bool evaluateEquation(bool noRefresh, std::string* failure = nullptr);
    // The name that keeps the waveform's equation, read from a file and not allowed yet,
    // from running unasked (EquationCheck); "" when it may run.
    std::string stoppingName() const;
    // Asks one question, default No, naming the equations of views that a name keeps from
    // running unasked: Yes allows them (for good). Answers the views refused, which keep
    // their samples.
    static std::vector<WaveView*> screenEquations(const std::vector<WaveView*>& views);

    void pushUndo(const char* label);
    void updateUndoRedoState();
    bool canUndo() const;
    bool canRedo() const;
    WaveformStack* undoHistory() const { return undo_.get(); }

    // Renders the image anew and shows it (skipped, and done later, while painting is
    // held back).
    void redraw();
    // Draws the grid into the open, mapped port (nothing for the clipboard and zoom windows
    // but the centre line).
    void drawGrid(LinePort& port);
    int compareNames(const WaveView* other) const;
    bool isSameWindow(const WaveView* other) const { return other != nullptr && other == this; }

    // The backing image and its port.
    const QImage& image() const { return image_; }
    LinePort& port() const { return *port_; }
    // The MDI window holding this view (null outside one).
    QMdiSubWindow* frame() const;
    // A device point of the client area in logical units.
    QPoint toLogical(QPoint device) const;

    QColor traceColour() const { return traceColour_; }
    QColor backgroundColour() const { return backgroundColour_; }

signals:
    // A right-button release the view did not use (the application ends the current mode).
    void rightButtonReleased(QPoint position);
    // Bit 0: the history can undo; bit 1: it can redo.
    void undoStateChanged(int flags);
    // An evaluation the user stopped: its error goes to the status line, never a box.
    void runStopped(const QString& text);

protected:
    // A box of the view runs a nested loop (true) and has returned (false): the windows
    // it may still use must stay meanwhile.
    virtual void holdWindows(bool) {}
    // Renders the trace over its grid into the image (derived views add their parts).
    virtual void render();
    // After render: the figures shown on the old image are redrawn or forgotten.
    virtual void restoreFigures() {}
    // Whether a full repaint has to wait (a drag in progress).
    virtual bool paintHeld() const { return false; }
    // The client rectangle the waveform is mapped onto, for a client of w x h.
    virtual QRect plotArea(int w, int h) const { return QRect(0, 0, w, h); }
    virtual bool showsGrid() const { return true; }
    // Whether the time waveform of this window's family is up to date with its transform
    // windows (kept with each undo snapshot).
    virtual bool timeCurrent() const { return true; }
    void redrawIfPending();

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

    WaveModel& model_;
    Waveform* waveform_;
    std::unique_ptr<WaveformStack> undo_;
    QImage image_;
    std::unique_ptr<LinePort> port_;
    QColor traceColour_;
    QColor activeTraceColour_;
    QColor inactiveTraceColour_;
    QColor backgroundColour_;
    QColor zeroLineColour_;
    GridLines gridSettings_;
    bool redrawPending_ = false;
};
