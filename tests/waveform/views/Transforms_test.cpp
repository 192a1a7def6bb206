// The D&SP commands as a person uses them: a transform window made from the time window
// in its place, following its source when the source changes, the pairs computed from
// each other, and the way back to the time window.
#include <QAction>
#include <QComboBox>
#include <QImage>
#include <QPushButton>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "WaveRig.h"
#include "waveform/views/WaveTransforms.h"
#include "waveform/views/WaveWindows.h"
#include "support/qt/QtTestApplication.h"
#include "waveform/views/ViewSet.h"
#include "waveform/views/WaveActions.h"
#include "waveform/views/DspStartupDialog.h"
#include "waveform/views/MyEditLine.h"
#include "waveform/views/IndexDisplay.h"
#include "waveform/views/StatusView.h"
#include "waveform/views/ValueDisplay.h"
#include "waveform/WaveModel.h"
#include "waveform/Setup.h"
#include "waveform/views/WaveEditView.h"

using namespace wavetest;

namespace {

// The discrete Fourier transform of x: real parts, then imaginary parts.
std::vector<double> spectrum(const std::vector<double>& x) {
    const std::size_t n = x.size();
    std::vector<double> out(2 * n);
    for (std::size_t k = 0; k < n; ++k) {
        double re = 0, im = 0;
        for (std::size_t t = 0; t < n; ++t) {
            const double a = -2 * M_PI * double(k * t % n) / double(n);
            re += x[t] * std::cos(a);
            im += x[t] * std::sin(a);
        }
        out[k] = re;
        out[n + k] = im;
    }
    return out;
}

void expectNear(const std::vector<double>& got, const std::vector<double>& want, double tolerance) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) ASSERT_NEAR(got[i], want[i], tolerance) << i;
}

}  // namespace

TEST_F(WaveRig, TransformWindowTakesTheTimeWindowsPlaceAndFollowsItsSource) {
    // A block of 128 points keeps the reference transform quick.
    writeFile(settingsFile(), "[Setup]\nNumDataPts=128\n");
    WaveEditView* time = nullptr;
    app.reset();
    model.reset();
    start();
    time = openWaveform("sig");
    ASSERT_NE(time, nullptr);
    enterExpression(time, "sin(2 * pi * 5 * (0:127) / 128) + 0.25 * cos(2 * pi * 9 * (0:127) / 128)");
    const std::vector<double> source = samplesOf(time);
    ASSERT_EQ(source.size(), 128u);
    const QRect place = time->frame()->geometry();

    trigger("realPartCommand");
    EXPECT_TRUE(boxes.empty()) << boxes[0];
    ViewSet* set = time->viewSet();
    WaveEditView* re = set->view(ViewSet::realPart);
    WaveEditView* im = set->view(ViewSet::imaginaryPart);
    ASSERT_TRUE(re && im);
    EXPECT_EQ(WaveEditView::activeView(), re);
    EXPECT_EQ(re->waveform()->name(), "sig_R");
    EXPECT_EQ(im->waveform()->name(), "sig_I");
    EXPECT_EQ(re->frame()->geometry(), place);
    EXPECT_FALSE(re->frame()->isHidden());
    EXPECT_TRUE(time->frame()->isHidden());
    EXPECT_TRUE(im->frame()->isHidden());
    EXPECT_FALSE(app->action("expressionCommand")->isEnabled());
    const std::vector<double> want = spectrum(source);
    expectNear(samplesOf(re), std::vector<double>(want.begin(), want.begin() + 128), 1e-9);
    expectNear(samplesOf(im), std::vector<double>(want.begin() + 128, want.end()), 1e-9);
    // The windows of one waveform are one set: no new window in the list, no new place.
    EXPECT_EQ(app->windows()->viewSets().size(), 1u);

    // Real Part again: nothing happens; Imaginary Part switches in the same place.
    trigger("realPartCommand");
    EXPECT_EQ(WaveEditView::activeView(), re);
    trigger("imaginaryPartCommand");
    EXPECT_EQ(WaveEditView::activeView(), im);
    EXPECT_EQ(im->frame()->geometry(), place);
    EXPECT_TRUE(re->frame()->isHidden());

    // Amplitude and phase from the real and imaginary parts; the phase window shows
    // -180 ... 180 degrees.
    trigger("phaseCommand");
    WaveEditView* amplitude = set->view(ViewSet::amplitude);
    WaveEditView* phase = set->view(ViewSet::phase);
    ASSERT_TRUE(amplitude && phase);
    EXPECT_EQ(WaveEditView::activeView(), phase);
    const Waveform::Limits l = phase->waveform()->screenLimits();
    EXPECT_EQ(l.lower, -180.0);
    EXPECT_EQ(l.upper, 180.0);
    for (int k = 0; k < 128; ++k) {
        const double r = want[std::size_t(k)], i = want[std::size_t(128 + k)];
        ASSERT_NEAR(samplesOf(amplitude)[std::size_t(k)], std::hypot(r, i), 1e-9) << k;
    }
    // Back to time: the same samples, the time window in the same place.
    trigger("timeCommand");
    EXPECT_EQ(WaveEditView::activeView(), time);
    EXPECT_FALSE(time->frame()->isHidden());
    EXPECT_EQ(time->frame()->geometry(), place);
    EXPECT_TRUE(app->action("expressionCommand")->isEnabled());
    EXPECT_TRUE(sameBits(samplesOf(time), source));

    // The source changes: its companions go, and the transform made anew follows it.
    QPointer<WaveEditView> oldRe = re;
    enterExpression(time, "cos(2 * pi * 3 * (0:127) / 128)");
    EXPECT_EQ(set->view(ViewSet::realPart), nullptr);
    qttest::pumpUntil([&] { return !oldRe; });
    const std::vector<double> changed = samplesOf(time);
    trigger("realPartCommand");
    re = set->view(ViewSet::realPart);
    ASSERT_NE(re, nullptr);
    const std::vector<double> want2 = spectrum(changed);
    expectNear(samplesOf(re), std::vector<double>(want2.begin(), want2.begin() + 128), 1e-9);
    EXPECT_TRUE(sameBits(engineValues("sig_R"), samplesOf(re)));
    EXPECT_TRUE(sameBits(engineValues("sig_I"), samplesOf(set->view(ViewSet::imaginaryPart))));
}

