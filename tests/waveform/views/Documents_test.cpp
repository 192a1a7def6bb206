// The File and Waveforms commands a person uses on documents: a document saved, closed
// and opened again gives every waveform back bit for bit; a file that cannot be read
// leaves the open work as it was; New and Delete Waveform during a run free nothing the
// run still uses; View... offers the engine's waveforms; Load reads WAVE files as an
// independent reader (Python's wave module) reads them.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QMdiSubWindow>
#include <QPointer>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>

#include "WaveRig.h"
#include "waveform/views/WaveWindows.h"
#include "support/qt/QtTestApplication.h"
#include "platform/views/VFileDialog.h"
#include "waveform/Setup.h"
#include "waveform/views/TransferSetupDialog.h"
#include "waveform/views/ViewSet.h"
#include "waveform/views/WaveActions.h"
#include "waveform/views/WaveDocument.h"
#include "waveform/views/WaveEditView.h"
#include "waveform/views/WaveZoomView.h"

using namespace wavetest;

namespace {

// Each waveform of the document by name: its samples.
std::map<std::string, std::vector<double>> documentSamples(const WaveModel& m) {
    std::map<std::string, std::vector<double>> out;
    for (int i = 0; i < m.waveformCount(); ++i) {
        const Waveform* w = m.waveforms().at(i);
        const DataPointList* s = w->samples();
        out[w->name()] = s != nullptr ? std::vector<double>(s->data(), s->data() + s->count()) : std::vector<double>();
    }
    return out;
}

// Runs a Python program; answers what it printed, or nothing when Python is missing.
std::optional<std::string> runPython(const std::string& program, const fs::path& dir) {
    const char* python = "/usr/bin/python3";
    if (!fs::exists(python)) return std::nullopt;
    const fs::path script = dir / "wave_check.py";
    std::ofstream(script) << program;
    const std::string command = std::string(python) + " '" + script.string() + "'";
    std::FILE* p = popen(command.c_str(), "r");
    if (p == nullptr) return std::nullopt;
    std::string out;
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    return pclose(p) == 0 ? std::optional<std::string>(out) : std::nullopt;
}

}  // namespace

TEST_F(WaveRig, DocumentSavedClosedAndOpenedGivesEveryWaveformBack) {
    WaveEditView* sine = openWaveform("sine");
    ASSERT_NE(sine, nullptr);
    enterExpression(sine, "0.7 * sin(2 * pi * (0:2047) / 100) + 1e-17");
    WaveEditView* drawn = openWaveform("drawn");
    ASSERT_NE(drawn, nullptr);
    trigger("freehandCommand");
    drag(drawn, QPoint(50, 100), QPoint(400, 420));
    trigger("freehandCommand");
    drag(drawn, QPoint(500, 100), QPoint(600, 300));
    key(drawn, Qt::Key_X, Qt::ControlModifier);
    // One of an odd size, from the engine, with values no short text holds.
    runCommand("odd = sin((1:333) / 7) / 3;");
    ASSERT_NE(viewVariable("odd"), nullptr);
    const auto saved = documentSamples(*model);
    ASSERT_EQ(saved.size(), 3u);
    ASSERT_EQ(saved.at("odd").size(), 333u);

    // Save with no file yet asks for one; a name without an extension gets ".wfm".
    fileReply = (dir / "pair").string();
    trigger("saveCommand");
    ASSERT_EQ(fileDialogs.size(), 1u);
    EXPECT_EQ(fileDialogs[0], "save|Select A Waveform File:|*.wfm");
    const fs::path file = dir / "pair.wfm";
    ASSERT_TRUE(fs::exists(file));
    EXPECT_EQ(model->fileName(), file.string());
    EXPECT_EQ(app->windowTitle().toStdString(), "Tracewright:  " + file.string());
    // Save again writes the same file without asking.
    trigger("saveCommand");
    EXPECT_EQ(fileDialogs.size(), 1u);

    trigger("newCommand");
    EXPECT_EQ(model->waveformCount(), 0);
    EXPECT_TRUE(app->windows()->viewSets().empty());
    EXPECT_EQ(app->windowTitle().toStdString(), "Tracewright");
    EXPECT_EQ(WaveEditView::activeView(), nullptr);
    qttest::pumpUntil([&] { return model->retiredCount() == 0; });

    fileReply = (dir / "pair").string();
    trigger("openCommand");
    EXPECT_TRUE(boxes.empty()) << boxes[0];
    const auto opened = documentSamples(*model);
    ASSERT_EQ(opened.size(), saved.size());
    for (const auto& [name, samples] : saved) EXPECT_TRUE(sameBits(opened.at(name), samples)) << name;
    EXPECT_EQ(app->windows()->viewSets().size(), 3u);
    EXPECT_EQ(app->windowTitle().toStdString(), "Tracewright:  " + file.string());
    // The equation came back and was evaluated again (the view list names it).
    WaveEditView* again = app->windows()->findViewByName("sine");
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->waveform()->hasEquation());
    EXPECT_EQ(again->frame()->windowTitle().toStdString(), "sine = 0.7 * sin(2 * pi * (0:2047) / 100) + 1e-17");
    EXPECT_TRUE(sameBits(engineValues("sine"), saved.at("sine")));
    EXPECT_TRUE(sameBits(engineValues("drawn"), saved.at("drawn")));
    EXPECT_TRUE(sameBits(engineValues("odd"), saved.at("odd")));
    // The last window opened is the active one and the zoom window follows it.
    EXPECT_EQ(WaveEditView::activeView(), app->windows()->findViewByName("odd"));
    EXPECT_EQ(app->zoomView()->followed(), app->windows()->findViewByName("odd"));
}

