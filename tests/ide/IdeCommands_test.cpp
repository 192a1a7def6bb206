// The IDE's File, Edit, Program, Options, Window and Help commands, invoked
// through their menu items with the dialogs answered by the fixture.
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/desktop/OutputWindow.h"
#include "ide/BPWindow.h"
#include "ide/Debugger.h"
#include "ide/EditCommands.h"
#include "ide/IdeEngineHost.h"
#include "ide/InteractiveWindow.h"
#include "ide/Numorahelp.h"
#include "ide/ProgramCommands.h"
#include "ide/ProgramWindow.h"
#include "ide/StackWindow.h"
#include "ide/VarWindow.h"
#include "tests/ide/IdeFixture.h"

using idetest::ScratchDirectory;
using numora::QalixView;

namespace {

// Adds helpers that reach a menu command by its popup and its position in that popup, so every
// test below names a command by where it sits in the menu. Reordering a menu shifts all of these
// positions.
class IdeCommands : public idetest::IdeFixture {
protected:
    QAction* item(numora::IdeActions::Popup p, int position) {
        // QList::value returns nullptr for a position past the end, so a wrong position shows up
        // as a null action that crashes when triggered.
        return view.actions()->popup(p)->actions().value(position);
    }
    // Triggering runs the command synchronously, including its dialogs, which the fixture answers
    // from the replies the test set beforehand.
    void invoke(numora::IdeActions::Popup p, int position) { item(p, position)->trigger(); }
    // The frame title carries the loaded file's path, as in "Program :  /dir/p.m", or just
    // "Program" for an untitled window.
    std::string programTitle() { return view.programFrame()->windowTitle().toStdString(); }
};

}  // namespace

TEST_F(IdeCommands, StartupWithoutAScriptShowsNothing) {
    // Deferred startup has already finished here; with no startup script it writes nothing to the
    // Output window and raises no box.
    EXPECT_TRUE(view.deferredStartup()->done());
    EXPECT_EQ(view.output()->text(), "");
    EXPECT_TRUE(boxes.empty()) << boxes[0];
}

// Each case opens a file and triggers item 4 of the Program menu, the compile command; the command
// text it leaves shows what was built from the file name. For example, "filter.lib" gives
// "_lcompile filter", while "prog" and "prog.m" both give "_compile prog".
TEST_F(IdeCommands, CompileRunsTheCommandOfTheFilesName) {
    ScratchDirectory dir;
    dir.enter();
    const char* function = "function y = prog(x)\ny = 2 * x;\n";
    dir.file("prog.m", function);
    struct Case {
        const char* file;
        const char* command;  // empty: refused with a message, the last command kept
        const char* message;
    } cases[] = {
        {"prog", "_compile prog", nullptr},
        {"prog.m", "_compile prog", nullptr},
        {"filter.lib", "_lcompile filter", nullptr},
        {"two.dots.m", "", "Invalid File Name, try again"},
        {"9lives.m", "", "Invalid File Name, try again"},
    };
    // Every case's file gets the same function text, so only the name varies between cases.
    for (const Case& c : cases) dir.file(c.file, function);
    // The engine learns of files made after it started when its index is read again.
    QalixValueRecord index{};
    // Asking for the program-files value makes the engine read its index again, so files written
    // after it started are known; the record itself is not used.
    QalixGetValue(view.engine(), QalixInfoProgramFiles, nullptr, &index);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        ASSERT_EQ(view.files()->openProgram(dir.path() + "/" + c.file), numora::ProgramWindow::Done);
        boxes.clear();
        // Kept so that a refused name can be checked to leave the previous command text unchanged.
        const std::string before = view.files()->commandText();
        invoke(numora::IdeActions::ProgramMenu, 4);
        // An empty command in the case means refusal, so the text must still be the one from
        // before.
        EXPECT_EQ(view.files()->commandText(), *c.command != '\0' ? std::string(c.command) : before);
        if (c.message != nullptr) {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0], c.message);
        }
    }
    // The function file was compiled by the engine.
    ASSERT_EQ(view.session()->runScript("c = iscompiled('prog');"), 0);
    // A value of 1 shows that one of the accepted cases really compiled 'prog' in the engine.
    EXPECT_EQ(valueOf("c"), 1);
}

