// Drawing into a waveform with the mouse: the line and curve tools write the samples the
// interpolation gives for the clicked points, a freehand stroke its own; and every figure
// drawn in exclusive-or mode on a window's image is gone, pixel for pixel, when drawn again.
#include <gtest/gtest.h>

#include <QAction>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>

#include "WaveRig.h"
#include "waveform/CubicSplineInterp.h"
#include "waveform/DataPointList.h"
#include "waveform/WaveformStack.h"
#include "waveform/views/CubicSpline.h"
#include "waveform/views/StatusView.h"
#include "waveform/views/WaveDrawing.h"
#include "waveform/views/WaveEditView.h"
#include "waveform/views/WaveWindows.h"
#include "waveform/views/WaveZoomView.h"

using wavetest::WaveRig;

namespace {

// The control point of a click at logical (x, y): x on its trace point.
ControlPoint controlAt(const Waveform* w, int x, int y) {
    std::int32_t px, py;
    w->screenPoint(w->traceIndexOf(x), px, py);
    return {w->xToIndex(px), w->yToValue(y)};
}

}  // namespace

// A right click on the main window's own grey area ends the drawing and zoom modes as a
// right click in a waveform window does.
TEST_F(WaveRig, RightClickOnTheMainWindowsGreyAreaEndsTheMode) {
    WaveEditView* view = openWaveform("wave");
    ASSERT_NE(view, nullptr);
    QWidget* area = app->mdiArea()->viewport();
    const QPoint empty(area->width() - 5, 5);
    ASSERT_EQ(area->childAt(empty), nullptr);
    const struct {
        const char* command;
        bool zoom;
    } rows[] = {{"freehandCommand", false}, {"lineCommand", false}, {"curveCommand", false}, {"zoomInCommand", true}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.command);
        app->windows()->activateView(view);
        trigger(r.command);
        ASSERT_TRUE(r.zoom ? model->isZoomMode() : model->isDrawMode());
        QTest::mouseClick(area, Qt::RightButton, Qt::NoModifier, empty);
        EXPECT_FALSE(model->isDrawMode());
        EXPECT_FALSE(model->isZoomMode());
        EXPECT_FALSE(app->action(r.command)->isChecked());
        EXPECT_EQ(app->statusView()->modeCaption(), "Mode: V/T - NORMAL");
    }
}

TEST_F(WaveRig, LineToolWritesTheStraightLineBetweenClicks) {
    WaveEditView* view = openWaveform("wave");
    ASSERT_NE(view, nullptr);
    const Waveform* w = view->waveform();
    app->action("lineCommand")->trigger();
    EXPECT_EQ(app->statusView()->modeCaption(), "Mode: V/T - LINE");
    EXPECT_TRUE(app->action("lineCommand")->isChecked());
    ASSERT_NE(app->drawing()->currentTool(), nullptr);

    const ControlPoint a = controlAt(w, 100, 100), b = controlAt(w, 300, 400);
    click(view, QPoint(100, 100));
    click(view, QPoint(300, 400));
    std::vector<double> expected(2048, 0.0);
    const double slope = (b.value - a.value) / double(b.index - a.index);
    for (int i = a.index; i <= b.index; ++i) expected[std::size_t(i)] = (i - a.index) * slope + a.value;
    EXPECT_EQ(a.index, 293);
    EXPECT_EQ(b.index, 879);
    EXPECT_EQ(samplesOf(view), expected);
    // The engine had the samples before the segment; ending the line hands it the rest.
    EXPECT_EQ(engineValues("wave"), std::vector<double>(2048, 0.0));
    click(view, QPoint(0, 0), Qt::RightButton);
    EXPECT_EQ(engineValues("wave"), expected);
    EXPECT_TRUE(app->action("lineCommand")->isChecked());  // the first right click ends the line only

    // The same x twice: a beep (code 9999), the first point kept.
    click(view, QPoint(500, 100));
    click(view, QPoint(500, 300));
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(samplesOf(view), expected);

    // The second right click ends drawing.
    click(view, QPoint(0, 0), Qt::RightButton);
    click(view, QPoint(0, 0), Qt::RightButton);
    EXPECT_FALSE(app->action("lineCommand")->isChecked());
    EXPECT_EQ(app->statusView()->modeCaption(), "Mode: V/T - NORMAL");
    EXPECT_EQ(app->drawing()->currentTool(), nullptr);
    EXPECT_FALSE(model->isDrawMode());
    // Choosing Line twice turns drawing on and off again.
    app->action("lineCommand")->trigger();
    EXPECT_TRUE(model->isDrawMode());
    app->action("lineCommand")->trigger();
    EXPECT_FALSE(model->isDrawMode());
    EXPECT_EQ(app->statusView()->modeCaption(), "Mode: V/T - NORMAL");
}