// A file that cannot be read leaves the open document, its windows and the settings.
TEST_F(WaveRig, FailedOpenLeavesTheDocumentAsItWas) {
    WaveEditView* view = openWaveform("keep");
    ASSERT_NE(view, nullptr);
    enterExpression(view, "cos((0:2047) / 300)");
    fileReply = (dir / "good").string();
    trigger("saveAsCommand");
    const std::string good = fileBytes(dir / "good.wfm");
    ASSERT_GT(good.size(), 200u);
    std::string wrongVersion = good;
    wrongVersion[0] = 4;
    writeFile(dir / "damaged.wfm", good.substr(0, good.size() / 2));
    writeFile(dir / "version.wfm", wrongVersion);
    writeFile(dir / "empty.wfm", "");
    const Waveform* before = view->waveform();
    const std::vector<double> samples = samplesOf(view);
    const std::string title = app->windowTitle().toStdString();
    const std::int32_t points = model->settings()->numDataPts();
    const struct {
        std::string name;
        std::string box;
    } cases[] = {
        {(dir / "missing").string(), "Error Loading File|Invalid File Specification, try again"},
        {(dir / "damaged.wfm").string(), "Error Loading File|Invalid File Specification, try again"},
        {(dir / "version.wfm").string(), "Error Loading File|Invalid File Specification, try again"},
        {(dir / "empty.wfm").string(), "Error Loading File|Invalid File Specification, try again"},
        {dir.string(), "Error Loading File|Invalid File Specification, try again"},
        {"", "Error|Invalid File Name, try again"},
    };
    for (const auto& c : cases) {
        boxes.clear();
        fileReply = c.name;
        trigger("openCommand");
        ASSERT_EQ(boxes.size(), 1u) << c.name;
        EXPECT_EQ(boxes[0], c.box) << c.name;
        ASSERT_EQ(model->waveformCount(), 1) << c.name;
        EXPECT_EQ(model->waveforms().at(0), before);
        EXPECT_EQ(app->windows()->findViewByName("keep"), view);
        EXPECT_TRUE(sameBits(samplesOf(view), samples));
        EXPECT_EQ(app->windowTitle().toStdString(), title);
        EXPECT_EQ(model->fileName(), (dir / "good.wfm").string());
        EXPECT_EQ(model->settings()->numDataPts(), points);
    }
    // Cancelling the dialog changes nothing either.
    boxes.clear();
    fileReply.reset();
    trigger("openCommand");
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(model->waveformCount(), 1);
}

