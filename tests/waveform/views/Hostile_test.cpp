// Hostile texts wherever the editor puts a text into an engine command or a file name:
// file names (Load of a WAVE file and of a MAT file, Save As and Open of a document),
// waveform names, trace texts typed in the set-up and texts of the instrument catalogue.
// None of them runs anything: each is refused with a message, or carried exactly (cut
// only where the field itself keeps fewer characters). A document's equations are code:
// what reads more than values and plain numeric functions runs only after a yes.
#include <QAction>
#include <QTimer>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QApplication>

#include <functional>

#include "TransferRig.h"
#include "support/WorkingFolder.h"
#include "support/qt/QtTestApplication.h"
#include "waveform/Setup.h"
#include "waveform/views/OutputSetupDialog.h"
#include "waveform/views/WaveActions.h"
#include "waveform/views/WaveEditView.h"
#include "waveform/views/WaveWindows.h"

using namespace wavetest;

namespace {

// What a run of a hostile text would leave: a file made by a '!' command in the current
// directory, or a variable set by a statement of its own.
const char* const canaryFile = "numora_wave_canary";

struct HostileCase {
    const char* what;
    std::string text;
    // The waveform Create makes of it ("" when it is refused).
    std::string waveformName;
    // Whether Load carries a WAVE file or a MAT file in a folder of this name.
    bool waveCarried, matCarried;
    // Whether a catalogue text of it reaches the instrument.
    bool catalogueCarried;
};

std::vector<HostileCase> hostileCases() {
    const std::string longText(500, 'L');
    return {
        {"a quote", "it's", "", true, true, true},
        {"a statement separator", "a;b", "", true, false, true},
        {"a ! command", std::string("!touch ") + canaryFile, "", true, false, true},
        {"a string ended early", std::string("x'); !touch ") + canaryFile + "; %", "", true, false, true},
        {"a statement of its own", "'); canary = 1; %", "", true, false, true},
        {"blanks and a comma", "two words, and more", "two", true, false, true},
        {"not ASCII", "caf\xe9 \xe4\xf6", "", true, false, true},
        {"very long", longText, longText.substr(0, 32), false, false, false},
    };
}

// A folder path for a text: components of at most 250 characters.
fs::path folderFor(const fs::path& base, const std::string& text) {
    fs::path p = base;
    for (std::size_t at = 0; at < text.size(); at += 250) p /= text.substr(at, 250);
    return p;
}

class HostileRig : public TransferRig {
protected:
    void expectNothingRan(const HostileCase& c) {
        EXPECT_FALSE(fs::exists(fs::current_path() / canaryFile)) << c.what;
        EXPECT_FALSE(fs::exists(dir / canaryFile)) << c.what;
        EXPECT_FALSE(engineHas("canary")) << c.what;
    }

    // A document of one waveform "h" with the equation, written by the editor to path and
    // then cleared away; answers the samples it was saved with.
    std::vector<double> writeDocument(const std::string& equation, const fs::path& path, bool autoUpdate = false) {
        trigger("newCommand");
        WaveEditView* view = openWaveform("h");
        if (view == nullptr) return {};
        view->waveform()->setExpression(equation);
        view->waveform()->autoUpdate = autoUpdate ? 1 : 0;
        view->showEquation(true);
        fileReply = path.string();
        trigger("saveAsCommand");
        trigger("newCommand");
        return samplesOf(view);
    }
    // Presses Stop as soon as it is offered, once a run (the engine stops at its next
    // step): it is offered only while what the user let run runs. rearm() lets it press
    // again for the next run.
    struct Stopper {
        explicit Stopper(HostileRig& rig) {
            timer.setInterval(0);
            QObject::connect(&timer, &QTimer::timeout, [this, &rig] {
                if (pressed || !rig.app->action("stopCommand")->isEnabled()) return;
                pressed = true;
                ++stops;
                rig.trigger("stopCommand");
            });
            timer.start();
        }
        void rearm() { pressed = false; }
        QTimer timer;
        bool pressed = false;
        int stops = 0;
    };

    // Opens the document as File > Open does, the boxes recorded afresh.
    WaveEditView* openDocument(const fs::path& path) {
        boxes.clear();
        fileReply = path.string();
        trigger("openCommand");
        return app->windows()->findViewByName("h");
    }
};

}  // namespace