// Two states are tried in order: an empty, untitled window, then a named file with unsaved edits.
// Both must refuse with the same uncaptioned box.
TEST_F(IdeCommands, CompileOfAnUnsavedProgramRefuses) {
    ScratchDirectory dir;
    dir.enter();
    dir.file("prog.m", "function y = prog(x)\ny = 2 * x;\n");
    dir.file("prog", "function y = prog(x)\ny = 2 * x;\n");
    QalixValueRecord index{};
    QalixGetValue(view.engine(), QalixInfoProgramFiles, nullptr, &index);
    struct Case {
        bool named, modified;
    } cases[] = {{false, false}, {true, true}};
    for (const Case& c : cases) {
        if (c.named) {
            // Only the second case opens a file; the first keeps the window untitled and empty.
            ASSERT_EQ(view.files()->openProgram(dir.path() + "/prog"), 0);
        }
        // Typing marks the window as modified, which is what makes the named file count as
        // unsaved.
        if (c.modified) QTest::keyClicks(view.program(), "y = 2;");
        boxes.clear();
        // (The item itself is off while the window is empty: the command is called.)
        view.files()->compileProgram();
        // Exactly one box is raised, and no compile command text is built.
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0], "Please save your program before compilation !");
        EXPECT_EQ(captions[0], "");
        EXPECT_EQ(view.files()->commandText(), "");
    }
    ASSERT_EQ(view.session()->runScript("c = iscompiled('prog');"), 0);
    // 0 shows that neither refusal compiled anything, even though both prog.m and prog exist on
    // disk.
    EXPECT_EQ(valueOf("c"), 0);
}