TEST_F(WaveRig, FailedSaveSaysSo) {
    ASSERT_NE(openWaveform("wave"), nullptr);
    fileReply = (dir / "no-such-folder" / "doc.wfm").string();
    trigger("saveAsCommand");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Error Saving File|Could not write " + *fileReply + ": the waveforms were not saved");
    EXPECT_EQ(app->windowTitle().toStdString(), "Tracewright");
}

// New and Delete Waveform while a command runs: the windows go from sight at once, and
// nothing the run may still use is freed before it returns (the sanitizers would see it).
TEST_F(WaveRig, NewAndDeleteDuringARunWaitForTheRun) {
    QPointer<WaveEditView> runner = openWaveform("runner");
    QPointer<WaveEditView> other = openWaveform("other");
    ASSERT_TRUE(runner && other);
    bool done = false;
    std::function<void()> duringRun = [&] {
        if (!app->engineBusy()) return qttest::post(duringRun);
        app->document()->newDocument();
        done = true;
        EXPECT_EQ(model->waveformCount(), 0);
        EXPECT_TRUE(app->windows()->viewSets().empty());
        EXPECT_TRUE(runner);
        EXPECT_TRUE(runner->frame()->isHidden());
        EXPECT_GT(model->retiredCount(), 0);
        QalixAbort(app->engineHandle());
    };
    qttest::post(duringRun);
    enterExpression(runner, "slow(3000000)");
    ASSERT_TRUE(done);
    qttest::pumpUntil([&] { return !runner && !other; });
    EXPECT_EQ(model->retiredCount(), 0);

    // Delete Waveform: the neighbour takes over; the last one clears the zoom window.
    WaveEditView* a = openWaveform("a");
    WaveEditView* b = openWaveform("b");
    ASSERT_TRUE(a && b);
    EXPECT_TRUE(engineHas("b"));
    key(b, Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(WaveEditView::activeView(), a);
    EXPECT_FALSE(model->findWaveform("b"));
    EXPECT_FALSE(engineHas("b"));
    EXPECT_EQ(app->windows()->viewSets().size(), 1u);
    key(a, Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(WaveEditView::activeView(), nullptr);
    EXPECT_EQ(app->zoomView()->followed(), nullptr);
    EXPECT_EQ(model->waveformCount(), 0);
    EXPECT_TRUE(boxes.empty()) << boxes[0];
    EXPECT_FALSE(app->action("deleteWaveformCommand")->isEnabled());
}

TEST_F(WaveRig, ViewOffersTheEngineRowVectorsOnly) {
    runCommand("r = 1:5; c = (1:5)'; s = 'text'; z = [1+2i 3]; k = 7; e = []; a_R = 1:4; m = [1 2; 3 4];");
    ASSERT_TRUE(boxes.empty()) << boxes[0];
    listReply.reset();
    trigger("viewCommand");
    ASSERT_EQ(listTitles.size(), 1u);
    EXPECT_EQ(listTitles[0], "Select a waveform");
    std::vector<std::string> offered = listEntries;
    offered.erase(std::remove(offered.begin(), offered.end(), "startup_check"), offered.end());
    EXPECT_EQ(offered, std::vector<std::string>{"r"});
    EXPECT_TRUE(app->windows()->viewSets().empty());
    // Choosing it opens a window of its samples.
    const auto at = std::find(listEntries.begin(), listEntries.end(), "r");
    listReply = int(at - listEntries.begin());
    trigger("viewCommand");
    WaveEditView* r = app->windows()->findViewByName("r");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(WaveEditView::activeView(), r);
    EXPECT_EQ(samplesOf(r), (std::vector<double>{1, 2, 3, 4, 5}));
    // Chosen again, the open window comes to the front.
    trigger("viewCommand");
    EXPECT_EQ(app->windows()->viewSets().size(), 1u);
}

// Create with a name the engine keeps for itself (a keyword) shows the engine's own text
// and makes no window and no waveform; a name the engine takes still makes one.
TEST_F(WaveRig, CreateWithANameTheEngineRefusesMakesNoWindow) {
    for (const char* name : {"for", "end", "while"}) {
        SCOPED_TRACE(name);
        boxes.clear();
        nameReply = name;
        trigger("createCommand");
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].rfind("Error|", 0), 0u) << boxes[0];
        EXPECT_NE(boxes[0].find(std::string("variable named ") + name), std::string::npos) << boxes[0];
        EXPECT_EQ(app->windows()->findViewByName(name), nullptr);
        EXPECT_EQ(model->waveformCount(), 0);
        EXPECT_EQ(WaveEditView::activeView(), nullptr);
        EXPECT_TRUE(app->windows()->collectVisibleViews(true).empty());
    }
    boxes.clear();
    WaveEditView* made = openWaveform("format");
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(boxes.empty()) << boxes[0];
    EXPECT_EQ(engineValues("format"), std::vector<double>(2048, 0.0));
}