// Each transform window's variable in the engine is the window's own samples, whichever
// way the pair was computed (from the time waveform or from the other pair), so what an
// equation reads of it is what the window shows.
TEST_F(WaveRig, EachTransformWindowsEngineRowIsItsSamples) {
    const struct {
        const char* fromTime;
        const char* fromPair;
    } rows[] = {{"realPartCommand", "phaseCommand"},
                {"imaginaryPartCommand", "amplitudeCommand"},
                {"amplitudeCommand", "imaginaryPartCommand"},
                {"phaseCommand", "realPartCommand"}};
    for (const auto& r : rows) {
        SCOPED_TRACE(std::string(r.fromTime) + " then " + r.fromPair);
        trigger("newCommand");
        WaveEditView* time = openWaveform("a");
        ASSERT_NE(time, nullptr);
        enterExpression(time, "sin(2*pi*(0:1023)/64) + 0.5*cos(2*pi*(0:1023)/10)");
        ViewSet* set = time->viewSet();
        const auto expectRows = [&](int pairs) {
            int seen = 0;
            for (int slot = ViewSet::realPart; slot < ViewSet::slotCount; ++slot) {
                WaveEditView* v = set->view(slot);
                if (v == nullptr) continue;
                ++seen;
                SCOPED_TRACE(v->waveform()->name());
                ASSERT_EQ(samplesOf(v).size(), 1024u);
                EXPECT_TRUE(sameBits(engineValues(v->waveform()->name()), samplesOf(v)));
            }
            EXPECT_EQ(seen, 2 * pairs);
        };
        trigger(r.fromTime);
        expectRows(1);
        trigger(r.fromPair);
        expectRows(2);
        // The other way round: the first pair anew from the second.
        trigger(r.fromTime);
        expectRows(2);
        // An equation over a window reads its samples.
        const std::string name = WaveEditView::activeView()->waveform()->name();
        runCommand("twice = 2 * " + name);
        std::vector<double> doubled = samplesOf(WaveEditView::activeView());
        for (double& d : doubled) d *= 2;
        EXPECT_TRUE(sameBits(engineValues("twice"), doubled));
        EXPECT_TRUE(boxes.empty()) << boxes[0];
    }
}

TEST_F(WaveRig, TransformsNeedAnActiveWindowAndAShortEnoughName) {
    trigger("realPartCommand");  // greyed: nothing happens
    EXPECT_TRUE(boxes.empty());
    app->transforms()->showRealImagViews(true);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Error|Select a waveform and try again");
    boxes.clear();
    // A name of 31 characters would give its companions its own name cut short.
    WaveEditView* view = openWaveform(std::string(31, 'n'));
    ASSERT_NE(view, nullptr);
    trigger("amplitudeCommand");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Error|The waveform's name is too long for its transform windows: at most 30 characters");
    EXPECT_EQ(view->viewSet()->view(ViewSet::amplitude), nullptr);
    EXPECT_EQ(WaveEditView::activeView(), view);
}

