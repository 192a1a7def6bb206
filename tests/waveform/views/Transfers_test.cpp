// The I/O commands and their set-up dialogs: a waveform downloaded to the loopback
// instrument arrives sample for sample with the settings' and the catalogue's texts, one
// uploaded from it comes back into the active window; the dialogs offer what the
// catalogue names and refuse an address range the instrument cannot hold.
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "TransferRig.h"
#include "waveform/Setup.h"
#include "waveform/VDevice.h"
#include "waveform/views/InputSetupDialog.h"
#include "waveform/views/OutputSetupDialog.h"
#include "waveform/views/WaveTransfers.h"
#include "waveform/views/WaveWindows.h"
#include "waveform/views/WaveActions.h"
#include "waveform/views/WaveEditView.h"
#include "waveform/views/WaveZoomView.h"

using namespace wavetest;

namespace {

std::vector<std::string> itemsOf(const QComboBox* box) {
    std::vector<std::string> items;
    for (int i = 0; i < box->count(); ++i) items.push_back(box->itemText(i).toStdString());
    return items;
}

}  // namespace

TEST_F(TransferRig, DownloadAndUploadThroughTheLoopbackInstrument) {
    startWith();
    WaveEditView* view = openWaveform("wave");
    ASSERT_NE(view, nullptr);
    enterExpression(view, "sin(2 * pi * (0:127) / 128) / 3 + 1e-300");
    const std::vector<double> sent = samplesOf(view);
    ASSERT_EQ(sent.size(), 128u);

    // The tool bar's DownLoad button.
    app->actions()->toolButton(21)->click();
    EXPECT_TRUE(boxes.empty()) << boxes[0];
    const std::string messages = loopback.takeMessages();
    EXPECT_EQ(messageOf(messages, "ARGS"), "VXI|LOOP::INSTR|CH1|PRE A|POST B|chan one|Point To Point|wave");
    EXPECT_EQ(messageOf(messages, "NUMS"), "0 1 0 127 1 100");
    EXPECT_TRUE(sameBits(valuesOf(loopback.memory()), sent)) << loopback.memory().substr(0, 200);

    // Upload into another window: what the instrument holds, sample for sample.
    WaveEditView* back = openWaveform("back");
    ASSERT_NE(back, nullptr);
    std::vector<double> held(128);
    std::string text;
    for (int i = 0; i < 128; ++i) {
        held[std::size_t(i)] = (i % 7) * 0.125 - 0.4 + i * 1e-9;
        char buf[40];
        std::snprintf(buf, sizeof buf, "%.17g,", held[std::size_t(i)]);
        text += buf;
    }
    loopback.setMemory(text);
    trigger("uploadCommand");
    EXPECT_TRUE(boxes.empty()) << boxes[0];
    EXPECT_TRUE(sameBits(samplesOf(back), held));
    EXPECT_TRUE(sameBits(engineValues("back"), held));
    EXPECT_EQ(app->zoomView()->followed(), back);
    const std::string upMessages = loopback.takeMessages();
    EXPECT_EQ(messageOf(upMessages, "ARGS"), "VXI|LOOP::INSTR|CH1|SETUP X||up|back");
    EXPECT_EQ(messageOf(upMessages, "NUMS"), "0 1 0 127");
}

// The transfers need an active window, a bus they go to and an instrument.
TEST_F(TransferRig, TransfersRefuseWhatTheyCannotDo) {
    startWith();
    app->transfers()->execDownload();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Error|Select a waveform and try again");
    boxes.clear();
    ASSERT_NE(openWaveform("wave"), nullptr);
    // Another bus: nothing is sent and nothing is said.
    model->settings()->DownloadBus = 1;
    trigger("downloadCommand");
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(messageOf(loopback.takeMessages(), "ARGS"), "<none>");
    // An engine error of the call reaches the user.
    model->settings()->DownloadBus = 2;
    model->settings()->DownloadDeviceAddr = "LOOP::FAIL::INSTR";
    writeFile(dir / "loop_dl.m",
              "function loop_dl(p1, p2, p3, p4, p5, p6, p7, p8, p9, p10, p11, p12, p13, p14, p15)\n"
              "error_here = undefined_in_script + 1;\n");
    trigger("downloadCommand");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("undefined_in_script"), std::string::npos) << boxes[0];
}

