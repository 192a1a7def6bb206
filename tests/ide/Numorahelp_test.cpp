// The m-file help browser on the offscreen platform, over a search path of
// three temporary directories: both list orders, the help comment of the
// selected file (including files with no comment, no bytes, one huge line
// and binary content), the name line's jump, and that Enter does not end
// the dialog while Exit does.
#include <gtest/gtest.h>

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/qt/QtTestApplication.h"
#include "ide/HelpNameLine.h"
#include "ide/Numorahelp.h"
#include "numeng1.h"

using numora::Numorahelp;
namespace fs = std::filesystem;

namespace {

// Returns an empty path when mkdtemp fails, which SetUp asserts against. mkdtemp replaces the
// trailing XXXXXX of the buffer in place, so the string it returns is the directory it actually
// created.
fs::path makeTempDir(const char* stem) {
    std::string tmpl = (fs::temp_directory_path() / (std::string(stem) + "-XXXXXX")).string();
    if (mkdtemp(tmpl.data()) == nullptr) return {};
    return tmpl;
}

// Opens in binary mode and passes the size explicitly, so carriage returns, NULs and high bytes
// reach the file unchanged. The temporary stream is closed at the end of the statement, so the
// file is complete before anyone reads it.
void write(const fs::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

// A comment line of 1,000,001 bytes before its line feed, then a second comment line. The tests
// expect only the first 510 x's as help.
const std::string hugeLine = "%" + std::string(1000000, 'x') + "\n%tail\n";
// The count of 18 is given because the literal holds NULs: the first line does not start with a
// percent, the second is the comment block the tests expect, and 3000 bytes of 0xfe follow.
const std::string binary = std::string("\0\x01\xff%\n%bin\0ary\x1a\n\x80\x90\n", 18) + std::string(3000, '\xfe');

class HelpBrowser : public ::testing::Test {
protected:
    // The working directory is switched before the engine starts, and the nine files are written
    // before InitQalix.
    void SetUp() override {
        root_ = makeTempDir("numora-help");
        ASSERT_FALSE(root_.empty());
        // The engine scans the current directory first: an empty one keeps
        // the build tree's files out of the lists.
        oldCwd_ = fs::current_path();
        fs::create_directory(root_ / "cwd");
        fs::current_path(root_ / "cwd");
        for (const char* d : {"d0", "d1", "d2"}) fs::create_directory(root_ / d);
        write(root_ / "d0" / "beta.m", "% beta help\n%\tline\ttwo\nx=1;\n% later\n");
        write(root_ / "d0" / "abc.m", "x=1;\n\n%first comment\r\n%second\r\ncode\n% later\n");
        write(root_ / "d1" / "Abx.m", "%one\n%two");
        write(root_ / "d1" / "nocomment.m", "x = 1;\n");
        write(root_ / "d1" / "empty.m", "");
        write(root_ / "d2" / "ab2.m", "%%double\n%\n");
        write(root_ / "d2" / "huge.m", hugeLine);
        write(root_ / "d2" / "binary.m", binary);
        write(root_ / "d2" / "zz.m", "code\n%a\n\n%b\n");
        InitQalix(&engine_);
        ASSERT_NE(engine_, nullptr);
    }
    // The engine is closed before the working directory is restored and the temporary tree is
    // removed.
    void TearDown() override {
        CloseQalix(engine_);
        fs::current_path(oldCwd_);
        fs::remove_all(root_);
    }
    // Sets the engine's search path by running a one-statement script, with directories joined by
    // semicolons. An empty string gives a path with no files.
    void setPath(const std::string& dirs) {
        const std::string statement = "_NUMOPATH = '" + dirs + "';";
        ASSERT_EQ(QalixScript(engine_, statement.c_str(), 0, 1), 0);
    }
    void setThreeDirs() {
        setPath((root_ / "d0").string() + ";" + (root_ / "d1").string() + ";" + (root_ / "d2").string());
    }
    // The items hold base names without ".m", in the row order the list shows.
    static std::vector<std::string> items(const Numorahelp& d) {
        std::vector<std::string> out;
        for (int k = 0; k < d.fileList()->count(); ++k) out.push_back(d.fileList()->item(k)->text().toStdString());
        return out;
    }
    static std::string help(const Numorahelp& d) { return d.helpText()->toPlainText().toStdString(); }
    static std::string nameLine(const Numorahelp& d) { return d.nameLine()->text().toStdString(); }

    fs::path root_, oldCwd_;
    QalixProgram* engine_ = nullptr;
};

// The ByFile order: all files sorted without regard to case, so "Abx" falls between "abc" and
// "beta".
const std::vector<std::string> fileOrder = {"ab2", "abc", "Abx", "beta", "binary", "empty", "huge", "nocomment", "zz"};
// The ByDir order: grouped by directory in path order (d0, d1, d2), and sorted without regard to
// case within each group.
const std::vector<std::string> dirOrder = {"abc", "beta", "Abx", "empty", "nocomment", "ab2", "binary", "huge", "zz"};

}  // namespace

// The cases pin the read piece at 511 bytes. A 511-byte comment line loses its line feed to the
// next piece, which then reads as a non-comment line and ends the block. A line of 510 bytes plus
// its line feed fits in one piece.
TEST_F(HelpBrowser, ReadsTheFirstCommentBlockInLinePieces) {
    const std::string y510(510, 'y');
    struct Case {
        const char* what;
        std::string content;
        std::string help;
    } cases[] = {
        {"comment after code and blank lines; later block ignored", "x=1;\n\n%first\r\n%second\r\ncode\n%later\n",
         "first\r\nsecond\r\n"},
        {"tabs after the percent become blanks", "%\ta\tb\n", " a b\n"},
        {"only comment lines, last without line feed", "%one\n%two", "one\ntwo"},
        {"no comment line", "x = 1;\ny = 2;\n", ""},
        {"empty file", "", ""},
        {"a percent doubled keeps one", "%%x\n%\n", "%x\n\n"},
        {"line of 511 bytes without its line feed: the rest is a line of its own", "%" + y510 + "\n%next\n", y510},
        {"line of 511 bytes with its line feed", "%" + std::string(509, 'y') + "\n%next\n",
         std::string(509, 'y') + "\nnext\n"},
        {"one huge line", hugeLine, std::string(510, 'x')},
        {"binary bytes", binary, std::string("bin\0ary\x1a\n", 9)},
        {"a piece of a long code line that starts with a percent", std::string(511, 'c') + "%in the middle\nx\n",
         "in the middle\n"},
    };
    // Each case overwrites the same case.m, which lies outside the search directories.
    for (const Case& c : cases) {
        const fs::path file = root_ / "case.m";
        write(file, c.content);
        EXPECT_EQ(Numorahelp::readHelpComment(file.string()), c.help) << c.what;
    }
    // A missing file and a directory both yield an empty string rather than a failure.
    EXPECT_EQ(Numorahelp::readHelpComment((root_ / "missing.m").string()), "");
    EXPECT_EQ(Numorahelp::readHelpComment(root_.string()), "") << "a directory";
}

TEST_F(HelpBrowser, ControlsCarryTheirTexts) {
    setThreeDirs();
    Numorahelp d(engine_);
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Numora Help"));
    EXPECT_EQ(d.exitButton()->text(), QStringLiteral("Exit"));
    EXPECT_EQ(d.filesLabel()->text(), QStringLiteral("m-files :"));
    EXPECT_EQ(d.sortGroup()->title(), QStringLiteral("Sort by :"));
    EXPECT_EQ(d.fileButton()->text(), QStringLiteral("File"));
    EXPECT_EQ(d.dirButton()->text(), QStringLiteral("Dir"));
    EXPECT_TRUE(d.fileButton()->isChecked());
    EXPECT_EQ(d.order(), Numorahelp::ByFile);
    // The frame: the help box right of the list, the name line under it.
    EXPECT_LT(d.fileList()->parentWidget()->geometry().right(), d.helpText()->geometry().left());
    EXPECT_GT(d.nameLine()->geometry().top(), d.fileList()->parentWidget()->geometry().top());
    // The dialog's window background is expected to be the grey (192, 192, 192).
    EXPECT_EQ(d.palette().color(QPalette::Window), QColor(192, 192, 192));
}

TEST_F(HelpBrowser, ListsBothOrdersAndShowsTheFirstFilesHelp) {
    setThreeDirs();
    Numorahelp d(engine_);
    EXPECT_EQ(items(d), fileOrder);
    EXPECT_EQ(d.fileList()->currentRow(), 0);
    EXPECT_EQ(nameLine(d), "ab2.m");
    // ab2.m holds "%%double" then "%", so one percent is stripped from each line.
    EXPECT_EQ(help(d), "%double\n\n");

    d.dirButton()->click();
    EXPECT_EQ(d.order(), Numorahelp::ByDir);
    EXPECT_EQ(items(d), dirOrder);
    EXPECT_EQ(d.fileList()->currentRow(), 0);
    EXPECT_EQ(nameLine(d), "abc.m");
    EXPECT_EQ(help(d), "first comment\nsecond\n");  // carriage returns are not shown

    // Switching back rebuilds the file order and selects row 0 again.
    d.fileButton()->click();
    EXPECT_EQ(items(d), fileOrder);
    EXPECT_EQ(nameLine(d), "ab2.m");
}

TEST_F(HelpBrowser, SelectingAFileShowsItsNameAndHelp) {
    setThreeDirs();
    Numorahelp d(engine_);
    struct Case {
        const char* base;
        const char* file;
        std::string help;
    } cases[] = {
        {"beta", "beta.m", " beta help\n line two\n"},
        {"Abx", "Abx.m", "one\ntwo"},
        {"nocomment", "nocomment.m", ""},
        {"empty", "empty.m", ""},
        {"huge", "huge.m", std::string(510, 'x')},
        {"binary", "binary.m", std::string("bin\0ary\x1a\n", 9)},
        {"zz", "zz.m", "a\n"},
    };
    // The second pass checks that each row maps to its own file after the list is rebuilt in ByDir
    // order.
    for (int pass = 0; pass < 2; ++pass) {
        // The same files in the other order: each item shows its own file.
        if (pass == 1) d.dirButton()->click();
        const std::vector<std::string> order = pass == 0 ? fileOrder : dirOrder;
        for (const Case& c : cases) {
            const int row = int(std::find(order.begin(), order.end(), c.base) - order.begin());
            d.fileList()->setCurrentRow(row);
            EXPECT_EQ(nameLine(d), c.file) << c.base << " pass " << pass;
            const QString shown = d.helpText()->toPlainText();
            // Compared as Latin-1, so the NUL and the 0x1a of binary.m count as characters of the
            // shown text.
            EXPECT_EQ(shown, QString::fromLatin1(c.help.data(), qsizetype(c.help.size()))) << c.base;
            EXPECT_EQ(d.listEdit()->text().toStdString(), c.base);
        }
    }
}

// The matches in the cases are searched from the top of the shown order, not from the start row:
// "ab" from row 5 by file still lands on ab2 at row 0.
TEST_F(HelpBrowser, NameLineEnterJumpsToTheFirstMatchInTheShownOrder) {
    setThreeDirs();
    Numorahelp d(engine_);
    d.show();
    struct Case {
        bool byDir;
        const char* typed;
        int startRow;
        const char* selected;  // the file name the name line shows afterwards
    } cases[] = {
        {false, "ab", 5, "ab2.m"},  // case-sensitive: not Abx.m
        {false, "Ab", 0, "Abx.m"},     {false, "abc.m", 0, "abc.m"}, {false, "be", 8, "beta.m"},
        {false, "q", 3, "beta.m"},                                // no match: the selection stays, its help shows again
        {false, "", 4, "ab2.m"},                                  // empty: the first entry
        {false, "abc.mx", 2, "Abx.m"}, {true, "ab", 8, "abc.m"},  // the grouped order's first match
        {true, "ab2", 0, "ab2.m"},     {true, "", 6, "abc.m"},
    };
    // Each case first clicks its order button, then picks the start row. The line is cleared
    // because selecting a row writes that file's name into it.
    for (const Case& c : cases) {
        if (c.byDir)
            d.dirButton()->click();
        else
            d.fileButton()->click();
        d.fileList()->setCurrentRow(c.startRow);
        d.nameLine()->clear();
        QTest::keyClicks(d.nameLine(), c.typed);
        QTest::keyClick(d.nameLine(), Qt::Key_Return);
        EXPECT_EQ(nameLine(d), c.selected) << c.typed << (c.byDir ? " by dir" : " by file");
        EXPECT_TRUE(d.isVisible()) << "Enter in the name line ends nothing";
    }
    // Set directly rather than typed. zz's help is only "a\n" because the blank line ends its
    // first comment block before "%b".
    d.fileList()->setCurrentRow(3);
    d.nameLine()->setText(QStringLiteral("zz"));
    QTest::keyClick(d.nameLine(), Qt::Key_Return);
    EXPECT_EQ(help(d), "a\n");
}

// With no files, the help box holds a single blank rather than nothing, in both orders and after
// Enter.
TEST_F(HelpBrowser, NoFilesOnThePathShowsOneBlank) {
    setPath("");
    Numorahelp d(engine_);
    EXPECT_EQ(d.fileList()->count(), 0);
    EXPECT_EQ(d.fileList()->currentRow(), -1);
    EXPECT_EQ(help(d), " ");
    EXPECT_EQ(nameLine(d), "");
    d.dirButton()->click();
    EXPECT_EQ(help(d), " ");
    d.nameLine()->setText(QStringLiteral("a"));
    QTest::keyClick(d.nameLine(), Qt::Key_Return);
    EXPECT_EQ(help(d), " ");
    // Without an engine the dialog is as empty.
    Numorahelp none(nullptr);
    EXPECT_EQ(none.fileList()->count(), 0);
    EXPECT_EQ(help(none), " ");
}

// The key presses must happen while exec() runs its modal loop, so they are posted before exec is
// entered. Return and Enter must leave the dialog visible, and only the Exit click ends the run
// with Accepted.
TEST_F(HelpBrowser, EnterKeepsTheDialogAndExitEndsItsModalRun) {
    setThreeDirs();
    Numorahelp d(engine_);
    bool stillShownAfterEnter = false;
    qttest::post([&] {
        QTest::keyClick(d.fileList(), Qt::Key_Return);
        QTest::keyClick(&d, Qt::Key_Enter);
        stillShownAfterEnter = d.isVisible();
        d.exitButton()->click();
    });
    EXPECT_EQ(d.exec(), int(QDialog::Accepted));
    EXPECT_TRUE(stillShownAfterEnter);
}

// The first dialog keeps nine entries after added.m is written. Only a dialog built afterwards
// sees ten, in both orders.
TEST_F(HelpBrowser, TheIndexIsReadWhenTheDialogOpens) {
    setThreeDirs();
    Numorahelp first(engine_);
    write(root_ / "d1" / "added.m", "%new\n");
    EXPECT_EQ(first.byFile().count(), int(fileOrder.size()));
    Numorahelp second(engine_);
    EXPECT_EQ(second.byFile().count(), int(fileOrder.size()) + 1);
    EXPECT_EQ(second.byDir().count(), second.byFile().count());
}