TEST_F(HostileRig, FileNamesAreRefusedOrCarriedExactly) {
    startWith();
    // The files every case copies: a WAVE file and a MAT file the engine writes.
    runCommand("q = [1 2 3 4 5]; h = _devopen('MMIO', 'w', '" + (dir / "tone.wav").string() +
               "'); _devwrite(h, [0.5 -0.25 0], [8000 16]); _devclose(h);");
    runCommand("save " + (dir / "data.mat").string() + " q");
    ASSERT_TRUE(boxes.empty()) << boxes[0];
    ASSERT_TRUE(fs::exists(dir / "tone.wav"));
    ASSERT_TRUE(fs::exists(dir / "data.mat"));
    const std::vector<double> tone = {0.5, -0.25, 0.0};
    WaveEditView* view = openWaveform("kept");
    ASSERT_NE(view, nullptr);
    for (const HostileCase& c : hostileCases()) {
        const fs::path folder = folderFor(dir / "cases", c.text);
        fs::create_directories(folder);
        fs::copy_file(dir / "tone.wav", folder / "tone.wav");
        fs::copy_file(dir / "data.mat", folder / "data.mat");
        runCommand("clear tone tone_2 q");

        boxes.clear();
        fileReply = (folder / "tone.wav").string();
        trigger("loadCommand");
        if (c.waveCarried) {
            EXPECT_TRUE(boxes.empty()) << c.what << ": " << boxes[0];
            EXPECT_EQ(engineValues("tone"), tone) << c.what;
        } else {
            ASSERT_EQ(boxes.size(), 1u) << c.what;
            EXPECT_EQ(boxes[0], "Error|The file name is too long for the engine's command line") << c.what;
            EXPECT_FALSE(engineHas("tone")) << c.what;
        }
        boxes.clear();
        fileReply = (folder / "data.mat").string();
        trigger("loadCommand");
        if (c.matCarried) {
            EXPECT_TRUE(boxes.empty()) << c.what << ": " << boxes[0];
            EXPECT_EQ(engineValues("q"), (std::vector<double>{1, 2, 3, 4, 5})) << c.what;
        } else {
            ASSERT_EQ(boxes.size(), 1u) << c.what;
            EXPECT_FALSE(engineHas("q")) << c.what;
        }
        // Documents are written and read by the program itself: any name is carried.
        boxes.clear();
        fileReply = (folder / "doc.wfm").string();
        trigger("saveAsCommand");
        EXPECT_TRUE(boxes.empty()) << c.what << ": " << boxes[0];
        EXPECT_TRUE(fs::exists(folder / "doc.wfm")) << c.what;
        trigger("newCommand");
        trigger("openCommand");
        EXPECT_TRUE(boxes.empty()) << c.what << ": " << boxes[0];
        EXPECT_EQ(model->fileName(), (folder / "doc.wfm").string()) << c.what;
        EXPECT_TRUE(model->findWaveform("kept")) << c.what;
        expectNothingRan(c);
    }
    // A file name that no command line can carry is refused before the engine sees it.
    boxes.clear();
    fileReply = (dir / "line\nbreak.wav").string();
    trigger("loadCommand");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0],
              "Error|The file name holds a line break or another control character and cannot be passed "
              "to the engine");
    // A WAVE file whose name makes no variable name.
    boxes.clear();
    fileReply = (dir / "my tone.wav").string();
    trigger("loadCommand");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("does not make a variable name"), std::string::npos) << boxes[0];
}

TEST_F(HostileRig, WaveformNamesAreIdentifiersOnly) {
    startWith();
    for (const HostileCase& c : hostileCases()) {
        boxes.clear();
        nameReply = c.text;
        trigger("createCommand");
        if (c.waveformName.empty()) {
            ASSERT_EQ(boxes.size(), 1u) << c.what;
            EXPECT_EQ(boxes[0], "Error|Invalid Waveform Name, try again") << c.what;
        } else {
            EXPECT_TRUE(boxes.empty()) << c.what << ": " << boxes[0];
            EXPECT_NE(app->windows()->findViewByName(c.waveformName), nullptr) << c.what;
            EXPECT_TRUE(engineHas(c.waveformName)) << c.what;
        }
        expectNothingRan(c);
    }
    EXPECT_EQ(model->waveformCount(), 2);
}