TEST_F(TransferRig, DownloadDialogOffersWhatTheCatalogueNames) {
    startWith();
    int runs = 0;
    setupDriver = [&](TransferSetupDialog& base) {
        ++runs;
        auto& d = dynamic_cast<OutputSetupDialog&>(base);
        EXPECT_EQ(d.windowTitle().toStdString(), "Setup Download");
        EXPECT_EQ(itemsOf(d.makeBox()), std::vector<std::string>{"Loopback"});
        EXPECT_EQ(itemsOf(d.modelBox()), (std::vector<std::string>{"Arb", "Serial"}));
        EXPECT_EQ(itemsOf(d.traceBox()), (std::vector<std::string>{"CH1", "CH2"}));
        EXPECT_EQ(d.makeLabel()->text().toStdString(), "Maker:");
        EXPECT_EQ(d.traceLabel()->text().toStdString(), "Channel:");
        EXPECT_EQ(itemsOf(d.modeBox()), (std::vector<std::string>{"Point To Point", "Stretch To Fit"}));
        // "VFGC": every destination, in the table's order.
        EXPECT_EQ(itemsOf(d.destinationBox()),
                  (std::vector<std::string>{"GPIB0", "GPIB1", "File", "COM1", "COM2", "COM3", "COM4", "VXI"}));
        EXPECT_EQ(d.preambleLine()->text().toStdString(), "PRE A");
        EXPECT_EQ(d.startLine()->text().toStdString(), "0");
        EXPECT_EQ(d.stopLine()->text().toStdString(), "127");
        // The file destination shows the File button in the address label's place.
        d.destinationSelected(2);
        EXPECT_FALSE(d.fileButton()->isHidden());
        EXPECT_TRUE(d.addressLabel()->isHidden());
        fileReply = "/data/arb one.arb";
        d.fileButton()->click();
        EXPECT_EQ(fileDialogs.back(), "open|Select Arb File:|*.arb");
        EXPECT_EQ(d.addressLine()->text().toStdString(), "/data/arb one.arb");
        // The serial model offers the COM ports only, which need no address; its stop
        // address is the block's last sample.
        d.modelSelected(1);
        EXPECT_EQ(itemsOf(d.destinationBox()), (std::vector<std::string>{"COM1", "COM2", "COM3", "COM4"}));
        EXPECT_TRUE(d.addressLine()->isHidden());
        EXPECT_TRUE(d.fileButton()->isHidden());
        EXPECT_EQ(d.stopLine()->text().toStdString(), "127");
        // Addresses the instrument cannot hold keep the dialog open.
        const struct {
            const char* start;
            const char* stop;
            const char* message;
        } refusals[] = {{"0", "1024", "Error|Stop address out of range!"},
                        {"1024", "1030", "Error|Start address out of range!"},
                        {"10", "5", "Error|Invalid stop address!"}};
        for (const auto& r : refusals) {
            boxes.clear();
            d.startLine()->setText(QString::fromLatin1(r.start));
            d.stopLine()->setText(QString::fromLatin1(r.stop));
            d.okButton()->click();
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0], r.message);
            EXPECT_EQ(d.result(), 0);
        }
        boxes.clear();
        d.startLine()->setText(QStringLiteral("0"));
        d.stopLine()->setText(QStringLiteral("1023"));
        d.destinationBox()->setCurrentIndex(2);
        d.destinationSelected(2);
        d.okButton()->click();
        EXPECT_TRUE(boxes.empty()) << boxes[0];
        EXPECT_EQ(d.result(), int(QDialog::Accepted));
    };
    trigger("setupDownloadCommand");
    ASSERT_EQ(runs, 1);
    ::Setup& s = *model->settings();
    EXPECT_EQ(s.DownloadBus, 4);
    EXPECT_EQ(s.DownloadBoardAddr, "COM3");
    EXPECT_EQ(s.comPort, 2);
    EXPECT_EQ(s.downloadDevice().StopAddress, 1023);
    EXPECT_EQ(s.downloadDevice().modelName, "Serial");
}

TEST_F(TransferRig, UploadDialogOpensOnTheSourceOfTheSettings) {
    startWith();
    ::Setup& s = *model->settings();
    s.UploadBus = 4;
    s.comPort = 1;
    s.uploadDevice().selectModel(1);
    s.uploadDevice().selectTrace(1);
    setupDriver = [&](TransferSetupDialog& base) {
        auto& d = dynamic_cast<InputSetupDialog&>(base);
        EXPECT_EQ(d.windowTitle().toStdString(), "Setup Upload");
        EXPECT_EQ(d.destinationBox()->currentText().toStdString(), "COM2");
        EXPECT_EQ(d.destinationBox()->count(), 8);
        // The selection the endpoint holds.
        EXPECT_EQ(d.modelBox()->currentText().toStdString(), "Scope2");
        EXPECT_EQ(d.traceBox()->currentText().toStdString(), "B");
        EXPECT_EQ(d.setupLine()->text().toStdString(), "SETUP B");
        d.destinationBox()->setCurrentIndex(7);
        d.destinationSelected(7);
        d.addressLine()->setText(QStringLiteral("LOOP::INSTR"));
        d.setupLine()->setText(QStringLiteral("ARM; TRIG"));
        d.traceBox()->setEditText(QStringLiteral("my trace"));
        d.okButton()->click();
    };
    trigger("setupUploadCommand");
    EXPECT_EQ(s.UploadBus, 2);
    EXPECT_EQ(s.UploadBoardAddr, "VXI");
    EXPECT_EQ(s.UploadDeviceAddr, "LOOP::INSTR");
    EXPECT_EQ(s.uploadDevice().preamble, "ARM; TRIG");
    EXPECT_EQ(s.uploadDevice().postamble, "ARM; TRIG");
    EXPECT_EQ(s.uploadDevice().userTraceName(), "my trace");
}

