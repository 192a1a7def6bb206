// A person editing a waveform: an expression makes it, the mouse and the keys move the
// cursor and select, the status window reads them out, and cut, paste and undo give the
// samples back exactly; a damaged clipboard is refused.
#include <gtest/gtest.h>

#include <QAction>
#include <QColor>
#include <QMdiSubWindow>
#include <QMenu>
#include <QScrollBar>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>

#include "WaveRig.h"
#include "support/qt/QtTestApplication.h"
#include "waveform/DataPointList.h"
#include "waveform/Setup.h"
#include "waveform/WaveformStack.h"
#include "waveform/views/IndexDisplay.h"
#include "waveform/views/StatusView.h"
#include "waveform/views/ValueDisplay.h"
#include "waveform/views/WaveActions.h"
#include "waveform/views/WaveClipView.h"
#include "waveform/views/WaveEditView.h"
#include "waveform/views/WaveZoomView.h"

namespace fs = std::filesystem;
using wavetest::sameBits;
using wavetest::WaveRig;

namespace {

// The waveform every editing test starts from: a sine through the block, 2048 samples.
const char* const sineExpression = "0.8 * sin(2 * pi * (0:2047) / 256)";

std::vector<double> sine() {
    std::vector<double> v(2048);
    for (int i = 0; i < 2048; ++i) v[std::size_t(i)] = 0.8 * std::sin(2 * M_PI * i / 256);
    return v;
}

}  // namespace

TEST_F(WaveRig, ExpressionMakesAWaveformTheEngineHolds) {
    WaveEditView* view = openWaveform("wave");
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->viewport()->size(), QSize(clientWidth, clientHeight));
    EXPECT_EQ(WaveEditView::activeView(), view);
    EXPECT_EQ(samplesOf(view), std::vector<double>(2048, 0.0));  // a new waveform is flat
    EXPECT_EQ(engineValues("wave"), std::vector<double>(2048, 0.0));

    expressionPrompts.clear();
    enterExpression(view, sineExpression);
    ASSERT_EQ(expressionPrompts.size(), 1u);
    EXPECT_EQ(expressionPrompts[0], "Enter an expression|Auto Update|");
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    EXPECT_EQ(view->frame()->windowTitle(), QStringLiteral("wave = ") + sineExpression);
    const std::vector<double> held = samplesOf(view);
    EXPECT_TRUE(sameBits(held, engineValues("wave")));
    ASSERT_EQ(held.size(), 2048u);
    const std::vector<double> expected = sine();
    for (std::size_t i = 0; i < held.size(); ++i) ASSERT_NEAR(held[i], expected[i], 1e-12) << i;

    // Shown: each screen point of the trace is a trace-coloured pixel of the view's image,
    // away from the crosshair at the cursor.
    const Waveform* w = view->waveform();
    ASSERT_EQ(w->screenPointCount(), 700);
    int onTrace = 0;
    for (int t = 10; t < 700; t += 37) {
        std::int32_t x, y;
        ASSERT_TRUE(w->screenPoint(t, x, y));
        onTrace += view->image().pixelColor(device(QPoint(x, y))) == view->traceColour();
    }
    EXPECT_EQ(onTrace, 19);
    // The equation is kept: entering it again offers it, and the undo history has it.
    EXPECT_STREQ(view->undoHistory()->undoLabel(), "Equation");

    // An entry cancelled or left empty changes nothing, the history included.
    key(view, Qt::Key_E, Qt::ControlModifier);
    EXPECT_EQ(expressionPrompts.back(), std::string("Enter an expression|Auto Update|") + sineExpression);
    enterExpression(view, "");
    EXPECT_TRUE(sameBits(samplesOf(view), held));
    EXPECT_EQ(view->undoHistory()->count(), 2);

    // An expression longer than the engine's line is refused before anything changes.
    enterExpression(view, std::string(600, '1'));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Error|The expression is too long: the engine reads lines of at most 511 characters");
    EXPECT_EQ(view->waveform()->expression(), sineExpression);
    EXPECT_TRUE(sameBits(samplesOf(view), held));

    // A failing expression keeps the old one; the engine's text is shown.
    enterExpression(view, "undefined_name + 1");
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].rfind("Error|", 0), 0u);
    EXPECT_EQ(view->waveform()->expression(), sineExpression);
    EXPECT_EQ(view->frame()->windowTitle(), QStringLiteral("wave = ") + sineExpression);

    // Auto Update keeps the expression as a relation of the engine.
    enterExpression(view, "2 * gain * ones(1, 2048)", true);
    EXPECT_EQ(boxes.size(), 3u);  // gain is not defined yet: refused, the old equation stays
    QalixScript(app->engineHandle(), "gain = 0.25;", 0, 1);
    enterExpression(view, "2 * gain * ones(1, 2048)", true);
    EXPECT_EQ(view->frame()->windowTitle(), QStringLiteral("wave := 2 * gain * ones(1, 2048)"));
    QalixScript(app->engineHandle(), "gain = 1;", 0, 1);
    EXPECT_EQ(engineValues("wave"), std::vector<double>(2048, 2.0));

    // A result of another length becomes the new extent.
    enterExpression(view, "(1:100) / 100");
    EXPECT_EQ(view->waveform()->sampleCount(), 100);
    EXPECT_EQ(view->waveform()->screenLimits().last, 99);
    EXPECT_EQ(engineValues("wave").size(), 100u);
}

