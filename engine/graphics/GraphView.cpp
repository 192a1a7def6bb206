/*
 * Computes a graph window's view of the logical plane, doing the arithmetic in 64-bit integers or
 * doubles and pinning the results into 32 bits. Scroll positions are derived from the view and
 * turned back into a view of the same size by scrollHorizontal or scrollVertical; zoomed maps a
 * client-pixel drag onto the plane through mapRect.
 */
#include "engine/graphics/GraphView.h"

#include <algorithm>
#include <cstdlib>

#include "engine/graphics/GraphNumbers.h"

namespace {

int32_t pin(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

}  // namespace

GraphRect GraphView::mapRect(const GraphRect& r, const GraphRect& f, const GraphRect& s) {
    const double fw = static_cast<double>(f.width()), fh = static_cast<double>(f.height());
    if (fw == 0 || fh == 0) return defaultRect();
    const double rw = static_cast<double>(r.width()), rh = static_cast<double>(r.height());
    GraphRect out;
    // Left and top are placed relative to f's origin, and right and bottom as s's extent added to
    // them, so each edge scales by r's size over f's.
    out.left = graph::clampToInt32((s.left - double(f.left)) / fw * rw + r.left);
    out.right = graph::clampToInt32((s.right - double(s.left)) / fw * rw + out.left);
    out.top = graph::clampToInt32((s.top - double(f.top)) / fh * rh + r.top);
    out.bottom = graph::clampToInt32((s.bottom - double(s.top)) / fh * rh + out.top);
    if (out.left == out.right && out.right < INT32_MAX) ++out.right;
    if (out.top == out.bottom && out.bottom < INT32_MAX) ++out.bottom;
    return out;
}

GraphScroll GraphView::horizontal(const GraphRect& view) {
    // The range is the plane width not shown: a view from 2000 to 7000 gives maximum 5000 and
    // position 2000, and the whole plane gives maximum 0, which hides the bar.
    return GraphScroll{0, pin(int64_t(view.left) - view.right + 10000), view.left};
}

GraphScroll GraphView::vertical(const GraphRect& view) {
    return GraphScroll{0, pin(int64_t(view.bottom) - view.top + 10000), pin(5000 - int64_t(view.top))};
}

int32_t GraphView::scrolled(const GraphScroll& bar, ScrollRequest request, int32_t thumb) {
    const int64_t range = int64_t(bar.maximum) - bar.minimum;
    int64_t p = bar.position;
    switch (request) {
    case ScrollRequest::lineBack:
        // A line step is a thirtieth of the range and a page step a tenth, at least one unit
        // either way: range 5000 gives steps of 166 and 500.
        p -= range > 30 ? range / 30 : 1;
        break;
    case ScrollRequest::lineForward:
        p += range > 30 ? range / 30 : 1;
        break;
    case ScrollRequest::pageBack:
        p -= range > 10 ? range / 10 : 1;
        break;
    case ScrollRequest::pageForward:
        p += range > 10 ? range / 10 : 1;
        break;
    case ScrollRequest::thumb:
        p = thumb;
        break;
    case ScrollRequest::other:
        break;
    }
    // std::max keeps the clamp's bounds in order should maximum fall below minimum.
    return pin(std::clamp<int64_t>(p, bar.minimum, std::max(bar.minimum, bar.maximum)));
}

GraphRect GraphView::scrollHorizontal(const GraphRect& view, int32_t position) {
    GraphRect v = view;
    v.right = pin(int64_t(v.right) + position - v.left);
    v.left = position;
    return v;
}

GraphRect GraphView::scrollVertical(const GraphRect& view, int32_t position) {
    GraphRect v = view;
    const int32_t top = pin(5000 - int64_t(position));
    v.bottom = pin(int64_t(v.bottom) + top - v.top);
    v.top = top;
    return v;
}

GraphRect GraphView::zoomed(const GraphRect& view, const GraphRect& client, GraphRect drag, bool moved) {
    if (drag.left > drag.right) std::swap(drag.left, drag.right);
    if (drag.top > drag.bottom) std::swap(drag.top, drag.bottom);
    if (!moved || drag.width() + drag.height() <= 4) return view;
    const GraphRect next = mapRect(view, client, drag);
    // mapRect widens an empty result to one unit; below that the view cannot shrink.
    if (std::llabs(next.width()) < 2 || std::llabs(next.height()) < 2) return view;
    return next;
}