// A catalogue that names a function the engine does not have, or an instrument library
// that is not there: the user is told which, not only the engine's syntax error or a
// line of the hidden output window.
TEST_F(TransferRig, MissingFunctionOrLibraryIsNamed) {
    startWith("chan one", "no_such_dl");
    ASSERT_NE(openWaveform("wave"), nullptr);
    trigger("downloadCommand");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(
        boxes[0].find("The function no_such_dl that the instrument catalogue names for the download was not found"),
        std::string::npos)
        << boxes[0];
    EXPECT_FALSE(engineHas("tracewright_exist"));

    // The engine finds no instrument library where the settings point.
    app.reset();
    model.reset();
    setenv("NUMORA_VISA_LIBRARY", (dir / "no-such-visa.so").c_str(), 1);
    boxes.clear();
    startWith();
    ASSERT_NE(openWaveform("wave"), nullptr);
    for (const auto command : {"downloadCommand", "uploadCommand"}) {
        boxes.clear();
        trigger(command);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_NE(boxes[0].find("The instrument library (VISA) could not be loaded"), std::string::npos) << boxes[0];
        EXPECT_NE(boxes[0].find("VISA.DLL not loaded"), std::string::npos) << boxes[0];
        EXPECT_FALSE(engineHas("tracewright_h"));
    }
}

// With two makes in the catalogue the upload set-up shows the first instrument whole, and
// Exec Upload calls exactly the instrument shown, with its model's address range; Save
// Setup writes the names shown.
TEST_F(TransferRig, UploadCallsTheInstrumentTheSetupShows) {
    const char* const script =
        "function y = %s(adev, aboard, aaddr, atrace, a2, a3, a1, atn, astart, astop, aname)\n"
        "y = [%d atn astart astop];\n";
    for (const int k : {1, 2}) {
        char text[256];
        std::snprintf(text, sizeof text, script, k == 1 ? "first_ul" : "second_ul", k);
        writeFile(dir / (k == 1 ? "first_ul.m" : "second_ul.m"), text);
    }
    writeFile(dir / "waveform.cfg",
              "[UploadList]\n"
              "Generic, F\n\tScopeA, first_ul, 0, 1023, 1024\n\t\tA1, 1\n"
              "Other, F\n\tScopeB, second_ul, 0, 511, 512\n\t\tB1, 7\n");
    writeFile(settingsFile(), "[Setup]\nUploadBus=3\n");
    start();
    ASSERT_NE(openWaveform("w"), nullptr);
    trigger("uploadCommand");
    EXPECT_TRUE(boxes.empty()) << boxes[0];
    EXPECT_EQ(engineValues("w"), (std::vector<double>{1, 1, 0, 1023}));

    struct Step {
        int make;  // chosen before OK (-1: none)
        const char *model, *trace;
        std::vector<double> called;  // by Exec Upload afterwards
    };
    const Step steps[] = {
        {-1, "ScopeA", "A1", {1, 1, 0, 1023}},
        {1, "ScopeB", "B1", {2, 7, 0, 511}},
        {0, "ScopeA", "A1", {1, 1, 0, 1023}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.make);
        int runs = 0;
        setupDriver = [&](TransferSetupDialog& d) {
            ++runs;
            if (s.make >= 0) d.makeSelected(s.make);
            EXPECT_EQ(d.makeBox()->currentText().toStdString(), s.make == 1 ? "Other" : "Generic");
            EXPECT_EQ(d.modelBox()->currentText().toStdString(), s.model);
            EXPECT_EQ(d.traceBox()->currentText().toStdString(), s.trace);
            d.okButton()->click();
        };
        trigger("setupUploadCommand");
        EXPECT_EQ(runs, 1);
        trigger("uploadCommand");
        EXPECT_TRUE(boxes.empty()) << boxes[0];
        EXPECT_EQ(engineValues("w"), s.called);
        yesReply = true;
        trigger("saveSetupCommand");
        ASSERT_EQ(boxes.size(), 1u);  // the question before the file is written
        boxes.clear();
        const std::string saved = fileBytes(settingsFile());
        const std::string upload = saved.substr(saved.find("[Upload]"));
        EXPECT_NE(upload.find(std::string("MakeName=") + (s.make == 1 ? "Other" : "Generic") + "\n"), std::string::npos)
            << upload;
        EXPECT_NE(upload.find(std::string("ModelName=") + s.model + "\n"), std::string::npos) << upload;
    }
}