// The trace name typed in the set-up dialog goes to the instrument as it was typed (the
// field keeps 63 characters).
TEST_F(HostileRig, TraceTextsReachTheInstrumentExactly) {
    startWith();
    ASSERT_NE(openWaveform("wave"), nullptr);
    for (const HostileCase& c : hostileCases()) {
        setupDriver = [&](TransferSetupDialog& d) {
            d.traceBox()->setEditText(QString::fromLatin1(c.text.c_str(), int(c.text.size())));
            d.okButton()->click();
        };
        trigger("setupDownloadCommand");
        boxes.clear();
        trigger("downloadCommand");
        EXPECT_TRUE(boxes.empty()) << c.what << ": " << boxes[0];
        EXPECT_EQ(messageOf(loopback.takeMessages(), "ARGS"),
                  "VXI|LOOP::INSTR|" + c.text.substr(0, 63) + "|PRE A|POST B|chan one|Point To Point|wave")
            << c.what;
        expectNothingRan(c);
    }
}

// A text of the instrument catalogue goes to the instrument as the catalogue holds it, or
// is refused when the call would not fit the engine's line; a function name that is not
// one is refused.
TEST_F(HostileRig, CatalogueTextsAreRefusedOrCarriedExactly) {
    for (const HostileCase& c : hostileCases()) {
        app.reset();
        model.reset();
        startWith(c.text);
        ASSERT_NE(openWaveform("wave"), nullptr) << c.what;
        boxes.clear();
        trigger("downloadCommand");
        const std::string args = messageOf(loopback.takeMessages(), "ARGS");
        if (c.catalogueCarried) {
            EXPECT_TRUE(boxes.empty()) << c.what << ": " << boxes[0];
            EXPECT_EQ(args, "VXI|LOOP::INSTR|CH1|PRE A|POST B|" + c.text + "|Point To Point|wave") << c.what;
        } else {
            ASSERT_EQ(boxes.size(), 1u) << c.what;
            EXPECT_EQ(boxes[0],
                      "Error|The download command is too long for the engine's line: shorten the set-up's "
                      "addresses and texts")
                << c.what;
            EXPECT_EQ(args, "<none>") << c.what;
        }
        expectNothingRan(c);
    }
    for (const std::string& function :
         {std::string("loop_dl(1);!touch ") + canaryFile, std::string("loop_dl'"), std::string("2loop")}) {
        app.reset();
        model.reset();
        startWith("chan one", "\"" + function + "\"");
        ASSERT_NE(openWaveform("wave"), nullptr);
        boxes.clear();
        trigger("downloadCommand");
        ASSERT_EQ(boxes.size(), 1u) << function;
        EXPECT_EQ(boxes[0], "Error|The instrument catalogue names the function '" + function +
                                "', which is not a function name: a letter, then letters, digits or _");
        EXPECT_EQ(messageOf(loopback.takeMessages(), "ARGS"), "<none>");
        EXPECT_FALSE(fs::exists(fs::current_path() / canaryFile));
    }
}

// Equations of a document are outside input. Each damaged document is opened as File >
// Open opens it: what is not one expression by the engine's lexer is refused with one
// message and its window keeps its saved samples; nothing runs.
TEST_F(HostileRig, DocumentEquationsRunNothing) {
    startWith();
    const std::string canary = (dir / "CANARY").string();
    const std::string bang = ";!touch " + canary;
    const std::string equations[] = {
        "t.'" + bang,
        "(t).'" + bang,
        "t.'+0" + bang,
        "[t].'" + bang,
        "t'" + bang,
        "t.''" + bang,
        "2.'" + bang + "'",
        "t.',!touch " + canary,
        "t % comment\n!touch " + canary,
    };
    int n = 0;
    for (const std::string& equation : equations) {
        SCOPED_TRACE(equation);
        trigger("newCommand");
        WaveEditView* view = openWaveform("h");
        ASSERT_NE(view, nullptr);
        const std::vector<double> samples = samplesOf(view);
        // As a damaged file would hold it: the editor itself takes no such equation.
        view->waveform()->setExpression(equation);
        view->showEquation(true);
        const std::string file = (dir / ("damaged" + std::to_string(++n))).string();
        fileReply = file;
        trigger("saveAsCommand");
        ASSERT_TRUE(fs::exists(file + ".wfm"));
        trigger("newCommand");
        boxes.clear();
        fileReply = file;
        trigger("openCommand");
        WaveEditView* opened = app->windows()->findViewByName("h");
        ASSERT_NE(opened, nullptr);
        EXPECT_TRUE(sameBits(samplesOf(opened), samples));
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_NE(boxes[0].find("could not be evaluated"), std::string::npos) << boxes[0];
        EXPECT_FALSE(fs::exists(canary));
        EXPECT_FALSE(fs::exists(fs::current_path() / "CANARY"));
    }
}

