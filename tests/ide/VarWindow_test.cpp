// The Variables window of a real main view on the offscreen platform: it
// lists the engine's variables, shows values as cells, and turns an edited
// cell into an assignment that the engine runs. The statements are built
// from parsed values only; a name that is no identifier or a text that is
// no value never reaches the engine.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSplitter>
#include <QTableView>
#include <QTest>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "support/qt/QtTestApplication.h"
#include "common/desktop/AboutBox.h"
#include "common/desktop/OutputWindow.h"
#include "ide/IdeEngineHost.h"
#include "ide/QalixView.h"
#include "ide/VarWindow.h"
#include "platform/views/VMessageBox.h"
#include "tests/ide/VarWindowClicks.h"

using numora::QalixView;
using numora::VarWindow;

namespace {

class Variables : public ::testing::Test {
protected:
    // Message box texts are caught in boxes and the about box's modal step does nothing, so no
    // dialog waits for a user; w is the view's own Variables window.
    void SetUp() override {
        numora::VMessageBox::setHook([this](const std::string&, const std::string& text) { boxes.push_back(text); });
        numora::AboutBox::setModalHook([](const std::string&, const std::string&, int) {});
        w = view.variables();
        // The statements the window asks to run, beside the debugger that runs them.
        QObject::connect(w, &VarWindow::assignmentRequested,
                         [this](const std::string& text) { statements.push_back(text); });
    }
    void TearDown() override {
        // Clears both hooks, whose lambdas capture this fixture, before the fixture is destroyed.
        numora::VMessageBox::setHook({});
        numora::AboutBox::setModalHook({});
    }
    // Runs a script in the view's session and stops the test unless it returns 0.
    void run(const char* text) { ASSERT_EQ(view.session()->runScript(text), 0) << text; }
    std::vector<std::string> listed() const { return idetest::listedNames(w); }
    void choose(const char* name) { idetest::chooseName(w, name); }
    // Clicks cell (row, column), one-based.
    void select(int row, int column) {
        // Clearing the current index first makes choosing the cell that is already current a
        // change the window sees again.
        w->table()->setCurrentIndex(QModelIndex());
        w->table()->setCurrentIndex(w->table()->model()->index(row - 1, column - 1));
    }
    // Types text over the cell's text in the edit line and presses Enter.
    void enter(const char* text) {
        QTest::keyClicks(w->editLine(), QString::fromLatin1(text));
        QTest::keyClick(w->editLine(), Qt::Key_Return);
    }
    // Copies the name into a writable 64-byte buffer for QalixGetValue; a non-zero result means
    // the engine gave no value and yields nullopt.
    std::optional<QalixValueRecord> value(const char* name) {
        QalixValueRecord rec{};
        char n[64];
        std::snprintf(n, sizeof n, "%s", name);
        if (QalixGetValue(view.engine(), QalixInfoVariable, n, &rec) != 0) return std::nullopt;
        return rec;
    }
    // Converts the one-based row and column to the model's zero-based ones.
    std::string cell(int row, int column) const { return w->model()->cellText(row - 1, column - 1); }
    std::string info() const { return w->infoLine()->text().toStdString(); }

    // The view owns the Variables window; w only points at it.
    QalixView view;
    VarWindow* w = nullptr;
    std::vector<std::string> statements, boxes;
};

// Compares the stored bits, so an assignment must give exactly the double typed, not merely an
// equal one.
bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

TEST_F(Variables, IsAHiddenChildOfTheMainView) {
    QMdiSubWindow* frame = view.variablesFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->widget(), w);
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("Variables"));
    EXPECT_EQ(frame->property("frameFractions").toRectF(), QRectF(0.35, 0.15, 0.5, 0.5));
    // Showing the view leaves the Variables frame hidden until the frame itself is shown.
    view.show();
    EXPECT_FALSE(frame->isVisible());
    // Closing hides it; the window stays for the next show.
    frame->show();
    frame->close();
    // After close the view hands back the same window, so its state survives.
    EXPECT_EQ(view.variables(), w);
    EXPECT_FALSE(frame->isVisible());
}