// Command... runs typed text; an engine error in it reaches the user in a box.
TEST_F(WaveRig, CommandErrorsReachTheUser) {
    runCommand("y = 3 * 4;");
    EXPECT_TRUE(boxes.empty()) << boxes[0];
    EXPECT_EQ(engineValues("y"), std::vector<double>{12});
    runCommand("y = undefined_thing + 1");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].rfind("Error|", 0), 0u) << boxes[0];
    EXPECT_NE(boxes[0].find("undefined_thing"), std::string::npos) << boxes[0];
    EXPECT_EQ(engineValues("y"), std::vector<double>{12});
    // Load of a file that is not there: the engine's error, shown.
    boxes.clear();
    fileReply = (dir / "absent.mat").string();
    trigger("loadCommand");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("absent.mat"), std::string::npos) << boxes[0];
}

// A WAVE file the reader cannot take: the box names the reason the reader gave, not only
// the line of wave_ul where it stopped.
TEST_F(WaveRig, AWaveFileThatCannotBeReadIsToldByItsReason) {
    const auto le16 = [](int v) { return std::string{char(v & 0xFF), char((v >> 8) & 0xFF)}; };
    const auto le32 = [&](std::uint32_t v) { return le16(int(v & 0xFFFF)) + le16(int(v >> 16)); };
    const auto format = [&](int tag, int channels, int bits) {
        return "fmt " + le32(16) + le16(tag) + le16(channels) + le32(8000) + le32(8000 * channels * bits / 8) +
               le16(channels * bits / 8) + le16(bits);
    };
    const auto riff = [&](const std::string& body) {
        return "RIFF" + le32(std::uint32_t(body.size() + 4)) + "WAVE" + body;
    };
    const struct {
        const char* what;
        std::string bytes;
        const char* reason;
    } rows[] = {
        {"no samples", riff(format(1, 1, 16) + "data" + le32(0)), "WAVE file data chunk has no data"},
        {"not PCM", riff(format(3, 1, 16) + "data" + le32(2) + "xx"), "The file is not a PCM file (3)"},
        {"three channels", riff(format(1, 3, 8) + "data" + le32(3) + "abc"),
         "The file is not a mono/stereo PCM file (3)"},
        {"no data chunk", riff(format(1, 1, 8)), "WAVE file has no data chunk (1)"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        writeFile(dir / "bad.wav", r.bytes);
        boxes.clear();
        fileReply = (dir / "bad.wav").string();
        trigger("loadCommand");
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].rfind(std::string("Error|") + r.reason + "\n", 0), 0u) << boxes[0];
        // The engine's error follows the reason once: what it printed of it is not repeated.
        const std::size_t at = boxes[0].find("wave_ul");
        ASSERT_NE(at, std::string::npos) << boxes[0];
        EXPECT_EQ(boxes[0].find("wave_ul", at + 1), std::string::npos) << boxes[0];
        EXPECT_EQ(boxes[0].find(r.reason, 1), boxes[0].find(r.reason)) << boxes[0];
    }
    // A file that is no WAVE file at all: the reader says so in a box of its own, the
    // editor's with the warning icon, and Load's box then holds the engine's error once.
    std::vector<numora::VMessageBox::Icon> icons;
    numora::VMessageBox::setIconHook(
        [&](numora::VMessageBox::Icon icon, const std::string& caption, const std::string& text) {
            icons.push_back(icon);
            boxes.push_back(caption + "|" + text);
        });
    writeFile(dir / "bad.wav", "hello, this is text");
    boxes.clear();
    fileReply = (dir / "bad.wav").string();
    trigger("loadCommand");
    numora::VMessageBox::setIconHook(nullptr);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0], "Tracewright|This is not a WAVE file.");
    EXPECT_EQ(icons[0], numora::VMessageBox::Icon::Warning);
    EXPECT_EQ(boxes[1].rfind("Error|Error in wave_ul.m", 0), 0u) << boxes[1];
    EXPECT_EQ(boxes[1].find("wave_ul", boxes[1].find("wave_ul") + 1), std::string::npos) << boxes[1];
}