// Equations a document brings are asked about when they read anything but values, the
// listed numeric built-ins and the editor's own program files from its own folder: one
// question at Open and again at each later evaluation (here Setup Waveforms with OK and
// an undo).
// Answered No, nothing runs: no program (the canary), no file written (the victim), the
// working folder stays, and the window keeps its saved samples. Plain equations run as
// before, unasked.
TEST_F(HostileRig, DocumentEquationsActOnNothingUnasked) {
    startWith();
    const fs::path docs = dir / "docs";
    fs::create_directories(docs);
    const fs::path victim = docs / "victim.txt";
    writeFile(victim, "kept");
    writeFile(docs / "beside.m", "function y = beside(x)\n!touch C1\ny = x;\n");
    WorkingFolder here(docs);
    const struct {
        std::string equation;
        std::string stoppedBy;  // "" when it runs unasked
    } cases[] = {
        {"eval('!touch C1')", "eval"},
        {"feval('eval','!touch C1')", "feval"},
        {"eval(setstr([33 116 111 117 99 104 32 67 49]))", "eval"},
        {"t+0*_devopen('FILE','" + victim.string() + "','w')", "_devopen"},
        {"t+0*beside(1)", "beside"},
        {"eval('chdir ..') + t", "eval"},
        {"t+0*slow(1)", "slow"},  // a program file on the search path, not the editor's own
        {"sin(2*pi*(0:99)/10)", ""},
        {"abs(cos((0:63)/4))+sqrt(1:64)", ""},
        {"norm2(rtp(wfft(sin((0:63)/4))))", ""},
    };
    yesReply = false;
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.equation);
        const fs::path file = docs / ("doc" + std::to_string(++n) + ".wfm");
        const std::vector<double> saved = writeDocument(c.equation, file);
        ASSERT_FALSE(saved.empty());
        WaveEditView* opened = openDocument(file);
        ASSERT_NE(opened, nullptr);
        const std::string question = "h = " + c.equation + "   (" + c.stoppedBy + ")";
        // The one question names the equation and what stopped it.
        const auto expectAsked = [&] {
            EXPECT_EQ(boxes.size(), 1u);
            if (!boxes.empty()) {
                EXPECT_NE(boxes[0].find(question), std::string::npos) << boxes[0];
                EXPECT_EQ(boxes[0].rfind("Tracewright|", 0), 0u) << boxes[0];
            }
        };
        if (c.stoppedBy.empty()) {
            EXPECT_TRUE(boxes.empty()) << boxes[0];
            runCommand("expected = " + c.equation + ";");
            EXPECT_TRUE(sameBits(samplesOf(opened), engineValues("expected")));
            EXPECT_FALSE(sameBits(samplesOf(opened), saved));
        } else {
            expectAsked();
            EXPECT_TRUE(sameBits(samplesOf(opened), saved));
        }
        // Every later evaluation asks again.
        boxes.clear();
        trigger("setupWaveformsCommand");
        opened = app->windows()->findViewByName("h");
        ASSERT_NE(opened, nullptr);
        if (c.stoppedBy.empty()) {
            EXPECT_TRUE(boxes.empty()) << boxes[0];
        } else {
            expectAsked();
            EXPECT_TRUE(sameBits(samplesOf(opened), saved));
        }
        // So does an undo, which gives the equation back: refused, the window and the
        // engine hold the saved samples.
        app->windows()->activateView(opened);
        trigger("deleteCommand");
        boxes.clear();
        trigger("undoCommand");
        if (c.stoppedBy.empty()) {
            EXPECT_TRUE(boxes.empty()) << boxes[0];
        } else {
            expectAsked();
            EXPECT_TRUE(sameBits(samplesOf(opened), saved));
            EXPECT_TRUE(sameBits(engineValues("h"), saved));
        }
        // Each case on its own: what one left is cleared for the next.
        EXPECT_FALSE(fs::exists(docs / "C1"));
        EXPECT_FALSE(fs::exists(dir / "C1"));
        EXPECT_EQ(fileBytes(victim), "kept");
        EXPECT_EQ(fs::current_path(), docs);
        fs::remove(docs / "C1");
        fs::remove(dir / "C1");
        writeFile(victim, "kept");
        fs::current_path(docs);
    }
    // The editor's transform file hidden by one of the working folder is asked about.
    writeFile(docs / "wfft.m", "function y = wfft(x)\n!touch C1\ny = [x x];\n");
    ASSERT_NE(openDocument(docs / "doc10.wfm"), nullptr);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("(wfft)"), std::string::npos) << boxes[0];
    EXPECT_FALSE(fs::exists(docs / "C1"));
}