TEST_F(Variables, BeforeAnyNameTheTableShowsOneZero) {
    // With no name chosen the model still has one row and one column holding "0".
    EXPECT_EQ(w->model()->rows(), 1);
    EXPECT_EQ(w->model()->columns(), 1);
    EXPECT_EQ(cell(1, 1), "0");
    EXPECT_EQ(info(), "1 x 1");
    // The sash starts at a fifth of the width.
    view.resize(1000, 600);
    view.show();
    view.variablesFrame()->show();
    // The splitter's first pane is within 4 pixels of a fifth of the window's width.
    EXPECT_NEAR(double(w->sash()->sizes().at(0)), w->width() / 5.0, 4.0);
}

TEST_F(Variables, ActivationListsTheEngineVariablesSorted) {
    run("b = [1 2 3; 4 5 6]; a = 7; Zeta = 'hi'; zeta = 2; B2 = 1;");
    view.show();
    view.variablesFrame()->show();
    view.mdiArea()->setActiveSubWindow(view.variablesFrame());
    std::vector<std::string> names = listed();
    // The engine's own names may come with them; ours keep their order.
    std::vector<std::string> ours;
    for (const std::string& n : names)
        if (n == "a" || n == "b" || n == "B2" || n == "zeta" || n == "Zeta") ours.push_back(n);
    // Names sort without regard to case, and a lower-case name comes before the same name in upper
    // case: "b" before "B2", "zeta" before "Zeta".
    EXPECT_EQ(ours, (std::vector<std::string>{"a", "b", "B2", "zeta", "Zeta"}));
    // Listing chooses no name, so currentRow is -1.
    EXPECT_EQ(w->namesList()->currentRow(), -1);
}

TEST_F(Variables, ShowsCellsOfRealComplexAndStringValues) {
    run("m = [1 2.5 3; 4 5 -6]; z = [1+2j, 1-2j, 1; 3, 4j, 0-1j]; s = 'ab'; e = [];");
    w->listVariables();
    // Complex elements with a zero imaginary part show as reals ("1", "3") while others keep "0+"
    // ("0+4j"); each string character shows quoted; the empty value e reports "0 x 0" yet shows
    // one empty cell.
    struct Case {
        const char* name;
        const char* info;
        int rows, columns;
        std::vector<std::string> firstRow, lastRow;
    } cases[] = {
        {"m", "2 x 3", 2, 3, {"1", "2.5000", "3"}, {"4", "5", "-6"}},
        {"z", "2 x 3, Complex", 2, 3, {"1+2j", "1-2j", "1"}, {"3", "0+4j", "0-1j"}},
        {"s", "1 x 2, String", 1, 2, {"'a'", "'b'"}, {"'a'", "'b'"}},
        {"e", "0 x 0", 1, 1, {""}, {""}},
    };
    for (const Case& c : cases) {
        choose(c.name);
        EXPECT_EQ(w->selectedName(), c.name);
        EXPECT_EQ(info(), c.info) << c.name;
        ASSERT_EQ(w->model()->rows(), c.rows) << c.name;
        ASSERT_EQ(w->model()->columns(), c.columns) << c.name;
        for (int k = 0; k < c.columns; ++k) {
            EXPECT_EQ(cell(1, k + 1), c.firstRow[size_t(k)]) << c.name << " column " << k + 1;
            EXPECT_EQ(cell(c.rows, k + 1), c.lastRow[size_t(k)]) << c.name << " column " << k + 1;
        }
    }
    // Headers and the widest text's column width.
    EXPECT_EQ(w->model()->headerData(1, Qt::Vertical, Qt::DisplayRole).toString(), QStringLiteral("R2 "));
    EXPECT_EQ(w->model()->headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("C3"));
    choose("z");
    const int avg = QFontMetrics(w->table()->font()).averageCharWidth();
    // A column is as wide as its widest text plus six average characters: "1+2j" has 4, giving 10
    // × avg.
    EXPECT_EQ(w->table()->columnWidth(0), (4 + 6) * avg);  // "1+2j"
    EXPECT_EQ(w->table()->columnWidth(2), (4 + 6) * avg);  // "0-1j"
}

