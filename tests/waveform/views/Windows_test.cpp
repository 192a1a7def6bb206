// The waveform windows as a set: the zoom window following the active window and its
// selection, scrolling, cascade and tile, names offered to Create, and what happens to the
// windows while an engine command runs (closing the main window, removing a window).
#include <gtest/gtest.h>

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QScrollBar>

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <cfloat>
#include <cstdlib>

#include "WaveRig.h"
#include "waveform/views/WaveWindows.h"
#include "common/desktop/InputDialog.h"
#include "support/qt/QtTestApplication.h"
#include "waveform/DataPointList.h"
#include "platform/views/VListDialog.h"
#include "waveform/views/DspStartupDialog.h"
#include "waveform/views/StatusView.h"
#include "waveform/views/ValueDisplay.h"
#include "waveform/views/WaveActions.h"
#include "waveform/views/ViewSet.h"
#include "waveform/views/WaveEditView.h"
#include "waveform/views/WaveZoomView.h"

using wavetest::WaveRig;

TEST_F(WaveRig, ZoomWindowFollowsTheSelection) {
    WaveEditView* view = openWaveform("wave");
    ASSERT_NE(view, nullptr);
    enterExpression(view, "0.9 * sin(2 * pi * (0:2047) / 1024)");
    WaveZoomView* zoom = app->zoomView();
    // The zoom window shows the waveform's own list, and its whole extent marked.
    EXPECT_EQ(zoom->waveform()->samples(), view->waveform()->samples());
    EXPECT_EQ(zoom->followed(), view);
    EXPECT_EQ(zoom->zoomRect(), QRect(0, 0, 700, 500));

    drag(view, QPoint(100, 50), QPoint(300, 450));
    std::int32_t first, last;
    double top, bottom;
    view->waveform()->selectionSamples(first, last, top, bottom);
    app->action("zoomInCommand")->trigger();
    EXPECT_TRUE(model->isZoomMode());
    EXPECT_EQ(app->statusView()->modeCaption(), "Mode: V/T - ZOOM");
    const Waveform::ViewRange v = view->waveform()->viewRange();
    EXPECT_EQ(v.first, first);
    EXPECT_EQ(v.last, last);
    EXPECT_EQ(v.top, top);
    EXPECT_EQ(v.bottom, bottom);
    EXPECT_TRUE(view->waveform()->zoomed());
    EXPECT_TRUE(view->horizontalScrollBar()->isVisible());
    const WaveZoomView::Window marked = zoom->window();
    EXPECT_EQ(marked.first, first);
    EXPECT_EQ(marked.last, last);
    EXPECT_EQ(marked.largest, top);
    const Waveform* z = zoom->waveform();
    EXPECT_EQ(zoom->zoomRect(), QRect(z->indexToX(first), z->valueToY(top), z->indexToX(last) - z->indexToX(first) + 1,
                                      z->valueToY(bottom) - z->valueToY(top) + 1));
    // The window shows the selection's samples over its whole width now.
    EXPECT_EQ(view->waveform()->screenPointCount(), last - first + 1);

    // In zoom mode a drag zooms further.
    drag(view, QPoint(200, 100), QPoint(400, 300));
    EXPECT_LT(view->waveform()->viewRange().last - view->waveform()->viewRange().first, last - first);
    EXPECT_EQ(zoom->window().first, view->waveform()->viewRange().first);

    // Scrolling moves the window and its mark; with following off only the vertical bar
    // still moves the mark.
    const int span = view->waveform()->viewRange().last - view->waveform()->viewRange().first;
    view->horizontalScrollBar()->setValue(0);
    EXPECT_EQ(view->waveform()->viewRange().first, 0);
    EXPECT_EQ(view->waveform()->viewRange().last, span);
    EXPECT_EQ(zoom->window().first, 0);
    WaveEditView::setZoomFollows(false);
    view->horizontalScrollBar()->setValue(20000);
    EXPECT_EQ(view->waveform()->viewRange().last, 2047);
    EXPECT_EQ(zoom->window().first, 0);
    view->verticalScrollBar()->setValue(20000);
    EXPECT_EQ(zoom->window().first, 2047 - span);
    WaveEditView::setZoomFollows(true);

    // Zoom Out (Ctrl+O) ends zoom mode and shows the whole extent again.
    key(view, Qt::Key_O, Qt::ControlModifier);
    EXPECT_FALSE(model->isZoomMode());
    EXPECT_FALSE(view->waveform()->zoomed());
    EXPECT_EQ(view->waveform()->viewRange().first, 0);
    EXPECT_EQ(view->waveform()->viewRange().last, 2047);
    EXPECT_FALSE(view->horizontalScrollBar()->isVisible());
    EXPECT_EQ(zoom->window().first, 0);
    EXPECT_EQ(zoom->window().last, 2047);

    // Another window taking the focus takes the zoom window along; the list the zoom
    // window showed stays alive with the first waveform's edits.
    WaveEditView* other = openWaveform("other");
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(zoom->followed(), other);
    EXPECT_EQ(zoom->waveform()->samples(), other->waveform()->samples());
    EXPECT_STREQ(view->undoHistory()->undoLabel(), "Equation");
    app->windows()->activateView(view);
    pump();
    EXPECT_EQ(zoom->followed(), view);
    // Coming back, the history starts again from the focus: nothing to undo.
    EXPECT_EQ(view->undoHistory()->count(), 1);
    EXPECT_FALSE(view->canUndo());
}