// An engine error while a pair is computed removes the pair; the error is shown.
TEST_F(WaveRig, AFailedTransformLeavesNoPair) {
    WaveEditView* view = openWaveform("sig");
    ASSERT_NE(view, nullptr);
    writeFile(dir / "wfft.m", "function y = wfft(x)\ny = no_such_function(x);\n");
    trigger("realPartCommand");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("no_such_function"), std::string::npos) << boxes[0];
    EXPECT_EQ(view->viewSet()->view(ViewSet::realPart), nullptr);
    EXPECT_EQ(view->viewSet()->view(ViewSet::imaginaryPart), nullptr);
    EXPECT_FALSE(model->findWaveform("sig_R"));
    EXPECT_EQ(WaveEditView::activeView(), view);
    EXPECT_FALSE(view->frame()->isHidden());
}

// A transform window that was closed, or never shown (the other of its pair), is shown
// again through Waveforms > View..., in its time window's place.
TEST_F(WaveRig, ClosedTransformWindowsAreShownAgainThroughView) {
    WaveEditView* time = openWaveform("sig");
    ASSERT_NE(time, nullptr);
    enterExpression(time, "sin(2 * pi * (0:127) / 16)");
    trigger("realPartCommand");
    trigger("amplitudeCommand");
    for (const char* name : {"sig_R", "sig_I", "sig_A", "sig_P"}) {
        SCOPED_TRACE(name);
        WaveEditView* v = app->windows()->findViewByName(name);
        ASSERT_NE(v, nullptr);
        v->frame()->close();
        pump();
        ASSERT_TRUE(v->frame()->isHidden());
        EXPECT_EQ(viewVariable(name), v);
        EXPECT_FALSE(v->frame()->isHidden());
        EXPECT_EQ(WaveEditView::activeView(), v);
        EXPECT_TRUE(app->mdiArea()->viewport()->rect().intersects(v->frame()->geometry()));
    }
    EXPECT_TRUE(boxes.empty()) << boxes[0];
}

TEST_F(WaveRig, AnUndoInATransformWindowGivesBackItsOwnSamplesAndLeavesTheTimeWaveform) {
    struct Case {
        const char* command;
        int slot;
    };
    const Case cases[] = {{"amplitudeCommand", ViewSet::amplitude},
                          {"phaseCommand", ViewSet::phase},
                          {"realPartCommand", ViewSet::realPart},
                          {"imaginaryPartCommand", ViewSet::imaginaryPart}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        trigger("newCommand");
        WaveEditView* time = openWaveform("s");
        ASSERT_NE(time, nullptr);
        enterExpression(time, "sin(2*pi*(0:1023)/64)");
        const std::vector<double> source = samplesOf(time);
        ASSERT_EQ(source.size(), 1024u);

        trigger(c.command);
        WaveEditView* transform = time->viewSet()->view(c.slot);
        ASSERT_NE(transform, nullptr);
        ASSERT_EQ(WaveEditView::activeView(), transform);
        const std::vector<double> before = samplesOf(transform);
        ASSERT_EQ(before.size(), 1024u);

        trigger("deleteCommand");
        EXPECT_FALSE(sameBits(samplesOf(transform), before));
        trigger("undoCommand");
        // The window's own samples, n of them, in the window and in the engine.
        EXPECT_TRUE(sameBits(samplesOf(transform), before));
        EXPECT_TRUE(sameBits(engineValues(transform->waveform()->name()), before));
        EXPECT_TRUE(app->action("redoCommand")->isEnabled());

        trigger("timeCommand");
        EXPECT_EQ(WaveEditView::activeView(), time);
        EXPECT_TRUE(sameBits(samplesOf(time), source));
        EXPECT_TRUE(sameBits(engineValues("s"), source));
        EXPECT_EQ(time->windowTitle().toStdString(), "s = sin(2*pi*(0:1023)/64)");
        EXPECT_TRUE(boxes.empty()) << boxes[0];
    }
}

TEST_F(WaveRig, ARedoInATransformWindowRebuildsTheTimeWaveformFromTheEditedPair) {
    WaveEditView* time = openWaveform("s");
    ASSERT_NE(time, nullptr);
    enterExpression(time, "sin(2*pi*(0:1023)/64)");
    const std::vector<double> source = samplesOf(time);
    trigger("amplitudeCommand");
    WaveEditView* amplitude = time->viewSet()->view(ViewSet::amplitude);
    ASSERT_NE(amplitude, nullptr);
    trigger("deleteCommand");
    const std::vector<double> edited = samplesOf(amplitude);
    trigger("undoCommand");
    trigger("redoCommand");
    EXPECT_TRUE(sameBits(samplesOf(amplitude), edited));
    // The edit is back, so the time waveform follows it again: 1024 samples, not s.
    trigger("timeCommand");
    ASSERT_EQ(samplesOf(time).size(), 1024u);
    EXPECT_FALSE(sameBits(samplesOf(time), source));
}