// A typed equation that fails, or that runs on until Stop (which is offered while it runs,
// as Exit is, in the tool bar and in the File menu), leaves the waveform as it was: its
// samples in the window and the engine, its equation, title and undo history, the status
// line (a stop tells of itself there, never in a box) and what Save writes, which Open
// gives back without running anything new.
TEST_F(WaveRig, ATypedEquationThatFailsOrIsStoppedLeavesTheWaveformAsItWas) {
    const struct {
        const char* what;
        const char* before;  // the equation the waveform has, or none
        const char* typed;
        bool stopped;
    } rows[] = {
        {"failing, on a new waveform", nullptr, "mod(0:2047,100)/100", false},
        {"failing, over an equation", sineExpression, "mod(0:2047,100)/100", false},
        {"failing, the equation it has typed again", "gone * ones(1, 2048)", "gone * ones(1, 2048)", false},
        {"stopped, on a new waveform", nullptr, "eval('while 1, end')", true},
        {"stopped, over an equation", sineExpression, "eval('while 1, end')", true},
    };
    QMenu* fileMenu = app->actions()->popup(WaveActions::fileMenu);
    const fs::path file = dir / "kept.wfm";
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        trigger("newCommand");
        runCommand("gone = 0.5;");
        WaveEditView* view = openWaveform("d");
        ASSERT_NE(view, nullptr);
        if (r.before != nullptr) enterExpression(view, r.before);
        runCommand("clear gone");
        boxes.clear();
        const std::vector<double> samples = samplesOf(view), held = engineValues("d");
        const QString title = view->frame()->windowTitle(), status = app->statusText();
        const std::string equation = view->waveform()->expression();
        const bool hasEquation = view->waveform()->hasEquation();
        const int undoCount = view->undoHistory()->count();
        ASSERT_EQ(title.toStdString(), r.before != nullptr ? std::string("d = ") + r.before : "d");

        std::vector<bool> offered;
        std::function<void()> stopWhenRunning = [&] {
            if (!app->engineBusy()) return qttest::post(stopWhenRunning);
            emit fileMenu->aboutToShow();
            offered = {app->action("stopCommand")->isEnabled(), app->action("exitCommand")->isEnabled()};
            app->actions()->toolButton(23)->click();
            // A run Stop cannot reach is ended here, so the test tells rather than waits.
            if (!offered[0]) QalixAbort(app->engineHandle());
        };
        if (r.stopped) qttest::post(stopWhenRunning);
        enterExpression(view, r.typed);
        if (r.stopped) {
            EXPECT_EQ(offered, (std::vector<bool>{true, true}));
            EXPECT_TRUE(boxes.empty()) << boxes[0];
            EXPECT_NE(app->statusText().indexOf(QStringLiteral("Abort")), -1) << app->statusText().toStdString();
        } else {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].rfind("Error|", 0), 0u) << boxes[0];
            EXPECT_EQ(app->statusText().toStdString(), status.toStdString());
        }
        EXPECT_TRUE(sameBits(samplesOf(view), samples));
        EXPECT_TRUE(sameBits(engineValues("d"), held));
        EXPECT_EQ(view->frame()->windowTitle().toStdString(), title.toStdString());
        EXPECT_EQ(view->waveform()->expression(), equation);
        EXPECT_EQ(view->waveform()->hasEquation(), hasEquation);
        EXPECT_EQ(view->undoHistory()->count(), undoCount);
        EXPECT_TRUE(app->action("newCommand")->isEnabled());

        // Saved and opened again: the waveform as it was, and nothing new runs.
        runCommand("gone = 0.5;");
        boxes.clear();
        fileReply = file.string();
        trigger("saveAsCommand");
        trigger("newCommand");
        trigger("openCommand");
        EXPECT_TRUE(boxes.empty()) << boxes[0];
        WaveEditView* reopened = app->windows()->findViewByName("d");
        ASSERT_NE(reopened, nullptr);
        EXPECT_EQ(reopened->frame()->windowTitle().toStdString(), title.toStdString());
        EXPECT_EQ(reopened->waveform()->expression(), equation);
    }
}