// A WAVE file written by Python's wave module is loaded into two variables named after
// the file, holding what the same module reads back, scaled to -1 ... 1.
TEST_F(WaveRig, WaveFileLoadsAsPythonReadsIt) {
    const fs::path wav = dir / "2Tone.WAV";
    const std::string program =
        "import wave, struct, math\n"
        "frames = []\n"
        "for k in range(300):\n"
        "    left = int(32767 * math.sin(k / 7.0))\n"
        "    right = [-32768, 32767, 0, 1, -1][k % 5] if k < 20 else (k * 211) % 65536 - 32768\n"
        "    frames.append(struct.pack('<hh', left, right))\n"
        "w = wave.open('" +
        wav.string() +
        "', 'wb')\n"
        "w.setnchannels(2)\nw.setsampwidth(2)\nw.setframerate(8000)\n"
        "w.writeframes(b''.join(frames))\nw.close()\n"
        "r = wave.open('" +
        wav.string() +
        "', 'rb')\n"
        "data = r.readframes(r.getnframes())\n"
        "for k in range(r.getnframes()):\n"
        "    print(*struct.unpack_from('<hh', data, 4 * k))\n";
    const std::optional<std::string> printed = runPython(program, dir);
    if (!printed) GTEST_SKIP() << "no /usr/bin/python3";
    std::vector<double> left, right;
    std::istringstream in(*printed);
    for (int l, r; in >> l >> r;) {
        left.push_back(l / 32768.0);
        right.push_back(r / 32768.0);
    }
    ASSERT_EQ(left.size(), 300u);

    fileReply = wav.string();
    trigger("loadCommand");
    EXPECT_TRUE(boxes.empty()) << boxes[0];
    EXPECT_EQ(fileDialogs.back(),
              "open|Select A Waveform File:|Wave files (*.wav);;Numora files (*.mat);;Ascii files (*.*)");
    EXPECT_TRUE(sameBits(engineValues("w2tone"), left));
    EXPECT_TRUE(sameBits(engineValues("w2tone_2"), right));
    // The loaded variables are offered by View... and open as waveforms.
    trigger("viewCommand");
    const auto at = std::find(listEntries.begin(), listEntries.end(), "w2tone_2");
    ASSERT_NE(at, listEntries.end());
    listReply = int(at - listEntries.begin());
    trigger("viewCommand");
    WaveEditView* view = app->windows()->findViewByName("w2tone_2");
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(sameBits(samplesOf(view), right));
}