// Setup Waveforms OK evaluates the time waveform's equation again (it may read t), and the
// transform window shown in its place stays there, active, computed again from the result
// (here the equation reads a variable changed meanwhile), with nothing changed in the
// dialog or a new frequency; the engine holds what the window shows, and no waveform of
// the document is left without a window (Tile lays it out with the others). A transform
// window the user edited is kept as edited: the time waveform is rebuilt from it.
TEST_F(WaveRig, SetupWaveformsKeepsATransformWindowOfAnEquationInItsPlace) {
    const struct {
        const char* command;
        const char* frequency;  // typed into the dialog, or nothing changed
        bool edited = false;
    } rows[] = {
        {"amplitudeCommand", nullptr}, {"amplitudeCommand", "50"},        {"phaseCommand", nullptr},
        {"realPartCommand", "25"},     {"imaginaryPartCommand", nullptr}, {"amplitudeCommand", nullptr, true},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(std::string(r.command) + (r.frequency ? " at a new frequency" : "") +
                     (r.edited ? ", edited" : ""));
        trigger("newCommand");
        ASSERT_NE(openWaveform("other"), nullptr);
        runCommand("g = 1;");
        WaveEditView* time = openWaveform("s");
        ASSERT_NE(time, nullptr);
        enterExpression(time, "g * sin(2*pi*(0:1023)/64)");
        trigger(r.command);
        WaveEditView* transform = WaveEditView::activeView();
        ASSERT_NE(transform, time);
        ASSERT_TRUE(time->frame()->isHidden());
        const QRect place = transform->frame()->geometry();
        const std::string name = transform->waveform()->name();
        if (r.edited) {
            drag(transform, QPoint(100, 100), QPoint(300, 300));
            trigger("deleteCommand");
        }
        const std::vector<double> before = samplesOf(transform);

        runCommand("g = 2;");
        dspDriver = [&r](DspStartupDialog& d) {
            if (r.frequency != nullptr) d.blockFrequency()->setText(QString::fromLatin1(r.frequency));
            d.okButton()->click();
        };
        trigger("setupWaveformsCommand");
        dspDriver = {};
        pump();
        EXPECT_TRUE(boxes.empty()) << boxes[0];
        ASSERT_EQ(app->windows()->findViewByName(name), transform);
        EXPECT_FALSE(transform->frame()->isHidden());
        EXPECT_EQ(transform->frame()->geometry(), place);
        EXPECT_TRUE(time->frame()->isHidden());
        EXPECT_EQ(WaveEditView::activeView(), transform);
        EXPECT_EQ(app->mdiArea()->activeSubWindow(), transform->frame());
        if (r.edited) {
            EXPECT_TRUE(sameBits(samplesOf(transform), before));
        } else {
            // What the D&SP command computes from the equation's new result.
            const bool realPair = transform->waveform()->kind <= Waveform::ImaginaryPart;
            runCommand(std::string("want = ") + (realPair ? "wnorm(wfft(s));" : "norm2(rtp(wfft(s)));"));
            const std::vector<double> want = engineValues("want");
            ASSERT_EQ(want.size(), 2048u);
            const bool second = transform->waveform()->kind == Waveform::ImaginaryPart ||
                                transform->waveform()->kind == Waveform::Phase;
            EXPECT_TRUE(sameBits(samplesOf(transform), std::vector<double>(want.begin() + (second ? 1024 : 0),
                                                                           want.begin() + (second ? 2048 : 1024))));
            const std::vector<double> result = engineValues("s");
            EXPECT_TRUE(sameBits(samplesOf(time), result));
            EXPECT_NEAR(*std::max_element(result.begin(), result.end()), 2.0, 1e-9);
        }
        EXPECT_TRUE(sameBits(engineValues(name), samplesOf(transform)));
        trigger("tileCommand");
        std::vector<std::string> laidOut;
        for (WaveEditView* v : app->windows()->collectVisibleViews(true)) laidOut.push_back(v->waveform()->name());
        std::sort(laidOut.begin(), laidOut.end());
        EXPECT_EQ(laidOut, (std::vector<std::string>{"other", name}));
        // Back to time: the time waveform as its equation now gives it, or rebuilt from the
        // edited window.
        trigger("timeCommand");
        EXPECT_EQ(WaveEditView::activeView(), time);
        EXPECT_TRUE(boxes.empty()) << boxes[0];
    }
}

