// The IDE's layout file numora.cfg as the main view writes and reads it:
// "Save setup" writes the layout byte for byte, the next start reads it back,
// refused and damaged files change nothing; and the Breakpoints window's list.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLayout>
#include <QMdiArea>
#include <QListWidget>
#include <QTest>
#include <QMdiSubWindow>
#include <QStatusBar>
#include <QTextBlock>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "common/desktop/AboutBox.h"
#include "common/desktop/OutputWindow.h"
#include "ide/BPWindow.h"
#include "ide/Debugger.h"
#include "ide/IdeActions.h"
#include "ide/IdeEngineHost.h"
#include "ide/InteractiveWindow.h"
#include "ide/ProgramCommands.h"
#include "ide/ProgramWindow.h"
#include "ide/QalixView.h"
#include "ide/SetupFile.h"
#include "platform/views/VDeferredStartup.h"
#include "platform/views/VMessageBox.h"
#include "support/qt/QtTestApplication.h"
#include "tests/ide/ScratchDirectory.h"

using numora::QalixView;
using numora::SetupFile;

namespace {

// The view reads and writes its layout file in the working directory.
struct Scratch : idetest::ScratchDirectory {
    Scratch() { enter(); }
};

class LayoutFile : public ::testing::Test {
protected:
    void SetUp() override {
        numora::VMessageBox::setHook([this](const std::string&, const std::string& text) { boxes.push_back(text); });
        numora::VMessageBox::setQuestionHook([this](const std::string&, const std::string& text) {
            questions.push_back(text);
            return yes;
        });
        numora::AboutBox::setModalHook([](const std::string&, const std::string&, int) {});
    }
    void TearDown() override {
        numora::VMessageBox::setHook({});
        numora::VMessageBox::setQuestionHook({});
        numora::AboutBox::setModalHook({});
    }
    static QMdiSubWindow* outputFrame(QalixView& v) { return qobject_cast<QMdiSubWindow*>(v.output()->parentWidget()); }
    static SetupFile::WindowRecord record(int x, int y, int w, int h, int visible) {
        return {x, y, w, h, visible, 0, 0};
    }
    static void place(QMdiSubWindow* frame, const SetupFile::WindowRecord& r) {
        frame->setGeometry(r.x, r.y, r.width, r.height);
        frame->setVisible(r.visible != 0);
    }
    static void caretToLine(QalixView& v, int line) {
        numora::ProgramWindow* p = v.program();
        p->setCaret(p->document()->findBlockByNumber(line - 1).position());
    }