TEST_F(WaveRig, NewWindowsCascadeAndTile) {
    std::vector<WaveEditView*> views;
    for (const char* name : {"a", "b", "c"}) {
        nameReply = name;
        key(app.get(), Qt::Key_N, Qt::ControlModifier);
        views.push_back(app->windows()->findViewByName(name));
        ASSERT_NE(views.back(), nullptr);
    }
    EXPECT_EQ(views[0]->frame()->pos(), QPoint(0, 0));
    EXPECT_EQ(views[1]->frame()->pos(), QPoint(19, 19));
    EXPECT_EQ(views[2]->frame()->pos(), QPoint(38, 38));
    EXPECT_EQ(views[2]->frame()->size(), QSize(500, 200));
    EXPECT_EQ(app->windows()->cascadePosition().y(), 57);

    // Three windows tile as two columns of two and one, above the bottom windows.
    app->action("tileCommand")->trigger();
    const QSize area = app->mdiArea()->viewport()->size();
    const int w = area.width() / 2, h = area.height() - int(area.height() * 0.25);
    EXPECT_EQ(views[0]->frame()->geometry(), QRect(0, 0, w, h / 2));
    EXPECT_EQ(views[1]->frame()->geometry(), QRect(0, h / 2, w, h / 2));
    EXPECT_EQ(views[2]->frame()->geometry(), QRect(w, 0, w, h));
    app->action("cascadeCommand")->trigger();
    EXPECT_EQ(views[1]->frame()->geometry(), QRect(19, 19, 500, 200));

    // Names: cut at a blank; taken, empty or not usable as an engine name: refused.
    nameReply = "new wave";
    key(app.get(), Qt::Key_N, Qt::ControlModifier);
    EXPECT_NE(app->windows()->findViewByName("new"), nullptr);
    for (const char* refused : {"a", "t", "1abc", "x_R", "   ", "a;b=1"}) {
        boxes.clear();
        nameReply = refused;
        key(app.get(), Qt::Key_N, Qt::ControlModifier);
        ASSERT_EQ(boxes.size(), 1u) << refused;
        EXPECT_EQ(boxes[0],
                  std::string("Error|") + (std::string(refused) == "a" ? "Waveform name already exists, try another one"
                                                                       : "Invalid Waveform Name, try again"))
            << refused;
    }
    EXPECT_EQ(model->waveformCount(), 4);
}