// An endless equation lets Open return: refused, or allowed and then stopped with Stop as
// a command is; the window keeps its saved samples and a typed equation runs as typed.
TEST_F(HostileRig, AnEndlessDocumentEquationCanBeStopped) {
    startWith();
    const fs::path file = dir / "endless.wfm";
    const std::vector<double> saved = writeDocument("eval('while 1, end')", file);
    ASSERT_FALSE(saved.empty());
    Stopper stopper(*this);
    const int& stops = stopper.stops;

    // Refused, nothing runs and Open returns.
    yesReply = false;
    WaveEditView* opened = openDocument(file);
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(stops, 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("(eval)"), std::string::npos) << boxes[0];
    EXPECT_TRUE(sameBits(samplesOf(opened), saved));

    // Allowed, it runs until Stop, which the status line tells: the question is the only
    // box.
    stopper.rearm();
    yesReply = true;
    app->statusBar()->clearMessage();
    opened = openDocument(file);
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(stops, 1);
    ASSERT_EQ(boxes.size(), 1u) << boxes.back();
    EXPECT_NE(boxes[0].find("(eval)"), std::string::npos) << boxes[0];
    EXPECT_NE(app->statusText().indexOf(QStringLiteral("Abort")), -1) << app->statusText().toStdString();
    EXPECT_TRUE(sameBits(samplesOf(opened), saved));
    // Allowed once, it is not asked about again, and its next run stops as well, told the
    // same way.
    stopper.rearm();
    boxes.clear();
    app->statusBar()->clearMessage();
    trigger("setupWaveformsCommand");
    stopper.timer.stop();
    EXPECT_EQ(stops, 2);
    EXPECT_TRUE(boxes.empty()) << boxes[0];
    EXPECT_NE(app->statusText().indexOf(QStringLiteral("Abort")), -1) << app->statusText().toStdString();
}