TEST_F(WaveRig, StatusWindowReadsOutCursorAndSelection) {
    WaveEditView* view = openWaveform("wave");
    ASSERT_NE(view, nullptr);
    StatusView* status = app->statusView();
    click(view, QPoint(350, 100));
    // Column 350 shows sample 1025: 1025 / 204800 s is 5004.88 us, shown in ms.
    EXPECT_EQ(status->cursorIndex()->readout(), "t(1025) = ");
    EXPECT_EQ(status->cursorPosition()->readout(), "5.00488\tms");
    EXPECT_EQ(status->cursorValue()->readout(), "0.599198\tV");
    EXPECT_TRUE(status->cursorIndex()->isVisible());
    // A click without a drag leaves an empty selection there: no selection readouts.
    EXPECT_FALSE(status->selectionLength()->isVisible());
    EXPECT_EQ(view->waveform()->cursorIndex(), 350);
    EXPECT_EQ(view->waveform()->cursorY(), 100);

    drag(view, QPoint(100, 100), QPoint(200, 300));
    // Samples 293 ... 587 (the last column's samples count): 295 samples, 1.44043 ms.
    EXPECT_EQ(status->selectionLength()->readout(), "dt(295) = ");
    EXPECT_EQ(status->selectionDuration()->readout(), "1.44043\tms");
    EXPECT_EQ(status->selectionRate()->readout(), "F = 694.237\tHz ");
    EXPECT_EQ(status->selectionDifference()->readout(), "dV = 0.801603\tV");
    EXPECT_TRUE(status->selectionRate()->isVisible());
    EXPECT_TRUE(view->highlightShown());

    // Keys: Left at the first point wraps to the last, Up at the top to the bottom; Shift
    // extends the selection, and stops at the edge.
    click(view, QPoint(0, 0));
    key(view, Qt::Key_Left);
    EXPECT_EQ(view->waveform()->cursorIndex(), 699);
    key(view, Qt::Key_Up);
    EXPECT_EQ(view->waveform()->cursorY(), 499);
    key(view, Qt::Key_Right);
    key(view, Qt::Key_Down);
    EXPECT_EQ(view->waveform()->cursorIndex(), 0);
    EXPECT_EQ(view->waveform()->cursorY(), 0);
    key(view, Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(view->waveform()->cursorIndex(), 0);
    EXPECT_FALSE(view->highlightShown());
    key(view, Qt::Key_Right, Qt::ShiftModifier);
    key(view, Qt::Key_Down, Qt::ShiftModifier);
    // Columns 0 and 1 hold samples 0 ... 4.
    EXPECT_EQ(status->selectionLength()->readout(), "dt(5) = ");
    EXPECT_TRUE(view->highlightShown());

    // Select All: the whole waveform.
    app->action("selectAllCommand")->trigger();
    EXPECT_EQ(status->selectionLength()->readout(), "dt(2048) = ");
    EXPECT_EQ(status->selectionDifference()->readout(), "dV = 2.\tV");
}

// Cut, paste and undo: the samples come back exactly, in the window and in the engine.
TEST_F(WaveRig, CutPasteAndUndoGiveTheSamplesBack) {
    WaveEditView* view = openWaveform("wave");
    ASSERT_NE(view, nullptr);
    enterExpression(view, sineExpression);
    const std::vector<double> original = samplesOf(view);

    drag(view, QPoint(100, 50), QPoint(200, 450));
    std::int32_t first, last;
    double v1, v2;
    view->waveform()->selectionSamples(first, last, v1, v2);
    ASSERT_EQ(first, 293);
    ASSERT_EQ(last, 587);
    key(view, Qt::Key_X, Qt::ControlModifier);

    std::vector<double> cut(original);
    cut.erase(cut.begin() + first, cut.begin() + last + 1);
    cut.resize(original.size(), 0.0);
    EXPECT_TRUE(sameBits(samplesOf(view), cut));
    EXPECT_TRUE(sameBits(engineValues("wave"), cut));
    // The clipboard window holds the cut samples, the clipboard their text and the list.
    const std::vector<double> piece(original.begin() + first, original.begin() + last + 1);
    EXPECT_TRUE(sameBits(samplesOf(reinterpret_cast<WaveEditView*>(app->clipView())), piece));
    ASSERT_EQ(clipboard.count("text/plain"), 1u);
    EXPECT_EQ(clipboard["text/plain"].substr(0, 10), "0.630677\r\n");  // sample 293
    EXPECT_EQ(view->frame()->windowTitle(), QStringLiteral("wave"));

    // The cursor back where the cut began; paste puts the piece back in.
    click(view, QPoint(100, 250));
    key(view, Qt::Key_V, Qt::ControlModifier);
    EXPECT_TRUE(sameBits(samplesOf(view), original));
    EXPECT_TRUE(sameBits(engineValues("wave"), original));

    key(view, Qt::Key_Z, Qt::ControlModifier);  // undo the paste
    EXPECT_TRUE(sameBits(samplesOf(view), cut));
    EXPECT_TRUE(sameBits(engineValues("wave"), cut));
    key(view, Qt::Key_Z, Qt::ControlModifier);  // undo the cut
    EXPECT_TRUE(sameBits(samplesOf(view), original));
    EXPECT_TRUE(sameBits(engineValues("wave"), original));
    key(view, Qt::Key_A, Qt::ControlModifier);  // redo (the key Ctrl+A redoes)
    EXPECT_TRUE(sameBits(samplesOf(view), cut));
    EXPECT_TRUE(sameBits(engineValues("wave"), cut));
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

// A variable opened with View, longer or shorter than the block: Undo of the first edit
// gives back the whole variable, in the window and the engine, and Select All, Copy and
// the zoom window reach every sample of it.
TEST_F(WaveRig, UndoAfterViewGivesBackTheWholeVariable) {
    const struct {
        const char* name;
        int length;
    } rows[] = {{"tone1k", 4096}, {"big", 100000}, {"short512", 512}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        trigger("newCommand");
        ASSERT_EQ(model->settings()->setNumPoints(1024, true), 0);
        runCommand(std::string(r.name) + " = sin(2 * pi * 1000 * (0:" + std::to_string(r.length - 1) + ") / 8000)");
        const std::vector<double> variable = engineValues(r.name);
        ASSERT_EQ(variable.size(), std::size_t(r.length));
        WaveEditView* view = viewVariable(r.name);
        ASSERT_NE(view, nullptr);
        setClientSize(view, clientWidth, clientHeight);
        ASSERT_TRUE(sameBits(samplesOf(view), variable));

        click(view, QPoint(300, 200));
        trigger("deleteCommand");
        ASSERT_FALSE(sameBits(samplesOf(view), variable));
        trigger("undoCommand");
        EXPECT_TRUE(sameBits(samplesOf(view), variable));
        EXPECT_TRUE(sameBits(engineValues(r.name), variable));
        EXPECT_EQ(view->waveform()->screenLimits().last, r.length - 1);
        EXPECT_EQ(app->zoomView()->waveform()->sampleCount(), r.length);

        trigger("selectAllCommand");
        trigger("copyCommand");
        const std::string& text = clipboard["text/plain"];
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), r.length);
        EXPECT_EQ(app->clipView()->waveform()->sampleCount(), r.length);
        EXPECT_TRUE(boxes.empty()) << boxes.front();
    }
}