// An upload that brings no samples (an instrument with an empty trace) leaves the active
// waveform as it was, in the window and in the engine, and says so; the window goes on
// working (an edit and its undo), and the next upload that brings samples takes them.
TEST_F(TransferRig, AnUploadOfNoSamplesLeavesTheWaveformAsItWas) {
    const struct {
        const char* what;
        const char* answer;
    } rows[] = {{"an empty matrix", "[]"}, {"a row of none", "zeros(1, 0)"}, {"an empty string", "''"}};
    writeFile(dir / "waveform.cfg", "[UploadList]\nGeneric, F\n\tScope, answer_ul, 0, 127, 128\n\t\tA1, 1\n");
    writeFile(settingsFile(), "[Setup]\nNumDataPts=128\nUploadBus=3\n");
    // The instrument answers what the global answer holds.
    writeFile(dir / "answer_ul.m",
              "function y = answer_ul(a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11)\n"
              "global answer\ny = answer;\n");
    start();
    WaveEditView* view = openWaveform("w");
    ASSERT_NE(view, nullptr);
    enterExpression(view, "sin((0:127) / 8)");
    const std::vector<double> held = samplesOf(view);
    ASSERT_EQ(held.size(), 128u);
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        runCommand(std::string("global answer; answer = ") + r.answer + ";");
        boxes.clear();
        trigger("uploadCommand");
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0], "Error|The upload brought no samples: w keeps the samples it had");
        EXPECT_TRUE(sameBits(samplesOf(view), held));
        EXPECT_TRUE(sameBits(engineValues("w"), held));
        EXPECT_EQ(app->windows()->findViewByName("w"), view);
        // The window still edits: a deletion, taken back.
        boxes.clear();
        drag(view, QPoint(100, 100), QPoint(300, 300));
        trigger("deleteCommand");
        EXPECT_FALSE(sameBits(samplesOf(view), held));
        ASSERT_TRUE(app->action("undoCommand")->isEnabled());
        trigger("undoCommand");
        EXPECT_TRUE(sameBits(samplesOf(view), held));
        EXPECT_TRUE(boxes.empty()) << boxes[0];
    }
    runCommand("global answer; answer = (0:127) / 128;");
    trigger("uploadCommand");
    EXPECT_TRUE(boxes.empty()) << boxes[0];
    ASSERT_EQ(samplesOf(view).size(), 128u);
    EXPECT_EQ(samplesOf(view)[64], 0.5);
    EXPECT_TRUE(sameBits(engineValues("w"), samplesOf(view)));
}

// The download set-up opens with an address range that its own OK accepts: a remembered
// range the model cannot hold gives way to the model's whole range.
TEST_F(TransferRig, DownloadSetupOpensWithARangeItsOkAccepts) {
    writeFile(dir / "waveform.cfg", "[DownloadList]\nGeneric, F\n\tArb, arb_dl, 0, 1023, 1024\n\t\tCH1, 1\n");
    // A settings file written before the catalogue named this model.
    writeFile(settingsFile(), "[Setup]\nNumDataPts=2048\n[Download]\nStopAddress=2047\nMaxAddress=2048\n");
    start();
    const struct {
        std::int32_t start, stop;  // remembered (-1: as the settings left them)
        const char *shownStart, *shownStop;
    } rows[] = {
        {-1, -1, "0", "1023"},
        {0, 2047, "0", "1023"},
        {1024, 1030, "0", "1023"},
        {10, 500, "10", "500"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.shownStop);
        VDevice& endpoint = model->settings()->downloadDevice();
        if (r.start >= 0) {
            endpoint.StartAddress = r.start;
            endpoint.StopAddress = r.stop;
        }
        boxes.clear();
        bool accepted = false;
        setupDriver = [&](TransferSetupDialog& base) {
            auto& d = dynamic_cast<OutputSetupDialog&>(base);
            EXPECT_EQ(d.startLine()->text().toStdString(), r.shownStart);
            EXPECT_EQ(d.stopLine()->text().toStdString(), r.shownStop);
            d.okButton()->click();
            accepted = d.result() == QDialog::Accepted;
        };
        trigger("setupDownloadCommand");
        EXPECT_TRUE(boxes.empty()) << boxes[0];
        EXPECT_TRUE(accepted);
        EXPECT_EQ(std::to_string(endpoint.StopAddress), r.shownStop);
    }
}
