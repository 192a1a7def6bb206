// The Library and Options commands as a person uses them: the clipboard added to the
// library, picked and placed, deleted; the block size changed for every window; the
// settings saved and loaded again.
#include <QAction>

#include <algorithm>
#include <filesystem>
#include <string>

#include "WaveRig.h"
#include "waveform/views/WaveWindows.h"
#include "platform/system/ProfileFile.h"
#include "waveform/Setup.h"
#include "waveform/views/DspStartupDialog.h"
#include "waveform/views/IndexDisplay.h"
#include "waveform/views/StatusView.h"
#include "waveform/views/WaveActions.h"
#include "waveform/views/WaveEditView.h"

#include <QComboBox>
#include <QPushButton>

using namespace wavetest;
namespace fs = std::filesystem;

namespace {}  // namespace

TEST_F(WaveRig, LibraryAddInsertAndDelete) {
    // Nothing to pick yet; nothing in the clipboard to add.
    trigger("librarySelectCommand");  // greyed without a window
    WaveEditView* source = openWaveform("source");
    ASSERT_NE(source, nullptr);
    trigger("librarySelectCommand");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Error searching library|Waveform library is empty");
    boxes.clear();
    nameReply = "piece";
    trigger("libraryAddCommand");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Error Adding Waveform to Library|There's nothing in the clipboard to add!");
    boxes.clear();
    nameReply = "   ";
    trigger("libraryAddCommand");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Error|Invalid Waveform Name, try again");
    boxes.clear();

    // A copied selection goes into the library under the name typed.
    enterExpression(source, "sin(pi * (0:2047) / 2047)");
    drag(source, QPoint(100, 50), QPoint(600, 450));
    key(source, Qt::Key_C, Qt::ControlModifier);
    nameReply = "  piece";
    trigger("libraryAddCommand");
    EXPECT_TRUE(boxes.empty()) << boxes[0];
    ASSERT_TRUE(fs::exists(dir / WaveModel::libraryFileName));
    const std::string file = fileBytes(dir / WaveModel::libraryFileName);
    // The same name again: asked first, and No keeps the entry.
    yesReply = false;
    nameReply = "PIECE";
    trigger("libraryAddCommand");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Tracewright|Name already exists in library, over-write?");
    EXPECT_EQ(fileBytes(dir / WaveModel::libraryFileName), file);
    yesReply = true;
    boxes.clear();

    // Select... picks it: placing a waveform is on until the right button ends it.
    WaveEditView* target = openWaveform("target");
    ASSERT_NE(target, nullptr);
    listReply = 0;
    trigger("librarySelectCommand");
    EXPECT_EQ(listTitles.back(), "Select a Waveform");
    EXPECT_EQ(listEntries, std::vector<std::string>{"piece"});
    ASSERT_TRUE(model->isInsertMode());
    EXPECT_EQ(app->statusView()->modeCaption(), "Mode: V/T - piece");
    press(target, QPoint(200, 400));
    moveTo(target, QPoint(300, 300));
    moveTo(target, QPoint(400, 200));
    release(target, QPoint(400, 200));
    EXPECT_STREQ(target->undoHistory()->undoLabel(), "Insert library waveform");
    EXPECT_NE(samplesOf(target), std::vector<double>(2048, 0.0));
    EXPECT_EQ(engineValues("target"), samplesOf(target));
    click(target, QPoint(0, 0), Qt::RightButton);
    EXPECT_FALSE(model->isInsertMode());

    // Delete... takes it out of the file.
    listReply = 0;
    trigger("libraryDeleteCommand");
    EXPECT_TRUE(boxes.empty()) << boxes[0];
    int count = -1;
    WaveModel reader;
    reader.setLibraryDirectory(dir.string());
    reader.libraryNames(count);
    EXPECT_EQ(count, 0);
    trigger("libraryDeleteCommand");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Error searching library|Waveform library is empty");
}

// The block size changed in the set-up dialog: every window stretched to the new size
// when the user answers Yes.
TEST_F(WaveRig, NewBlockSizeStretchesEveryWindow) {
    WaveEditView* view = openWaveform("ramp");
    ASSERT_NE(view, nullptr);
    enterExpression(view, "(0:2047) / 2047");
    choiceReply = numora::VMessageBox::Answer::Yes;
    dspDriver = [](DspStartupDialog& d) {
        d.sizeBox()->setEditText(QStringLiteral("256"));
        d.okButton()->click();
    };
    trigger("setupWaveformsCommand");
    EXPECT_EQ(model->settings()->numDataPts(), 256);
    const std::vector<double> s = samplesOf(view);
    ASSERT_EQ(s.size(), 256u);
    EXPECT_EQ(s.front(), 0.0);
    EXPECT_NEAR(s.back(), 1.0, 0.01);
    EXPECT_TRUE(std::is_sorted(s.begin(), s.end()));
    EXPECT_NEAR(s[128], 128.0 / 255.0, 0.01);
}