// Items 3 and 5 of the File menu are the two Save As commands, offering "*.m" and "*.l". A name
// without an extension gets the item's extension; a name that has one keeps it, so "other.txt"
// stays "other.txt".
TEST_F(IdeCommands, SaveAsAddsTheExtensionOfTheItem) {
    ScratchDirectory dir;
    struct Case {
        int item;
        const char* name;
        const char* pattern;
        const char* written;
    } cases[] = {
        {5, "test", "*.l", "test.l"},
        {3, "test", "*.m", "test.m"},
        {3, "other.txt", "*.m", "other.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written);
        // The same text is written on every pass, so each case saves identical content.
        view.program()->setText("a = 1;\n");
        fileAsks.clear();
        // fileReply is what the fixture's file dialog hands back on its next ask.
        fileReply = dir.path() + "/" + c.name;
        invoke(numora::IdeActions::FileMenu, c.item);
        ASSERT_EQ(fileAsks.size(), 1u);
        EXPECT_EQ(fileAsks[0].mode, numora::VFileDialog::Save);
        EXPECT_EQ(fileAsks[0].title, "Select A Numora Program:");
        EXPECT_EQ(fileAsks[0].pattern, c.pattern);
        // The dialog's initial name is the pattern itself.
        EXPECT_EQ(fileAsks[0].initial, c.pattern);
        const std::string path = dir.path() + "/" + c.written;
        EXPECT_EQ(ScratchDirectory::read(path), "a = 1;\n");
        EXPECT_EQ(view.program()->fileName(), path);
        EXPECT_EQ(programTitle(), "Program :  " + path);
        // A completed save clears the modified flag.
        EXPECT_FALSE(view.program()->modified());
    }
    EXPECT_TRUE(boxes.empty()) << boxes[0];
}

// Items 1 and 4 of the File menu open ".m" and ".l" programs. Case order matters: the first case
// loads good.m, and each later failure or cancel must leave that text and title in place.
TEST_F(IdeCommands, OpenLoadsTheChosenFileOrSaysWhy) {
    ScratchDirectory dir;
    // dir.file returns the full path of the file it wrote, used both as a reply and in the
    // expected title.
    const std::string good = dir.file("good.m", "g = 7;\n");
    struct Case {
        int item;
        std::optional<std::string> chosen;
        const char* pattern;
        const char* caption;  // of the message; nullptr: none
        std::string message;
        std::string text;  // the Program window's text afterwards
    } cases[] = {
        {1, good, "*.m", nullptr, "", "g = 7;\n"},
        {4, std::string(), "*.l", "Error", "Invalid File Name, try again", "g = 7;\n"},
        {1, dir.path() + "/missing.m", "*.m", "Numora", "Error Loading File " + dir.path() + "/missing.m", "g = 7;\n"},
        {4, std::nullopt, "*.l", nullptr, "", "g = 7;\n"},
        // A name typed without extension gets the item's.
        {1, dir.path() + "/good", "*.m", nullptr, "", "g = 7;\n"},
        {4, dir.path() + "/good", "*.l", "Numora", "Error Loading File " + dir.path() + "/good.l", "g = 7;\n"},
    };
    for (const Case& c : cases) {
        boxes.clear();
        captions.clear();
        fileAsks.clear();
        // An empty string is a name the dialog accepted that is then refused as invalid; nullopt
        // is a cancel, which shows no box at all.
        fileReply = c.chosen;
        invoke(numora::IdeActions::FileMenu, c.item);
        ASSERT_EQ(fileAsks.size(), 1u);
        EXPECT_EQ(fileAsks[0].mode, numora::VFileDialog::Open);
        EXPECT_EQ(fileAsks[0].pattern, c.pattern);
        if (c.caption == nullptr) {
            EXPECT_TRUE(boxes.empty()) << boxes[0];
        } else {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(captions[0], c.caption);
            EXPECT_EQ(boxes[0], c.message);
        }
        EXPECT_EQ(view.program()->text(), c.text);
        // The title stays on good.m throughout, because each later case fails, is cancelled, or
        // loads good.m again. The "good" name under item 1 gains ".m" and succeeds, while under
        // item 4 it becomes good.l, which does not exist.
        EXPECT_EQ(programTitle(), "Program :  " + good);
    }
}

// Item 0 is New and item 1 is Open; each asks "Save Changes?" before replacing a changed program.
TEST_F(IdeCommands, NewAndOpenAskToSaveAChangedProgram) {
    ScratchDirectory dir;
    const std::string path = dir.file("p.m", "p = 1;\n");
    ASSERT_EQ(view.files()->openProgram(path), 0);
    // Ctrl+End moves the caret to the end, so the typed text is appended after "p = 1;\n".
    QTest::keyClick(view.program(), Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(view.program(), "q = 2;");
    // yes is the fixture's answer to a question. No leaves the file as it was, and New then
    // empties the window and drops its name.
    yes = false;
    invoke(numora::IdeActions::FileMenu, 0);
    EXPECT_EQ(questions, std::vector<std::string>{"Save Changes?"});
    EXPECT_EQ(ScratchDirectory::read(path), "p = 1;\n");
    EXPECT_EQ(view.program()->text(), "");
    EXPECT_EQ(programTitle(), "Program");
    EXPECT_EQ(view.program()->fileName(), "");
    // Yes saves first.
    ASSERT_EQ(view.files()->openProgram(path), 0);
    // The caret sits at the start after opening, so this text lands before the existing line,
    // giving "r = 3; p = 1;\n" once saved.
    QTest::keyClicks(view.program(), "r = 3; ");
    yes = true;
    // With no file reply, the Open dialog is cancelled after the save, so only the save's effect
    // is checked.
    fileReply.reset();
    invoke(numora::IdeActions::FileMenu, 1);
    // questions accumulates across the test, so a second entry means Open asked again.
    EXPECT_EQ(questions.size(), 2u);
    EXPECT_EQ(ScratchDirectory::read(path), "r = 3; p = 1;\n");
}

TEST_F(IdeCommands, ExitAsksToSaveAndClosesTheEngine) {
    ScratchDirectory dir;
    const std::string path = dir.file("e.m", "e = 1;\n");
    ASSERT_EQ(view.files()->openProgram(path), 0);
    QTest::keyClicks(view.program(), "x");
    yes = false;
    // Item 6 of the File menu is Exit.
    invoke(numora::IdeActions::FileMenu, 6);
    EXPECT_EQ(questions, std::vector<std::string>{"Save Changes?"});
    EXPECT_EQ(ScratchDirectory::read(path), "e = 1;\n");
    // A null engine shows that Exit shut the engine down after the No answer, leaving the file
    // untouched.
    EXPECT_EQ(view.engine(), nullptr);
}

TEST_F(IdeCommands, ExitWaitsWhileAProgramRuns) {
    // The loop is long enough that the run is still going when the callback fires.
    view.program()->setText("for k = 1:10000000, z = k; end\n");
    QalixProgram* during = nullptr;
    // whenRunningAwhile calls the lambda during the run. The exit there must be refused with the
    // engine kept, and abort then ends the run so runProgram returns.
    whenRunningAwhile([&] {
        view.exitApp();
        during = view.engine();
        view.session()->abort();
    });
    view.debugger()->runProgram();
    EXPECT_NE(during, nullptr);
    ASSERT_GE(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Cannot close - program still running !");
    EXPECT_EQ(icons[0], numora::VMessageBox::Icon::Warning);
    EXPECT_NE(view.engine(), nullptr);
    // Clearing the modified flag avoids the save question, so the second Exit closes at once.
    view.program()->setModified(false);
    view.exitApp();
    EXPECT_EQ(view.engine(), nullptr);
}

// A box says by its icon what it reports: failures the error icon, refusals
// the warning icon, notices the information icon.
TEST_F(IdeCommands, BoxesCarryTheIconOfWhatTheyReport) {
    using Icon = numora::VMessageBox::Icon;
    // Each case names an action that must raise exactly one box, and the icon that box must carry.
    struct Case {
        const char* name;
        std::function<void()> act;
        Icon icon;
    } cases[] = {
        {"engine error", [this] { type("y = nosuchname + 1"); }, Icon::Error},
        {"file not loaded",
         [this] {
             // A path under a directory that does not exist makes the load fail.
             fileReply = "/nonexistent/prog.m";
             invoke(numora::IdeActions::FileMenu, 1);
         },
         Icon::Error},
        {"compile unsaved", [this] { view.files()->compileProgram(); }, Icon::Warning},
        {"message input", [this] { type("input('note', 'm');"); }, Icon::Information},
        {"memory", [this] { view.showMemory(); }, Icon::Information},
    };
    for (const Case& c : cases) {
        boxes.clear();
        icons.clear();
        c.act();
        ASSERT_EQ(icons.size(), 1u) << c.name;
        EXPECT_EQ(icons[0], c.icon) << c.name << ": " << boxes[0];
    }
}

// In the Format menu, positions 1 to 7 select a display mode with the same number, and 9 and 10
// switch compact on and off. Case order matters: 9 keeps mode 5 from the case before it, and 10
// keeps mode 7.
TEST_F(IdeCommands, FormatItemsSetTheDisplay) {
    struct Case {
        int position;
        int mode;
        bool compact;
    } cases[] = {{2, 2, false}, {5, 5, false}, {9, 5, true}, {7, 7, true}, {10, 7, false}, {1, 1, false}};
    for (const Case& c : cases) {
        invoke(numora::IdeActions::FormatMenu, c.position);
        EXPECT_EQ(view.session()->formatter().mode, c.mode) << c.position;
        EXPECT_EQ(view.session()->formatter().compact, c.compact) << c.position;
        // The checked mode item is the one at the position equal to the mode number.
        EXPECT_TRUE(item(numora::IdeActions::FormatMenu, c.mode)->isChecked()) << c.position;
        // Items 9 and 10 form a pair: 9 is checked when compact is on, 10 when it is off.
        EXPECT_TRUE(item(numora::IdeActions::FormatMenu, c.compact ? 9 : 10)->isChecked()) << c.position;
    }
}

// Item 0 of the Format menu opens a two-field dialog for digits and precision. A cancel keeps 6,
// 3e-16 and mode 1; any answer sets mode 0. "-3" leaves digits at 6, while its precision of 0 is
// taken.
TEST_F(IdeCommands, FormatDialogSetsDigitsAndPrecision) {
    struct Case {
        std::optional<numora::InputDialog::Answers> reply;
        int digits;
        double precision;
        int mode;
    } cases[] = {
        {std::nullopt, 6, 3e-16, 1},
        {numora::InputDialog::Answers("0", "1e-10"), 6, 1e-10, 0},
        {numora::InputDialog::Answers("9", "2.5e-5"), 9, 2.5e-5, 0},
        {numora::InputDialog::Answers("-3", "0"), 6, 0, 0},
        {numora::InputDialog::Answers("10", "1e-12"), 10, 1e-12, 0},
    };
    for (const Case& c : cases) {
        prompts.clear();
        char asked[128];
        // The expected prompt is built from the formatter's values before the dialog opens, so
        // each case sees what the previous one left.
        std::snprintf(asked, sizeof asked, "Numora Format|Digits :=%d|Precision :=%.10g",
                      view.session()->formatter().digits, view.session()->formatter().precision);
        // twoReply answers the two-field dialog; nullopt cancels it.
        twoReply = c.reply;
        invoke(numora::IdeActions::FormatMenu, 0);
        ASSERT_EQ(prompts.size(), 1u);
        EXPECT_EQ(prompts[0], asked);
        EXPECT_EQ(view.session()->formatter().digits, c.digits);
        EXPECT_EQ(view.session()->formatter().precision, c.precision);
        EXPECT_EQ(view.session()->formatter().mode, c.mode);
        EXPECT_TRUE(item(numora::IdeActions::FormatMenu, c.mode)->isChecked());
    }
    // The general mode shows the digits asked for.
    ASSERT_EQ(view.session()->runScript("v = pi"), 0);
    // The last case set 10 digits, so pi prints as 3.141592654, ten significant digits.
    EXPECT_NE(view.output()->text().find("3.141592654"), std::string::npos) << view.output()->text();
}

// Options item 0 sets the search path through a generated assignment. Quotes are doubled so the
// whole path stays one string literal, and a newline is dropped, as "a\nbroke = 2" becomes 'abroke
// = 2'.
TEST_F(IdeCommands, SearchPathIsQuotedIntoItsCommand) {
    struct Case {
        std::string path;
        std::string command;
        std::string stored;
    } cases[] = {
        {"/tmp/lib", "_NUMOPATH = '/tmp/lib';", "/tmp/lib"},
        {"/tmp/it's", "_NUMOPATH = '/tmp/it''s';", "/tmp/it's"},
        {"x'; broke = 1; '", "_NUMOPATH = 'x''; broke = 1; ''';", "x'; broke = 1; '"},
        {"a\nbroke = 2", "_NUMOPATH = 'abroke = 2';", "abroke = 2"},
    };
    // shown is the path the dialog should offer next: empty before the first case, then whatever
    // the previous case stored.
    std::string shown;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        initials.clear();
        // replies answers one-question dialogs in order; nullopt stands for a cancel.
        replies = {c.path};
        invoke(numora::IdeActions::OptionsMenu, 0);
        // The dialog offers the path the engine holds.
        ASSERT_EQ(initials.size(), 1u);
        EXPECT_EQ(initials[0], shown);
        EXPECT_EQ(prompts.back(), "Enter Search Path :");
        EXPECT_EQ(view.files()->commandText(), c.command);
        EXPECT_EQ(stringOf("_NUMOPATH"), c.stored);
        // broke must not get 1 or 2 from any path, which shows that no part of a path ran as a
        // statement.
        EXPECT_EQ(valueOf("broke"), -1);
        shown = c.stored;
    }
    EXPECT_TRUE(boxes.empty()) << boxes[0];
    // Cancel changes nothing.
    replies = {std::nullopt};
    invoke(numora::IdeActions::OptionsMenu, 0);
    EXPECT_EQ(stringOf("_NUMOPATH"), shown);
}

// Item 13 of the Edit menu is Goto Line. A found line is selected together with its break, which
// QTextCursor::selectedText reports as U+2029.
TEST_F(IdeCommands, GotoLineSelectsTheLineOrSaysItIsMissing) {
    view.program()->setText("one\ntwo\nthree\n");
    // The Program window, kind 1, becomes the window that Edit commands act on.
    view.edit()->setActiveWindow(view.program(), 1, true, true, true);
    struct Case {
        const char* answer;
        const char* selected;
        const char* message;
    } cases[] = {
        {"2", "two\u2029", nullptr},
        {"3", "three\u2029", nullptr},
        {"9", nullptr, "Line Number 9 was not found !"},
        {"0", nullptr, "Line Number 0 was not found !"},
    };
    for (const Case& c : cases) {
        boxes.clear();
        replies = {std::string(c.answer)};
        // The text has three lines, so 9 is past the end and 0 comes before the first line; both
        // report the line as missing.
        invoke(numora::IdeActions::EditMenu, 13);
        EXPECT_EQ(prompts.back(), "Line Number :");
        if (c.message != nullptr) {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0], c.message);
        } else {
            EXPECT_EQ(view.program()->textCursor().selectedText(), QString::fromUtf8(c.selected)) << c.answer;
        }
    }
}

