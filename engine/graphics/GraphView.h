#pragma once
// GraphView - the arithmetic of a graph window's view: which part of the
// logical plane the client area shows, how scroll requests move it, and how a
// dragged rectangle becomes the next view. Kept apart from the widget so the
// integer rules can be checked on their own.
//
// Every result is truncated toward zero and pinned to 32 bits; repeated zooming
// stops where a view would be narrower than one logical unit in either
// direction, so the mapping never divides by zero or overflows.

#include <cstdint>

struct GraphRect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const GraphRect&) const = default;
    int64_t width() const { return int64_t(right) - left; }
    int64_t height() const { return int64_t(bottom) - top; }
};

// One scroll bar: its range and position.
struct GraphScroll {
    int32_t minimum = 0, maximum = 0, position = 0;
};

enum class ScrollRequest { lineBack, lineForward, pageBack, pageForward, thumb, other };

class GraphView {
public:
    // The whole plane: left 0, top 5000, right 10000, bottom -5000.
    static GraphRect defaultRect() { return GraphRect{0, 5000, 10000, -5000}; }

    // The image of s under the map that takes f onto r; the default rectangle
    // when f has no width or height.
    static GraphRect mapRect(const GraphRect& r, const GraphRect& f, const GraphRect& s);

    static GraphScroll horizontal(const GraphRect& view);
    static GraphScroll vertical(const GraphRect& view);

    // The position a request moves a bar to, pinned to its range.
    static int32_t scrolled(const GraphScroll& bar, ScrollRequest request, int32_t thumb);
    // The view with its left edge (top edge counted from 5000) at the position.
    static GraphRect scrollHorizontal(const GraphRect& view, int32_t position);
    static GraphRect scrollVertical(const GraphRect& view, int32_t position);

    // The next view after a drag over the client area (both in client pixels),
    // or the view unchanged when the drag is too small (width + height <= 4) or
    // would give a view under one logical unit across.
    static GraphRect zoomed(const GraphRect& view, const GraphRect& client, GraphRect drag, bool moved);
};