// A new block size in Setup Waveforms while a transform window of a drawn waveform (no
// equation) is active: the pair computed from the old samples goes, and the time window,
// at the new size, comes back in its place and active, whether the samples are stretched
// (Yes) or kept point to point (No). The status window reads out in the units of the
// window that is active.
TEST_F(WaveRig, ANewBlockSizeWithATransformActiveBringsBackTheTimeWindow) {
    const struct {
        const char* command;
        numora::VMessageBox::Answer answer;
    } rows[] = {{"amplitudeCommand", numora::VMessageBox::Answer::Yes},
                {"phaseCommand", numora::VMessageBox::Answer::No},
                {"realPartCommand", numora::VMessageBox::Answer::Yes},
                {"imaginaryPartCommand", numora::VMessageBox::Answer::No}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.command);
        trigger("newCommand");
        model->settings()->setNumPoints(2048, true);
        WaveEditView* time = openWaveform("h");
        ASSERT_NE(time, nullptr);
        trigger("freehandCommand");
        drag(time, QPoint(100, 100), QPoint(400, 300));
        trigger("freehandCommand");
        ASSERT_FALSE(time->waveform()->hasEquation());
        trigger(r.command);
        WaveEditView* transform = WaveEditView::activeView();
        ASSERT_NE(transform, time);
        ASSERT_TRUE(time->frame()->isHidden());
        const QRect place = transform->frame()->geometry();

        choiceReply = r.answer;
        dspDriver = [](DspStartupDialog& d) {
            d.sizeBox()->setEditText(QStringLiteral("256"));
            d.okButton()->click();
        };
        trigger("setupWaveformsCommand");
        pump();
        ASSERT_EQ(model->settings()->numDataPts(), 256);
        EXPECT_FALSE(time->frame()->isHidden());
        EXPECT_EQ(time->frame()->geometry(), place);
        EXPECT_EQ(WaveEditView::activeView(), time);
        EXPECT_EQ(app->mdiArea()->activeSubWindow(), time->frame());
        EXPECT_EQ(samplesOf(time).size(), 256u);
        for (int slot = ViewSet::realPart; slot < ViewSet::slotCount; ++slot)
            EXPECT_EQ(time->viewSet()->view(slot), nullptr) << slot;
        EXPECT_EQ(app->statusView()->cursorIndex()->readout().rfind("t(", 0), 0u)
            << app->statusView()->cursorIndex()->readout();
        // The question of the new size only.
        ASSERT_EQ(boxes.size(), 1u) << boxes.back();
        EXPECT_EQ(boxes[0].rfind("Resizing !|", 0), 0u) << boxes[0];
        boxes.clear();
    }
}

// A new block size in Setup Waveforms gives the engine every resized waveform, stretched
// (Yes) or cut point to point (No), as an edit does: the engine's variable is the window's
// samples, and an equation reads them.
TEST_F(WaveRig, ANewBlockSizeGivesTheEngineEveryResizedWaveform) {
    const struct {
        const char* what;
        numora::VMessageBox::Answer answer;
        int size;
    } rows[] = {{"shrunk, stretched", numora::VMessageBox::Answer::Yes, 1024},
                {"shrunk, point to point", numora::VMessageBox::Answer::No, 1024},
                {"grown, stretched", numora::VMessageBox::Answer::Yes, 2048},
                {"grown, point to point", numora::VMessageBox::Answer::No, 2048}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        trigger("newCommand");
        model->settings()->setNumPoints(r.size == 1024 ? 2048 : 1024, true);
        runCommand("p = sin(2*pi*(0:2047)/512)");
        WaveEditView* viewed = viewVariable("p");
        ASSERT_NE(viewed, nullptr);
        WaveEditView* drawn = openWaveform("q");
        ASSERT_NE(drawn, nullptr);
        enterExpression(drawn, "cos(2*pi*(0:" + std::to_string(model->settings()->numDataPts() - 1) + ")/128)");
        drawn->showEquation(false);

        choiceReply = r.answer;
        dspDriver = [&r](DspStartupDialog& d) {
            d.sizeBox()->setEditText(QString::number(r.size));
            d.okButton()->click();
        };
        trigger("setupWaveformsCommand");
        pump();
        dspDriver = {};
        ASSERT_EQ(model->settings()->numDataPts(), r.size);
        for (WaveEditView* v : {viewed, drawn}) {
            SCOPED_TRACE(v->waveform()->name());
            EXPECT_EQ(samplesOf(v).size(), std::size_t(r.size));
            EXPECT_TRUE(sameBits(engineValues(v->waveform()->name()), samplesOf(v)));
        }
        runCommand("w4 = p * 2");
        std::vector<double> doubled = samplesOf(viewed);
        for (double& d : doubled) d *= 2;
        EXPECT_TRUE(sameBits(engineValues("w4"), doubled));
        ASSERT_EQ(boxes.size(), 1u) << boxes.back();
        EXPECT_EQ(boxes[0].rfind("Resizing !|", 0), 0u) << boxes[0];
        boxes.clear();
    }
}

