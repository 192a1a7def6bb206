#pragma once
// AliasedPolygon - the pixels the raster painter sets when it draws a polygon
// without antialiasing: filled with a solid brush by the even-odd rule, then
// outlined with a one-pixel pen. Worked out here, a small polygon (a far-off
// cell of a fine surface, a band of it seen edge on) is set straight into an
// image at a fraction of the painter's cost, on exactly the pixels the
// painter's own fill and outline would set, so a picture looks the same
// whichever way its polygons went.
//
// The painter's rules, which this follows step for step:
// - Fill: the vertices are taken in 1/64 pixel, rounded. A row of pixels is
//   sampled across its middle; each edge that spans the middle crosses it at
//   an x kept in 1/65536 pixel, stepped from row to row by the edge's slope;
//   a pixel is inside when an odd number of crossings lie at or left of it.
// - Outline: each edge, the closing one last, steps along its longer axis one
//   pixel at a time, from the row (or column) its start rounds to up to, not
//   including, the one its end rounds to; the other coordinate is truncated to
//   1/64 pixel, stepped in 1/65536 pixel and cut down to a whole pixel. Where
//   two edges meet, a pixel both would set is set once, a corner pixel a turn
//   would skip is put in, an edge that turns straight back is lengthened by
//   half a pixel, and an edge that sets no pixel leaves the next one starting
//   where it started.
// Valid for polygons whose pixels all lie inside the image (the painter clips
// lines at the image's edges, which changes where they step).

#include <climits>
#include <cstdint>
#include <vector>

#include <QPoint>
#include <QPointF>

namespace numora {

class AliasedPolygon {
public:
    // A run of filled pixels of one row, from x0 to x1 inclusive.
    struct Span {
        int y, x0, x1;
    };

    // Works out the pixels of a closed polygon of count points (device pixels,
    // at least 2): the fill's runs and the outline's pixels, in the painter's order.
    void trace(const QPointF* points, int count);
    const std::vector<Span>& fill() const { return fill_; }
    const std::vector<QPoint>& outline() const { return outline_; }

private:
    struct Edge {
        int64_t x, step;  // the crossing of the first row and its step a row, 1/65536 pixel
        int top, bottom;  // the rows sampled, inclusive
    };
    void traceFill(const QPointF* points, int count);
    void traceOutline(const QPointF* points, int count);
    // The direction and last pixel of the closing edge, as if it had just been drawn.
    void startAfter(double x1, double y1, double x2, double y2);
    // One edge of the outline; false when it set no pixel and was shorter than one.
    bool edge(double x1, double y1, double x2, double y2);

    enum Direction { none = 0, down = 1, up = 2, rightward = 4, leftward = 8, vertical = 3, horizontal = 12 };
    // What one edge leaves for the next.
    int direction_ = none;
    bool straight_ = false;  // its minor step was under a quarter pixel a pixel
    QPoint last_{INT_MIN, INT_MIN};

    std::vector<Edge> edges_;
    std::vector<int> crossings_;
    std::vector<Span> fill_;
    std::vector<QPoint> outline_;
};

}  // namespace numora
