#include "common/desktop/OutputWindow.h"

#include <gtest/gtest.h>

#include <QTest>
#include <QTextDocument>

using numora::OutputWindow;

TEST(OutputWindow, ShowsEngineTextWithoutCarriageReturns) {
    OutputWindow w;
    w.writeText("a\r\nb\r\n");
    w.writeText("c\nd");
    EXPECT_EQ(w.text(), "a\nb\nc\nd");
    EXPECT_EQ(w.lineCount(), 3);
}

TEST(OutputWindow, AfterHomeResultsOverwriteFromTheTop) {
    OutputWindow w;
    w.writeText("1\r\n2\r\n3\r\n");
    w.home();
    w.writeText("x\r\ny\r\n");
    EXPECT_EQ(w.text(), "x\ny\n3\n");
    EXPECT_EQ(w.lineCount(), 3);
    w.clearText();
    w.writeText("z\r\n");
    EXPECT_EQ(w.text(), "z\n");
}

TEST(OutputWindow, TheFiveHundredthLineDropsTheOldestHundred) {
    OutputWindow w;
    for (int i = 0; i < 499; ++i) w.writeText("line" + std::to_string(i) + "\r\n");
    EXPECT_EQ(w.lineCount(), 499);
    w.writeText("line499\r\n");
    EXPECT_EQ(w.lineCount(), 400);
    EXPECT_EQ(w.text().rfind("line100\n", 0), 0u);
}

// Ctrl+Y is the main view's key (IdeKeys_test); the window itself only swallows keys.
TEST(OutputWindow, KeysNeverEdit) {
    OutputWindow w;
    w.writeText("keep\r\n");
    QTest::keyClicks(&w, "typed");
    QTest::keyClick(&w, Qt::Key_Backspace);
    QTest::keyClick(&w, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(w.text(), "keep\n");
}

// Appended texts are staged with a carriage return before each bare line feed
// and written at the write position, so after home they overwrite from the top.
TEST(OutputWindow, AppendedTextGoesToTheWritePosition) {
    OutputWindow w;
    w.appendText("a\nb");
    EXPECT_EQ(w.text(), "a\nb");
    EXPECT_EQ(w.lineCount(), 1);
    w.flush(true);
    EXPECT_EQ(w.text(), "a\nb\n");
    w.writeText("1\r\n2\r\n3\r\n");
    w.home();
    w.appendText("x\ny\n");
    EXPECT_EQ(w.text(), "x\ny\n1\n2\n3\n");
    // A line break staged is written with the next text.
    w.newLine();
    EXPECT_EQ(w.text(), "x\ny\n1\n2\n3\n");
    w.appendText("z");
    EXPECT_EQ(w.text(), "x\ny\n\nz2\n3\n");
}

// A text of 2000 characters or more is replaced by the notice; shorter ones pass whole.
TEST(OutputWindow, ATextPastTheStagingLimitBecomesTheNotice) {
    struct Case {
        size_t length;
        bool whole;
    } cases[] = {{1999, true}, {2000, false}, {5000, false}};
    for (const Case& c : cases) {
        OutputWindow w;
        const std::string text(c.length, 'q');
        w.appendText(text);
        EXPECT_EQ(w.text(), c.whole ? text : std::string(OutputWindow::tooLong)) << c.length;
    }
    EXPECT_EQ(std::string(OutputWindow::tooLong).size(), 30u);
}

// After home a result replaces as many whole lines as it holds, and runs on
// past the end of the text when that has fewer.
TEST(OutputWindow, AResultAfterHomeReplacesAsManyLinesAsItHolds) {
    struct Case {
        const char* before;
        const char* written;
        const char* after;
        int lines;
    } cases[] = {
        {"1\r\n2\r\n3\r\n", "x\r\n", "x\n2\n3\n", 3},
        {"1\r\n2", "x\r\ny\r\nz\r\n", "x\ny\nz\n", 3},
        {"1\r\n2\r\n", "x", "x1\n2\n", 2},
        {"11\r\n22\r\n33\r\n", "a\r\nb\r\n", "a\nb\n33\n", 3},
    };
    for (const Case& c : cases) {
        OutputWindow w;
        w.writeText(c.before);
        w.home();
        w.writeText(c.written);
        EXPECT_EQ(w.text(), c.after) << c.written;
        EXPECT_EQ(w.lineCount(), c.lines) << c.written;
    }
}

// Nothing the window writes or drops is kept for an undo: its memory follows
// the text it shows, however much has gone through it.
TEST(OutputWindow, WritingAndTrimmingKeepNothingToUndo) {
    OutputWindow w;
    const std::string row(2000, '7');
    for (int i = 0; i < 1200; ++i) w.writeText(row + "\r\n");
    EXPECT_LT(w.lineCount(), OutputWindow::lineLimit);
    w.appendText("a\nb");
    w.flush(true);
    w.home();
    w.writeText("x\r\n");
    EXPECT_EQ(w.document()->availableUndoSteps(), 0);
    EXPECT_FALSE(w.document()->isUndoAvailable());
    w.clearText();
    EXPECT_EQ(w.document()->availableUndoSteps(), 0);
}