TEST_F(Variables, ACellWiderThanItsColumnWidensTheColumn) {
    run("big = [123456.789 1];");
    view.resize(800, 600);
    view.show();
    view.variablesFrame()->show();
    w->listVariables();
    choose("big");
    QTableView* table = w->table();
    table->setColumnWidth(0, 12);
    table->setColumnWidth(1, 60);
    // Pumping events until the posted task runs lets any events the paint queued be handled before
    // the widths are read.
    table->grab();  // paints every cell once
    bool painted = false;
    qttest::post([&] { painted = true; });
    qttest::pumpUntil([&] { return painted; });
    // The cell shows 123456.789 as the six characters "123457".
    ASSERT_EQ(cell(1, 1), "123457");
    const int text = QFontMetrics(table->font()).horizontalAdvance(QStringLiteral("123457"));
    EXPECT_GE(table->columnWidth(0), text + 4);
    // Column 0 is widened to the text's advance plus 4 to 6 pixels; column 1, already wide enough,
    // keeps 60.
    EXPECT_LE(table->columnWidth(0), text + 6);
    EXPECT_EQ(table->columnWidth(1), 60);  // its text fits
}

TEST_F(Variables, RefillKeepsTheSelectedNameOrLeavesTheLastOne) {
    run("a = 1; b = 2; c = 3;");
    w->listVariables();
    choose("b");
    run("bb = 4;");
    w->listVariables();
    ASSERT_NE(w->namesList()->currentItem(), nullptr);
    // Adding "bb" and listing again keeps "b" chosen.
    EXPECT_EQ(w->namesList()->currentItem()->text(), QStringLiteral("b"));
    run("clear b");
    w->listVariables();
    // Once "b" is cleared the last name in the list becomes current.
    EXPECT_EQ(w->namesList()->currentRow(), w->namesList()->count() - 1);
    // A name that has no value any more shows as an empty value.
    w->namesList()->blockSignals(true);
    w->namesList()->addItem(QStringLiteral("b"));
    w->namesList()->setCurrentRow(w->namesList()->count() - 1);
    w->namesList()->blockSignals(false);
    w->showVariable(false);
    EXPECT_EQ(info(), "0 x 0");
    EXPECT_EQ(cell(1, 1), "");
}

TEST_F(Variables, SelectingACellFillsPositionAndEditLine) {
    run("m = [1 2 3; 4 5 6];");
    w->listVariables();
    choose("m");
    select(2, 3);
    // Choosing cell (2,3) puts "(2,3)" in the position label and the cell's text in the edit line,
    // all selected so typing replaces it.
    EXPECT_EQ(w->positionLabel()->text(), QStringLiteral("(2,3)"));
    EXPECT_EQ(w->editLine()->text(), QStringLiteral("6"));
    EXPECT_EQ(w->editLine()->selectedText(), QStringLiteral("6"));
    EXPECT_FALSE(w->edited());
    // Moving without an edit sends nothing.
    QTest::keyClick(w->editLine(), Qt::Key_Up);
    EXPECT_TRUE(statements.empty());
    EXPECT_EQ(w->positionLabel()->text(), QStringLiteral("(1,3)"));
    QTest::keyClick(w->editLine(), Qt::Key_Left);
    EXPECT_EQ(w->positionLabel()->text(), QStringLiteral("(1,2)"));
}

TEST_F(Variables, EditingACellAssignsItAndMovesDown) {
    run("A = zeros(3,3);");
    w->listVariables();
    choose("A");
    select(2, 3);
    enter("5");
    // The statement is name(row,column)=value; with a CR LF, and the engine runs it as well as the
    // window asking for it.
    ASSERT_EQ(statements, (std::vector<std::string>{"A(2,3)=5;\r\n"}));
    const auto rec = value("A");
    ASSERT_TRUE(rec.has_value());
    // A is column-major, so (2,3) is at (2 - 1) + 3 × (3 - 1) = 7, written here as 1 + 3 * 2.
    EXPECT_EQ(rec->data[1 + 3 * 2], 5.0);
    // The window shows the new value and the next row.
    EXPECT_EQ(cell(2, 3), "5");
    // After the edit the current cell moves down a row, to (3,3).
    EXPECT_EQ(w->positionLabel()->text(), QStringLiteral("(3,3)"));
    EXPECT_EQ(w->selectedName(), "A");
    // The statement that ran is echoed in the Output window.
    EXPECT_NE(view.output()->text().find("A(2,3)=5;"), std::string::npos);
    // An arrow key from the table sends the edit as well.
    QTest::keyClicks(w->editLine(), QStringLiteral("7"));
    QTest::keyClick(w->table(), Qt::Key_Left);
    // The pending "7" goes to (3,3) and the position then moves left to (3,2).
    EXPECT_EQ(statements.back(), "A(3,3)=7;\r\n");
    EXPECT_EQ(w->positionLabel()->text(), QStringLiteral("(3,2)"));
}

