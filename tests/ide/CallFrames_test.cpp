// The debugger's call-frame stack and the Stack window's table.
#include <gtest/gtest.h>

#include <string>

#include "ide/NumoStack.h"
#include "ide/ProgramWindow.h"
#include "ide/StackWindow.h"
#include "support/qt/QtTestApplication.h"

using numora::NumoStack;
using numora::ProgramWindow;
using numora::StackWindow;

// Capacity starts at 10 and grows only when a push finds every slot taken; the new capacity is
// half the old one plus the old one, halved with integer division.
TEST(NumoStack, GrowsByHalfItsCapacityPlusItsCountWhenFull) {
    ProgramWindow program;
    NumoStack frames;
    EXPECT_EQ(frames.capacity(), 10);
    // Ten pushes fill the starting slots exactly, so the capacity stays at 10.
    for (int i = 0; i < 10; ++i) frames.pushFrame(program, "f.m", i + 1, false);
    EXPECT_EQ(frames.capacity(), 10);
    // The eleventh push finds the stack full: 10 / 2 + 10 gives 15.
    frames.pushFrame(program, "f.m", 11, false);
    EXPECT_EQ(frames.count(), 11);
    EXPECT_EQ(frames.capacity(), 15);
    // Growing kept every frame in its place.
    for (int i = 0; i < 11; ++i) ASSERT_EQ(frames.slot(i)->line, i + 1);
    // Five more pushes bring the count to 16, one past 15, so the stack grows once more.
    for (int i = 0; i < 5; ++i) frames.pushFrame(program, "f.m", 12 + i, false);
    // 15 / 2 truncates to 7, so the new capacity is 22.
    EXPECT_EQ(frames.capacity(), 15 / 2 + 15);
}

TEST(NumoStack, PoppedRecordsStayInTheirSlotsAndAreReused) {
    ProgramWindow program;
    // pushFrame keeps this run range in the frame, and popFrame hands it back to the Program
    // window.
    program.setRunRange({3, 9, 4, 5});
    NumoStack frames;
    frames.pushFrame(program, "main.m", 7, true);
    const NumoStack::Frame* kept = frames.slot(0);

    // The range is cleared so that the checks below can only pass if the pop restored it.
    program.setRunRange({0, 0, 0, 0});
    std::string file;
    int line = 0;
    bool followed = false;
    // popFrame still fills in the file, line and followed flag when it returns false on popping
    // the last frame.
    EXPECT_FALSE(frames.popFrame(program, file, line, followed));  // none left
    EXPECT_EQ(file, "main.m");
    EXPECT_EQ(line, 7);
    EXPECT_TRUE(followed);
    // The range came back to the Program window, and the record is still readable.
    EXPECT_EQ(program.runRange().start, 3);
    EXPECT_EQ(program.runRange().savedEnd, 5);
    // A popped record keeps its slot, so the pointer taken before the pop still reads the same
    // frame.
    ASSERT_EQ(frames.slot(0), kept);
    EXPECT_EQ(frames.slot(0)->range.end, 9);
    EXPECT_EQ(frames.pop(), nullptr);

    // The next push writes over the popped record in place rather than making a new one.
    frames.pushFrame(program, "other.m", 2, false);
    EXPECT_EQ(frames.slot(0), kept);
    EXPECT_EQ(kept->file, "other.m");
    frames.clear();
    EXPECT_EQ(frames.count(), 0);
    // Unlike a pop, clear leaves no record readable through slot.
    EXPECT_EQ(frames.slot(0), nullptr);
}

TEST(StackWindow, TableOfFrames) {
    ProgramWindow program;
    struct Frame {
        const char* file;
        int line;
        bool followed;
    };
    struct Case {
        std::vector<Frame> frames;
        const char* current;
        const char* expected;
    } cases[] = {
        {{}, "", "Function            \tLine  Trace  File\r\nProgram            \t\t  \r\n"},
        {{{"/work/prog.m", 7, true}},
         "/work/fact.m",
         "Function            \tLine  Trace  File\r\n"
         "prog            \t        7  Y\t/work/prog.m\r\n"
         "fact            \t\t/work/fact.m\r\n"},
        {{{"C:\\numora\\m\\fact.m", 12345, false}, {"noext", 12, true}},
         "fact",
         "Function            \tLine  Trace  File\r\n"
         "fact            \t  12345  N\tC:\\numora\\m\\fact.m\r\n"
         "noext            \t      12  Y\tnoext\r\n"
         "fact            \t\tfact\r\n"},
        // Five digits or more all get the one pair of blanks.
        {{{"a.m", 1234567, false}},
         "",
         "Function            \tLine  Trace  File\r\n"
         "a            \t  1234567  N\ta.m\r\n"
         "Program            \t\t  \r\n"},
    };
    // Each case starts from a fresh stack, so the frames of one case do not carry over into the
    // next.
    for (const Case& c : cases) {
        NumoStack frames;
        for (const Frame& f : c.frames) frames.pushFrame(program, f.file, f.line, f.followed);
        EXPECT_EQ(StackWindow::frameText(frames, c.current), c.expected);
    }
    // The window shows the table without the carriage returns.
    StackWindow window;
    NumoStack none;
    window.listFrames(none, "");
    // listFrames shows the same text as frameText, with the CR LF line ends turned into LF.
    EXPECT_EQ(window.text(), "Function            \tLine  Trace  File\nProgram            \t\t  \n");
}

TEST(StackWindow, BaseNames) {
    const struct {
        const char* file;
        const char* base;
    } cases[] = {
        {"C:\\numora\\m\\fact.m", "fact"},
        {"C:fact.m", "fact"},
        {"/home/u/prog.m", "prog"},
        {"fact.m", "fact"},
        {"noext", "noext"},
        {"dir\\noext", "dir\\noext"},
        {".hidden", ".hidden"},
        {"", ""},
    };
    // The cases show the directory part dropped only from names with an extension; "dir\noext" and
    // ".hidden" come back unchanged.
    for (const auto& c : cases) EXPECT_EQ(StackWindow::baseName(c.file), c.base) << c.file;
}