    Scratch scratch;
    std::vector<std::string> boxes, questions;
    bool yes = false;
};

TEST_F(LayoutFile, SavedSetupIsReadBackAtTheNextStart) {
    // The layout the user leaves, and the file that layout must give.
    SetupFile expected;
    expected.displayMode = 3;  // format long
    expected.compact = 1;
    expected.precision = 1e-10;  // as the Format dialog sets it
    expected.mainX = 30, expected.mainY = 40, expected.mainWidth = 700, expected.mainHeight = 520;
    expected.program = record(0, 0, 330, 240, 1);
    expected.interactive = record(0, 240, 330, 200, 1);
    expected.output = record(330, 0, 340, 440, 1);
    expected.stack = record(100, 20, 300, 180, 1);
    expected.breakpoints = record(150, 60, 320, 200, 0);
    expected.variables = record(120, 50, 310, 190, 1);
    expected.toolBar = 1;
    expected.status = 1;
    const std::string program = scratch.file("p.m", "x = 1;\n\n\n\n\n\n\n\n\n\n\ny = 2;\n");
    expected.addBreakpoint(program + " at line 12");
    expected.addBreakpoint(program + " at line 9");

    {
        QalixView first;
        first.move(expected.mainX, expected.mainY);
        first.resize(expected.mainWidth, expected.mainHeight);
        place(first.programFrame(), expected.program);
        place(first.interactiveFrame(), expected.interactive);
        place(outputFrame(first), expected.output);
        first.debugger()->showStackWindow();
        place(first.stackFrame(), expected.stack);
        place(first.breakpointsFrame(), expected.breakpoints);
        first.debugger()->showVariablesWindow();
        place(first.variablesFrame(), expected.variables);
        ASSERT_EQ(first.session()->runScript("format long"), 0);
        ASSERT_EQ(first.session()->runScript("format compact"), 0);
        first.session()->formatter().precision = expected.precision;
        ASSERT_EQ(first.files()->openProgram(program), 0);
        caretToLine(first, 12);
        first.debugger()->setBreakpoint();
        caretToLine(first, 9);
        first.debugger()->setBreakpoint();
        // The list shows line 12 first (the texts' order), the file keeps the order of addition.
        QListWidget* list = first.breakpointsWindow()->listBox();
        ASSERT_EQ(list->count(), 2);
        EXPECT_EQ(list->item(0)->text().toStdString(), program + " at line 12");
        EXPECT_EQ(list->item(1)->text().toStdString(), program + " at line 9");
        EXPECT_TRUE(first.saveSetup());
    }
    const std::string written = Scratch::read("numora.cfg");
    EXPECT_EQ(written, expected.encode());

    QalixView next;
    EXPECT_EQ(next.pos(), QPoint(expected.mainX, expected.mainY));
    EXPECT_EQ(next.size(), QSize(expected.mainWidth, expected.mainHeight));
    EXPECT_EQ(next.programFrame()->geometry(), QRect(0, 0, 330, 240));
    EXPECT_EQ(outputFrame(next)->geometry(), QRect(330, 0, 340, 440));
    EXPECT_FALSE(next.stackFrame()->isHidden());
    EXPECT_TRUE(next.debugger()->state().stackShown);
    EXPECT_TRUE(next.breakpointsFrame()->isHidden());
    EXPECT_EQ(next.variablesFrame()->geometry(), QRect(120, 50, 310, 190));
    EXPECT_FALSE(next.variablesFrame()->isHidden());
    EXPECT_TRUE(next.debugger()->state().variablesShown);
    EXPECT_EQ(next.session()->formatter().mode, 3);
    EXPECT_TRUE(next.session()->formatter().compact);
    EXPECT_EQ(next.session()->formatter().precision, expected.precision);
    EXPECT_EQ(next.breakpointsWindow()->entries(), expected.breakpointList);
    // Shown, the windows stay where the file put them; saved again, the bytes are the same.
    next.show();
    qttest::pumpUntil([&] { return next.isVisible(); });
    EXPECT_EQ(next.programFrame()->geometry(), QRect(0, 0, 330, 240));
    std::filesystem::remove("numora.cfg");
    next.saveSetup();
    EXPECT_EQ(Scratch::read("numora.cfg"), written);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(LayoutFile, RefusedFilesChangeNothing) {
    SetupFile good;
    good.mainX = 111;
    good.mainWidth = 600, good.mainHeight = 400;
    good.displayMode = 5;
    const std::string bytes = good.encode();
    auto patched = [&](size_t at, const std::string& with) {
        std::string b = bytes;
        b.replace(at, with.size(), with);
        return b;
    };
    const struct {
        const char* name;
        std::optional<std::string> file;
        const char* message;
    } cases[] = {
        {"missing", std::nullopt, "Configuration file not found !"},
        {"header", patched(0, "Numora Konfiguration"), "Invalid configuration file !"},
        {"version 2", patched(20, std::string("\2\0\0\0", 4)), "Configuration file version mismatch!"},
        {"reserved word", patched(24, std::string("\1\0\0\0", 4)), "Configuration file version mismatch!"},
        {"cut short", bytes.substr(0, bytes.size() - 3), "Invalid configuration file !"},
    };
    QalixView view;
    const QPoint at = view.pos();
    for (const auto& c : cases) {
        std::filesystem::remove("numora.cfg");
        if (c.file) scratch.file("numora.cfg", *c.file);
        for (int report : {0, 7}) {
            boxes.clear();
            EXPECT_FALSE(view.loadSetup(report)) << c.name;
            EXPECT_EQ(boxes, report != 0 ? std::vector<std::string>{c.message} : std::vector<std::string>{}) << c.name;
            EXPECT_EQ(view.pos(), at) << c.name;
            EXPECT_EQ(view.session()->formatter().mode, 1) << c.name;
        }
    }
    scratch.file("numora.cfg", bytes);
    EXPECT_TRUE(view.loadSetup(1));
    EXPECT_EQ(view.pos().x(), 111);
    EXPECT_EQ(view.session()->formatter().mode, 5);
}

TEST_F(LayoutFile, WindowStatesApplyAfterShowingOrHiding) {
    const struct {
        int visible, minimized, maximized;
        bool hidden, isMinimized, isMaximized;
    } cases[] = {
        {1, 0, 0, false, false, false},
        {0, 0, 0, true, false, false},
        // Minimizing comes after hiding, so the window ends up shown minimized.
        {0, 1, 0, false, true, false},
        {1, 0, 1, false, false, true},
    };
    QalixView view;
    for (const auto& c : cases) {
        SetupFile f;
        f.mainWidth = 600, f.mainHeight = 400;
        f.stack = {40, 30, 250, 150, c.visible, c.minimized, c.maximized};
        scratch.file("numora.cfg", f.encode());
        ASSERT_TRUE(view.loadSetup(1));
        const int row = int(&c - cases);
        EXPECT_EQ(view.stackFrame()->isHidden(), c.hidden) << row;
        EXPECT_EQ(view.stackFrame()->isMinimized(), c.isMinimized) << row;
        EXPECT_EQ(view.stackFrame()->isMaximized(), c.isMaximized) << row;
        EXPECT_EQ(view.debugger()->state().stackShown, c.visible != 0) << row;
        if (!c.isMinimized && !c.isMaximized) {
            EXPECT_EQ(view.stackFrame()->geometry(), QRect(40, 30, 250, 150)) << row;
        }
    }
    EXPECT_TRUE(boxes.empty());
}

TEST_F(LayoutFile, SeededDamageIsReadCleanly) {
    SetupFile good;
    good.mainWidth = 500, good.mainHeight = 300;
    good.program = record(0, 0, 200, 100, 1);
    for (int i = 0; i < 12; ++i) good.addBreakpoint("f.m at line " + std::to_string(i + 1));
    const std::string bytes = good.encode();
    QalixView view;
    std::mt19937 random(2611);
    for (int n = 0; n < 300; ++n) {
        std::string b = bytes;
        const int edits = 1 + int(random() % 4);
        for (int k = 0; k < edits; ++k) {
            const size_t at = random() % b.size();
            switch (random() % 3) {
            case 0:
                b[at] = char(random());
                break;
            case 1:
                b.resize(at);
                break;
            default:
                b.insert(at, 1, char(random()));
                break;
            }
            if (b.empty()) b = "N";
        }
        scratch.file("numora.cfg", b);
        SetupFile decoded;
        const bool readable = SetupFile::decode(b, decoded) == SetupFile::Status::Ok;
        ASSERT_EQ(view.loadSetup(false), readable) << "case " << n;
        if (readable) {
            EXPECT_EQ(view.breakpointsWindow()->entries(), decoded.breakpointList) << "case " << n;
        }
    }
}

TEST_F(LayoutFile, SaveThatCannotCreateTheFileSaysSo) {
    QalixView view;
    std::filesystem::create_directory("numora.cfg");
    EXPECT_TRUE(view.saveSetup());
    EXPECT_EQ(boxes, std::vector<std::string>{"Could not save configuration file !"});
}

TEST_F(LayoutFile, BreakpointsWindowAsksBeforeRemovingAndShowsTheLineOnDoubleClick) {
    QalixView view;
    const std::string program = scratch.file("q.m", "a = 1;\nb = 2;\nc = 3;\n");
    numora::BPWindow* bp = view.breakpointsWindow();
    bp->addBreakpoint(program, 3);
    bp->addBreakpoint(program, 1);
    QListWidget* list = bp->listBox();
    // Answering No keeps the entry, and the question comes again at the next selection; a
    // click on the empty part of the list (row -1) chooses no entry and asks nothing.
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    view.debugger()->showBreakpointsWindow();
    bp->layout()->activate();
    const struct {
        int row;
        bool answer;
        size_t entriesAfter;
    } steps[] = {{0, false, 2}, {1, false, 2}, {-1, true, 2}, {0, true, 1}};
    for (const auto& s : steps) {
        yes = s.answer;
        if (s.row >= 0) {
            list->setCurrentRow(s.row);
        } else {
            const QPoint empty(10, list->viewport()->height() - 5);
            ASSERT_EQ(list->itemAt(empty), nullptr);
            QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, empty);
        }
        EXPECT_EQ(bp->entries().size(), s.entriesAfter);
    }
    ASSERT_EQ(questions.size(), 3u);
    EXPECT_EQ(questions[0], "Remove breakpoint in " + program + " at line 1 ?");
    EXPECT_EQ(bp->entries(), std::vector<std::string>{program + " at line 3"});
    EXPECT_EQ(bp->slotCount(), 10);
    // Case differences name the same breakpoint.
    std::string upper = program;
    for (char& ch : upper) ch = char(std::toupper(static_cast<unsigned char>(ch)));
    EXPECT_TRUE(bp->isBreakpoint(upper, 3, false));
    EXPECT_FALSE(bp->isBreakpoint(program, 1, false));

    yes = false;
    list->setCurrentRow(0);
    emit list->itemDoubleClicked(list->item(0));
    EXPECT_EQ(view.program()->fileName(), program);
    EXPECT_TRUE(view.program()->isLineSelected(3));
    // A file that cannot be loaded is reported; the line is still selected in what is shown.
    bp->addBreakpoint(scratch.file("gone.m", "") + "x", 1);
    list->setCurrentRow(0);
    emit list->itemDoubleClicked(list->item(0));
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().rfind("Error Loading File ", 0), 0u);
    EXPECT_EQ(view.program()->fileName(), program);
    EXPECT_TRUE(view.program()->isLineSelected(1));
}