TEST_F(IdeCommands, EditCommandsActOnTheActiveWindow) {
    view.program()->setText("alpha beta alpha\n");
    view.edit()->setActiveWindow(view.program(), 1, true, true, true);
    // Find, Find Next, Replace All.
    replies = {std::string("alpha")};
    // Edit item 9 is Find; it searches from the start, so the first "alpha" is selected at 0.
    invoke(numora::IdeActions::EditMenu, 9);
    EXPECT_EQ(prompts.back(), " Search For:");
    EXPECT_EQ(view.program()->textCursor().selectionStart(), 0);
    // Item 10, Find Next, moves on to the second "alpha" at 11, the length of "alpha beta ".
    invoke(numora::IdeActions::EditMenu, 10);
    EXPECT_EQ(view.program()->textCursor().selectionStart(), 11);
    // Replace All, item 11, asks two questions in turn: the text to search for and its
    // replacement.
    replies = {std::string("alpha"), std::string("gamma")};
    invoke(numora::IdeActions::EditMenu, 11);
    EXPECT_EQ(view.program()->text(), "gamma beta gamma\n");
    // Undo takes the whole replacement back.
    invoke(numora::IdeActions::EditMenu, 2);
    EXPECT_EQ(view.program()->text(), "alpha beta alpha\n");
    // Select All, then Cut and Paste through the clipboard.
    invoke(numora::IdeActions::EditMenu, 1);
    // Item 1 selected everything, so item 4, Cut, empties the window and item 6, Paste, puts the
    // text back from the clipboard.
    invoke(numora::IdeActions::EditMenu, 4);
    EXPECT_EQ(view.program()->text(), "");
    invoke(numora::IdeActions::EditMenu, 6);
    EXPECT_EQ(view.program()->text(), "alpha beta alpha\n");
    // Clear empties the Output window and its line count.
    ASSERT_EQ(view.session()->runScript("w = 1"), 0);
    EXPECT_GT(view.output()->lineCount(), 0);
    // The Output window is kind 2; item 0 of the Edit menu, Clear, acts on it here.
    view.edit()->setActiveWindow(view.output(), 2, false, true, false);
    invoke(numora::IdeActions::EditMenu, 0);
    EXPECT_EQ(view.output()->text(), "");
    EXPECT_EQ(view.output()->lineCount(), 0);
    // Delete leaves the text to the editors' own Del key.
    view.edit()->setActiveWindow(view.program(), 1, true, true, true);
    // Item 7, Delete, changes nothing through the menu, even with the Program window active.
    invoke(numora::IdeActions::EditMenu, 7);
    EXPECT_EQ(view.program()->text(), "alpha beta alpha\n");
}