// Closing the main window while a command runs: the window waits until the run has
// returned (and asks it to stop); nothing the run still uses goes before that. Under the
// sanitizers a window freed during the run would show.
TEST_F(WaveRig, ClosingDuringARunWaitsForTheRun) {
    QPointer<WaveEditView> view = openWaveform("wave");
    ASSERT_TRUE(view);
    bool closed = false, closeAsked = false;
    QObject::connect(app.get(), &WaveAppView::closed, [&] { closed = true; });
    std::function<void()> closeWhenRunning = [&] {
        if (!app->engineBusy()) return qttest::post(closeWhenRunning);
        closeAsked = true;
        EXPECT_FALSE(app->close());  // refused for now
        EXPECT_TRUE(view);
        EXPECT_FALSE(closed);
    };
    qttest::post(closeWhenRunning);
    enterExpression(view, "slow(3000000)");
    EXPECT_TRUE(closeAsked);
    // The run was stopped as Stop stops it: the status line says so, no box holds the
    // close up; the window is still there until the run has returned.
    ASSERT_TRUE(view);
    EXPECT_TRUE(boxes.empty()) << boxes[0];
    EXPECT_NE(app->statusText().indexOf(QStringLiteral("Abort")), -1) << app->statusText().toStdString();
    EXPECT_FALSE(closed);
    qttest::pumpUntil([&] { return closed; });
    EXPECT_FALSE(view);
    EXPECT_TRUE(app->windows()->viewSets().empty());
    EXPECT_FALSE(app->isVisible());
}

// Removing a window during a run waits for the run too, and so does removing one while a
// box the program shows is open.
TEST_F(WaveRig, WindowsGoOnlyWhenNothingUsesThem) {
    QPointer<WaveEditView> view = openWaveform("wave");
    ASSERT_TRUE(view);
    ViewSet* set = view->viewSet();
    bool removedDuringRun = false;
    std::function<void()> removeWhenRunning = [&] {
        if (!app->engineBusy()) return qttest::post(removeWhenRunning);
        app->windows()->removeViewSet(set);
        removedDuringRun = true;
        // Events go on running inside the run: the window stays meanwhile.
        QCoreApplication::processEvents();
        EXPECT_TRUE(view);
        QalixAbort(app->engineHandle());
    };
    qttest::post(removeWhenRunning);
    enterExpression(view, "slow(3000000)");
    EXPECT_TRUE(removedDuringRun);
    EXPECT_TRUE(view);  // still on the stack of the command that ran
    qttest::pumpUntil([&] { return !view; });
    EXPECT_TRUE(app->windows()->viewSets().empty());
    EXPECT_TRUE(model->findWaveform("wave"));  // the document keeps the waveform

    QPointer<WaveEditView> second = openWaveform("second");
    ASSERT_TRUE(second);
    {
        WaveAppView::Hold box(app.get());
        app->windows()->removeViewSet(second->viewSet());
        pump();
        EXPECT_TRUE(second);
    }
    qttest::pumpUntil([&] { return !second; });
}

// Create gives the new waveform's window the focus also when, as under a window manager,
// the name dialog has the activation while it is open and the main window gets it back
// only after the dialog is gone and the command has made the window: the next Ctrl+E
// changes the new waveform, never the one that was active before.
TEST_F(WaveRig, CreateGivesTheNewWindowTheFocusWhateverTheActivationOrder) {
    WaveEditView* sig = openWaveform("sig");
    ASSERT_NE(sig, nullptr);
    enterExpression(sig, "sin(2*pi*(0:999)/100)");
    const std::vector<double> sine = samplesOf(sig);
    ASSERT_EQ(sine.size(), 1000u);
    ASSERT_EQ(WaveEditView::activeView(), sig);

    QWidget dialog;
    dialog.resize(200, 100);
    numora::InputDialog::setHook([&](const std::string& prompt, const std::string&) -> std::optional<std::string> {
        if (prompt == "Enter command") return commandReply;
        if (prompt != "Enter a Waveform name:") return expressionReply;
        dialog.show();
        dialog.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog));
        dialog.hide();
        QMetaObject::invokeMethod(
            app.get(), [this] { app->activateWindow(); }, Qt::QueuedConnection);
        return std::string("w2");
    });
    key(app.get(), Qt::Key_N, Qt::ControlModifier);
    WaveEditView* w2 = app->windows()->findViewByName("w2");
    ASSERT_NE(w2, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowActive(app.get()));
    pump();
    EXPECT_EQ(WaveEditView::activeView(), w2);
    EXPECT_EQ(QApplication::focusWidget(), w2);
    EXPECT_EQ(app->mdiArea()->activeSubWindow(), w2->frame());

    expressionReply = "a*cos(2*pi*(0:1023)/64)";
    runCommand("a = 0.5;");
    key(QApplication::focusWidget(), Qt::Key_E, Qt::ControlModifier);
    EXPECT_TRUE(boxes.empty()) << boxes[0];
    EXPECT_EQ(samplesOf(w2).size(), 1024u);
    EXPECT_EQ(w2->waveform()->expression(), "a*cos(2*pi*(0:1023)/64)");
    EXPECT_TRUE(sameBits(samplesOf(sig), sine));
    EXPECT_EQ(sig->waveform()->expression(), "sin(2*pi*(0:999)/100)");
}

