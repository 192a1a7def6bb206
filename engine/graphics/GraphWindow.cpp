/*
 * Builds the graph window widget: the constructor registers an id, creates the window's record
 * keyed by it, sets the bars to the whole plane and routes both bars' actions to scrollAction.
 * scrollAction asks GraphView where a request moves the view and hands the new view to the record.
 * The destructor deletes the record found by the id.
 */
#include "engine/graphics/GraphWindow.h"

#include <QScrollBar>

#include "engine/graphics/GraphWindowData.h"
#include "platform/views/WidgetIds.h"

GraphWindow::GraphWindow(QWidget* parent) : QAbstractScrollArea(parent) {
    setProperty("windowClass", className);
    setWindowTitle(title);
    setFocusPolicy(Qt::StrongFocus);
    // The record is created and later found through this id, so it has to be set before create and
    // before any data() call.
    id_ = numora::WidgetIds::idOf(this);
    GraphWindowData::create(id_, viewport(), this);
    setScrollBars(GraphView::defaultRect());
    connect(horizontalScrollBar(), &QAbstractSlider::actionTriggered, this,
            [this](int action) { scrollAction(Qt::Horizontal, action); });
    connect(verticalScrollBar(), &QAbstractSlider::actionTriggered, this,
            [this](int action) { scrollAction(Qt::Vertical, action); });
}

// data() gives null when no record is found, and deleting null does nothing.
GraphWindow::~GraphWindow() { delete data(); }

GraphWindowData* GraphWindow::data() const { return GraphWindowData::find(id_); }

void GraphWindow::setScrollBars(const GraphRect& view) {
    const GraphScroll h = GraphView::horizontal(view), v = GraphView::vertical(view);
    horizontalScrollBar()->setRange(h.minimum, h.maximum);
    horizontalScrollBar()->setValue(h.position);
    verticalScrollBar()->setRange(v.minimum, v.maximum);
    verticalScrollBar()->setValue(v.position);
    // Shown exactly while the view is not the whole plane, at once rather than
    // at the next layout pass.
    setHorizontalScrollBarPolicy(h.maximum > h.minimum ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(v.maximum > v.minimum ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
}

// The bar's own step sizes play no part: the request moves the view by the
// graph window's integer rules, and the bar is set to where the view went.
void GraphWindow::scrollAction(Qt::Orientation orientation, int action) {
    GraphWindowData* d = data();
    if (d == nullptr) return;
    QScrollBar* bar = orientation == Qt::Horizontal ? horizontalScrollBar() : verticalScrollBar();
    ScrollRequest request = ScrollRequest::other;
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub:
        request = ScrollRequest::lineBack;
        break;
    case QAbstractSlider::SliderSingleStepAdd:
        request = ScrollRequest::lineForward;
        break;
    case QAbstractSlider::SliderPageStepSub:
        request = ScrollRequest::pageBack;
        break;
    case QAbstractSlider::SliderPageStepAdd:
        request = ScrollRequest::pageForward;
        break;
    case QAbstractSlider::SliderMove:
        request = ScrollRequest::thumb;
        break;
    default:
        break;
    }
    // The bar's range and position are rebuilt from the record's view, and the slider position the
    // widget reports is used only for a thumb drag.
    const GraphRect view = d->view();
    const GraphScroll s = orientation == Qt::Horizontal ? GraphView::horizontal(view) : GraphView::vertical(view);
    const int32_t position = GraphView::scrolled(s, request, bar->sliderPosition());
    // Qt emits actionTriggered after moving sliderPosition but before applying it, so setting it
    // here replaces the bar's own step with GraphView's.
    bar->setSliderPosition(position);
    // The view keeps its size; only its origin moves.
    d->setView(orientation == Qt::Horizontal ? GraphView::scrollHorizontal(view, position)
                                             : GraphView::scrollVertical(view, position));
}