TEST_F(IdeCommands, WindowItemsToggleTheBarsAndShowTheWindows) {
    // In the Window menu, item 12 toggles the status bar and item 13 the tool bar; each item's
    // check state follows its bar.
    invoke(numora::IdeActions::WindowMenu, 12);
    EXPECT_TRUE(view.statusBar()->isHidden());
    EXPECT_FALSE(item(numora::IdeActions::WindowMenu, 12)->isChecked());
    invoke(numora::IdeActions::WindowMenu, 13);
    EXPECT_TRUE(view.actions()->toolBar()->isHidden());
    // A second trigger of each item shows its bar again.
    invoke(numora::IdeActions::WindowMenu, 12);
    invoke(numora::IdeActions::WindowMenu, 13);
    EXPECT_FALSE(view.statusBar()->isHidden());
    EXPECT_FALSE(view.actions()->toolBar()->isHidden());
    EXPECT_TRUE(item(numora::IdeActions::WindowMenu, 13)->isChecked());
    view.programFrame()->hide();
    // Item 4 shows the hidden Program frame again.
    invoke(numora::IdeActions::WindowMenu, 4);
    EXPECT_FALSE(view.programFrame()->isHidden());
}

TEST_F(IdeCommands, HelpItemsShowTheirBoxes) {
    // Help item 2 is About; the fixture records its text instead of showing it.
    invoke(numora::IdeActions::HelpMenu, 2);
    ASSERT_EQ(abouts.size(), 1u);
    EXPECT_EQ(aboutTimes[0], 0);
    // Caption, then the about text ending in the engine's version text.
    char version[96] = {};
    // The engine writes its version text into this buffer, which must be long enough to hold it.
    QalixGetValue(view.engine(), QalixInfoVersion, version, nullptr);
    // The recorded text begins with the "Numora" caption and a '|' separator before the body.
    EXPECT_EQ(abouts[0].substr(0, 7), "Numora|");
    EXPECT_EQ(abouts[0].substr(abouts[0].size() - std::strlen(version)), version);
    // Help item 3 is the memory box, whose two lines are joined by "\r\n".
    invoke(numora::IdeActions::HelpMenu, 3);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(captions[0], "Numora");
    EXPECT_EQ(boxes[0], "Free Memory : 1048576 bytes\r\nFree Resources : 100 %");
}