// A layout saved with a window maximised, or minimised, comes back in that
// state, loaded again or at the next start: the maximised window maximised
// (the others not taking its place), a minimised one shown as its icon, not
// hidden behind a window in front of it, whichever window becomes active
// afterwards; restored, each goes back to where it stood before it was
// maximised or minimised.
TEST_F(LayoutFile, SavedStatesComeBackAsSaved) {
    struct Case {
        const char* name;
        std::function<QMdiSubWindow*(QalixView&)> maximised;  // nullptr: none
        std::function<QMdiSubWindow*(QalixView&)> minimised;  // nullptr: none
    };
    const auto program = [](QalixView& v) { return v.programFrame(); };
    const auto output = [](QalixView& v) { return v.outputFrame(); };
    const auto interactive = [](QalixView& v) { return v.interactiveFrame(); };
    const Case cases[] = {
        {"Program maximised", program, nullptr},
        {"Output maximised", output, nullptr},
        {"Interactive minimised", nullptr, interactive},
        {"Output minimised", nullptr, output},
        {"Program maximised, Interactive minimised", program, interactive},
    };
    // Every frame is in the state the case gives it; a minimised one is not
    // covered by a window in front of it.
    const auto check = [](QalixView& v, const Case& c, const char* when) {
        SCOPED_TRACE(when);
        QMdiSubWindow* max = c.maximised ? c.maximised(v) : nullptr;
        QMdiSubWindow* min = c.minimised ? c.minimised(v) : nullptr;
        // The keyboard goes back to the frame's focus child, as when a menu closes.
        if (QWidget* f = v.focusWidget()) f->setFocus();
        for (QMdiSubWindow* f : {v.programFrame(), v.interactiveFrame(), v.outputFrame()}) {
            SCOPED_TRACE(f->windowTitle().toStdString());
            EXPECT_FALSE(f->isHidden());
            EXPECT_EQ(f->isMaximized(), f == max);
            EXPECT_EQ(f->isMinimized(), f == min);
        }
        if (max != nullptr) {
            EXPECT_EQ(v.mdiArea()->activeSubWindow(), max);
            EXPECT_TRUE(max->isAncestorOf(v.focusWidget()));
        }
        if (min != nullptr && max == nullptr) {
            const QList<QMdiSubWindow*> order = v.mdiArea()->subWindowList(QMdiArea::StackingOrder);
            for (qsizetype k = order.indexOf(min) + 1; k < order.size(); ++k)
                if (order[k]->isVisible()) {
                    EXPECT_FALSE(order[k]->geometry().intersects(min->geometry()))
                        << order[k]->windowTitle().toStdString();
                }
        }
    };
    // On a desktop the frame's activation may come after the start-up: each other
    // window becoming active leaves a minimised one's icon in front.
    const auto activateEach = [&check](QalixView& v, const Case& c) {
        for (QMdiSubWindow* f : {v.programFrame(), v.interactiveFrame(), v.outputFrame()}) {
            if (f->isMinimized()) continue;
            v.mdiArea()->setActiveSubWindow(f);
            QCoreApplication::processEvents();
            check(v, c, qPrintable(QStringLiteral("after activating ") + f->windowTitle()));
        }
    };
    // Restored, the maximised and the minimised window stand where they stood before.
    const auto restored = [](QalixView& v, const Case& c, const std::map<std::string, QRect>& before) {
        for (const auto& pick : {c.maximised, c.minimised}) {
            if (!pick) continue;
            QMdiSubWindow* f = pick(v);
            f->showNormal();
            EXPECT_EQ(f->geometry(), before.at(f->windowTitle().toStdString())) << f->windowTitle().toStdString();
        }
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove("numora.cfg");
        std::map<std::string, QRect> before;
        {
            QalixView first;
            first.resize(700, 500);
            first.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&first));
            for (QMdiSubWindow* f : first.mdiArea()->subWindowList())
                before[f->windowTitle().toStdString()] = f->geometry();
            if (c.minimised) {
                c.minimised(first)->showMinimized();
            }
            if (c.maximised) {
                first.mdiArea()->setActiveSubWindow(c.maximised(first));
                c.maximised(first)->showMaximized();
            }
            check(first, c, "as saved");
            ASSERT_TRUE(first.saveSetup());
            // Loaded again over a layout of its own.
            for (QMdiSubWindow* f : first.mdiArea()->subWindowList()) f->showNormal();
            first.mdiArea()->setActiveSubWindow(first.interactiveFrame());
            ASSERT_TRUE(first.loadSetup(1));
            check(first, c, "loaded again");
            // Another window becoming active would take over the maximised state.
            if (!c.maximised) activateEach(first, c);
            restored(first, c, before);
        }
        QalixView next;
        next.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&next));
        qttest::pumpUntil([&] { return next.isActiveWindow(); });
        // The start-up, which gives the keyboard to a window, leaves the states as they came.
        qttest::pumpUntil([&] { return next.deferredStartup()->done(); });
        check(next, c, "at the next start");
        if (!c.maximised) activateEach(next, c);
        restored(next, c, before);
        EXPECT_TRUE(boxes.empty()) << boxes.front();
    }
}