// The zoom and status windows show the active window, whatever made it active: Open (whose
// document holds a hidden phase window), View... of a window already open, Setup Waveforms
// with OK (which resizes every window), and the active window's close box, after which the
// window on top is the active one, or none is and both show nothing.
TEST_F(WaveRig, ZoomAndStatusWindowsFollowTheActiveWindow) {
    WaveZoomView* zoom = app->zoomView();
    StatusView* status = app->statusView();
    const auto expectFollowed = [&](WaveEditView* v, const char* when) {
        SCOPED_TRACE(when);
        EXPECT_EQ(WaveEditView::activeView(), v);
        EXPECT_EQ(zoom->followed(), v);
        EXPECT_EQ(status->cursorValue()->isVisibleTo(status), v != nullptr);
        if (v == nullptr) {
            EXPECT_EQ(zoom->waveform()->sampleCount(), 0);
            return;
        }
        EXPECT_EQ(zoom->waveform()->sampleCount(), v->waveform()->sampleCount());
        EXPECT_EQ(status->cursorValue()->value(), v->waveform()->valueReadout(v->waveform()->cursorY()));
        // The value readout's unit is the active window's (a phase window's is degrees).
        EXPECT_EQ(status->cursorValue()->readout().find("Deg"), std::string::npos) << status->cursorValue()->readout();
    };

    WaveEditView* a = openWaveform("a");
    ASSERT_NE(a, nullptr);
    enterExpression(a, "sin(2*pi*(0:127)/16)");
    trigger("phaseCommand");
    trigger("timeCommand");
    fileReply = (dir / "doc.wfm").string();
    trigger("saveAsCommand");
    trigger("newCommand");
    qttest::pumpUntil([&] { return model->retiredCount() == 0; });
    trigger("openCommand");
    ASSERT_TRUE(boxes.empty()) << boxes[0];
    a = app->windows()->findViewByName("a");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(a->viewSet()->view(ViewSet::phase), nullptr);
    EXPECT_TRUE(a->viewSet()->view(ViewSet::phase)->frame()->isHidden());
    expectFollowed(a, "after Open");

    WaveEditView* b = openWaveform("b");
    ASSERT_NE(b, nullptr);
    enterExpression(b, "3*cos(2*pi*(0:63)/8)");
    expectFollowed(b, "after Create");
    // The main window is active again only after the list has gone, as with a window
    // manager: the window chosen has its focus only then.
    QWidget list;
    list.resize(200, 100);
    numora::VListDialog::setHook([&](const std::string&, const std::vector<std::string>& entries) {
        list.show();
        list.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&list));
        QMetaObject::invokeMethod(
            app.get(),
            [&] {
                list.hide();
                app->activateWindow();
            },
            Qt::QueuedConnection);
        const auto at = std::find(entries.begin(), entries.end(), "a");
        return at == entries.end() ? std::optional<int>() : std::optional<int>(int(at - entries.begin()));
    });
    trigger("viewCommand");
    ASSERT_TRUE(QTest::qWaitForWindowActive(app.get()));
    pump();
    EXPECT_EQ(QApplication::focusWidget(), a);
    expectFollowed(a, "after View... of a window already open");

    dspDriver = [](DspStartupDialog& d) {
        d.sizeBox()->setEditText(QStringLiteral("256"));
        d.okButton()->click();
    };
    // Every window is stretched to the new size.
    choiceReply = numora::VMessageBox::Answer::Yes;
    trigger("setupWaveformsCommand");
    ASSERT_EQ(samplesOf(b).size(), 256u);
    expectFollowed(a, "after Setup Waveforms OK");

    a->frame()->close();
    qttest::pumpUntil([&] { return WaveEditView::activeView() != a; });
    expectFollowed(b, "after the active window's close box");
    EXPECT_TRUE(app->action("deleteWaveformCommand")->isEnabled());
    b->frame()->close();
    qttest::pumpUntil([&] { return WaveEditView::activeView() != b; });
    expectFollowed(nullptr, "after the last window's close box");
    EXPECT_FALSE(app->action("deleteWaveformCommand")->isEnabled());
    EXPECT_FALSE(app->action("undoCommand")->isEnabled());
}