// A new block size cuts the selection and the cursor to the new extent, whether the
// samples are stretched (Yes) or cut point to point (No): after Select All the selection
// is the whole new waveform, the status window reads it out so, and Save keeps it.
TEST_F(WaveRig, NewBlockSizeCutsTheSelectionToTheNewExtent) {
    const struct {
        const char* what;
        int from, to;
        numora::VMessageBox::Answer answer;
    } rows[] = {
        {"4096 samples viewed, stretched to 1024", 4096, 1024, numora::VMessageBox::Answer::Yes},
        {"4096 samples viewed, cut to 1024", 4096, 1024, numora::VMessageBox::Answer::No},
        {"2048 samples, stretched to 256", 2048, 256, numora::VMessageBox::Answer::Yes},
    };
    const fs::path file = dir / "cut.wfm";
    StatusView* status = app->statusView();
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        trigger("newCommand");
        model->settings()->setNumPoints(2048, true);
        runCommand("big = sin(2*pi*(0:" + std::to_string(r.from - 1) + ")/64);");
        WaveEditView* view = viewVariable("big");
        ASSERT_NE(view, nullptr);
        setClientSize(view, clientWidth, clientHeight);
        ASSERT_EQ(view->waveform()->sampleCount(), r.from);
        trigger("selectAllCommand");
        ASSERT_EQ(status->selectionLength()->readout(), "dt(" + std::to_string(r.from) + ") = ");

        choiceReply = r.answer;
        dspDriver = [&r](DspStartupDialog& d) {
            d.sizeBox()->setEditText(QString::number(r.to));
            d.okButton()->click();
        };
        trigger("setupWaveformsCommand");
        dspDriver = {};
        pump();
        ASSERT_EQ(view->waveform()->sampleCount(), r.to);
        std::int32_t first = -1, last = -1;
        double v1 = 0, v2 = 0;
        view->waveform()->selectionSamples(first, last, v1, v2);
        EXPECT_EQ(first, 0);
        EXPECT_EQ(last, r.to - 1);
        EXPECT_LT(view->waveform()->cursorIndex(), view->waveform()->screenPointCount());
        EXPECT_EQ(status->selectionLength()->readout(), "dt(" + std::to_string(r.to) + ") = ");
        EXPECT_EQ(status->cursorIndex()->readout(), "t(" + std::to_string(r.to - 1) + ") = ");

        fileReply = file.string();
        trigger("saveAsCommand");
        trigger("newCommand");
        trigger("openCommand");
        WaveEditView* reopened = app->windows()->findViewByName("big");
        ASSERT_NE(reopened, nullptr);
        reopened->waveform()->selectionSamples(first, last, v1, v2);
        EXPECT_EQ(first, 0);
        EXPECT_EQ(last, r.to - 1);
        EXPECT_TRUE(boxes.size() == 1 && boxes[0].rfind("Resizing !|", 0) == 0) << boxes.back();
        boxes.clear();
    }
}

TEST_F(WaveRig, SetupIsSavedAndLoadedAgain) {
    ASSERT_NE(openWaveform("wave"), nullptr);
    model->settings()->setAmplitude(2.5);
    trigger("saveSetupCommand");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Tracewright|Are you sure you want to change the desktop file?");
    EXPECT_EQ(numora::ProfileFile::readString(settingsFile().string(), "Setup", "Amplitude", ""), "2.5");
    model->settings()->setAmplitude(4);
    boxes.clear();
    yesReply = false;
    trigger("loadSetupCommand");
    EXPECT_EQ(model->settings()->amplitude(), 4.0);
    yesReply = true;
    trigger("loadSetupCommand");
    EXPECT_EQ(boxes.back(), "Tracewright|Are you sure you want to change the current desktop?");
    EXPECT_EQ(model->settings()->amplitude(), 2.5);
    // Every window takes the block amplitude.
    EXPECT_EQ(app->windows()->findViewByName("wave")->waveform()->amplitudeScale(), 2.5);
}
