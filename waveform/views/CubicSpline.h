#pragma once
// CubicSpline - the curve tool: clicks from left to right put control points, and each new
// point refits a clamped cubic spline through the last three into the samples; a rubber
// band follows the mouse from the last point. A right click (or Escape) ends the curve; a
// second one is left to the view, which passes it on to the application. A curve that
// changed the waveform is one undo step once it ends: by the right click, or by the tool
// starting afresh or being put away.

#include <memory>

#include "waveform/Interpolation.h"
#include "waveform/views/DrawObj.h"

class CubicSpline : public DrawObj {
    Q_OBJECT

public:
    explicit CubicSpline(QObject* parent = nullptr);
    ~CubicSpline() override;

    void start(WaveEditView* view, Waveform* waveform, LinePort* port, QColor background, QColor trace, int mode,
               int style) override;
    bool buttonDown(QPoint device) override;
    bool mouseMove(QPoint device, Qt::MouseButtons buttons) override;
    bool buttonUp(QPoint device) override;
    bool rightButtonUp(QPoint device) override;
    void forgetFigures(WaveEditView* view) override;
    // Tells the view a curve that changed the waveform is finished.
    void finishFigure() override;

    int pointCount() const { return last_ + 1; }
    bool waiting() const { return waiting_; }
    bool rubberBandShown() const { return rubberShown_; }

protected:
    struct Point {
        int x, y;
    };
    // Fits the held points into the samples: false when the fit reported a code.
    bool apply(int count);
    // Takes a new point (logical, x on its trace point); answers false when refused.
    virtual bool addPoint(Point p);
    void drawRubberBand();
    bool mapPort();
    // The undo step's name.
    virtual const char* figureLabel() const { return "Curve Fitting"; }

    std::unique_ptr<Interpolation> interp_;
    Point points_[3] = {};
    int last_ = -1;
    bool waiting_ = true;
    bool buttonHeld_ = false;
    QPoint mouse_;
    bool rubberShown_ = false;
    QColor rubberColour_;
    // A segment of the curve being drawn has changed the waveform.
    bool figureChanged_ = false;
};