// A document whose view ranges or limits are damaged: opened, its windows, the zoom
// window's mark, the grid and scrolling work within the drawing space (the sanitizer tree
// checks the arithmetic), the view lying within the limits, however far the limits reach;
// limits that are no range refuse the file. A view across limits whose span no double
// holds (which the editor may save itself) draws its trace where its samples lie, reads
// out the value under the cursor and zooms, as any other view.
TEST_F(WaveRig, DamagedViewRangesOpenHarmlessly) {
    const auto i32 = [](std::int32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); };
    const auto f64 = [](double v) { return std::string(reinterpret_cast<const char*>(&v), 8); };
    // Offsets in the first record (alpha, 8 samples 0, 0.5, 1, 0.5, 0, -0.5, -1, -0.5) of
    // the version 2 fixture.
    constexpr int samples = 151, viewFirst = 267, viewTop = 275, viewBottom = 283, limitsFirst = 347, limitsLower = 355;
    // The samples of alpha times scale.
    const auto scaled = [&](double scale) {
        std::string text;
        for (const double v : {0.0, 0.5, 1.0, 0.5, 0.0, -0.5, -1.0, -0.5}) text += f64(v * scale);
        return std::pair<int, std::string>(samples, text);
    };
    const struct {
        const char* what;
        std::vector<std::pair<int, std::string>> patches;
        bool opens;
        bool across = false;  // the view is the whole of the limits
    } rows[] = {
        {"bytes 289 to 291", {{289, std::string("\x00\xf0\xbf", 3)}}, true},
        {"a huge top", {{viewTop, f64(1e300)}}, true},
        {"a huge bottom", {{viewBottom, f64(-1e300)}}, true},
        {"indices at the int ends", {{viewFirst, i32(INT32_MIN) + i32(INT32_MAX)}}, true},
        {"the last index at the top", {{viewFirst + 4, i32(INT32_MAX)}}, true},
        {"values not numbers", {{viewTop, f64(NAN) + f64(-INFINITY)}}, true},
        {"a huge upper limit", {{limitsLower + 8, f64(1e15)}}, true},
        {"the largest upper limit", {{limitsLower + 8, f64(1e308)}}, true},
        {"the largest lower limit", {{limitsLower, f64(-1e308)}}, true},
        {"limits a span beyond any double", {{limitsLower, f64(-1.7e308) + f64(1.7e308)}}, true},
        {"limits at the largest double", {{limitsLower, f64(-DBL_MAX) + f64(DBL_MAX)}}, true},
        {"a view across a span beyond any double",
         {{limitsLower, f64(-1.7e308) + f64(1.7e308)}, {viewTop, f64(1.7e308) + f64(-1.7e308)}, scaled(1.7e308)},
         true,
         true},
        {"a view across the largest doubles",
         {{limitsLower, f64(-DBL_MAX) + f64(DBL_MAX)}, {viewTop, f64(DBL_MAX) + f64(-DBL_MAX)}, scaled(DBL_MAX)},
         true,
         true},
        {"limits past any list", {{limitsFirst, i32(INT32_MIN) + i32(INT32_MAX)}}, false},
        {"limits inverted", {{limitsFirst, i32(7) + i32(0)}}, false},
        {"value limits not numbers", {{limitsLower, f64(INFINITY) + f64(NAN)}}, false},
        {"value limits inverted", {{limitsLower, f64(1.0) + f64(-1.0)}}, false},
    };
    const std::string good =
        wavetest::fileBytes(fs::path(__FILE__).parent_path().parent_path() / "fixtures" / "v2_rev0.wfm");
    ASSERT_EQ(good.size(), 1031u);
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        std::string bytes = good;
        for (const auto& [at, text] : r.patches) bytes.replace(std::size_t(at), text.size(), text);
        writeFile(dir / "damaged.wfm", bytes);
        boxes.clear();
        fileReply = (dir / "damaged.wfm").string();
        trigger("openCommand");
        WaveEditView* alpha = app->windows()->findViewByName("alpha");
        if (!r.opens) {
            EXPECT_EQ(alpha, nullptr);
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0], "Error Loading File|Invalid File Specification, try again");
            continue;
        }
        ASSERT_NE(alpha, nullptr);
        EXPECT_TRUE(boxes.empty()) << boxes[0];
        setClientSize(alpha, clientWidth, clientHeight);
        const Waveform::ViewRange v = alpha->waveform()->viewRange();
        EXPECT_TRUE(v.first >= 0 && v.first <= 7 && v.last >= 0 && v.last <= 7) << v.first << " " << v.last;
        if (r.across) {
            EXPECT_EQ(v.top, alpha->waveform()->screenLimits().upper);
            EXPECT_EQ(v.bottom, alpha->waveform()->screenLimits().lower);
        } else {
            EXPECT_TRUE(v.top >= -1.0 && v.top <= 1.0 && v.bottom >= -1.0 && v.bottom <= 1.0)
                << v.top << " " << v.bottom;
        }
        // Where a value lies in the view and which value a row reads, worked out in a wider
        // type than the view's.
        const auto rowOf = [](const Waveform::ViewRange& w, double value) {
            return (static_cast<long double>(w.top) - value) * (Waveform::H - 1) /
                   (static_cast<long double>(w.top) - w.bottom);
        };
        const auto valueAt = [](const Waveform::ViewRange& w, int y) {
            return static_cast<long double>(w.top) -
                   y * (static_cast<long double>(w.top) - w.bottom) / (Waveform::H - 1);
        };
        const long double span = static_cast<long double>(v.top) - v.bottom;
        // The trace: each sample that lies in the view is drawn at its own row.
        const Waveform* aw = alpha->waveform();
        for (int t = 0; t < aw->screenPointCount(); ++t) {
            std::int32_t x = 0, y = 0;
            aw->screenPoint(t, x, y);
            const double sample = aw->samples()->at(std::clamp(aw->xToIndex(x), 0, aw->sampleCount() - 1));
            const long double want = rowOf(v, sample);
            if (want >= 0 && want <= Waveform::H - 1) {
                EXPECT_NEAR(double(y), double(want), 1.0) << t;
            }
        }
        // What a person does next: the window active (the zoom window marks it), the zoom
        // window resized, a click, the keys, both scroll bars to their ends.
        app->windows()->activateView(alpha);
        alpha->followZoom();
        WaveZoomView* zoom = app->zoomView();
        if (QWidget* f = zoom->parentWidget()) f->resize(f->width() + 17, f->height() + 9);
        click(alpha, QPoint(350, 250));
        // The value under the cursor, a number of the view, in volts.
        const std::string readout = app->statusView()->cursorValue()->readout();
        const std::size_t number = readout.find("= ");
        const long double read =
            std::strtold(readout.c_str() + (number == std::string::npos ? 0 : number + 2), nullptr) /
            aw->amplitudeScale();
        EXPECT_NEAR(double(read / span), double(valueAt(v, 250) / span), 1e-5) << readout;
        key(alpha, Qt::Key_Right);
        key(alpha, Qt::Key_Up, Qt::ShiftModifier);
        for (QScrollBar* bar : {alpha->horizontalScrollBar(), alpha->verticalScrollBar()})
            for (const int to : {bar->maximum(), bar->minimum()}) bar->setValue(to);
        // Scrolled, the view still lies within the limits, however far apart they are.
        const Waveform::Limits l = alpha->waveform()->screenLimits();
        const Waveform::ViewRange after = alpha->waveform()->viewRange();
        EXPECT_TRUE(after.top >= l.lower && after.top <= l.upper && after.bottom >= l.lower &&
                    after.bottom <= l.upper && after.top > after.bottom)
            << after.top << " " << after.bottom;
        const QRect mark = zoom->zoomRect();
        EXPECT_TRUE(mark.left() >= -1 && mark.top() >= -1 && mark.right() <= Waveform::W + 3 &&
                    mark.bottom() <= Waveform::H + 3)
            << mark.x() << " " << mark.y() << " " << mark.width() << " " << mark.height();
        // A zoom drag from the whole view shows the rows dragged over (the last one's values
        // included) and the zoom window marks them; Zoom Out gives the limits back.
        trigger("zoomOutCommand");
        const Waveform::ViewRange whole = aw->viewRange();
        trigger("zoomInCommand");
        drag(alpha, QPoint(150, 100), QPoint(550, 400));
        trigger("zoomInCommand");
        const Waveform::ViewRange zoomed = aw->viewRange();
        const long double wholeSpan = static_cast<long double>(whole.top) - whole.bottom;
        EXPECT_TRUE(aw->zoomed());
        EXPECT_NEAR(double(zoomed.top / wholeSpan), double(valueAt(whole, 100) / wholeSpan), 1e-9);
        // The selection's lower value reaches to the end of its row's values.
        EXPECT_NEAR(double(zoomed.bottom / wholeSpan), double(valueAt(whole, 400) / wholeSpan),
                    1.01 / (Waveform::H - 1));
        // The zoom window shows the limits; its mark is held to just around them.
        const Waveform::ViewRange limitsView{l.first, l.last, l.upper, l.lower};
        const auto markRow = [&](double value) {
            return double(std::clamp(rowOf(limitsView, value), -1.0L, static_cast<long double>(Waveform::H)));
        };
        const QRect zoomMark = zoom->zoomRect();
        EXPECT_NEAR(zoomMark.top(), markRow(zoomed.top), 1.0);
        if (markRow(zoomed.bottom) - markRow(zoomed.top) > 10) {
            EXPECT_NEAR(zoomMark.bottom(), markRow(zoomed.bottom), 1.0);
        }
        trigger("zoomOutCommand");
        EXPECT_FALSE(aw->zoomed());
        EXPECT_EQ(aw->viewRange().top, aw->screenLimits().upper);
        EXPECT_EQ(aw->viewRange().bottom, aw->screenLimits().lower);
        EXPECT_TRUE(boxes.empty()) << boxes[0];
        trigger("newCommand");
    }
}