TEST_F(WaveRig, CurveToolWritesTheSplineThroughTheLastThreeClicks) {
    WaveEditView* view = openWaveform("wave");
    ASSERT_NE(view, nullptr);
    enterExpression(view, "0.1 * cos(2 * pi * (0:2047) / 2048)");
    const Waveform* w = view->waveform();
    app->action("curveCommand")->trigger();
    EXPECT_EQ(app->statusView()->modeCaption(), "Mode: V/T - CURVE FITTING");

    // The interpolation's own table, on a copy of the samples, for the same clicks.
    const QPoint clicks[] = {{100, 250}, {200, 100}, {300, 250}, {420, 400}};
    ControlPoint c[4];
    for (int k = 0; k < 4; ++k) c[k] = controlAt(w, clicks[k].x(), clicks[k].y());
    auto expected = DataPointList::make(2048);
    const std::vector<double> before = samplesOf(view);
    std::copy(before.begin(), before.end(), expected->data());
    CubicSplineInterp table;
    table.fit(expected.get(), {0, 2047}, c, 2);      // the second click: two points
    table.fit(expected.get(), {0, 2047}, c, 3);      // the third: all three
    table.fit(expected.get(), {0, 2047}, c + 1, 3);  // the fourth: the last three

    for (const QPoint& p : clicks) click(view, p);
    EXPECT_EQ(samplesOf(view), std::vector<double>(expected->data(), expected->data() + 2048));
    EXPECT_EQ(view->frame()->windowTitle(), QStringLiteral("wave"));  // the equation no longer holds

    // A click to the left of the last one beeps and adds nothing.
    click(view, QPoint(400, 100));
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(samplesOf(view), std::vector<double>(expected->data(), expected->data() + 2048));

    // Escape ends the curve like a right click; the engine then holds it.
    key(view, Qt::Key_Escape);
    EXPECT_EQ(engineValues("wave"), samplesOf(view));
    EXPECT_TRUE(static_cast<CubicSpline*>(app->drawing()->currentTool())->waiting());
}