// Setup Waveforms OK with the block size unchanged keeps a transform window active, and
// its readouts keep the frequency units: f(...) in Hz, the selection's time in seconds.
TEST_F(WaveRig, SetupWaveformsKeepsATransformWindowsUnits) {
    WaveEditView* time = openWaveform("h");
    ASSERT_NE(time, nullptr);
    enterExpression(time, "sin(2*pi*(0:2047)/64)");
    trigger("amplitudeCommand");
    WaveEditView* transform = WaveEditView::activeView();
    ASSERT_NE(transform, time);
    click(transform, QPoint(300, 200));
    StatusView* status = app->statusView();
    const std::string index = status->cursorIndex()->readout(), position = status->cursorPosition()->readout();
    ASSERT_EQ(index.rfind("f(", 0), 0u) << index;
    // The time waveform has no equation of its own here: the pair stays.
    time->showEquation(false);
    dspDriver = {};
    trigger("setupWaveformsCommand");
    pump();
    ASSERT_EQ(WaveEditView::activeView(), transform);
    EXPECT_EQ(status->cursorIndex()->readout(), index);
    EXPECT_EQ(status->cursorPosition()->readout(), position);
    EXPECT_TRUE(boxes.empty()) << boxes[0];
}

// An edit in a transform window, of either half of either pair, is kept by Save As and
// Open: the reopened pair is not computed again over it. The time window rebuilt from the
// edited pair is kept in turn, not evaluated again from its equation.
TEST_F(WaveRig, AnEditedTransformWindowComesBackFromItsFileAsSaved) {
    const struct {
        const char* command;
        int slot, partner;
    } cases[] = {{"amplitudeCommand", ViewSet::amplitude, ViewSet::phase},
                 {"phaseCommand", ViewSet::phase, ViewSet::amplitude},
                 {"realPartCommand", ViewSet::realPart, ViewSet::imaginaryPart},
                 {"imaginaryPartCommand", ViewSet::imaginaryPart, ViewSet::realPart}};
    const auto saveAndOpen = [this](const fs::path& file) {
        fileReply = file.string();
        trigger("saveAsCommand");
        trigger("newCommand");
        fileReply = file.string();
        trigger("openCommand");
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        trigger("newCommand");
        WaveEditView* time = openWaveform("s");
        ASSERT_NE(time, nullptr);
        enterExpression(time, "sin(2*pi*(0:1023)/64)");
        const std::vector<double> source = samplesOf(time);
        trigger(c.command);
        WaveEditView* edited = time->viewSet()->view(c.slot);
        ASSERT_EQ(WaveEditView::activeView(), edited);
        const std::string name = edited->waveform()->name();
        const std::string partnerName = time->viewSet()->view(c.partner)->waveform()->name();
        trigger("deleteCommand");
        const std::vector<double> kept = samplesOf(edited);
        const std::vector<double> partner = samplesOf(time->viewSet()->view(c.partner));

        saveAndOpen(dir / "edited.wfm");
        WaveEditView* reopened = app->windows()->findViewByName(name);
        ASSERT_NE(reopened, nullptr);
        EXPECT_TRUE(sameBits(samplesOf(reopened), kept));
        EXPECT_TRUE(sameBits(engineValues(name), kept));
        WaveEditView* reopenedPartner = app->windows()->findViewByName(partnerName);
        ASSERT_NE(reopenedPartner, nullptr);
        EXPECT_TRUE(sameBits(samplesOf(reopenedPartner), partner));

        // Time rebuilds the time waveform from the edited pair, as it did before Save.
        app->windows()->activateView(reopened);
        trigger("timeCommand");
        WaveEditView* rebuilt = app->windows()->findViewByName("s");
        ASSERT_NE(rebuilt, nullptr);
        ASSERT_EQ(WaveEditView::activeView(), rebuilt);
        const std::vector<double> fromPair = samplesOf(rebuilt);
        EXPECT_FALSE(sameBits(fromPair, source));
        saveAndOpen(dir / "rebuilt.wfm");
        ASSERT_NE(app->windows()->findViewByName("s"), nullptr);
        EXPECT_TRUE(sameBits(samplesOf(app->windows()->findViewByName("s")), fromPair));
        EXPECT_TRUE(boxes.empty()) << boxes[0];
    }
}