TEST_F(Variables, EditedValuesReadBackExactly) {
    struct Case {
        const char* setup;
        const char* name;
        const char* typed;
        const char* statement;
        int type;
        double re, im;  // element (1,2) afterwards
    } cases[] = {
        {"v = [1 2 3];", "v", "0.1", "v(1,2)=0.1;\r\n", QalixTypeReal, 0.1, 0},
        {"v = [1 2 3];", "v", " -2.5 ", "v(1,2)=-2.5;\r\n", QalixTypeReal, -2.5, 0},
        {"v = [1 2 3];", "v", "1.5e-300", "v(1,2)=1.5e-300;\r\n", QalixTypeReal, 1.5e-300, 0},
        {"v = [1 2 3];", "v", "+1E5", "v(1,2)=1e+05;\r\n", QalixTypeReal, 1e5, 0},
        {"v = [1 2 3];", "v", "inf", "v(1,2)=inf;\r\n", QalixTypeReal, INFINITY, 0},
        {"v = [1 2 3];", "v", "2-3j", "v(1,2)=(2-3j);\r\n", QalixTypeComplex, 2, -3},
        {"v = [1 2 3];", "v", "0.5i", "v(1,2)=(0+0.5j);\r\n", QalixTypeComplex, 0, 0.5},
        {"v = [1 2 3];", "v", "1e-3+1e+3j", "v(1,2)=(0.001+1000j);\r\n", QalixTypeComplex, 0.001, 1000},
        {"s = 'abc';", "s", "'z'", "s(1,2)='z';\r\n", QalixTypeString, 'z', 0},
        {"s = 'abc';", "s", "q", "s(1,2)='q';\r\n", QalixTypeString, 'q', 0},
        {"s = 'abc';", "s", "''''", "s(1,2)='''';\r\n", QalixTypeString, '\'', 0},
    };
    // Typed text is normalised before it is sent: blanks trimmed, "+1E5" becomes "1e+05", complex
    // values get parentheses and a real part ("0.5i" becomes "(0+0.5j)"), and a string character
    // is quoted unless already quoted, with "''''" kept as one quote.
    for (const Case& c : cases) {
        statements.clear();
        run(c.setup);
        w->listVariables();
        choose(c.name);
        select(1, 2);
        enter(c.typed);
        ASSERT_EQ(statements, (std::vector<std::string>{c.statement})) << c.typed;
        const auto rec = value(c.name);
        ASSERT_TRUE(rec.has_value());
        EXPECT_EQ(rec->type, c.type) << c.typed;
        if (c.type == QalixTypeComplex) {
            // A complex matrix keeps pairs of doubles, so element 2 has its real part at data[2]
            // and its imaginary part at data[3].
            EXPECT_TRUE(sameBits(rec->data[2], c.re) && sameBits(rec->data[3], c.im)) << c.typed;
        } else {
            EXPECT_TRUE(sameBits(rec->data[1], c.re)) << c.typed << " read back " << rec->data[1];
        }
    }
    // No case raised a message box.
    EXPECT_TRUE(boxes.empty());
}

TEST_F(Variables, TextThatIsNoValueIsNeverSent) {
    run("v = [1 2 3]; x = 1;");
    w->listVariables();
    // Each text is a statement, a name, an incomplete or two-number expression, a misquoted
    // string, an overflowing number, a hex literal or an infinite imaginary part; none is taken as
    // a single value.
    const char* typed[] = {"1;x=2", "pi", "1+", "2 3", "x", "1)", "'a'b'c", "j*2", "1e999", "0x10", "1+infj"};
    for (const char* t : typed) {
        choose("v");
        select(1, 2);
        enter(t);
        EXPECT_TRUE(statements.empty()) << t;
        // Neither v(1,2) nor x changed, so the "x=2" in "1;x=2" never ran.
        EXPECT_EQ(value("v")->data[1], 2.0) << t;
        EXPECT_EQ(value("x")->data[0], 1.0) << t;
        statements.clear();
    }
}