TEST_F(IdeCommands, HelpOpensTheBrowserAndWaitsUntilItCloses) {
    // The posted lambda holds a copy of the shared pointer, so it writes into the same string the
    // test reads afterwards.
    auto seen = std::make_shared<QString>();
    // The callback runs inside the help dialog's modal loop; it records the title and rejects the
    // dialog, so invoke returns only after the dialog has closed.
    qttest::post([seen] {
        if (auto* d = dynamic_cast<numora::Numorahelp*>(QApplication::activeModalWidget())) {
            *seen = d->windowTitle();
            d->reject();
        }
    });
    invoke(numora::IdeActions::HelpMenu, 0);
    EXPECT_EQ(*seen, QStringLiteral("Numora Help"));
}

TEST_F(IdeCommands, CommandTextRunsAsAnInteractiveLine) {
    QTest::keyClicks(view.interactive(), "partial");
    // The line is appended to the Interactive window after the text already typed there, and then
    // run as if it had been entered.
    view.debugger()->runCommandText("rc = 5 * 3;");
    EXPECT_EQ(valueOf("rc"), 15);
    EXPECT_EQ(view.interactive()->text(), "partial\nrc = 5 * 3;\n");
    EXPECT_FALSE(view.running());
}

TEST_F(IdeCommands, ResetPutsTheProgramCaretAtTheStart) {
    view.program()->setText("a = 1;\nb = 2;\n");
    // Caret 9 lies inside the second line.
    view.program()->setCaret(9);
    view.edit()->setActiveWindow(view.output(), 2, false, true, false);
    // Program item 1 is Reset: it moves the caret to 0 and leaves the Output window (kind 2) as
    // the active one.
    invoke(numora::IdeActions::ProgramMenu, 1);
    EXPECT_EQ(view.program()->caret(), 0);
    EXPECT_EQ(view.edit()->activeKind(), 2);
}

namespace {

// Answers the next visible one-question dialog with act, once it is shown; keeps its prompt.
void whenAsked(std::vector<std::string>& prompts, std::function<void(numora::InputDialog*)> act) {
    // Reposts itself on every pass of the event loop, including inside a dialog's modal loop,
    // until a visible InputDialog exists. Its label is recorded before act runs. prompts is
    // captured by reference, so it must outlive the answer.
    qttest::post([&prompts, act] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("InputDialog") && w->isVisible()) {
                prompts.push_back(w->findChild<QLabel*>()->text().toStdString());
                return act(static_cast<numora::InputDialog*>(w));
            }
        // No dialog yet: check again on the next event-loop pass.
        whenAsked(prompts, act);
    });
}

// True while any top-level InputDialog is still visible.
bool anInputDialogShows() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("InputDialog") && w->isVisible()) return true;
    return false;
}

// Describes one command that asks a single question, with the prompt it should show.
struct Asker {
    const char* name;
    const char* prompt;
    const char* action;  // the command's action; nullptr: the input request of a typed line
};

// Five commands found by action name, plus one engine input request raised by a typed line.
const Asker askers[] = {
    {"Goto Line", "Line Number :", "GotoLine"},
    {"Path", "Enter Search Path :", "Path"},
    {"Find", " Search For:", "Find"},
    {"Replace All", "Search For", "ReplaceAll"},
    {"Animate delay", "Animate Delay (sec.) :", "Animate"},
    {"input", "value? ", nullptr},
};

}  // namespace

