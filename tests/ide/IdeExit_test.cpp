// Leaving the IDE with a changed program: the frame's close box, Exit and a
// program's exit (or quit) all ask "Save Changes?" first; Yes saves, No
// leaves the file as it was, and Cancel (or a save that did not happen)
// keeps the IDE open with its engine.
#include <QTest>

#include <functional>
#include <string>

#include "ide/IdeEngineHost.h"
#include "ide/ProgramCommands.h"
#include "ide/ProgramWindow.h"
#include "tests/ide/IdeFixture.h"

using idetest::ScratchDirectory;
using numora::QalixView;
using numora::VMessageBox;

namespace {

class IdeExit : public idetest::IdeFixture {
protected:
    // A view of its own for each case, started as the fixture's was: a closed
    // view stays closed.
    static void started(QalixView& v) {
        numora::VNotifier::waitUntil([&] { return v.deferredStartup()->done(); });
    }
    static void typeInto(QalixView& v, const char* line) {
        QTest::keyClicks(v.interactive(), QString::fromLatin1(line));
        QTest::keyClick(v.interactive(), Qt::Key_Return);
    }
    // Opens a program file and changes it as the user does.
    std::string openChanged(QalixView& v) {
        const std::string path = dir.file("prog.m", "a = 1;\n");
        EXPECT_EQ(v.files()->openProgram(path), numora::ProgramWindow::Done);
        QTest::keyClick(v.program(), Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(v.program(), "b = 2;");
        EXPECT_TRUE(v.program()->modified());
        return path;
    }
    static double valueIn(QalixView& v, const char* name) {
        QalixValueRecord rec{};
        char n[64];
        std::snprintf(n, sizeof n, "%s", name);
        if (QalixGetValue(v.engine(), QalixInfoVariable, n, &rec) != 0 || rec.data == nullptr) return -1;
        return rec.data[0];
    }

    ScratchDirectory dir;
};

}  // namespace

TEST_F(IdeExit, EveryWayOutAsksAndSavesOrKeepsAsAnswered) {
    const struct Way {
        const char* name;
        std::function<void(QalixView&)> leave;
    } ways[] = {
        {"close box", [](QalixView& v) { v.close(); }},
        {"Exit", [](QalixView& v) { v.exitApp(); }},
        {"exit typed", [](QalixView& v) { typeInto(v, "exit"); }},
        {"quit run by a script", [](QalixView& v) { v.session()->runScript("x = 1; quit"); }},
    };
    const struct Case {
        VMessageBox::Answer answer;
        bool closed;
        const char* file;
    } cases[] = {
        {VMessageBox::Answer::Yes, true, "a = 1;\nb = 2;"},
        {VMessageBox::Answer::No, true, "a = 1;\n"},
        {VMessageBox::Answer::Cancel, false, "a = 1;\n"},
    };
    for (const Way& w : ways) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(w.name) + ", answer " + std::to_string(int(c.answer)));
            QalixView v;
            started(v);
            const std::string path = openChanged(v);
            questions.clear();
            choice = c.answer;
            w.leave(v);
            EXPECT_EQ(questions, std::vector<std::string>{"Save Changes?"});
            EXPECT_EQ(ScratchDirectory::read(path), c.file);
            EXPECT_EQ(v.engine() == nullptr, c.closed);
            if (c.closed) continue;
            // Kept open: the engine goes on and the program keeps its change.
            EXPECT_TRUE(v.program()->modified());
            typeInto(v, "after = 3;");
            EXPECT_EQ(valueIn(v, "after"), 3);
        }
    }
    EXPECT_TRUE(boxes.empty()) << boxes[0];
}

TEST_F(IdeExit, AnUnchangedProgramLeavesWithoutAQuestion) {
    const std::string path = dir.file("prog.m", "a = 1;\n");
    ASSERT_EQ(view.files()->openProgram(path), numora::ProgramWindow::Done);
    EXPECT_TRUE(view.close());
    EXPECT_TRUE(questions.empty());
    EXPECT_EQ(view.engine(), nullptr);
}

TEST_F(IdeExit, AYesWhoseSaveDoesNotHappenKeepsTheIdeOpen) {
    // A program never saved: Yes asks for a name, and the name is refused.
    QTest::keyClicks(view.program(), "keep = 1;");
    choice = VMessageBox::Answer::Yes;
    fileReply.reset();
    EXPECT_FALSE(view.close());
    EXPECT_EQ(questions, std::vector<std::string>{"Save Changes?"});
    ASSERT_EQ(fileAsks.size(), 1u);
    EXPECT_NE(view.engine(), nullptr);
    EXPECT_TRUE(view.program()->modified());
    EXPECT_EQ(view.program()->text(), "keep = 1;");
}
