/*
 * Checks GraphView's static geometry with table-driven cases. mapRect scales a rectangle from one
 * frame into another, and horizontal and vertical derive a scroll bar's maximum and position from
 * a view. scrolled applies one scroll request to a bar, scrollHorizontal and scrollVertical move a
 * view to a bar position, and zoomed turns a mouse drag into a new view. The expected numbers
 * imply the default plane runs from 0 to 10000 across and from 5000 down to -5000.
 */
#include <gtest/gtest.h>

#include "engine/graphics/GraphView.h"

namespace {

const GraphRect plane = GraphView::defaultRect();

}  // namespace

TEST(GraphView, MapRect) {
    // Each case maps s, given in frame f, into frame r. In the drag case, 100 of 400 across lands
    // at 2500 of 10000. Results truncate toward zero (2.7 becomes 2), a result of zero size widens
    // to one unit, and a source frame of zero width gives the plane back.
    struct Case {
        const char* what;
        GraphRect r, f, s, expected;
    } cases[] = {
        {"whole plane onto a client area", {0, 0, 400, 300}, plane, plane, {0, 0, 400, 300}},
        {"a drag mapped into the plane", plane, {0, 0, 400, 300}, {100, 75, 300, 225}, {2500, 2500, 7500, -2500}},
        {"truncation toward zero", {0, 0, 3, 3}, {0, 0, 10, 10}, {1, 1, 9, 9}, {0, 0, 2, 2}},
        {"an empty result gets one unit", {0, 0, 100, 100}, {0, 0, 1000, 1000}, {5, 5, 6, 6}, {0, 0, 1, 1}},
        {"a flat source rectangle gives the plane", {0, 0, 100, 100}, {0, 0, 0, 10}, {1, 1, 2, 2}, plane},
        {"the zoomed plane overflows the client",
         {0, 0, 400, 400},
         {2500, 2500, 7500, -2500},
         plane,
         {-200, -200, 600, 600}},
    };
    for (const Case& c : cases) EXPECT_EQ(GraphView::mapRect(c.r, c.f, c.s), c.expected) << c.what;
}

TEST(GraphView, ScrollBarsDescribeTheView) {
    // The zoomed view is 5000 wide in a plane 10000 wide, so maximum is 5000. Position is the
    // distance from the left edge, or from the top at 5000 for the vertical bar.
    EXPECT_EQ(GraphView::horizontal(plane).maximum, 0);
    EXPECT_EQ(GraphView::vertical(plane).maximum, 0);
    const GraphRect zoomed{2500, 2500, 7500, -2500};
    EXPECT_EQ(GraphView::horizontal(zoomed).maximum, 5000);
    EXPECT_EQ(GraphView::horizontal(zoomed).position, 2500);
    EXPECT_EQ(GraphView::vertical(zoomed).maximum, 5000);
    EXPECT_EQ(GraphView::vertical(zoomed).position, 2500);
}

TEST(GraphView, ScrollRequestsFollowTheIntegerRules) {
    // A line step is the range over 30, so 5000 gives 166, but it is 1 when the range is 30 or
    // less. A page step is 500 for a range of 5000 and 1 for a range of 10. Results are pinned to
    // 0..maximum.
    struct Case {
        GraphScroll bar;
        ScrollRequest request;
        int32_t thumb;
        int32_t expected;
    } cases[] = {
        {{0, 5000, 2500}, ScrollRequest::lineForward, 0, 2500 + 5000 / 30},
        {{0, 5000, 2500}, ScrollRequest::lineBack, 0, 2500 - 166},
        {{0, 5000, 2500}, ScrollRequest::pageForward, 0, 3000},
        {{0, 5000, 2500}, ScrollRequest::pageBack, 0, 2000},
        {{0, 5000, 2500}, ScrollRequest::thumb, 4000, 4000},
        {{0, 5000, 2500}, ScrollRequest::thumb, 9000, 5000},  // pinned to the range
        {{0, 5000, 4990}, ScrollRequest::pageForward, 0, 5000},
        {{0, 5000, 10}, ScrollRequest::pageBack, 0, 0},
        {{0, 5000, 2500}, ScrollRequest::other, 0, 2500},
        {{0, 30, 10}, ScrollRequest::lineForward, 0, 11},  // range 30 is not above 30
        {{0, 31, 10}, ScrollRequest::lineForward, 0, 11},  // 31 / 30 = 1
        {{0, 10, 5}, ScrollRequest::pageBack, 0, 4},
        {{0, 0, 0}, ScrollRequest::lineForward, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GraphView::scrolled(c.bar, c.request, c.thumb), c.expected)
            << static_cast<int>(c.request) << " at " << c.bar.position << " of " << c.bar.maximum;
    // The view keeps its size: position 3000 puts the left edge at 3000, or the top 3000 below the
    // plane's top, at 2000.
    const GraphRect zoomed{2500, 2500, 7500, -2500};
    EXPECT_EQ(GraphView::scrollHorizontal(zoomed, 3000), (GraphRect{3000, 2500, 8000, -2500}));
    EXPECT_EQ(GraphView::scrollVertical(zoomed, 3000), (GraphRect{2500, 2000, 7500, -3000}));
}

TEST(GraphView, ZoomNeedsAMovedDragOfMoreThanFourPixels) {
    const GraphRect client{0, 0, 400, 300};
    // A drag is normalised whatever its direction and zooms only when moved is set and width plus
    // height exceeds 4. It maps through the current view, so half the client in the zoomed view
    // gives 2500..5000 across. A view under two units is kept.
    struct Case {
        const char* what;
        GraphRect view, drag;
        bool moved;
        GraphRect expected;
    } cases[] = {
        {"a plain drag", plane, {100, 75, 300, 225}, true, {2500, 2500, 7500, -2500}},
        {"dragged up and left", plane, {300, 225, 100, 75}, true, {2500, 2500, 7500, -2500}},
        {"no movement", plane, {100, 75, 300, 225}, false, plane},
        {"width plus height of 4", plane, {100, 100, 102, 102}, true, plane},
        {"width plus height of 5", plane, {100, 100, 103, 102}, true, {2500, 1666, 2575, 1599}},
        {"zooming twice maps through the view",
         {2500, 2500, 7500, -2500},
         {0, 0, 200, 150},
         true,
         {2500, 2500, 5000, 0}},
        {"no view under two units", {0, 2, 2, 0}, {0, 0, 100, 100}, true, {0, 2, 2, 0}},
    };
    for (const Case& c : cases) EXPECT_EQ(GraphView::zoomed(c.view, client, c.drag, c.moved), c.expected) << c.what;
}
