#pragma once
// WaveZoomView - the zoom window: the whole extent of the active editing window's waveform,
// with a rectangle (drawn in exclusive-or mode) marking the part that window shows. Its
// waveform "zoom" shares the followed waveform's sample list without copying it; the list
// is reference counted, so it outlives a change or deletion of the followed waveform until
// the window follows another or is detached. Closing the window hides it.

#include <QPointer>
#include <QRect>

#include "waveform/views/WaveView.h"

class WaveEditView;

class WaveZoomView : public WaveView {
    Q_OBJECT

public:
    struct Window {
        int first = 0, last = 0;
        double largest = 0.0, smallest = 0.0;
    };

    explicit WaveZoomView(WaveModel& model, QWidget* parent = nullptr);

    // Shows source's whole extent and marks its visible window.
    void follow(Waveform* source);
    void setFollowed(WaveEditView* view) { followed_ = view; }
    WaveEditView* followed() const { return followed_; }
    // Moves the rectangle to the window of the followed waveform.
    void markWindow(int first, int last, double largest, double smallest);
    // Forgets the followed waveform and shows nothing.
    void detach();

    QRect zoomRect() const { return zoomRect_; }
    bool rectShown() const { return rectShown_; }
    Window window() const { return window_; }
    QSize minimumRect() const { return QSize(minWidth_, minHeight_); }

signals:
    // The user closed the window (it is hidden).
    void hidden();

protected:
    bool showsGrid() const override { return false; }
    void restoreFigures() override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void drawRect();

    QRect zoomRect_{0, 0, Waveform::W, Waveform::H};
    Window window_;
    QColor rectColour_;
    int minWidth_ = 3, minHeight_ = 3;
    bool rectShown_ = false;
    QPointer<WaveEditView> followed_;
};