// Limits whose span no double holds: Select All reads out their true difference, and a
// view zoomed in on a part of them (shorter or taller than the largest double) scrolls as
// the same part of limits of -1 ... 1 does: each click on an arrow of the vertical scroll
// bar, down and back up, and each page click moves it as far in view heights, and it keeps
// its height.
TEST_F(WaveRig, AZoomedViewScrollsThroughLimitsBeyondAnyDouble) {
    const struct {
        double limit;
        const char* difference;
    } rows[] = {{1.0, "dV = 2.\tV"}, {1.7e308, "dV = 3.4e+308\tV"}, {DBL_MAX, "dV = 3.59539e+308\tV"}};
    const QAbstractSlider::SliderAction clicks[] = {
        QAbstractSlider::SliderSingleStepAdd, QAbstractSlider::SliderSingleStepAdd,
        QAbstractSlider::SliderSingleStepAdd, QAbstractSlider::SliderSingleStepSub,
        QAbstractSlider::SliderSingleStepSub, QAbstractSlider::SliderSingleStepSub,
        QAbstractSlider::SliderPageStepAdd,   QAbstractSlider::SliderPageStepSub,
    };
    // The zoom drags from row 100 down to row 300 (a part shorter than the largest double)
    // or to row 390 (a taller one).
    for (const int dragBottom : {300, 390}) {
        std::vector<double> reference;  // where the view of limits of -1 ... 1 went
        for (const auto& r : rows) {
            SCOPED_TRACE(QString::number(r.limit).toStdString() + " to row " + std::to_string(dragBottom));
            trigger("newCommand");
            WaveEditView* view = openWaveform("far");
            ASSERT_NE(view, nullptr);
            view->setValueRange(-r.limit, r.limit, true);
            trigger("selectAllCommand");
            EXPECT_EQ(app->statusView()->selectionDifference()->readout(), r.difference);

            trigger("zoomInCommand");
            drag(view, QPoint(150, 100), QPoint(550, dragBottom));
            trigger("zoomInCommand");
            ASSERT_TRUE(view->waveform()->zoomed());
            const Waveform::ViewRange start = view->waveform()->viewRange();
            const double height = start.top * 0.5 - start.bottom * 0.5;
            std::vector<double> moved;  // how far down the view went, in view heights
            for (const QAbstractSlider::SliderAction click : clicks) {
                view->verticalScrollBar()->triggerAction(click);
                const Waveform::ViewRange v = view->waveform()->viewRange();
                moved.push_back((start.top * 0.5 - v.top * 0.5) / height);
                EXPECT_NEAR((v.top * 0.5 - v.bottom * 0.5) / height, 1.0, 1e-9) << moved.size();
            }
            if (reference.empty()) {
                // Three steps down, three back, a page down and back.
                reference = moved;
                ASSERT_GT(moved[0], 0.01);
                EXPECT_NEAR(moved[2], 3 * moved[0], 1e-3);
                EXPECT_NEAR(moved[5], 0.0, 1e-3);
                EXPECT_GT(moved[6], moved[2]);
                EXPECT_NEAR(moved[7], 0.0, 1e-3);
            } else {
                // The zoom of the larger limits takes one row more (its last row's values).
                for (std::size_t k = 0; k < moved.size(); ++k) EXPECT_NEAR(moved[k], reference[k], 0.01) << k;
            }
            EXPECT_TRUE(boxes.empty()) << boxes[0];
        }
    }
}