// Esc in the real one-question dialog of every command that asks one: the command ends
// having done nothing, the engine's input request gets the empty reply and its run ends,
// and Exit afterwards closes the IDE.
TEST_F(IdeCommands, EscInTheOneQuestionDialogEndsEveryCommandThatAsks) {
    // Clearing the hook makes commands show the real dialog instead of the fixture's answers.
    numora::InputDialog::setHook({});
    const std::string text = "alpha beta\nalpha\n";
    view.program()->setText(text);
    view.edit()->setActiveWindow(view.program(), 1, true, true, true);
    // The path and the animation delay are saved so the test can check that Esc changed neither.
    const std::string path = stringOf("_NUMOPATH");
    const int delay = view.debugger()->state().animationDelay;
    // Counts started runs; only the typed input line should start one.
    QSignalSpy runs(view.session(), &numora::IdeEngineHost::runStarted);
    for (const Asker& a : askers) {
        SCOPED_TRACE(a.name);
        std::vector<std::string> asked;
        // "2" is typed before Esc, so the test also checks that a typed but unconfirmed answer is
        // dropped.
        whenAsked(asked, [](numora::InputDialog* d) {
            QTest::keyClicks(d->editLine(), "2");
            QTest::keyClick(d->editLine(), Qt::Key_Escape);
        });
        if (a.action != nullptr) {
            QAction* command = view.actions()->action(a.action);
            // QAction::trigger does nothing on a disabled action, so the dialog would never appear
            // and the wait would never end.
            ASSERT_TRUE(command->isEnabled());
            command->trigger();
        } else {
            type("v = input('value? ')");
        }
        // Each command asked exactly once, with its own prompt.
        EXPECT_EQ(asked, std::vector<std::string>{a.prompt});
        EXPECT_FALSE(anInputDialogShows());
        EXPECT_FALSE(view.running());
    }
    // Nothing was done: no box, no selection or change, the path and delay kept, one run.
    EXPECT_TRUE(boxes.empty()) << boxes[0];
    EXPECT_EQ(view.program()->text(), text);
    EXPECT_FALSE(view.program()->textCursor().hasSelection());
    EXPECT_EQ(stringOf("_NUMOPATH"), path);
    EXPECT_EQ(view.debugger()->state().animationDelay, delay);
    EXPECT_EQ(runs.count(), 1);
    // The empty reply, as without an input callback: an empty value.
    QalixValueRecord rec{};
    char name[] = "v";
    // A result of 0 means the variable was found; an empty value has zero rows or columns.
    ASSERT_EQ(QalixGetValue(view.engine(), QalixInfoVariable, name, &rec), 0);
    EXPECT_EQ(rec.rows * rec.cols, 0);
    EXPECT_EQ(view.statusBar()->currentMessage(), QStringLiteral("Ready"));
    // Exit closes the IDE (a changed program: No keeps the file as it is).
    yes = false;
    view.exitApp();
    EXPECT_EQ(view.engine(), nullptr);
    EXPECT_FALSE(view.isVisible());
}

// Exit while a command's one-question dialog is still open: the dialog goes with the IDE
// and the command ends unanswered, so nothing is left waiting.
TEST_F(IdeCommands, ExitWhileTheOneQuestionDialogIsOpenEndsTheCommand) {
    numora::InputDialog::setHook({});
    yes = false;
    for (const Asker& a : askers) {
        // A command that asks during a run is skipped here, since a running program keeps the IDE
        // open.
        if (a.action == nullptr) continue;  // a run in progress keeps the IDE open
        SCOPED_TRACE(a.name);
        // Each command gets a fresh view, because Exit closes the one it runs in.
        QalixView v;
        // Waits for deferred startup to finish before showing the view, as the shared fixture
        // does.
        numora::VNotifier::waitUntil([&] { return v.deferredStartup()->done(); });
        v.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&v));
        v.program()->setText("alpha\n");
        v.edit()->setActiveWindow(v.program(), 1, true, true, true);
        std::vector<std::string> asked;
        // Exit is called from inside the dialog's modal loop, while the command is still waiting
        // for an answer.
        whenAsked(asked, [&v](numora::InputDialog*) { v.exitApp(); });
        QAction* command = v.actions()->action(a.action);
        ASSERT_TRUE(command->isEnabled());
        command->trigger();
        EXPECT_EQ(asked, std::vector<std::string>{a.prompt});
        EXPECT_FALSE(anInputDialogShows());
        EXPECT_EQ(v.engine(), nullptr);
        EXPECT_FALSE(v.isVisible());
        // The text is unchanged: nothing was saved or edited.
        EXPECT_EQ(v.program()->text(), "alpha\n");
    }
}