// Load setup gives the keyboard where the start-up does: to the Interactive
// window, never to the icon of a window the layout minimised; a window the
// layout maximised keeps it, and with the Interactive window an icon the
// front-most window that shows takes it. The next typed line runs.
TEST_F(LayoutFile, LoadSetupGivesTheKeyboardWhereTheStartUpDoes) {
    const struct {
        const char* name;
        std::function<void(QalixView&)> arrange;
        std::function<QMdiSubWindow*(QalixView&)> keyboard;  // nullptr: a window that shows
    } cases[] = {
        {"Stack minimised, Breakpoints closed",
         [](QalixView& v) {
             v.debugger()->showStackWindow();
             v.debugger()->showBreakpointsWindow();
             v.stackFrame()->showMinimized();
             v.breakpointsFrame()->close();
         },
         [](QalixView& v) { return v.interactiveFrame(); }},
        {"Variables minimised last",
         [](QalixView& v) {
             v.debugger()->showVariablesWindow();
             v.variablesFrame()->showMinimized();
         },
         [](QalixView& v) { return v.interactiveFrame(); }},
        {"Program maximised", [](QalixView& v) { v.programFrame()->showMaximized(); },
         [](QalixView& v) { return v.programFrame(); }},
        {"Interactive minimised", [](QalixView& v) { v.interactiveFrame()->showMinimized(); }, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove("numora.cfg");
        QalixView view;
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
        qttest::pumpUntil([&] { return view.deferredStartup()->done(); });
        c.arrange(view);
        view.actions()->action("SaveSetup")->trigger();
        view.actions()->action("Cascade")->trigger();
        view.actions()->action("LoadSetup")->trigger();
        QCoreApplication::processEvents();
        QMdiSubWindow* active = view.mdiArea()->activeSubWindow();
        ASSERT_NE(active, nullptr);
        EXPECT_TRUE(active->isVisible());
        EXPECT_FALSE(active->isMinimized());
        EXPECT_TRUE(active->isAncestorOf(QApplication::focusWidget()));
        if (!c.keyboard) continue;
        EXPECT_EQ(active, c.keyboard(view));
        if (active != view.interactiveFrame()) continue;
        QTest::keyClicks(QApplication::focusWidget(), "lz = 4");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QalixValueRecord rec{};
        char name[] = "lz";
        ASSERT_EQ(QalixGetValue(view.engine(), QalixInfoVariable, name, &rec), 0);
        EXPECT_EQ(rec.data[0], 4);
        EXPECT_TRUE(boxes.empty()) << boxes.front();
    }
}

}  // namespace