// After New with no window left, nothing can be undone: Undo and its button are greyed.
TEST_F(WaveRig, NewLeavesNothingToUndo) {
    WaveEditView* view = openWaveform("w");
    ASSERT_NE(view, nullptr);
    enterExpression(view, "sin((0:127)/10)");
    trigger("deleteCommand");
    ASSERT_TRUE(app->action("undoCommand")->isEnabled());
    trigger("newCommand");
    EXPECT_EQ(WaveEditView::activeView(), nullptr);
    EXPECT_FALSE(app->action("undoCommand")->isEnabled());
    EXPECT_FALSE(app->actions()->toolButton(4)->isEnabled());
    EXPECT_FALSE(app->action("redoCommand")->isEnabled());
    trigger("undoCommand");
    EXPECT_TRUE(boxes.empty()) << boxes[0];
}

// Closing the main window while Command... runs: the run stops as Stop stops it and says so
// on the status line; no box holds the close up.
TEST_F(WaveRig, ClosingDuringACommandReportsTheStopOnTheStatusLine) {
    bool closed = false, closeAsked = false;
    QObject::connect(app.get(), &WaveAppView::closed, [&] { closed = true; });
    std::function<void()> closeWhenRunning = [&] {
        if (!app->engineBusy()) return qttest::post(closeWhenRunning);
        closeAsked = true;
        EXPECT_FALSE(app->close());
    };
    qttest::post(closeWhenRunning);
    runCommand("slow(3000000)");
    EXPECT_TRUE(closeAsked);
    EXPECT_TRUE(boxes.empty()) << boxes[0];
    EXPECT_NE(app->statusText().indexOf(QStringLiteral("Abort")), -1) << app->statusText().toStdString();
    qttest::pumpUntil([&] { return closed; });
    EXPECT_FALSE(app->isVisible());
}