// A document holding a time waveform with an expression, its amplitude and phase windows,
// the real and imaginary windows computed from those, and a freehand waveform comes back
// with every window of the kind it was, in its time waveform's set, bit for bit: opened
// again in the same session, and after a restart where the expression's variable is
// missing, which one message names while the windows keep their saved samples.
TEST_F(WaveRig, DocumentReopensEveryWindowAsWhatItWas) {
    runCommand("a = 0.5;");
    WaveEditView* w2 = openWaveform("w2");
    ASSERT_NE(w2, nullptr);
    enterExpression(w2, "a*cos(2*pi*(0:1023)/64) + 0.25*sin(2*pi*(0:1023)/50)");
    ASSERT_EQ(samplesOf(w2).size(), 1024u);
    trigger("amplitudeCommand");
    ASSERT_NE(app->windows()->findViewByName("w2_A"), nullptr);
    ASSERT_EQ(WaveEditView::activeView(), app->windows()->findViewByName("w2_A"));
    trigger("realPartCommand");
    ASSERT_EQ(WaveEditView::activeView(), app->windows()->findViewByName("w2_R"));
    ASSERT_EQ(app->windows()->findViewByName("w2_R")->waveform()->expression(), "wnorm(ptr([w2_A w2_P]))");
    WaveEditView* drawn = openWaveform("drawn");
    ASSERT_NE(drawn, nullptr);
    trigger("freehandCommand");
    drag(drawn, QPoint(50, 100), QPoint(400, 420));
    trigger("freehandCommand");
    ASSERT_TRUE(boxes.empty()) << boxes[0];

    const auto saved = documentSamples(*model);
    ASSERT_EQ(saved.size(), 6u);
    ASSERT_EQ(saved.at("w2_A").size(), 1024u);
    std::map<std::string, int> kinds;
    for (int i = 0; i < model->waveformCount(); ++i)
        kinds[model->waveforms().at(i)->name()] = model->waveforms().at(i)->kind;
    fileReply = (dir / "family").string();
    trigger("saveAsCommand");
    ASSERT_TRUE(fs::exists(dir / "family.wfm"));

    const auto expectAsSaved = [&](const char* when) {
        const auto opened = documentSamples(*model);
        ASSERT_EQ(opened.size(), saved.size()) << when;
        WaveEditView* time = app->windows()->findViewByName("w2");
        ASSERT_NE(time, nullptr) << when;
        ViewSet* set = time->viewSet();
        ASSERT_NE(set, nullptr) << when;
        for (const auto& [name, samples] : saved) {
            EXPECT_TRUE(sameBits(opened.at(name), samples)) << when << " " << name;
            WaveEditView* v = app->windows()->findViewByName(name);
            ASSERT_NE(v, nullptr) << when << " " << name;
            EXPECT_EQ(v->waveform()->kind, kinds.at(name)) << when << " " << name;
            if (name.rfind("w2", 0) == 0) {
                EXPECT_EQ(v->viewSet(), set) << when << " " << name;
                EXPECT_EQ(set->view(kinds.at(name)), v) << when << " " << name;
            }
        }
        // Two windows in the list (w2 and drawn); the transform windows wait behind w2.
        EXPECT_EQ(app->windows()->viewSets().size(), 2u) << when;
        EXPECT_TRUE(app->windows()->findViewByName("w2_A")->frame()->isHidden()) << when;
        EXPECT_EQ(app->windows()->findViewByName("w2_P")->waveform()->screenLimits().upper, 180.0) << when;
    };

    // Opened again in the same session: every expression's variables are unchanged.
    trigger("newCommand");
    fileReply = (dir / "family").string();
    trigger("openCommand");
    EXPECT_TRUE(boxes.empty()) << boxes[0];
    expectAsSaved("same session");
    // The D&SP commands work on the reopened windows: Real Part shows the saved one.
    app->windows()->activateView(app->windows()->findViewByName("w2"));
    trigger("realPartCommand");
    EXPECT_EQ(WaveEditView::activeView(), app->windows()->findViewByName("w2_R"));

    // After a restart the engine has no a, which might be a program file: one question
    // names the expression, answered No, w2 keeps its samples and the transforms are
    // computed from them.
    app.reset();
    model.reset();
    boxes.clear();
    start();
    ASSERT_FALSE(engineHas("a"));
    yesReply = false;
    fileReply = (dir / "family").string();
    trigger("openCommand");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("w2 = a*cos(2*pi*(0:1023)/64) + 0.25*sin(2*pi*(0:1023)/50)"), std::string::npos)
        << boxes[0];
    EXPECT_EQ(boxes[0].find("w2_"), std::string::npos) << boxes[0];
    expectAsSaved("after a restart");
    EXPECT_TRUE(sameBits(engineValues("w2"), saved.at("w2")));
}

