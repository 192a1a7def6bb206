#pragma once
// LinePort - the drawing port of a waveform view: it draws into the view's backing image
// (the view's paint event only copies that image to the screen), maps the view's plotting
// area onto the fixed logical drawing space of 700 x 500 units, and draws the few figures
// the views need: a trace (all or part of a waveform's screen points), lines, frames,
// inverted rectangles and the erasing of a band of columns. Every drawing call names its
// pen: colour, style (0 solid, 2 dotted) and mixing mode (13 copy, 7 exclusive-or, 6
// invert), so a figure drawn in exclusive-or mode is gone when drawn again, pixel for
// pixel. Each call paints and releases the image, so two ports of one view never hold it
// at once.

#include <QColor>
#include <QPoint>
#include <QRect>

#include "waveform/Waveform.h"

class QImage;
class QPainter;
class ScreenPointArray;

class LinePort {
public:
    enum Mode { invert = 6, exclusiveOr = 7, copy = 13 };
    enum Style { solid = 0, dotted = 2 };

    // image: the view's backing image; background: the colour erasing fills with.
    LinePort(QImage& image, QColor background);

    // Opens the port when it is not open; an open port has no mapping and no clipping.
    // False when the image has no pixels.
    bool open();
    bool isOpen() const { return open_; }
    void close();
    // Maps the device rectangle (x, y, w, h) onto the logical one (lx, ly, lw, lh) and
    // clips to the device rectangle; false, changing nothing, when a side is below 1.
    bool setMapping(int x, int y, int w, int h, int lx, int ly, int lw, int lh);
    // The mapping every view uses: the waveform's client rectangle (x, y, width, height)
    // onto the logical drawing space.
    bool mapWaveform(const Waveform& w);
    bool mapped() const { return mapped_; }

    // The logical point of a device point, and the device point of a logical one, under
    // the current mapping (the point itself without one).
    QPoint toLogical(QPoint device) const;
    QPointF toDevice(double x, double y) const;
    // The logical point of a device point under the mapping every view uses.
    static QPoint waveformLogical(const Waveform& w, QPoint device);

    void drawTrace(const ScreenPointArray* points, QColor colour, int style, int mode);
    // Points first ... last (held within the points); nothing unless last > first.
    void drawTraceRange(int first, int last, const ScreenPointArray* points, QColor colour, int style, int mode);
    void drawLine(int x1, int y1, int x2, int y2, QColor colour, int style, int mode);
    // The outline of (left, top, right, bottom) as one closed line of 5 points.
    void drawFrame(const QRect& logical, QColor colour, int style, int mode);
    // Inverts the pixels of the logical rectangle from (left, top) up to, not including,
    // (right, bottom); either order of the corners.
    void invertRect(int left, int top, int right, int bottom);
    // Fills the band between the screen x of two trace points over the full height with
    // the background (an index below 0 gives x 0, one beyond the last point x 699).
    void eraseColumns(int firstTrace, int lastTrace, const Waveform& w);
    // Fills a device rectangle, unmapped and unclipped, in copy mode.
    void fillDevice(const QRect& device, QColor colour);

    QColor background() const { return background_; }
    void setBackground(QColor c) { background_ = c; }

private:
    template <class Draw>
    void paint(QColor colour, int style, int mode, Draw draw);
    QRect deviceRect(double left, double top, double right, double bottom) const;

    QImage& image_;
    QColor background_;
    bool open_ = false;
    bool mapped_ = false;
    int x_ = 0, y_ = 0, w_ = 1, h_ = 1;
    int lx_ = 0, ly_ = 0, lw_ = 1, lh_ = 1;
};
