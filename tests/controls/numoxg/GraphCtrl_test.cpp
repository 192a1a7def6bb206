// The graph control in a container: its graph window, made as its child and
// kept covering it through every resize, the square it keeps, the engine
// drawing into the window the container names, and Copy, Print and Write
// passed on to the window; a window that went away is never named again.
#include <gtest/gtest.h>

#include <unistd.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <filesystem>

#include "controls/numoxg/GraphControlFixture.h"
#include "engine/graphics/RecordingContext.h"
#include "platform/automation/AutoArray.h"
#include "platform/automation/AutoType.h"
#include "platform/automation/AutoVariant.h"
#include "platform/gdi/WmfPlayer.h"
#include "platform/system/ProfileLocation.h"
#include "support/controls/OutsideProgram.h"

namespace fs = std::filesystem;
using controltest::fileBytes;

namespace {

// What a metafile file draws, call by call (empty when it is not a whole metafile).
RecordingContext drawnIn(const std::string& path) {
    const std::vector<unsigned char> bytes = fileBytes(path);
    RecordingContext drawn;
    if (!numora::WmfPlayer::play(std::vector<uint8_t>(bytes.begin(), bytes.end()), drawn)) drawn.calls.clear();
    return drawn;
}

}  // namespace

TEST_F(GraphControlFixture, MakesItsGraphWindowOnceItsWindowExists) {
    // Not yet shown, in a container being designed: no window, no handle.
    running = false;
    QString error;
    std::unique_ptr<numora::AutomationControl> hidden(
        numora::ControlRegistry::createControl(progId, form.get(), this, {}, &error));
    ASSERT_NE(hidden, nullptr);
    EXPECT_EQ(hidden->size(), QSize(28, 28));
    EXPECT_EQ(handleOf(hidden.get()), 0);
    EXPECT_EQ(call(hidden.get(), "Copy").value, 0);
    hidden->show();
    ASSERT_NE(handleOf(hidden.get()), 0);
    EXPECT_EQ(graphWindowOf(hidden.get())->parentWidget(), hidden.get());
    EXPECT_EQ(graphWindowOf(hidden.get())->geometry(), hidden->rect());
    // A running container's control has its window as soon as it has its site.
    running = true;
    std::unique_ptr<numora::AutomationControl> sited(
        numora::ControlRegistry::createControl(progId, form.get(), this, {}, &error));
    const int32_t h = handleOf(sited.get());
    ASSERT_NE(h, 0);
    EXPECT_NE(h, handleOf(hidden.get()));
    EXPECT_EQ(graphWindowOf(sited.get())->windowTitle(), "Numora Graph");
    sited->show();
    EXPECT_EQ(handleOf(sited.get()), h);  // made once
}

TEST_F(GraphControlFixture, KeepsASquareThatTheGraphWindowCovers) {
    numora::AutomationControl* c = place(QRect(10, 10, 100, 100));
    ASSERT_NE(c, nullptr);
    QWidget* graph = graphWindowOf(c);
    ASSERT_NE(graph, nullptr);
    const struct {
        QSize proposed, taken;
    } cases[] = {{{200, 120}, {120, 120}}, {{50, 300}, {50, 50}}, {{90, 90}, {90, 90}}, {{0, 40}, {0, 0}}};
    for (const auto& k : cases) {
        c->resize(k.proposed);
        EXPECT_EQ(c->size(), k.taken) << k.proposed.width() << " x " << k.proposed.height();
        EXPECT_EQ(graph->geometry(), QRect(QPoint(0, 0), k.taken));
    }
    c->setGeometry(20, 30, 300, 160);
    EXPECT_EQ(c->geometry(), QRect(20, 30, 160, 160));
    EXPECT_EQ(graph->geometry(), c->rect());
}

TEST_F(GraphControlFixture, TheEngineDrawsIntoTheWindowTheContainerNames) {
    numora::AutomationControl* a = place(QRect(0, 0, 200, 200));
    numora::AutomationControl* b = place(QRect(210, 0, 200, 200));
    answers = {handleOf(a), handleOf(b)};
    ASSERT_EQ(run("plot(1:10)\ncontour([1 2 3; 2 3 4; 3 4 5])\n"), 0);
    EXPECT_EQ(slotsAsked, (std::vector<int>{0, 1}));
    const fs::path dir = config.path();
    ASSERT_EQ(call(a, "Write", {QString::fromStdString(dir / "a.wmf"), 0}).value, 0);
    ASSERT_EQ(call(b, "Write", {QString::fromStdString(dir / "b.wmf"), QVariant()}).value, 0);
    const RecordingContext plot = drawnIn(dir / "a.wmf"), contour = drawnIn(dir / "b.wmf");
    EXPECT_GT(plot.only("polyline").size(), 5u);
    EXPECT_GT(contour.only("polyline").size(), 5u);
    EXPECT_NE(plot.calls, contour.calls);
    // What the window shows is what Write wrote: some of the plot's colour is on screen.
    const QImage shown = graphWindowOf(a)->grab().toImage();
    int coloured = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) {
            const QColor px = shown.pixelColor(x, y);
            coloured += px != Qt::white && px != Qt::black;
        }
    EXPECT_GT(coloured, 20);
}