namespace {

// Answers the next file dialog, the program's own (not the rig's stand-in), as a person
// does: the name typed into its name field, then Enter. A dialog that refuses the name
// (its box saying so) is cancelled, and the refusal recorded.
// The caller deletes the answering timer when its command is done.
std::unique_ptr<QTimer> typeIntoFileDialog(const std::string& name, std::vector<std::string>& refusals) {
    auto poll = std::make_unique<QTimer>();
    poll->setInterval(10);
    auto typed = std::make_shared<bool>(false);
    auto ticks = std::make_shared<int>(0);
    QObject::connect(poll.get(), &QTimer::timeout, [=, &refusals] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            refusals.push_back(box->text().toStdString());
            box->reject();
            return;
        }
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        if (dialog != nullptr && !*typed) {
            auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            if (field == nullptr) return;
            field->setText(QString::fromLatin1(name.c_str()));
            *typed = true;
            QTest::keyClick(field, Qt::Key_Return);
            return;
        }
        if (dialog != nullptr && ++*ticks > 20) {
            refusals.push_back("still open");
            dialog->reject();
        }
    });
    poll->start();
    return poll;
}

}  // namespace

// Open, Load, Save As and the transfer set-up's File... append their extension to a name
// typed without one, in the program's own file dialogs.
TEST_F(WaveRig, FileDialogsAppendTheirExtensionToANameTypedWithoutOne) {
    // A WAVE file of 8 samples (16 bits, mono) and an instrument file.
    std::string wave = std::string("RIFF") + std::string("\x34\0\0\0", 4) + "WAVEfmt " + std::string("\x10\0\0\0", 4) +
                       std::string("\x01\0\x01\0\x40\x1f\0\0\x80\x3e\0\0\x02\0\x10\0", 16) + "data" +
                       std::string("\x10\0\0\0", 4);
    for (int k = 0; k < 8; ++k) wave += std::string(k % 2 ? "\x00\x40" : "\x00\xc0", 2);
    writeFile(dir / "tone.wav", wave);
    writeFile(dir / "out.arb", "");
    writeFile(dir / "waveform.cfg", "[DownloadList]\nGeneric, GFC\n\tArb, arb_dl, 0, 2047, 2048\n\t\tCH1, 1\n");
    app.reset();
    model.reset();
    start();
    WaveEditView* view = openWaveform("keep");
    ASSERT_NE(view, nullptr);
    enterExpression(view, "cos((0:2047) / 300)");
    const std::vector<double> samples = samplesOf(view);
    numora::VFileDialog::setHook({});

    std::vector<std::string> refusals;
    std::string address;
    const struct {
        const char* what;
        std::string typed;
        std::function<void()> run;
        std::function<bool()> done;
    } cases[] = {
        {"Save As", (dir / "doc1").string(), [&] { trigger("saveAsCommand"); },
         [&] { return fs::exists(dir / "doc1.wfm") && model->fileName() == (dir / "doc1.wfm").string(); }},
        {"Open", (dir / "doc1").string(),
         [&] {
             trigger("newCommand");
             trigger("openCommand");
         },
         [&] {
             WaveEditView* v = app->windows()->findViewByName("keep");
             return v != nullptr && sameBits(samplesOf(v), samples);
         }},
        {"Load", (dir / "tone").string(), [&] { trigger("loadCommand"); },
         [&] { return engineValues("tone").size() == 8u; }},
        {"Setup Download: File...", (dir / "out").string(),
         [&] {
             setupDriver = [&](TransferSetupDialog& d) {
                 const int file = d.destinationBox()->findText(QStringLiteral("File"));
                 d.destinationBox()->setCurrentIndex(file);
                 d.destinationBox()->activated(file);
                 d.fileButton()->click();
                 setupDriver = {};
                 address = d.addressLine()->text().toStdString();
                 d.reject();
             };
             trigger("setupDownloadCommand");
         },
         [&] { return address == (dir / "out.arb").string(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        refusals.clear();
        boxes.clear();
        const std::unique_ptr<QTimer> answering = typeIntoFileDialog(c.typed, refusals);
        c.run();
        EXPECT_TRUE(refusals.empty()) << refusals[0];
        EXPECT_TRUE(boxes.empty()) << boxes[0];
        EXPECT_TRUE(c.done());
    }
}