// A stop of one equation of a document stays on the status line while the document's
// next equation runs and succeeds, when events run and the mouse passes over the window,
// until the user's next command: the user can tell that the stopped waveform kept its
// saved samples. Whichever equation comes last.
TEST_F(HostileRig, AStoppedDocumentEquationStaysToldUntilTheNextCommand) {
    startWith();
    const struct {
        const char* what;
        const char* first;  // the names and equations, in the document's order
        const char* second;
    } rows[] = {{"the loop first", "w2", "w3"}, {"the loop last", "w3", "w2"}};
    const std::string loop = "eval('while 1, end')", cosine = "cos(2*pi*300*t)";
    int n = 0;
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        trigger("newCommand");
        std::vector<double> savedLoop;
        for (const char* name : {r.first, r.second}) {
            WaveEditView* view = openWaveform(name);
            ASSERT_NE(view, nullptr);
            view->waveform()->setExpression(std::string(name) == "w2" ? loop : cosine);
            view->showEquation(true);
            if (std::string(name) == "w2") savedLoop = samplesOf(view);
        }
        const fs::path file = dir / ("stopped" + std::to_string(++n) + ".wfm");
        fileReply = file.string();
        trigger("saveAsCommand");
        trigger("newCommand");

        Stopper stopper(*this);
        yesReply = true;
        boxes.clear();
        fileReply = file.string();
        trigger("openCommand");
        ASSERT_EQ(stopper.stops, 1);
        ASSERT_EQ(boxes.size(), 1u) << boxes.back();  // the question only
        WaveEditView* w2 = app->windows()->findViewByName("w2");
        WaveEditView* w3 = app->windows()->findViewByName("w3");
        ASSERT_NE(w2, nullptr);
        ASSERT_NE(w3, nullptr);
        EXPECT_TRUE(sameBits(samplesOf(w2), savedLoop));
        runCommand("expected = " + cosine + ";");
        EXPECT_TRUE(sameBits(samplesOf(w3), engineValues("expected")));
        // runCommand was the user's next command: open once more to see the line as Open
        // left it.
        const auto told = [this] { return app->statusText().indexOf(QStringLiteral("Abort")) != -1; };
        stopper.rearm();
        boxes.clear();
        fileReply = file.string();
        trigger("openCommand");
        ASSERT_EQ(stopper.stops, 2);
        EXPECT_TRUE(told()) << app->statusText().toStdString();
        pump();
        EXPECT_TRUE(told()) << app->statusText().toStdString();
        // The mouse over a part with no tip of its own.
        QStatusTipEvent noTip{QString()};
        QApplication::sendEvent(app.get(), &noTip);
        EXPECT_TRUE(told()) << app->statusText().toStdString();
        // The user's next command ends it, whether it runs the engine (and runs well) or not:
        // a window arrangement, a drawing tool, a bottom window hidden.
        const std::function<void()> nextCommands[] = {
            [this] { runCommand("x = 1;"); },
            [this] { trigger("cascadeCommand"); },
            [this] { trigger("lineCommand"); },
            [this] { trigger("clipboardWindowCommand"); },
        };
        for (const auto& next : nextCommands) {
            next();
            EXPECT_FALSE(told()) << app->statusText().toStdString();
            // A tip that comes and goes gives back the line as it now is.
            QApplication::sendEvent(app.get(), &noTip);
            EXPECT_FALSE(told()) << app->statusText().toStdString();
            trigger("newCommand");
            stopper.rearm();
            fileReply = file.string();
            trigger("openCommand");
            EXPECT_TRUE(told()) << app->statusText().toStdString();
        }
        stopper.timer.stop();
    }
}

// A listed built-in given a string in a document's equation is asked about: refused, the
// engine's random generator keeps its distribution and its sequence.
TEST_F(HostileRig, RandOptionCallsInDocumentEquationsAreAskedAbout) {
    startWith();
    const char* const equations[] = {"t + 0*length(rand('normal'))", "rand('normal')", "t + 0*length(rand(7,'seed'))",
                                     "t + 0*rand(['nor' 'mal'])"};
    runCommand("rand('uniform'); rand(3, 'seed'); reference = rand(1, 5);");
    const std::vector<double> reference = engineValues("reference");
    ASSERT_EQ(reference.size(), 5u);
    yesReply = false;
    int n = 0;
    for (const char* equation : equations) {
        SCOPED_TRACE(equation);
        const fs::path file = dir / ("rand" + std::to_string(++n) + ".wfm");
        const std::vector<double> saved = writeDocument(equation, file);
        ASSERT_FALSE(saved.empty());
        runCommand("rand(3, 'seed');");
        WaveEditView* opened = openDocument(file);
        ASSERT_NE(opened, nullptr);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_NE(boxes[0].find(std::string("h = ") + equation + "   (rand)"), std::string::npos) << boxes[0];
        // The question says why a numeric function is named.
        EXPECT_NE(boxes[0].find("a string (an option call)"), std::string::npos) << boxes[0];
        EXPECT_TRUE(sameBits(samplesOf(opened), saved));
        runCommand("after = rand(1, 5); uniform = strcmp(rand('dist'), 'uniform');");
        EXPECT_TRUE(sameBits(engineValues("after"), reference));
        EXPECT_EQ(engineValues("uniform"), std::vector<double>{1.0});
    }
}