namespace {

// A frequency readout ("...<number>\t<unit>") in Hz.
double readoutHz(const std::string& text) {
    const std::size_t tab = text.find('\t');
    if (tab == std::string::npos) return NAN;
    const std::size_t start = text.find_last_of(" =", tab);
    const double v = std::strtod(text.c_str() + (start == std::string::npos ? 0 : start + 1), nullptr);
    std::string unit = text.substr(tab + 1);
    while (!unit.empty() && unit.back() == ' ') unit.pop_back();
    if (unit == "Hz") return v;
    if (unit == "KHz") return v * 1e3;
    if (unit == "MHz") return v * 1e6;
    return NAN;
}

}  // namespace

// Every transform window reads the true frequency of its samples: the spectrum of n samples
// taken every dt seconds has its bins 1 / (n * dt) Hz apart, so the peak of a tone reads
// the tone's frequency within one bin, whatever the size and the sample rate.
TEST_F(WaveRig, TransformWindowsReadTheTrueFrequencyOfATone) {
    const struct {
        double tone, rate;
        int points;
    } rows[] = {
        {440, 8000, 1024}, {440, 8000, 256},  {1000, 44100, 512}, {50, 1000, 128},
        {3, 64, 64},       {7000, 48000, 32}, {12.5, 100, 8},     {2500, 10000, 1024},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(std::to_string(r.tone) + " Hz, " + std::to_string(r.points) + " points at " +
                     std::to_string(r.rate) + " Hz");
        trigger("newCommand");
        ASSERT_EQ(model->settings()->setNumPoints(r.points, false), 0);
        ASSERT_EQ(model->settings()->setFrequency(r.rate / r.points), 0);
        WaveEditView* time = openWaveform("tone");
        ASSERT_NE(time, nullptr);
        enterExpression(time, "sin(2 * pi * " + std::to_string(r.tone) + " * (0:" + std::to_string(r.points - 1) +
                                  ") / " + std::to_string(r.rate) + ")");
        ASSERT_EQ(samplesOf(time).size(), std::size_t(r.points));
        const std::vector<double> source = samplesOf(time);

        trigger("amplitudeCommand");
        WaveEditView* amplitude = time->viewSet()->view(ViewSet::amplitude);
        ASSERT_EQ(WaveEditView::activeView(), amplitude);
        const std::vector<double> a = samplesOf(amplitude);
        ASSERT_EQ(a.size(), std::size_t(r.points));
        // The peak among the bins up to half the rate.
        const int peak = int(std::max_element(a.begin(), a.begin() + r.points / 2 + 1) - a.begin());
        // The trace point that shows it.
        int trace = -1;
        for (int i = 0; i < amplitude->waveform()->screenPointCount() && trace < 0; ++i) {
            double x = 0;
            std::int32_t sample = 0;
            amplitude->waveform()->xReadout(i, x, sample);
            if (sample == peak) trace = i;
        }
        ASSERT_GE(trace, 0) << peak;
        const double bin = r.rate / r.points;
        StatusView* status = app->statusView();
        // Each transform window, its cursor on that point, reads the same frequency.
        for (const char* command : {"amplitudeCommand", "phaseCommand", "realPartCommand", "imaginaryPartCommand"}) {
            SCOPED_TRACE(command);
            trigger(command);
            WaveEditView* v = WaveEditView::activeView();
            ASSERT_NE(v, nullptr);
            ASSERT_NE(v, time);
            v->moveCursor(trace, 200, true, false);
            EXPECT_EQ(status->cursorIndex()->readout(), "f(" + std::to_string(peak) + ") = ");
            const double f = readoutHz(status->cursorPosition()->readout());
            EXPECT_NEAR(f, peak * bin, peak * bin * 1e-5 + 1e-9) << status->cursorPosition()->readout();
            EXPECT_LE(std::fabs(f - r.tone), bin) << status->cursorPosition()->readout();
        }
        // The time waveform comes back from its pair as it was.
        trigger("timeCommand");
        EXPECT_TRUE(sameBits(samplesOf(time), source));
        EXPECT_TRUE(boxes.empty()) << boxes[0];
    }
}