// Undo and Redo put the crosshair where it was at the step they give back, and the
// status window reads out the cursor there.
TEST_F(WaveRig, UndoAndRedoReadOutTheCursorTheyGiveBack) {
    WaveEditView* view = openWaveform("wave");
    ASSERT_NE(view, nullptr);
    enterExpression(view, sineExpression);
    StatusView* status = app->statusView();
    const auto readouts = [status] {
        return status->cursorIndex()->readout() + "|" + status->cursorPosition()->readout() + "|" +
               status->cursorValue()->readout();
    };
    click(view, QPoint(50, 120));
    trigger("deleteCommand");
    const std::string first = readouts();
    click(view, QPoint(461, 300));
    trigger("deleteCommand");
    const std::string second = readouts();
    ASSERT_NE(first, second);

    trigger("undoCommand");
    EXPECT_EQ(view->waveform()->cursorIndex(), 50);
    EXPECT_EQ(readouts(), first);
    trigger("redoCommand");
    EXPECT_EQ(view->waveform()->cursorIndex(), 461);
    EXPECT_EQ(readouts(), second);
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

// The clipboard window shows every copy, the first whole copy of a fresh start included
// (its limits are those the window starts with): the trace spans the window's height,
// and still does after a resize.
TEST_F(WaveRig, ClipboardWindowShowsAFirstWholeCopy) {
    const struct {
        const char* what;
        bool cut;
        bool fromZoomWindow;
    } rows[] = {
        {"Ctrl+C", false, false}, {"Ctrl+X", true, false}, {"Ctrl+X with the Zoom window in front", true, true}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        app.reset();
        model.reset();
        start();
        WaveEditView* view = openWaveform("w1");
        ASSERT_NE(view, nullptr);
        enterExpression(view, "sin(2*pi*(0:2047)/256)");
        const std::vector<double> whole = samplesOf(view);
        app->action("selectAllCommand")->trigger();
        if (r.fromZoomWindow) {
            QMdiSubWindow* zoom = qobject_cast<QMdiSubWindow*>(app->zoomView()->parentWidget());
            ASSERT_NE(zoom, nullptr);
            zoom->show();
            zoom->raise();
        }
        key(r.fromZoomWindow ? static_cast<QWidget*>(app->zoomView()) : view, r.cut ? Qt::Key_X : Qt::Key_C,
            Qt::ControlModifier);
        WaveClipView* clip = app->clipView();
        ASSERT_TRUE(sameBits(samplesOf(reinterpret_cast<WaveEditView*>(clip)), whole));
        // Rows of the image the trace passes through: a sine over the whole height, not
        // one line at an edge.
        const auto traceRows = [clip] {
            const QImage& image = clip->image();
            int rows = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    if (image.pixelColor(x, y) == clip->traceColour()) {
                        ++rows;
                        break;
                    }
            return std::pair(rows, image.height());
        };
        const Waveform* w = clip->waveform();
        const Waveform::ViewRange v = w->viewRange();
        EXPECT_EQ(v.first, 0);
        EXPECT_EQ(v.last, 2047);
        EXPECT_EQ(v.top, 1.0);
        EXPECT_EQ(v.bottom, -1.0);
        auto [rows, height] = traceRows();
        EXPECT_GT(rows, height * 3 / 4) << rows << " of " << height;
        QWidget* frame = clip->parentWidget();
        frame->resize(frame->width() + 40, frame->height() + 30);
        std::tie(rows, height) = traceRows();
        EXPECT_GT(rows, height * 3 / 4) << rows << " of " << height;
        EXPECT_TRUE(boxes.empty()) << boxes.front();
    }
}

// Clipboard contents come from outside: a damaged sample list is refused with a message
// and nothing changes; plain text is read number by number.
TEST_F(WaveRig, DamagedClipboardArchiveIsRefused) {
    WaveEditView* view = openWaveform("wave");
    ASSERT_NE(view, nullptr);
    enterExpression(view, sineExpression);
    const std::vector<double> original = samplesOf(view);
    const int history = view->undoHistory()->count();
    click(view, QPoint(300, 200));

    auto list = DataPointList::make(4);
    const std::string good = list->toClipboard();
    const std::string damaged[] = {good.substr(0, good.size() - 3), good.substr(0, 10), "garbage",
                                   std::string(good).replace(good.size() - 40, 4, "\xff\xff\xff\x7f")};
    for (const std::string& bytes : damaged) {
        boxes.clear();
        clipboard = {{WaveEditView::clipboardFormat, bytes}, {"text/plain", "1 2 3"}};
        // The desktop tells the window that its clipboard changed.
        app->updateCommands();
        key(view, Qt::Key_V, Qt::ControlModifier);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0], "Error|The waveform on the clipboard is damaged; nothing was pasted.");
        EXPECT_TRUE(sameBits(samplesOf(view), original));
        EXPECT_TRUE(sameBits(engineValues("wave"), original));
        EXPECT_EQ(view->undoHistory()->count(), history);
    }

    // Text alone: tokens read as numbers, inserted at the cursor's sample.
    boxes.clear();
    clipboard = {{"text/plain", "0.5\r\n-1e-3\tjunk\n2"}};
    key(view, Qt::Key_V, Qt::ControlModifier);
    EXPECT_TRUE(boxes.empty());
    const int at = view->waveform()->xToIndex(300);
    std::vector<double> expected(original);
    expected.insert(expected.begin() + at, {0.5, -1e-3, 0.0, 2.0});
    expected.resize(original.size());
    EXPECT_TRUE(sameBits(samplesOf(view), expected));
    EXPECT_TRUE(sameBits(samplesOf(reinterpret_cast<WaveEditView*>(app->clipView())),
                         (std::vector<double>{0.5, -1e-3, 0.0, 2.0})));

    // A clipboard that cannot be written is reported; the clipboard window is filled.
    clipboardFails = true;
    drag(view, QPoint(10, 10), QPoint(20, 20));
    key(view, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(boxes.back(), "Error|Clipboard copy failed");
}
