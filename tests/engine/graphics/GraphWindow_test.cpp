/*
 * Exercises the Qt graph window through the fixture's driver. Most tests open a window with
 * open(), draw through op() or operation() calls that end with opEndPicture, then check the widget
 * tree, what shown() renders, the view rectangle, the scroll bars, the clipboard, PDF printing and
 * input waits. Placements are given in 1/8000 of the parent's client area. The window's logical
 * plane runs from 0 to 10000 across and from 5000 at the top to -5000 at the bottom. Local helpers
 * send synthetic mouse events and drags, run outside programs by full path, and point
 * XDG_CONFIG_HOME at a throwaway profile while the printing tests run.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>
#include <QKeyEvent>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <thread>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "AddressSpaceLimit.h"
#include "GraphWindowFixture.h"
#include "support/qt/QtTestApplication.h"
#include "engine/core/ErrorMessages.h"
#include "engine/core/ModuleApi.h"
#include "numeng1.h"
#include "platform/gdi/WmfPlayer.h"
#include "platform/gdi/WmfRecorder.h"
#include "platform/system/ProfileLocation.h"
#include "platform/system/RegisteredMessages.h"

namespace {

// Delivers one mouse event to w synchronously. The buttons held during the event follow from its
// type: none on a release, the left button on a move, and the event's own button otherwise. The
// global position comes from mapToGlobal, so a handler that reads either coordinate sees the same
// point.
void sendMouse(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButton button,
               Qt::KeyboardModifiers mods = Qt::NoModifier) {
    // A move is part of a drag: the left button is held.
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton
                                  : type == QEvent::MouseMove        ? Qt::MouseButtons(Qt::LeftButton)
                                                                     : Qt::MouseButtons(button);
    QMouseEvent e(type, QPointF(at), w->mapToGlobal(QPointF(at)), button, held, mods);
    QApplication::sendEvent(w, &e);
}

// Sends a press, two moves and a release, so a handler that tracks movement sees a drag rather
// than a click. Only the press and release carry the modifiers. From (10,10) to (100,80), the
// middle move lands at (55,45).
void drag(QWidget* w, QPoint from, QPoint to, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    sendMouse(w, QEvent::MouseButtonPress, from, Qt::LeftButton, mods);
    sendMouse(w, QEvent::MouseMove, (from + to) / 2, Qt::NoButton);
    sendMouse(w, QEvent::MouseMove, to, Qt::NoButton);
    sendMouse(w, QEvent::MouseButtonRelease, to, Qt::LeftButton, mods);
}

// Takes args by value because posix_spawn needs non-const char pointers into each string. args[0]
// must be a full path, since posix_spawn does no PATH search. Returns the exit status, or -1 when
// the program could not start, when waitpid failed, or when the program ended by a signal.
int runProgram(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A temporary directory holding the user-wide profile for the test's life.
class ConfigHome {
public:
    // mkdtemp fills in the XXXXXX of templ and creates the directory. The prior XDG_CONFIG_HOME is
    // remembered so that the destructor can restore it, or unset it if it was absent.
    ConfigHome() {
        char templ[] = "/tmp/numora-graph-XXXXXX";
        dir = mkdtemp(templ);
        const char* old = getenv("XDG_CONFIG_HOME");
        hadOld = old != nullptr;
        if (hadOld) oldValue = old;
        setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
    }
    // The environment is put back before the directory goes. rm -rf then removes everything the
    // test wrote there, such as the profile and the PDF and PNG files.
    ~ConfigHome() {
        if (hadOld)
            setenv("XDG_CONFIG_HOME", oldValue.c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
        runProgram({"/bin/rm", "-rf", dir});
    }
    // Tests build their output paths under this directory.
    std::string dir;

private:
    bool hadOld = false;
    std::string oldValue;
};

}  // namespace

// For an 800 by 400 viewport, the placement 800, 400, 4000, 2000 maps to the frame rectangle (80,
// 20, 400, 100), each value scaled by the viewport's size over 8000. The system menu must end with
// Copy then Print.
TEST_F(GraphWindowFixture, OpensAsAnMdiChildOfTheHostMainWindow) {
    const int32_t id = open(driver, 800, 400, 4000, 2000);
    ASSERT_NE(id, 0);
    GraphWindow* w = window(id);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->property("windowClass").toString(), "Numora_GS");
    auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget());
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->mdiArea(), area);
    EXPECT_EQ(sub->windowTitle(), "Numora Graph");
    const QSize client = area->viewport()->size();
    EXPECT_EQ(sub->geometry(), QRect(800 * client.width() / 8000, 400 * client.height() / 8000,
                                     4000 * client.width() / 8000, 2000 * client.height() / 8000));
    QStringList items;
    for (QAction* a : sub->systemMenu()->actions()) items << a->text();
    ASSERT_GE(items.size(), 2);
    EXPECT_EQ(items.mid(items.size() - 2), (QStringList{"Copy", "Print"}));
    // A freshly opened window keeps its picture open for drawing until opEndPicture closes it.
    EXPECT_TRUE(driver.drawing(id));
    op(driver, graph::opEndPicture);
    // A new window shows only its white background, and no scroll bars.
    const QImage img = shown(id);
    EXPECT_EQ(countColor(img, Qt::white), img.width() * img.height());
    EXPECT_FALSE(w->horizontalScrollBar()->isVisible());
    EXPECT_FALSE(w->verticalScrollBar()->isVisible());
}

// Drawing brings a window to the top of the area; the host's window the user
// types in keeps the keyboard, so the graph stays on top once the run is over.
// A new window's frame lies inside the area, wherever its placement reaches.
TEST_F(GraphWindowFixture, ANewWindowComesUpOnTopInsideTheAreaAndLeavesTheKeyboard) {
    // Waits for the top-level window to become active, so the checks below on focus and the active
    // subwindow compare real activation state.
    ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
    // A plain text edit plays the host's typing window. It holds focus and is the active subwindow
    // before any graph window opens.
    auto* typing = new QPlainTextEdit;
    QMdiSubWindow* typingFrame = area->addSubWindow(typing);
    typingFrame->show();
    typing->setFocus();
    ASSERT_EQ(area->activeSubWindow(), typingFrame);
    const QRect client(QPoint(0, 0), area->viewport()->size());
    struct Case {
        double left, top, width, height;  // in 1/8000 of the area
    } cases[] = {{4400, 800, 2800, 4000}, {5520, 1920, 2800, 4000}, {7000, 7000, 4000, 4000}, {0, 0, 9000, 9000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.left);
        const int32_t id = open(driver, c.left, c.top, c.width, c.height);
        ASSERT_NE(id, 0);
        op(driver, graph::opEndPicture);
        QWidget* frame = window(id)->parentWidget();
        EXPECT_TRUE(client.contains(frame->geometry())) << frame->geometry().x() << " " << frame->geometry().right();
        EXPECT_EQ(frame->size().width(), std::min(client.width(), int(c.width * client.width() / 8000)));
        // The new frame is last in stacking order, so it is on top. Yet neither activation nor
        // keyboard focus moved to it.
        EXPECT_EQ(area->subWindowList(QMdiArea::StackingOrder).last(), frame);
        EXPECT_EQ(area->activeSubWindow(), typingFrame);
        EXPECT_EQ(QApplication::focusWidget(), typing);
        // The host takes the keyboard back after a run; the graph stays on top.
        typing->setFocus();
        EXPECT_EQ(area->subWindowList(QMdiArea::StackingOrder).last(), frame);
    }
    // Drawing again brings an older window back to the top.
    const int32_t first = open(driver);
    op(driver, graph::opEndPicture);
    const int32_t second = open(driver);
    op(driver, graph::opEndPicture);
    ASSERT_EQ(area->subWindowList(QMdiArea::StackingOrder).last(), window(second)->parentWidget());
    // x[0] carries the id of the window to select. Ending the picture after selecting the first
    // window must raise its frame above the second's, while focus stays with the text edit.
    QtGraphWindows::instance().focusWindow(first);
    double x[9] = {double(first), 0, 0, 0, 0, 4000, 4000, 0, 0}, y[1] = {};
    driver.operation(graph::opSelectWindow, x, y);
    op(driver, graph::opEndPicture);
    EXPECT_EQ(area->subWindowList(QMdiArea::StackingOrder).last(), window(first)->parentWidget());
    EXPECT_EQ(QApplication::focusWidget(), typing);
}

// place reads left, top, right and bottom in 1/8000 of the parent's client area. Here {1000, 2000,
// 5000, 8000} gives a frame 4000 units wide and 6000 units high.
TEST_F(GraphWindowFixture, PlacingAWindowInItsParentsClientArea) {
    const int32_t id = open(driver);
    op(driver, graph::opEndPicture);
    QWidget* frame = window(id)->parentWidget();
    const QSize client = frame->parentWidget()->size();
    double placement[4] = {1000, 2000, 5000, 8000};
    QtGraphWindows::place(id, placement, false, true);
    EXPECT_EQ(frame->geometry(), QRect(1000 * client.width() / 8000, 2000 * client.height() / 8000,
                                       4000 * client.width() / 8000, 6000 * client.height() / 8000));
    // A window the host answered stays put; the placement reports its client area.
    const QRect before = frame->geometry();
    // Called with true as the third argument, place leaves the frame where it is. It overwrites
    // the array with 0 for the left and the window's width and height times 8000 as the right and
    // bottom.
    QtGraphWindows::place(id, placement, true, true);
    EXPECT_EQ(frame->geometry(), before);
    const QSize size = window(id)->size();
    EXPECT_EQ(placement[0], 0);
    EXPECT_EQ(placement[2], size.width() * 8000.0);
    EXPECT_EQ(placement[3], size.height() * 8000.0);
}

// open() returns 0 while no main window carries the host's title; restoring the executing title
// lets a window open again.
TEST_F(GraphWindowFixture, NoHostMainWindowNoWindow) {
    main->setWindowTitle("Another program");
    EXPECT_EQ(open(driver), 0);
    main->setWindowTitle("Numora - Executing ...");
    EXPECT_NE(open(driver), 0);
}

// What the window shows is its picture played: the same pixels as drawing the
// same figures with QPainter directly.
TEST_F(GraphWindowFixture, RepaintMatchesDirectDrawing) {
    const int32_t id = open(driver);
    drawSample(driver);
    const QImage got = shown(id);
    const double w = got.width(), h = got.height();
    // Maps page coordinates to pixels the way the window maps the logical plane. For logical y 0
    // in a 400-pixel-high image, (0 - 5000) * 400 / -10000 = 200, the middle row.
    auto at = [&](double px, double py) {
        return QPointF(graph::pageToLogicalX(px) * w / 10000, (graph::pageToLogicalY(py) - 5000) * h / -10000);
    };
    QImage expected(got.size(), QImage::Format_RGB32);
    expected.fill(Qt::white);
    {
        QPainter p(&expected);
        // Antialiasing is off and the pens have zero width (cosmetic, one pixel), so the window's
        // playback must give exactly these pixels for the images to compare equal.
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setPen(QPen(QColor(255, 255, 32), 0));
        p.setBrush(QColor(255, 255, 32));
        const QPointF tri[] = {at(1, 1), at(14, 1), at(7.5, 9)};
        p.drawPolygon(tri, 3, Qt::OddEvenFill);
        p.setPen(QPen(QColor(255, 0, 0), 0));
        const QPointF first[] = {at(0, 0), at(7.5, 9.5)};
        p.drawPolyline(first, 2);
        p.setPen(QPen(QColor(0, 0, 255), 0));
        const QPointF second[] = {at(7.5, 9.5), at(15, 0)};
        p.drawPolyline(second, 2);
    }
    EXPECT_EQ(got, expected);
    // The yellow count makes sure the equal images are not simply both blank.
    EXPECT_GT(countColor(got, QColor(255, 255, 32)), 1000);
}

TEST_F(GraphWindowFixture, DragZoomsScrollBarsMoveTheViewRightButtonResets) {
    const int32_t id = open(driver);
    drawSample(driver);
    GraphWindow* w = window(id);
    w->parentWidget()->resize(600, 500);
    QWidget* surface = w->viewport();
    const QSize size = surface->size();
    const GraphRect client{0, 0, size.width(), size.height()};
    const QPoint a(size.width() / 4, size.height() / 4), b(size.width() * 3 / 4, size.height() * 3 / 4);
    const QImage before = shown(id);

    drag(surface, a, b);
    // Maps the dragged pixel rectangle, taken from the quarter and three-quarter points of the
    // viewport, through the default view into logical units. The result is the zoomed view the
    // window must now hold.
    const GraphRect zoomed =
        GraphView::mapRect(GraphView::defaultRect(), client, GraphRect{a.x(), a.y(), b.x(), b.y()});
    EXPECT_EQ(w->data()->view(), zoomed);
    EXPECT_TRUE(w->horizontalScrollBar()->isVisible());
    // The horizontal range is 10000 minus the view's width (left - right is negative), and the
    // slider value is the view's left. For a view from 2500 to 7500, the maximum is 5000 and the
    // value 2500. The vertical value counts down from 5000 to the view's top.
    EXPECT_EQ(w->horizontalScrollBar()->maximum(), zoomed.left - zoomed.right + 10000);
    EXPECT_EQ(w->horizontalScrollBar()->value(), zoomed.left);
    EXPECT_EQ(w->verticalScrollBar()->value(), 5000 - zoomed.top);
    EXPECT_NE(shown(id), before);

    // A page to the right moves the view by a tenth of the range.
    const int range = w->horizontalScrollBar()->maximum();
    // A page step moves both edges by a tenth of the range, so a range of 5000 shifts the view by
    // 500. The single step below moves the top by a thirtieth of the vertical range.
    w->horizontalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(w->data()->view().left, zoomed.left + range / 10);
    EXPECT_EQ(w->data()->view().right, zoomed.right + range / 10);
    EXPECT_EQ(w->horizontalScrollBar()->value(), zoomed.left + range / 10);
    w->verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
    const int vRange = w->verticalScrollBar()->maximum();
    EXPECT_EQ(w->data()->view().top, zoomed.top + vRange / 30);

    // A click without movement zooms nothing.
    const GraphRect view = w->data()->view();
    sendMouse(surface, QEvent::MouseButtonPress, a, Qt::LeftButton);
    sendMouse(surface, QEvent::MouseButtonRelease, a, Qt::LeftButton);
    EXPECT_EQ(w->data()->view(), view);

    // A right-button press alone restores the default view, hides the scroll bars and brings back
    // the pixels shown before the zoom.
    sendMouse(surface, QEvent::MouseButtonPress, a, Qt::RightButton);
    EXPECT_EQ(w->data()->view(), GraphView::defaultRect());
    EXPECT_FALSE(w->horizontalScrollBar()->isVisible());
    EXPECT_EQ(shown(id), before);
}

TEST_F(GraphWindowFixture, CopyPutsTheFirstPictureAndAnImageOnTheClipboard) {
    const int32_t id = open(driver);
    drawSample(driver);
    GraphWindow* w = window(id);
    drag(w->viewport(), QPoint(10, 10), QPoint(100, 80));
    ASSERT_NE(w->data()->view(), GraphView::defaultRect());
    // copy returns 0 on success. It puts the first picture's bytes on the clipboard under
    // image/x-wmf, and an image equal to what the window shows once its zoom is reset.
    EXPECT_EQ(QtGraphWindows::copy(id), 0);
    EXPECT_EQ(w->data()->view(), GraphView::defaultRect());  // Copy resets a zoom
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(mime, nullptr);
    ASSERT_TRUE(mime->hasFormat("image/x-wmf"));
    const QByteArray wmf = mime->data("image/x-wmf");
    const std::vector<uint8_t> picture = w->data()->pictures().front().bytes();
    EXPECT_EQ(std::vector<uint8_t>(wmf.begin(), wmf.end()), picture);
    ASSERT_TRUE(mime->hasImage());
    const QImage image = qvariant_cast<QImage>(mime->imageData()).convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(image, shown(id));
}

TEST_F(GraphWindowFixture, PrintsToThePdfFileTheProfileNames) {
    // Needs pdftoppm to rasterise the PDF; the test is skipped without it. ConfigHome keeps the
    // profile writes away from the user's real configuration.
    if (access("/usr/bin/pdftoppm", X_OK) != 0) GTEST_SKIP() << "pdftoppm (poppler-utils) is not installed";
    ConfigHome home;
    const int32_t id = open(driver);
    drawSample(driver);
    // Without a device entry nothing is printed.
    EXPECT_EQ(QtGraphWindows::print(id), 1);
    const std::string pdf = home.dir + "/plot.pdf";
    ASSERT_TRUE(numora::writeUserProfileString("windows", "device", "PDF,pdf," + pdf));
    ASSERT_EQ(QtGraphWindows::print(id), 0);
    const std::string prefix = home.dir + "/page";
    // Renders the single page at 20 dpi into prefix.png.
    ASSERT_EQ(runProgram({"/usr/bin/pdftoppm", "-r", "20", "-png", "-singlefile", pdf, prefix}), 0);
    QImage page(QString::fromStdString(prefix + ".png"));
    ASSERT_FALSE(page.isNull());
    page = page.convertToFormat(QImage::Format_RGB32);
    // The yellow triangle fills much of the page; the rest is white.
    int yellow = 0;
    for (int yy = 0; yy < page.height(); ++yy)
        for (int xx = 0; xx < page.width(); ++xx) {
            const QColor c(page.pixel(xx, yy));
            // Thresholds rather than the exact yellow accept shades the PDF rasteriser mixes in.
            if (c.red() > 200 && c.green() > 200 && c.blue() < 100) ++yellow;
        }
    EXPECT_GT(yellow, page.width() * page.height() / 8);
    // An entry with a missing part does not print.
    ASSERT_TRUE(numora::writeUserProfileString("windows", "device", "PDF,pdf"));
    EXPECT_EQ(QtGraphWindows::print(id), 1);
}

namespace {

// Messages Qt writes while it is set, kept instead of printed.
std::vector<std::string>* caughtMessages = nullptr;
// While caughtMessages points at a vector, each Qt message's text is appended to it; otherwise
// messages are dropped. The type and the context are ignored.
void catchMessage(QtMsgType, const QMessageLogContext&, const QString& text) {
    if (caughtMessages != nullptr) caughtMessages->push_back(text.toStdString());
}

}  // namespace

// Printing draws everything before the page ends: polygons too thin to cover a pixel (which
// the screen sets as pixels) reach the page as the rest does, and no drawing call comes
// after the page has ended, so printing writes no warnings.
TEST_F(GraphWindowFixture, PrintingPutsEveryPolygonOnThePageBeforeItEnds) {
    if (access("/usr/bin/pdftoppm", X_OK) != 0) GTEST_SKIP() << "pdftoppm (poppler-utils) is not installed";
    ConfigHome home;
    const int32_t id = open(driver);
    // Forty blue slivers of no width across the page, then nothing else.
    op(driver, graph::opSetColor, 4);
    for (int k = 0; k < 40; ++k) {
        // All three points lie on the vertical line x = 0.5 + 0.35k, so each polygon has no area.
        // The 40 lines run from x 0.5 to 14.15 in page units.
        double px[3] = {0.5 + 0.35 * k, 0.5 + 0.35 * k, 0.5 + 0.35 * k}, py[3] = {2, 8, 5};
        driver.operation(graph::opPolygon + 3, px, py);
    }
    op(driver, graph::opEndPicture);
    const std::string pdf = home.dir + "/slivers.pdf";
    ASSERT_TRUE(numora::writeUserProfileString("windows", "device", "PDF,pdf," + pdf));
    std::vector<std::string> messages;
    caughtMessages = &messages;
    // The handler is installed only around the print call and restored right after. The pointer is
    // then cleared, so nothing writes into the local vector afterwards.
    const QtMessageHandler previous = qInstallMessageHandler(catchMessage);
    const int printed = QtGraphWindows::print(id);
    qInstallMessageHandler(previous);
    caughtMessages = nullptr;
    ASSERT_EQ(printed, 0);
    // The streamed front() is evaluated only when the expectation fails, that is, only when
    // messages is non-empty.
    EXPECT_TRUE(messages.empty()) << messages.front();
    const std::string prefix = home.dir + "/slivers";
    ASSERT_EQ(runProgram({"/usr/bin/pdftoppm", "-r", "60", "-png", "-singlefile", pdf, prefix}), 0);
    QImage page(QString::fromStdString(prefix + ".png"));
    ASSERT_FALSE(page.isNull());
    page = page.convertToFormat(QImage::Format_RGB32);
    // Each sliver is a blue line down the middle of the page: every one of them is there.
    std::vector<bool> columns(static_cast<size_t>(page.width()), false);
    for (int yy = 0; yy < page.height(); ++yy)
        for (int xx = 0; xx < page.width(); ++xx) {
            const QColor c(page.pixel(xx, yy));
            if (c.blue() > 150 && c.red() < 120 && c.green() < 120) columns[static_cast<size_t>(xx)] = true;
        }
    int lines = 0;
    // A marked column starts a new line only when the column to its left is unmarked, so a line
    // several pixels wide counts once. At 60 dpi, neighbouring slivers must fall into separate
    // columns for the total to reach 40.
    for (size_t xx = 0; xx < columns.size(); ++xx) lines += columns[xx] && (xx == 0 || !columns[xx - 1]);
    EXPECT_EQ(lines, 40);
}

TEST_F(GraphWindowFixture, NotifyMessage) {
    const unsigned m = numora::RegisteredMessages::registerMessage("uMsgNumoGrpCtrlNotify");
    const int32_t id = open(driver);
    op(driver, graph::opEndPicture);
    // With m as the message, a second value of m answers m. The values m + 4 and m - 1, another
    // message, or window id 0 all answer 0.
    EXPECT_EQ(QtGraphWindows::sendMessage(id, m, m, nullptr), m);
    EXPECT_EQ(QtGraphWindows::sendMessage(id, m, m + 4, nullptr), 0u);
    EXPECT_EQ(QtGraphWindows::sendMessage(id, m, m - 1, nullptr), 0u);
    EXPECT_EQ(QtGraphWindows::sendMessage(id, m + 1, m, nullptr), 0u);
    EXPECT_EQ(QtGraphWindows::sendMessage(0, m, m, nullptr), 0u);

    // Writing a window: an empty picture's file first, then one with the drawing.
    char templ[] = "/tmp/numora-meta-XXXXXX";
    const std::string dir = mkdtemp(templ);
    const std::string path = dir + "/NUMOMETA.WMF";
    auto readFile = [&] {
        std::ifstream in(path, std::ios::binary);
        return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    window(id)->data()->clear();
    // With m + 3 and a path, the window's picture is written to that file; after clear() the file
    // holds the recorder's empty picture.
    EXPECT_EQ(QtGraphWindows::sendMessage(id, m, m + 3, path.c_str()), 0u);
    EXPECT_EQ(readFile(), numora::WmfRecorder::emptyPicture());
    open(driver);
    drawSample(driver);
    const int32_t second = driver.currentWindow();
    EXPECT_EQ(QtGraphWindows::sendMessage(second, m, m + 3, path.c_str()), 0u);
    EXPECT_EQ(readFile(), window(second)->data()->pictures().front());
    // A file read back into a window is shown after its own pictures.
    EXPECT_EQ(window(id)->data()->addMetafile(path), 0);
    EXPECT_EQ(shown(id), shown(second));
    EXPECT_EQ(window(id)->data()->addMetafile(dir + "/missing.wmf"), 1);
    runProgram({"/bin/rm", "-rf", dir});
}

namespace {

int32_t hostWindow = 0;
// A graphWindow callback that writes hostWindow into out and returns it, so selecting a window
// picks the host widget. The program pointer and the two ints are not used.
int answerHost(QalixProgram*, int, int, void* out) {
    *static_cast<int32_t*>(out) = hostWindow;
    return hostWindow;
}

}  // namespace

TEST_F(GraphWindowFixture, DrawsIntoAHostWindowOfAnotherClass) {
    QWidget host;
    host.resize(300, 200);
    host.show();
    hostWindow = numora::WidgetIds::idOf(&host);
    ModuleApi api;
    api.graphWindow = answerHost;
    // A driver whose api answers with a plain QWidget's id draws into that widget instead of a
    // GraphWindow. Selecting reports the id back in x[0].
    GraphDriver hosted(QtGraphWindows::instance(), &api);
    double x[9] = {}, y[1] = {};
    hosted.operation(graph::opSelectWindow, x, y);
    EXPECT_EQ(x[0], hostWindow);
    drawSample(hosted);
    const QImage img = host.grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_GT(countColor(img, QColor(255, 255, 32)), 1000);
    // The host window zooms like a graph window.
    drag(&host, QPoint(10, 10), QPoint(150, 100));
    EXPECT_NE(GraphWindowData::find(hostWindow)->view(), GraphView::defaultRect());
}

TEST_F(GraphWindowFixture, CreateGraphWinMakesAChildWindow) {
    QWidget parent;
    parent.resize(400, 300);
    parent.show();
    // Takes the parent's id and a pixel rectangle, and the child lands exactly there. A parent id
    // of 0 yields no window, and the call returns 0.
    const int32_t id = QalixCreateGraphWin(numora::WidgetIds::idOf(&parent), 10, 20, 200, 100);
    ASSERT_NE(id, 0);
    GraphWindow* w = window(id);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->parentWidget(), &parent);
    EXPECT_EQ(w->geometry(), QRect(10, 20, 200, 100));
    EXPECT_NE(w->data(), nullptr);
    EXPECT_EQ(QalixCreateGraphWin(0, 0, 0, 10, 10), 0);
}

// A plot held over a large picture starts from it at about the picture's own cost once more
// (under a limit that leaves room for little more than one further copy it is drawn); where
// not even that much memory is to be had, the added plot fails as an allocation does and the
// window keeps showing its picture: a surface is never lost to a line drawn over it.
TEST_F(GraphWindowFixture, AHeldPlotOverALargePictureKeepsItUnderAMemoryLimit) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer maps its shadow beyond any address-space limit";
#else
    ModuleApi api;
    // Errors raised through this api are recorded, so lastRaised() tells whether the held plot
    // failed.
    api.raiseError = raiseLast;
    GraphDriver limited{QtGraphWindows::instance(), &api};
    const int32_t id = open(limited);
    ASSERT_NE(id, 0);
    // Some 48 MB of picture: tiny yellow polygons of 200 points each, all over the page.
    op(limited, graph::opSetColor, 5);
    double px[200], py[200];
    // 60000 polygons, each with 200 points on a circle of radius 0.04 page units, whose centres
    // step diagonally across the page.
    for (int k = 0; k < 60000; ++k) {
        const double x0 = 0.5 + 0.0002 * k, y0 = 1 + 0.00013 * k;
        for (int i = 0; i < 200; ++i)
            px[i] = x0 + 0.04 * std::cos(i * 0.0314), py[i] = y0 + 0.04 * std::sin(i * 0.0314);
        limited.operation(graph::opPolygon + 200, px, py);
    }
    op(limited, graph::opEndPicture);
    ASSERT_EQ(window(id)->data()->pictures().size(), 1u);
    const size_t large = window(id)->data()->pictures().front().size();
    ASSERT_GT(large, size_t(40) << 20);
    const int yellow = countColor(shown(id), QColor(255, 255, 32));
    ASSERT_GT(yellow, 100);
    struct Case {
        // room times the picture's size is the address-space limit passed to AddressSpaceLimit.
        // 0.5 leaves less than one more copy and 1.4 leaves room for one.
        double room;  // address space left, in pictures of that size
        bool drawn;
    } cases[] = {{0.5, false}, {1.4, true}};
    for (const Case& c : cases) {
        const numora::WmfPicture before = window(id)->data()->pictures().front();
        lastRaised() = 0;
        AddressSpaceLimit limit(static_cast<rlim_t>(c.room * double(before.size())));
        ASSERT_TRUE(limit.ok());
        // hold on; plot: the same window, kept, and a red line over it.
        double x[9] = {double(id), 1, 0, 0, 0, 4000, 4000, 0, 0}, y[1] = {};
        limited.operation(graph::opSelectWindow, x, y);
        op(limited, graph::opSetColor, 2);
        op(limited, graph::opMove, 0, 0);
        op(limited, graph::opDraw, 15, 10);
        op(limited, graph::opEndPicture);
        // The limit is lifted before the checks, so rendering shown() and the comparisons run
        // without it.
        limit.lift();
        ASSERT_EQ(x[0], double(id)) << c.room;
        const std::vector<numora::WmfPicture>& after = window(id)->data()->pictures();
        ASSERT_EQ(after.size(), 1u) << c.room;
        const QImage img = shown(id);
        EXPECT_GE(countColor(img, QColor(255, 255, 32)), yellow - 200) << c.room;
        if (c.drawn) {
            EXPECT_EQ(lastRaised(), 0) << c.room;
            // The new picture is the old one's records, then the line's.
            ASSERT_GT(after.front().size(), before.size()) << c.room;
            // Skips the 18-byte header and the 6-byte end record. The old records must reappear
            // unchanged, at the same offset, at the start of the new picture.
            EXPECT_TRUE(std::equal(before.begin() + 18, before.end() - 6, after.front().begin() + 18)) << c.room;
            EXPECT_GT(countColor(img, QColor(255, 0, 0)), 50) << c.room;
        } else {
            EXPECT_EQ(lastRaised(), errorOperationFailed) << c.room;
            // An equal data pointer means the window still holds the very same buffer after the
            // failed plot.
            EXPECT_EQ(after.front().data(), before.data()) << c.room;
            EXPECT_EQ(countColor(img, QColor(255, 0, 0)), 0) << c.room;
        }
    }
#endif
}

TEST_F(GraphWindowFixture, TheSixtyFifthWindowStaysBlank) {
    std::vector<std::unique_ptr<GraphWindow>> windows;
    GraphWindow* blank = nullptr;
    // Windows are created until one gets no data, at most tableSize + 1 times. The unique_ptrs
    // destroy every one of them when the test ends.
    for (int i = 0; i <= GraphWindowData::tableSize && blank == nullptr; ++i) {
        windows.push_back(std::make_unique<GraphWindow>());
        if (windows.back()->data() == nullptr) blank = windows.back().get();
    }
    ASSERT_NE(blank, nullptr);
    double x[9] = {double(blank->id()), 0, 0, 0, 0, 1000, 1000, 0, 0}, y[1] = {};
    driver.operation(graph::opSelectWindow, x, y);
    // Selecting a window without data starts no drawing, and drawing and ending the picture still
    // leave it without data.
    EXPECT_FALSE(driver.drawing(blank->id()));
    op(driver, graph::opDraw, 1, 1);
    op(driver, graph::opEndPicture);
    EXPECT_EQ(blank->data(), nullptr);
}

TEST_F(GraphWindowFixture, InputOnTheGuiThreadRunsItsOwnLoop) {
    const int32_t id = open(driver);
    drawSample(driver);
    QWidget* surface = window(id)->viewport();
    const QSize size = surface->size();
    // The queued press can only be delivered by an event loop that runs while opGetInput waits on
    // the GUI thread. It is a left press at the top-left pixel.
    QMetaObject::invokeMethod(
        surface, [surface] { sendMouse(surface, QEvent::MouseButtonPress, QPoint(0, 0), Qt::LeftButton); },
        Qt::QueuedConnection);
    double x[8] = {double(id), 0, 0, 1}, y[1] = {};
    driver.operation(graph::opGetInput, x, y);
    // With x[3] set to 1, the left button answers 1 and the top-left pixel reports 0 and 1.
    EXPECT_EQ(x[0], 1);
    EXPECT_DOUBLE_EQ(x[1], 0);
    EXPECT_DOUBLE_EQ(x[2], 1);
    // A key ends the wait with its code; the position comes back in page units.
    QMetaObject::invokeMethod(
        surface,
        [surface] {
            QKeyEvent key(QEvent::KeyPress, Qt::Key_Q, Qt::NoModifier, "q");
            QApplication::sendEvent(surface, &key);
        },
        Qt::QueuedConnection);
    // With k[3] at 0, a key answers its character code. The x position then lies within the page's
    // -0.125 to 15.125 units.
    double k[8] = {double(id), 0, 0, 0};
    driver.operation(graph::opGetInput, k, y);
    EXPECT_EQ(k[0], 'q');
    EXPECT_GE(k[1], -0.125);
    EXPECT_LE(k[1], 15.125);
    (void)size;
}

TEST_F(GraphWindowFixture, InputFromAnotherThreadWaitsOnTheWindowAndEndsWhenItCloses) {
    const int32_t id = open(driver);
    drawSample(driver);
    GraphWindow* w = window(id);
    QWidget* surface = w->viewport();
    const QPoint click(surface->width() / 2, surface->height() / 2);

    struct Result {
        double x[8] = {};
        std::atomic<bool> done{false};
    };
    auto waitOn = [&](Result& r) {
        // The thread captures r by reference, so each Result must outlive its thread; each thread
        // is joined before its Result goes out of scope. done is set by a call queued on qApp,
        // which pumpUntil runs on the main thread.
        return std::thread([&r, id, this] {
            r.x[0] = id;
            double y[1] = {};
            driver.operation(graph::opGetInput, r.x, y);
            QMetaObject::invokeMethod(
                qApp, [&r] { r.done = true; }, Qt::QueuedConnection);
        });
    };

    Result clicked;
    std::thread t1 = waitOn(clicked);
    // The click is sent only once the worker is really waiting; sent earlier, it would reach no
    // pending input.
    qttest::pumpUntil([&] { return w->data()->inputPending(); });
    sendMouse(surface, QEvent::MouseButtonPress, click, Qt::RightButton);
    qttest::pumpUntil([&] { return clicked.done.load(); });
    t1.join();
    EXPECT_EQ(clicked.x[0], 2);
    // A right press at the viewport's middle answers 2 and about (7.5, 5) in page units.
    EXPECT_NEAR(clicked.x[1], 7.5, 0.1);
    EXPECT_NEAR(clicked.x[2], 5, 0.1);

    Result closed;
    // The positions are preset to non-zero values, so the zeros after the window closes show the
    // wait really wrote them.
    closed.x[1] = closed.x[2] = 3;
    std::thread t2 = waitOn(closed);
    qttest::pumpUntil([&] { return w->data()->inputPending(); });
    // Deleting the subwindow frame destroys the window, which ends the pending wait with zeros.
    delete w->parentWidget();
    qttest::pumpUntil([&] { return closed.done.load(); });
    t2.join();
    EXPECT_EQ(closed.x[0], 0);
    EXPECT_EQ(closed.x[1], 0);
}