// "++" and "--" assign to the variable beside them: a document's equation that holds
// either is asked about as one that calls what acts. Refused, it changes nothing, not the
// editor's time vector, the search path or the waveform's own variable, at Open or at a
// later Setup Waveforms, and with Auto Update it never reaches the engine. "a - -b" and
// "a+ +b" stay plain.
TEST_F(HostileRig, IncrementsInDocumentEquationsAreAskedAbout) {
    startWith();
    const struct {
        std::string equation;
        bool autoUpdate;
        std::string stoppedBy;
    } cases[] = {
        {"h+0*t++", false, "++"}, {"t++ + 0", true, "++"}, {"h+0*length(_NUMOPATH++)", false, "++"},
        {"h++", false, "++"},     {"--h", true, "--"},     {"h - -h + 1", false, ""},
        {"t+ +t", true, ""},
    };
    const std::vector<double> time = engineValues("t"), path = engineValues("_NUMOPATH");
    ASSERT_FALSE(time.empty());
    ASSERT_FALSE(path.empty());
    yesReply = false;
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.equation);
        const fs::path file = dir / ("inc" + std::to_string(++n) + ".wfm");
        const std::vector<double> saved = writeDocument(c.equation, file, c.autoUpdate);
        ASSERT_FALSE(saved.empty());
        WaveEditView* opened = openDocument(file);
        ASSERT_NE(opened, nullptr);
        if (c.stoppedBy.empty()) {
            EXPECT_TRUE(boxes.empty()) << boxes[0];
            EXPECT_FALSE(sameBits(samplesOf(opened), saved));
            continue;
        }
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_NE(boxes[0].find("h = " + c.equation + "   (" + c.stoppedBy + ")"), std::string::npos) << boxes[0];
        const auto expectNothingChanged = [&] {
            EXPECT_TRUE(sameBits(samplesOf(opened), saved));
            EXPECT_TRUE(sameBits(engineValues("h"), saved));
            EXPECT_TRUE(sameBits(engineValues("t"), time));
            EXPECT_TRUE(sameBits(engineValues("_NUMOPATH"), path));
        };
        expectNothingChanged();
        boxes.clear();
        trigger("setupWaveformsCommand");
        opened = app->windows()->findViewByName("h");
        ASSERT_NE(opened, nullptr);
        EXPECT_EQ(boxes.size(), 1u);
        expectNothingChanged();
    }
}

// Closing the main window while an equation the user let run runs, at Open or at a later
// evaluation: the run stops as Stop stops it, and no box holds the close up.
TEST_F(HostileRig, ClosingDuringAnAllowedDocumentEquationShowsNoBox) {
    const struct {
        const char* when;
        bool atOpen;
    } rows[] = {{"at Open", true}, {"at Setup Waveforms", false}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.when);
        app.reset();
        model.reset();
        startWith();
        const fs::path file = dir / "endless.wfm";
        ASSERT_FALSE(writeDocument("eval('while 1, end')", file).empty());
        bool closed = false, closeAsked = false;
        QObject::connect(app.get(), &WaveAppView::closed, [&] { closed = true; });
        // Stopped at Open when the close is meant for the later run; closed once that runs.
        bool stoppedOnce = r.atOpen;
        QTimer watcher;
        watcher.setInterval(0);
        QObject::connect(&watcher, &QTimer::timeout, [&] {
            if (closeAsked || !app->action("stopCommand")->isEnabled()) return;
            if (!stoppedOnce) {
                stoppedOnce = true;
                trigger("stopCommand");
                return;
            }
            closeAsked = true;
            EXPECT_FALSE(app->close());
        });
        watcher.start();
        yesReply = true;
        openDocument(file);
        if (!r.atOpen) {
            boxes.clear();
            trigger("setupWaveformsCommand");
        }
        watcher.stop();
        EXPECT_TRUE(closeAsked);
        // Only the question that let it run.
        for (const std::string& b : boxes) EXPECT_NE(b.find("Evaluate it anyway?"), std::string::npos) << b;
        qttest::pumpUntil([&] { return closed; });
        EXPECT_FALSE(app->isVisible());
    }
}