// Yes to "Save Changes?" asks for a save; when it cannot be made, New and
// Open stop there, and the edits stay in the window, unsaved.
TEST_F(IdeCommands, ASaveThatFailsStopsNewAndOpenAndKeepsTheEdits) {
    ScratchDirectory dir;
    const std::string other = dir.file("other.m", "other = 1;\n");
    struct Case {
        const char* name;
        int item;  // in the File menu
    } cases[] = {{"New", 0}, {"Open", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.file(std::string(c.name) + ".m", "p = 1;\n");
        ASSERT_EQ(view.files()->openProgram(path), 0);
        QTest::keyClick(view.program(), Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(view.program(), "q = 2;");
        const std::string edited = view.program()->text();
        const std::string title = programTitle();
        // The file's place is taken by a folder: the program cannot be written there.
        std::filesystem::remove(path);
        // A directory now has the file's name, so writing the program there must fail.
        std::filesystem::create_directory(path);
        questions.clear();
        boxes.clear();
        fileAsks.clear();
        yes = true;
        // other is offered as Open's choice; the empty fileAsks check shows the command stopped
        // before it ever asked.
        fileReply = other;
        invoke(numora::IdeActions::FileMenu, c.item);
        EXPECT_EQ(questions, std::vector<std::string>{"Save Changes?"});
        EXPECT_EQ(boxes, std::vector<std::string>{"Error Loading File"});
        EXPECT_TRUE(fileAsks.empty());
        EXPECT_EQ(view.program()->text(), edited);
        EXPECT_TRUE(view.program()->modified());
        EXPECT_EQ(view.program()->fileName(), path);
        EXPECT_EQ(programTitle(), title);
        // Removes the directory and clears the modified flag, so the next case opens its file
        // without a question.
        std::filesystem::remove(path);
        view.program()->setModified(false);
    }
}

// F10 (Reset) from each of the six windows puts the Program window's caret at
// its start and leaves the window the user was in the active one, with the
// keyboard.
TEST_F(IdeCommands, ResetFromEveryWindowKeepsThatWindowActive) {
    struct Case {
        const char* name;
        std::function<QMdiSubWindow*()> frame;
        std::function<QWidget*()> clicked;  // where the user clicks to choose the window
        int kind;
    };
    // Showing the Stack, Breakpoints and Variables windows first gives them frames that can be
    // activated.
    view.debugger()->showStackWindow();
    view.debugger()->showBreakpointsWindow();
    view.debugger()->showVariablesWindow();
    const std::vector<Case> cases = {
        {"Program", [this] { return view.programFrame(); }, [this] { return view.program()->viewport(); }, 1},
        {"Output", [this] { return view.outputFrame(); }, [this] { return view.output()->viewport(); }, 2},
        {"Interactive", [this] { return view.interactiveFrame(); }, [this] { return view.interactive()->viewport(); },
         3},
        {"Stack", [this] { return view.stackFrame(); }, [this] { return view.stackWindow()->viewport(); }, 4},
        {"Breakpoints", [this] { return view.breakpointsFrame(); },
         [this] { return view.breakpointsWindow()->listBox()->viewport(); }, 5},
        {"Variables", [this] { return view.variablesFrame(); },
         [this] { return view.variables()->namesList()->viewport(); }, 6},
    };
    view.program()->setText("a = 1;\nb = 2;\n");
    enum How { ClickedInside, TitleBar, FromTheKeyboard };
    for (const Case& c : cases)
        for (How how : {ClickedInside, TitleBar, FromTheKeyboard}) {
            // Indexed by How, so the order of these labels must match the enum.
            const char* hows[] = {", clicked inside", ", chosen by its title bar", ", chosen from the keyboard"};
            SCOPED_TRACE(std::string(c.name) + hows[how]);
            view.program()->setCaret(9);
            // Another window is the active one first.
            QMdiSubWindow* other = c.kind == 1 ? view.outputFrame() : view.programFrame();
            view.mdiArea()->setActiveSubWindow(other);
            other->widget()->setFocus();
            QMdiSubWindow* frame = c.frame();
            if (how == TitleBar) {
                // A click at y = 4, halfway across the frame, lands on its title bar.
                QTest::mouseClick(frame, Qt::LeftButton, Qt::NoModifier, QPoint(frame->width() / 2, 4));
            } else if (how == FromTheKeyboard) {
                // As Ctrl+Tab moves through the children.
                view.mdiArea()->setActiveSubWindow(frame);
            } else {
                // Raising the frame first makes the click land on its content rather than on a
                // window above it.
                frame->raise();
                QTest::mouseClick(c.clicked(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
            }
            ASSERT_EQ(view.mdiArea()->activeSubWindow(), frame);
            // F10 goes to whatever widget has focus, as a user's key press would.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F10);
            EXPECT_EQ(view.program()->caret(), 0);
            EXPECT_EQ(view.mdiArea()->activeSubWindow(), frame);
            EXPECT_EQ(view.edit()->activeKind(), c.kind);
            // Focus stays inside the chosen frame, not just its activation.
            EXPECT_TRUE(frame->isAncestorOf(QApplication::focusWidget()));
        }
    // None of the eighteen resets raised a box or a question.
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    EXPECT_TRUE(questions.empty()) << questions.front();
}