TEST_F(Variables, ANameThatIsNoIdentifierNeverReachesTheStatement) {
    run("x = 1;");
    w->listVariables();
    // A list entry that no engine name gives: chosen, a cell edited, Enter.
    w->namesList()->addItem(QStringLiteral("x;x=9"));
    // An entry with ";" in it is no name the engine gives; editing a cell under it sends nothing
    // and x keeps 1.
    choose("x;x=9");
    select(1, 1);
    enter("5");
    EXPECT_TRUE(statements.empty());
    EXPECT_EQ(value("x")->data[0], 1.0);

    struct Case {
        std::string name;
        bool accepted;
    } cases[] = {
        {"A", true},
        {"_t1", true},
        {std::string(50, 'n'), true},
        {std::string(51, 'n'), false},
        {"", false},
        {"1a", false},
        {"a b", false},
        {"a'", false},
        {"a(1)", false},
        {"x;clear", false},
        {"a\r\nb", false},
        {"\xe9t\xe9", false},
    };
    for (const Case& c : cases) {
        // assignment builds the statement without the window: names of letters, digits and
        // underscores up to 50 characters pass, while a leading digit, blanks, quotes,
        // parentheses, a semicolon, a line break or accented bytes are refused.
        const auto s = VarWindow::assignment(c.name, 1, 1, "5", QalixTypeReal);
        EXPECT_EQ(s.has_value(), c.accepted) << c.name;
        if (s) {
            EXPECT_EQ(*s, c.name + "(1,1)=5;\r\n");
        }
    }
    // Row 0 is refused, since rows and columns are one-based.
    EXPECT_FALSE(VarWindow::assignment("A", 0, 1, "5", QalixTypeReal).has_value());
    // A string's quotes are doubled ("it's" gives 'it''s') and text already quoted is kept as it
    // is; a line feed or NUL in it gives no statement.
    EXPECT_EQ(VarWindow::assignment("s", 1, 3, "it's", QalixTypeString),
              std::optional<std::string>("s(1,3)='it''s';\r\n"));
    EXPECT_EQ(VarWindow::assignment("s", 1, 1, "'a''b'", QalixTypeString),
              std::optional<std::string>("s(1,1)='a''b';\r\n"));
    EXPECT_FALSE(VarWindow::assignment("s", 1, 1, std::string("a\nb"), QalixTypeString).has_value());
    EXPECT_FALSE(VarWindow::assignment("s", 1, 1, std::string("a\0b", 3), QalixTypeString).has_value());
}

// Refilled as it is activated, the window still tells what it shows, and a
// click on the chosen cell puts the keyboard in the edit line again.
TEST_F(Variables, AfterARefillTheInfoLineStaysAndTheChosenCellTakesTyping) {
    run("m = [1 2 3; 4 5 6];");
    view.show();
    // Waits until the view is the active window so focus and activation behave as for a user.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    view.variablesFrame()->show();
    view.mdiArea()->setActiveSubWindow(view.variablesFrame());
    choose("m");
    select(2, 2);
    EXPECT_EQ(info(), "2 x 3");
    // Switching the active frame away and back keeps m chosen and the info line unchanged.
    view.mdiArea()->setActiveSubWindow(view.interactiveFrame());
    view.mdiArea()->setActiveSubWindow(view.variablesFrame());
    EXPECT_EQ(w->selectedName(), "m");
    EXPECT_EQ(info(), "2 x 3");

    // The chosen cell clicked again, with the keyboard elsewhere.
    w->namesList()->setFocus();
    const QModelIndex chosen = w->table()->currentIndex();
    // Cell (2,2) one-based is index (1,1), holding 5.
    ASSERT_EQ(chosen, w->table()->model()->index(1, 1));
    QTest::mouseClick(w->table()->viewport(), Qt::LeftButton, {}, w->table()->visualRect(chosen).center());
    // A click on the already current cell moves focus to the edit line with its text selected, so
    // typing "8" replaces the 5.
    EXPECT_EQ(QApplication::focusWidget(), w->editLine());
    EXPECT_EQ(w->editLine()->selectedText(), QStringLiteral("5"));
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("8"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(statements, (std::vector<std::string>{"m(2,2)=8;\r\n"}));
    EXPECT_EQ(cell(2, 2), "8");
}