// A waveform with no equation of its own: after a Setup that changes the frequency only,
// its transform window reads the bins of the new sample rate, at once and at the next
// click.
TEST_F(WaveRig, ATransformWindowOfAPlainWaveformTakesTheNewBinSpacing) {
    ASSERT_EQ(model->settings()->setNumPoints(1024, true), 0);
    ASSERT_EQ(model->settings()->setFrequency(8000.0 / 1024), 0);
    runCommand("tone = sin(2 * pi * 440 * (0:1023) / 8000)");
    WaveEditView* amplitude = amplitudeWindowOf("tone");
    ASSERT_NE(amplitude, nullptr);
    // The trace point of bin 56 (437.5 Hz at 8000 Hz).
    int trace = -1;
    for (int i = 0; i < amplitude->waveform()->screenPointCount() && trace < 0; ++i) {
        double x = 0;
        std::int32_t sample = 0;
        amplitude->waveform()->xReadout(i, x, sample);
        if (sample == 56) trace = i;
    }
    ASSERT_GE(trace, 0);
    std::int32_t x = 0, y = 0;
    amplitude->waveform()->screenPoint(trace, x, y);
    click(amplitude, QPoint(x, 200));
    StatusView* status = app->statusView();
    ASSERT_EQ(status->cursorIndex()->readout(), "f(56) = ");
    EXPECT_NEAR(readoutHz(status->cursorPosition()->readout()), 437.5, 0.01);

    dspDriver = [](DspStartupDialog& d) {
        d.blockFrequency()->setText(QStringLiteral("43.06640625"));  // 44100 Hz over 1024 points
        d.okButton()->click();
    };
    trigger("setupWaveformsCommand");
    pump();
    dspDriver = {};
    ASSERT_EQ(WaveEditView::activeView(), amplitude);
    const double bin = 44100.0 / 1024;
    EXPECT_EQ(status->cursorIndex()->readout(), "f(56) = ");
    EXPECT_NEAR(readoutHz(status->cursorPosition()->readout()), 56 * bin, 0.05) << status->cursorPosition()->readout();
    click(amplitude, QPoint(x, 250));
    EXPECT_NEAR(readoutHz(status->cursorPosition()->readout()), 56 * bin, 0.05) << status->cursorPosition()->readout();
    EXPECT_TRUE(boxes.empty()) << boxes[0];
}

// An Amplitude window of more bins than columns hides no peak: every bin is drawn, each
// column running from the least to the greatest of the bins it covers, so of two tones the
// stronger one is drawn taller, and a tone that falls on one bin still shows.
TEST_F(WaveRig, AnAmplitudeWindowDrawsEveryBinOfItsColumns) {
    // 4096 points at 8000 Hz: 440 Hz falls between bins, 3000 Hz on bin 1536. Small
    // amplitudes keep the spectrum inside the window's -1 ... 1.
    runCommand("two = 1.4 / 4096 * sin(2*pi*440*(0:4095)/8000) + 0.7 / 4096 * sin(2*pi*3000*(0:4095)/8000)");
    WaveEditView* amplitude = amplitudeWindowOf("two");
    ASSERT_NE(amplitude, nullptr);
    ASSERT_EQ(amplitude->waveform()->screenPointCount(), Waveform::W);
    const std::vector<double> bins = samplesOf(amplitude);
    ASSERT_EQ(bins.size(), 4096u);
    const Waveform* w = amplitude->waveform();
    const QImage& image = amplitude->image();
    std::int32_t cursorX = 0, unused = 0;
    w->screenPoint(w->cursorIndex(), cursorX, unused);
    // Each bin's pixel is on the trace (away from the crosshair's two lines).
    int missing = 0;
    for (int i = 0; i < 4096; ++i) {
        const int x = w->indexToX(i), y = w->valueToY(bins[std::size_t(i)]);
        if (x == cursorX || y == w->cursorY()) continue;
        if (image.pixelColor(device(QPoint(x, y))) != amplitude->traceColour()) ++missing;
    }
    EXPECT_EQ(missing, 0);
    // The columns of the two peaks: the 440 Hz one reaches higher.
    const auto top = [&](int bin) {
        const int x = w->indexToX(bin);
        for (int y = 0; y < Waveform::H; ++y)
            if (image.pixelColor(device(QPoint(x, y))) == amplitude->traceColour()) return y;
        return Waveform::H;
    };
    const int peak440 = int(std::max_element(bins.begin() + 200, bins.begin() + 250) - bins.begin());
    EXPECT_LT(top(peak440), top(1536));
    EXPECT_NEAR(top(1536), w->valueToY(bins[1536]), 1);
    EXPECT_TRUE(boxes.empty()) << boxes[0];
}
