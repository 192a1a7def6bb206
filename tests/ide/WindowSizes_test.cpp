// The sizes the IDE's windows take: the Stack, Breakpoints and Variables windows open at their
// share of the frame as it is when they open, never too small to show some lines of text, and
// Cascade keeps the windows large.
#include <QFontMetrics>
#include <QMdiArea>
#include <QMdiSubWindow>

#include "ide/Debugger.h"
#include "tests/ide/IdeFixture.h"

namespace {

class WindowSizes : public idetest::IdeFixture {
protected:
    QSize client() const { return view.mdiArea()->viewport()->size(); }
    void resizeFrame(int w, int h) {
        view.resize(w, h);
        qttest::pumpUntil([&] { return view.size() == QSize(w, h); });
    }
    // A window shows at least 40 characters by 8 lines of its text.
    static bool readable(const QMdiSubWindow* frame) {
        const QFontMetrics m(frame->widget()->font());
        const QSize inside = frame->widget()->size();
        return inside.width() >= 40 * m.averageCharWidth() && inside.height() >= 8 * m.lineSpacing();
    }
};

}  // namespace

TEST_F(WindowSizes, LaterWindowsOpenAtTheirShareOfTheFrameAsItIsThen) {
    resizeFrame(1000, 700);
    view.debugger()->showStackWindow();
    view.debugger()->showBreakpointsWindow();
    view.debugger()->showVariablesWindow();
    const QSize c = client();
    // Each at its frame in fractions of the client area: x, y, then half of it both ways.
    struct Case {
        QMdiSubWindow* frame;
        double x, y;
    } const cases[] = {
        {view.stackFrame(), 0.25, 0},
        {view.breakpointsFrame(), 0.3, 0.1},
        {view.variablesFrame(), 0.35, 0.15},
    };
    for (const Case& w : cases) {
        SCOPED_TRACE(w.frame->windowTitle().toStdString());
        EXPECT_TRUE(w.frame->isVisible());
        EXPECT_EQ(w.frame->geometry(),
                  QRect(int(c.width() * w.x), int(c.height() * w.y), int(c.width() * 0.5), int(c.height() * 0.5)));
        EXPECT_TRUE(readable(w.frame)) << w.frame->widget()->size().width() << " x "
                                       << w.frame->widget()->size().height();
    }
}

TEST_F(WindowSizes, LaterWindowsInASmallFrameAreStillReadable) {
    // The frame's own size: a share of its small client area would show a line or two.
    view.debugger()->showVariablesWindow();
    view.debugger()->showStackWindow();
    for (const QMdiSubWindow* frame : {view.variablesFrame(), view.stackFrame()}) {
        SCOPED_TRACE(frame->windowTitle().toStdString());
        const QRect inside(QPoint(0, 0), client());
        EXPECT_TRUE(inside.contains(frame->geometry())) << frame->geometry().width() << " in " << client().width();
        const QFontMetrics m(frame->widget()->font());
        EXPECT_GE(frame->widget()->width(), std::min(40 * m.averageCharWidth(), client().width() - 40));
        EXPECT_GE(frame->widget()->height(), std::min(8 * m.lineSpacing(), client().height() - 40));
        EXPECT_GT(frame->height(), client().height() / 2);
    }
}

TEST_F(WindowSizes, CascadeKeepsEveryWindowLarge) {
    resizeFrame(1000, 700);
    view.debugger()->showStackWindow();
    view.debugger()->showVariablesWindow();
    view.cascade();
    const QSize c = client();
    std::vector<QRect> places;
    for (const QMdiSubWindow* frame : view.mdiArea()->subWindowList(QMdiArea::StackingOrder)) {
        if (!frame->isVisible()) continue;
        SCOPED_TRACE(frame->windowTitle().toStdString());
        EXPECT_GE(frame->width(), c.width() * 2 / 3);
        EXPECT_GE(frame->height(), c.height() * 2 / 3);
        EXPECT_TRUE(QRect(QPoint(0, 0), c).contains(frame->geometry()));
        EXPECT_TRUE(readable(frame));
        places.push_back(frame->geometry());
    }
    ASSERT_EQ(places.size(), 5u);
    // Each a step further right and down than the one under it, so every title bar shows.
    for (size_t k = 1; k < places.size(); ++k) {
        EXPECT_GT(places[k].top(), places[k - 1].top());
        EXPECT_GT(places[k].left(), places[k - 1].left());
    }
}
