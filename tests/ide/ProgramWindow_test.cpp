// The Program window on its own: what it loads, what a Run hands to the
// engine and from which line, and what it saves.
#include "ide/ProgramWindow.h"

#include <gtest/gtest.h>

#include <QTest>
#include <QTextCursor>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <unistd.h>

using numora::ProgramWindow;

namespace {

// Makes a uniquely named empty file with mkstemp, closes its descriptor and rewrites it by name in
// binary mode, so carriage returns and a Ctrl-Z byte reach the disk unchanged; the caller removes
// the file.
std::string scratchFile(const std::string& bytes) {
    char pattern[] = "/tmp/numora-prog-XXXXXX";
    const int fd = mkstemp(pattern);
    if (fd >= 0) close(fd);
    std::ofstream(pattern, std::ios::binary) << bytes;
    return pattern;
}

// Reads the whole file in binary mode so saved line ends are compared byte for byte.
std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Places the anchor at start and the position at end, so selectionStart and selectionEnd read back
// as the given offsets; equal offsets leave no selection.
void select(ProgramWindow& w, int start, int end) {
    QTextCursor c = w.textCursor();
    c.setPosition(start);
    c.setPosition(end, QTextCursor::KeepAnchor);
    w.setTextCursor(c);
}

}  // namespace

// Each case loads a file, checks the text shown with carriage returns dropped, types "!" at the
// very end and saves; the second case shows "a = 1;\nb = 2;\n" yet writes "\r\n" back, so the save
// keeps the line ends the file was read with.
TEST(ProgramWindow, LoadsFilesAndWritesThemBackWithTheirLineEnds) {
    struct Case {
        std::string file;
        std::string shown;
        std::string saved;  // after typing "!" at the end
    } cases[] = {
        {"a = 1;\nb = 2;\n", "a = 1;\nb = 2;\n", "a = 1;\nb = 2;\n!"},
        {"a = 1;\r\nb = 2;\r\n", "a = 1;\nb = 2;\n", "a = 1;\r\nb = 2;\r\n!"},
        // A closing Ctrl-Z loads as a blank.
        {std::string("x = 1;\n") + char(26), "x = 1;\n ", "x = 1;\n !"},
        {"", "", "!"},
    };
    for (const Case& c : cases) {
        ProgramWindow w;
        const std::string path = scratchFile(c.file);
        ASSERT_EQ(w.loadFile(path), ProgramWindow::Done);
        EXPECT_EQ(w.text(), c.shown);
        EXPECT_EQ(w.fileName(), path);
        EXPECT_FALSE(w.modified());
        QTest::keyClick(&w, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(&w, "!");
        EXPECT_TRUE(w.modified());
        // An empty name saves to the file last loaded and clears the modified flag.
        ASSERT_EQ(w.saveFile(std::string()), ProgramWindow::Done);
        EXPECT_EQ(readAll(path), c.saved);
        EXPECT_FALSE(w.modified());
        std::remove(path.c_str());
    }
}

TEST(ProgramWindow, AFailedLoadOrSaveLeavesTheWindowAsItWas) {
    ProgramWindow w;
    w.setText("keep\n");
    EXPECT_EQ(w.loadFile("/nonexistent/dir/p.m"), ProgramWindow::CannotOpen);
    EXPECT_EQ(w.text(), "keep\n");
    // A failing save to a named path does not record that path, as the empty file name below
    // shows.
    EXPECT_EQ(w.saveFile("/nonexistent/dir/p.m"), ProgramWindow::CannotOpen);
    // Nothing to save to before a file was named.
    EXPECT_EQ(w.saveFile(std::string()), ProgramWindow::CannotOpen);
    EXPECT_TRUE(w.fileName().empty());
}

TEST(ProgramWindow, RunTextIsTheSelectionOrAllWithItsFirstLine) {
    const std::string text = "a = 1;\nb = 2;\nc = 3;\n";
    struct Case {
        int start, end;  // selection; equal: none
        const char* run;
        int firstLine;
    } cases[] = {
        {0, 0, "a = 1;\nb = 2;\nc = 3;\n", 0},
        {5, 5, "a = 1;\nb = 2;\nc = 3;\n", 0},
        {7, 14, "b = 2;\n", 1},
        {14, 21, "c = 3;\n", 2},
        {6, 14, "\nb = 2;\n", 0},
        {2, 3, "=", 0},
    };
    for (const Case& c : cases) {
        ProgramWindow w;
        w.setText(text);
        select(w, c.start, c.end);
        w.captureRunRange();
        ASSERT_TRUE(w.hasRunRange());
        int first = -1;
        EXPECT_EQ(w.runText(first), c.run) << c.start << "-" << c.end;
        EXPECT_EQ(first, c.firstLine) << c.start << "-" << c.end;
        // resetRunRange puts back the selection that captureRunRange found.
        w.resetRunRange();
        EXPECT_EQ(w.textCursor().selectionStart(), c.start);
        EXPECT_EQ(w.textCursor().selectionEnd(), c.end);
    }
    // A window with no text gives no run range.
    ProgramWindow empty;
    empty.captureRunRange();
    EXPECT_FALSE(empty.hasRunRange());
}

TEST(ProgramWindow, LinesAreSelectedAndReadWithTheirLineFeed) {
    ProgramWindow w;
    w.setText("one\ntwo\n" + std::string(600, 'x'));
    ASSERT_TRUE(w.selectLine(2));
    char buf[ProgramWindow::lineBytes];
    EXPECT_EQ(w.readCurrentLine(buf), 4);
    EXPECT_STREQ(buf, "two\n");
    ASSERT_TRUE(w.selectLine(3));
    EXPECT_EQ(w.readCurrentLine(buf), ProgramWindow::lineBytes - 1);
    EXPECT_FALSE(w.selectLine(9));
}

// Ctrl+Y is the main view's key (IdeKeys_test); here it is swallowed like the others.
TEST(ProgramWindow, DuringARunKeysAreSwallowed) {
    ProgramWindow w;
    w.setText("x\n");
    w.setRunning(true);
    QTest::keyClicks(&w, "abc");
    QTest::keyClick(&w, Qt::Key_Delete);
    QTest::keyClick(&w, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(w.text(), "x\n");
    w.setRunning(false);
    // After setRunning(false) keys edit again; the cursor is still at the start, so "a" goes
    // before "x".
    QTest::keyClicks(&w, "a");
    EXPECT_EQ(w.text(), "ax\n");
}