TEST_F(WaveRig, FreehandStrokeBecomesSamples) {
    WaveEditView* view = openWaveform("wave");
    ASSERT_NE(view, nullptr);
    app->action("freehandCommand")->trigger();
    EXPECT_EQ(app->statusView()->modeCaption(), "Mode: V/T - FREEHAND");
    EXPECT_TRUE(model->isDrawMode());
    drag(view, QPoint(100, 100), QPoint(200, 100));
    const double level = view->waveform()->yToValue(100);
    const std::vector<double> s = samplesOf(view);
    for (int i = 300; i <= 580; ++i) ASSERT_EQ(s[std::size_t(i)], level) << i;
    EXPECT_EQ(s[100], 0.0);
    EXPECT_EQ(s[900], 0.0);
    EXPECT_EQ(engineValues("wave"), s);
    EXPECT_STREQ(view->undoHistory()->undoLabel(), "Draw");
    key(view, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(samplesOf(view), std::vector<double>(2048, 0.0));
}

// Exclusive-or figures: drawing one again leaves the image as it was, pixel for pixel.
TEST_F(WaveRig, ExclusiveOrFiguresLeaveNoTrace) {
    WaveEditView* view = openWaveform("wave");
    ASSERT_NE(view, nullptr);
    enterExpression(view, "0.5 * sin(2 * pi * (0:2047) / 512)");
    click(view, QPoint(350, 120));
    ASSERT_TRUE(view->cursorShown());

    // The crosshair: cyan exclusive-or white shows red.
    const QImage withCursor = view->image().copy();
    view->hideCursor();
    const QImage without = view->image().copy();
    EXPECT_NE(without, withCursor);
    EXPECT_EQ(withCursor.pixelColor(device(QPoint(350, 300))), QColor(255, 0, 0));
    EXPECT_EQ(without.pixelColor(device(QPoint(350, 300))), QColor(Qt::white));
    view->showCursor();
    EXPECT_EQ(view->image(), withCursor);
    view->hideCursor();
    EXPECT_EQ(view->image(), without);

    // The selection's inverted rectangle.
    drag(view, QPoint(100, 100), QPoint(250, 400));
    view->hideCursor();
    ASSERT_TRUE(view->highlightShown());
    const QImage selected = view->image().copy();
    EXPECT_EQ(selected.pixelColor(device(QPoint(180, 150))), QColor(Qt::black));
    view->removeHighlight();
    const QImage plain = view->image().copy();
    EXPECT_EQ(plain.pixelColor(device(QPoint(180, 150))), QColor(Qt::white));
    view->showHighlight();
    EXPECT_EQ(view->image(), selected);
    view->removeHighlight();
    EXPECT_EQ(view->image(), plain);

    // A full repaint draws the figures that are shown again: the same image.
    view->showHighlight();
    view->showCursor();
    const QImage shown = view->image().copy();
    view->redraw();
    EXPECT_EQ(view->image(), shown);

    // The zoom window's rectangle, moved away and back.
    WaveZoomView* zoom = app->zoomView();
    ASSERT_TRUE(zoom->rectShown());
    zoom->markWindow(200, 900, 0.5, -0.5);
    const QImage marked = zoom->image().copy();
    // Magenta exclusive-or the white background shows green.
    int green = 0;
    for (int y = 0; y < marked.height(); ++y)
        for (int x = 0; x < marked.width(); ++x) green += marked.pixelColor(x, y) == QColor(Qt::green);
    EXPECT_GT(green, 100);
    zoom->markWindow(0, 2047, 1.0, -1.0);
    EXPECT_NE(zoom->image(), marked);
    zoom->markWindow(200, 900, 0.5, -0.5);
    EXPECT_EQ(zoom->image(), marked);

    // The line tool's rubber band follows the mouse from the last point.
    app->action("lineCommand")->trigger();
    click(view, QPoint(100, 250));
    const QImage afterClick = view->image().copy();
    moveTo(view, QPoint(300, 50));
    auto* tool = static_cast<CubicSpline*>(app->drawing()->currentTool());
    ASSERT_TRUE(tool->rubberBandShown());
    const QImage band = view->image().copy();
    EXPECT_NE(band, afterClick);
    moveTo(view, QPoint(500, 450));
    moveTo(view, QPoint(300, 50));
    EXPECT_EQ(view->image(), band);
}

// Placing a library waveform: its preview and dotted frame follow the drag in
// exclusive-or mode; on release its samples go under the rectangle.
TEST_F(WaveRig, LibraryWaveformIsPlacedUnderTheDraggedRectangle) {
    model->setLibraryDirectory(dir.string());
    WaveEditView* source = openWaveform("bump");
    ASSERT_NE(source, nullptr);
    enterExpression(source, "sin(pi * (0:2047) / 2047)");
    ASSERT_EQ(model->libraryAdd(source->waveform(), "bump"), 0);
    ASSERT_EQ(model->libraryPick(0), 0);

    WaveEditView* view = openWaveform("wave");
    ASSERT_NE(view, nullptr);
    app->drawing()->setInsertMode(true);
    EXPECT_EQ(app->statusView()->modeCaption(), "Mode: V/T - bump");
    press(view, QPoint(200, 400));
    moveTo(view, QPoint(300, 300));
    moveTo(view, QPoint(400, 200));
    ASSERT_TRUE(view->placeShown());
    // The crosshair moves to the old rectangle's corner at each step: compare without it.
    view->hideCursor();
    const QImage placed = view->image().copy();
    moveTo(view, QPoint(450, 100));
    view->hideCursor();
    EXPECT_NE(view->image(), placed);
    moveTo(view, QPoint(400, 200));
    view->hideCursor();
    EXPECT_EQ(view->image(), placed);
    release(view, QPoint(400, 200));
    EXPECT_STREQ(view->undoHistory()->undoLabel(), "Insert library waveform");
    // The bump's 0 ... 1 of its -1 ... 1 extent lands in the rectangle's -0.6 ... 0.2.
    const std::vector<double> s = samplesOf(view);
    const Waveform* w = view->waveform();
    EXPECT_NEAR(s[std::size_t(w->xToIndex(300))], 0.2, 0.01);
    EXPECT_NEAR(s[std::size_t(w->xToIndex(200))], -0.2, 0.01);
    EXPECT_EQ(s[100], 0.0);
    EXPECT_EQ(engineValues("wave"), s);
    // A right click ends the mode.
    click(view, QPoint(0, 0), Qt::RightButton);
    EXPECT_FALSE(model->isInsertMode());
    EXPECT_EQ(app->statusView()->modeCaption(), "Mode: V/T - NORMAL");
}

// A finished line or fitted curve is one undo step, as a freehand stroke is: Undo gives
// back the waveform as it was before it, Redo the figure; the stroke before it is a step
// of its own. An Undo while a figure is still being drawn ends the figure first.
TEST_F(WaveRig, EachLineAndFittedCurveIsOneUndoStep) {
    const struct {
        const char* command;
        const char* label;
        bool ended;  // ended by a right click, else Undo comes while it is drawn
    } rows[] = {{"lineCommand", "Line", true},
                {"curveCommand", "Curve Fitting", true},
                {"lineCommand", "Line", false},
                {"curveCommand", "Curve Fitting", false}};
    int n = 0;
    for (const auto& r : rows) {
        SCOPED_TRACE(std::string(r.label) + (r.ended ? " ended" : " being drawn"));
        const std::string name = "wave" + std::to_string(++n);
        WaveEditView* view = openWaveform(name);
        ASSERT_NE(view, nullptr);
        app->action("freehandCommand")->trigger();
        drag(view, QPoint(100, 100), QPoint(200, 100));
        const std::vector<double> stroke = samplesOf(view);
        ASSERT_NE(stroke, std::vector<double>(2048, 0.0));

        app->action(r.command)->trigger();
        for (const QPoint p : {QPoint(150, 300), QPoint(250, 400), QPoint(350, 200)}) click(view, p);
        if (r.ended) {
            click(view, QPoint(0, 0), Qt::RightButton);
            EXPECT_STREQ(view->undoHistory()->undoLabel(), r.label);
        }
        const std::vector<double> figure = samplesOf(view);
        ASSERT_NE(figure, stroke);

        trigger("undoCommand");
        EXPECT_EQ(samplesOf(view), stroke);
        EXPECT_EQ(engineValues(name), stroke);
        trigger("redoCommand");
        EXPECT_EQ(samplesOf(view), figure);
        EXPECT_EQ(engineValues(name), figure);
        trigger("undoCommand");
        trigger("undoCommand");
        EXPECT_EQ(samplesOf(view), std::vector<double>(2048, 0.0));
        trigger("redoCommand");
        EXPECT_EQ(samplesOf(view), stroke);
    }
}
