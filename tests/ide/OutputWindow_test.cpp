#include "common/desktop/OutputWindow.h"

#include <gtest/gtest.h>

#include <QTest>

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

TEST(OutputWindow, KeysNeverEditButCtrlYAborts) {
    OutputWindow w;
    int aborts = 0;
    w.setAbortHandler([&] { ++aborts; });
    w.writeText("keep\r\n");
    QTest::keyClicks(&w, "typed");
    QTest::keyClick(&w, Qt::Key_Backspace);
    QTest::keyClick(&w, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(w.text(), "keep\n");
    EXPECT_EQ(aborts, 1);
}