TEST_F(GraphControlFixture, CopyPrintAndWriteReachTheGraphWindow) {
    numora::AutomationControl* c = place(QRect(0, 0, 160, 160));
    answers = {handleOf(c)};
    ASSERT_EQ(run("plot([1 3 2 4])\n"), 0);
    const fs::path dir = config.path();

    QGuiApplication::clipboard()->clear();
    EXPECT_EQ(call(c, "Copy").value, 0);
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(mime, nullptr);
    EXPECT_TRUE(mime->hasFormat("image/x-wmf"));

    // Print goes to the printer of the user's profile (a PDF file here), whatever Option is.
    const std::string pdf = dir / "plot.pdf";
    ASSERT_TRUE(numora::writeUserProfileString("windows", "device", "PDF,pdf," + pdf));
    EXPECT_EQ(call(c, "Print", {QVariant::fromValue(numora::AutoArray())}).value, 0);
    EXPECT_GT(fileBytes(pdf).size(), 100u);

    // Write: the window's pictures as a metafile that an independent reader converts.
    const std::string wmf = dir / "plot.wmf";
    EXPECT_EQ(call(c, "Write", {QString::fromStdString(wmf), "any option"}).value, 0);
    EXPECT_FALSE(drawnIn(wmf).only("polyline").empty());
    if (access("/usr/bin/wmf2svg", X_OK) != 0) GTEST_SKIP() << "wmf2svg (libwmf-bin) is not installed";
    const std::string svg = dir / "plot.svg";
    ASSERT_EQ(controltest::runOutsideProgram({"/usr/bin/wmf2svg", "-o", svg, wmf}), 0);
    EXPECT_GT(fileBytes(svg).size(), 200u);
}

TEST_F(GraphControlFixture, AFileNameWriteCannotPassOnWholeIsRefused) {
    numora::AutomationControl* c = place(QRect(0, 0, 100, 100));
    answers = {handleOf(c)};
    ASSERT_EQ(run("plot(1:3)\n"), 0);
    // 499 characters are written to exactly that file: a path of folders 99 long.
    fs::path longest = config.path();
    while (longest.string().size() < 499 - 100) longest /= std::string(99, 'd');
    fs::create_directories(longest);
    longest /= std::string(499 - longest.string().size() - 1, 'f');
    ASSERT_EQ(longest.string().size(), 499u);
    EXPECT_EQ(call(c, "Write", {QString::fromStdString(longest), 0}).value, 0);
    EXPECT_TRUE(fs::exists(longest));
    // One more character, a name that is no text, a NUL inside, a character that has no
    // 8-bit code: the type mismatch, and no file (not even one under a cut name).
    const fs::path cut = longest.string().substr(0, 498);
    const QString tooLong = QString::fromStdString(longest.string()) + 'x';
    const QString withNul = QString::fromStdString(config.path() + "/a") + QChar(0) + "b";
    const QString wide = QString::fromStdString(config.path() + "/") + QChar(0x263A);
    const QVariant array = numora::AutoVariant::fromArray(numora::AutoArray::create(numora::AutoType::Text, {{0, 1}}));
    for (const QVariant& name :
         {QVariant(tooLong), array, QVariant(withNul), QVariant(wide), numora::AutoVariant::null()}) {
        const numora::DispatchResult r = call(c, "Write", {name, 0});
        EXPECT_EQ(r.error.code(), 1001u);
        EXPECT_EQ(r.error.description(), "Type Mismatch in Parameter");
    }
    EXPECT_FALSE(fs::exists(cut));
    EXPECT_FALSE(fs::exists(config.path() + "/a"));
}

TEST_F(GraphControlFixture, AWindowThatWentAwayIsNeverNamedAgain) {
    numora::AutomationControl* kept = place(QRect(0, 0, 100, 100));
    numora::AutomationControl* lost = place(QRect(110, 0, 100, 100));
    const int32_t old = handleOf(lost);
    answers = {handleOf(kept), old};
    ASSERT_EQ(run("plot(1:3)\nplot(3:-1:1)\n"), 0);
    // gwinit lets go of the windows past the first slot but leaves them with their controls.
    ASSERT_EQ(run("gwinit(1)\n"), 0);
    ASSERT_NE(numora::WidgetIds::widget(old), nullptr);
    EXPECT_EQ(handleOf(lost), old);
    // The second control's window goes away under it.
    delete numora::WidgetIds::widget(old);
    ASSERT_EQ(numora::WidgetIds::widget(old), nullptr);
    EXPECT_EQ(handleOf(lost), 0);
    const std::string wmf = config.path() + "/lost.wmf";
    EXPECT_EQ(call(lost, "Write", {QString::fromStdString(wmf), 0}).value, 0);
    EXPECT_EQ(call(lost, "Copy").value, 0);
    EXPECT_EQ(call(lost, "Print", {0}).value, 0);
    EXPECT_FALSE(fs::exists(wmf));
    // New windows get new ids: the old one names nothing, and the control made none.
    numora::AutomationControl* fresh = place(QRect(220, 0, 100, 100));
    EXPECT_NE(handleOf(fresh), old);
    lost->resize(120, 120);
    EXPECT_EQ(handleOf(lost), 0);
    EXPECT_TRUE(lost->findChildren<QWidget*>().isEmpty());
    // An engine still told the old id draws nothing anywhere and goes on.
    answers = {old};
    EXPECT_EQ(run("gwinit(8)\nplot(1:4)\n"), 0);
    EXPECT_EQ(numora::WidgetIds::widget(old), nullptr);
}
