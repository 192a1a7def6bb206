// The sample container's demonstration, as a person runs it: the preset script
// run from the command window, its timed pause counted down in the pause
// window, its pause until OK answered there, its plots drawn into the graph
// controls the container names by slot (and the frame of the main form), its
// input answered, then the variables listed, read and sent back. The pictures
// are checked as metafiles (what the graph windows hold) and kept as PNG
// files for a person to look at. The program also runs under the sanitizers
// (test_sample in the sanitizer tree, test_sample_tsan under ThreadSanitizer).
#include <gtest/gtest.h>

#include <unistd.h>

#include <QGroupBox>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QTimer>
#include <filesystem>
#include <set>

#include "engine/graphics/RecordingContext.h"
#include "engine/graphics/ScreenshotFolder.h"
#include "platform/automation/Dispatch.h"
#include "platform/gdi/WmfPlayer.h"
#include "platform/system/RegisteredMessages.h"
#include "platform/system/WindowMessages.h"
#include "platform/views/WidgetIds.h"
#include "sample/ErrorIndicator.h"
#include "sample/GraphForm.h"
#include "sample/InputForm.h"
#include "sample/PauseForm.h"
#include "sample/SampleFixture.h"
#include "support/controls/OutsideProgram.h"

namespace fs = std::filesystem;

namespace {

// What a metafile file draws, call by call (nothing when it is not a whole metafile).
RecordingContext drawnIn(const fs::path& file) {
    const std::vector<unsigned char> bytes = controltest::fileBytes(file);
    RecordingContext drawn;
    if (!numora::WmfPlayer::play(std::vector<uint8_t>(bytes.begin(), bytes.end()), drawn)) drawn.calls.clear();
    return drawn;
}

int colouredPixels(const QImage& image) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            n += c.saturation() > 80;
        }
    return n;
}

}  // namespace

TEST_F(SampleFixture, TheDemonstrationRunsFromTheCommandWindow) {
    ASSERT_EQ(child<QPlainTextEdit>("CmdText")->toPlainText(),
              QString::fromLatin1(sample::NumoraX1Form::demonstrationScript));
    // The timed pause counts down in the pause window while the forms keep working;
    // the pause until OK is a modal pause window, answered with OK.
    std::set<QString> counted;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (form->pauseForm()->isVisible()) counted.insert(form->pauseForm()->secondsText());
    });
    watch.start(20);
    int modalPauses = 0;
    answer = [&](QDialog& d) {
        EXPECT_EQ(d.objectName(), "Pause");
        EXPECT_EQ(form->pauseForm()->secondsText(), "");
        ++modalPauses;
        form->pauseForm()->stopAction()->trigger();
        return int(QDialog::Accepted);
    };
    const int before = count(calcDone);
    const int errorsBefore = count(appError);
    press("RunButton");
    waitForRuns(before + 1);
    watch.stop();
    // The input at the end was answered (with nothing) without a window: the run ended well.
    EXPECT_EQ(count(appError), errorsBefore) << output().toStdString();
    EXPECT_EQ(child<sample::ErrorIndicator>("NumoErr")->color(), QColor(0, 255, 0));
    EXPECT_EQ(modalPauses, 1);
    EXPECT_TRUE(counted.count("3 sec") || counted.count("2 sec")) << counted.size();
    EXPECT_TRUE(counted.count("1 sec"));
    EXPECT_FALSE(form->pauseForm()->isVisible());
    EXPECT_FALSE(form->inputForm()->isVisible());
    EXPECT_NE(output().indexOf("z ="), -1) << output().toStdString();

    // Slots 0 to 3 asked for windows: the second form's graph, this form's lower and
    // upper graphs, and the frame.
    std::vector<int> slotsAsked;
    for (const auto& e : named("GraphCallback")) slotsAsked.push_back(e.args.value(1).toInt());
    EXPECT_EQ(slotsAsked, (std::vector<int>{0, 1, 2, 3}));
    const fs::path dir = config.path();
    struct Drawn {
        numora::AutomationControl* control;
        const char* file;
    };
    auto* other = form->graphForm()->findChild<numora::AutomationControl*>("NumoGraph1");
    auto* upper = form->findChild<numora::AutomationControl*>("NumoGraph1", Qt::FindDirectChildrenOnly);
    auto* lower = form->findChild<numora::AutomationControl*>("NumoGraph2");
    ASSERT_TRUE(other != nullptr && upper != nullptr && lower != nullptr);
    std::vector<RecordingContext> pictures;
    for (const Drawn& d : {Drawn{other, "mesh.wmf"}, Drawn{lower, "plotz.wmf"}, Drawn{upper, "plotx.wmf"}}) {
        EXPECT_EQ(numora::Dispatch::call(d.control, "Write", {QString::fromStdString(dir / d.file), 0}).value, 0);
        pictures.push_back(drawnIn(dir / d.file));
    }
    // The frame holds the contour; it answers the notify message as a graph window does.
    const unsigned m = numora::RegisteredMessages::registerMessage("uMsgNumoGrpCtrlNotify");
    const std::string contourFile = dir / "contour.wmf";
    numora::WindowMessages::send(numora::WidgetIds::idOf(child<QGroupBox>("GrpWin")), m, m + 3,
                                 reinterpret_cast<intptr_t>(contourFile.c_str()));
    pictures.push_back(drawnIn(contourFile));
    // The mesh: many short lines of its grid; plot(z): ten lines; plot(x): one line;
    // the contour: its levels.
    for (const RecordingContext& p : pictures) EXPECT_GT(p.only("polyline").size(), 8u);
    EXPECT_GT(pictures[0].only("polyline").size(), pictures[2].only("polyline").size());
    EXPECT_GT(pictures[1].only("polyline").size(), pictures[2].only("polyline").size());
    for (std::size_t i = 0; i < pictures.size(); ++i)
        for (std::size_t j = i + 1; j < pictures.size(); ++j) EXPECT_NE(pictures[i].calls, pictures[j].calls);
    // What the windows show: pictures in colour, kept for a person to look at.
    const QImage mainShot = form->grab().toImage(), otherShot = form->graphForm()->grab().toImage();
    mainShot.save(QString::fromStdString(screenshotFolder() / "sample-main.png"));
    otherShot.save(QString::fromStdString(screenshotFolder() / "sample-graph-form.png"));
    // On a (virtual) display, the two forms on the screen too, the second one in front.
    if (QGuiApplication::platformName() != QLatin1String("offscreen"))
        if (QScreen* screen = QGuiApplication::primaryScreen()) {
            form->graphForm()->raise();
            QCoreApplication::processEvents();
            screen->grabWindow(0).save(QString::fromStdString(screenshotFolder() / "sample-screen.png"));
        }
    for (QWidget* w : {static_cast<QWidget*>(other), static_cast<QWidget*>(lower), static_cast<QWidget*>(upper),
                       static_cast<QWidget*>(child<QGroupBox>("GrpWin"))})
        EXPECT_GT(colouredPixels(w->grab().toImage()), 50) << w->objectName().toStdString();
    if (access("/usr/bin/wmf2svg", X_OK) == 0) {
        for (const char* f : {"mesh", "contour"})
            EXPECT_EQ(controltest::runOutsideProgram(
                          {"/usr/bin/wmf2svg", "-o", dir / (std::string(f) + ".svg"), dir / (std::string(f) + ".wmf")}),
                      0)
                << f;
    }

    // Who lists the variables; GetVar shows one; SetVar sends the 22 values back.
    press("ListVars");
    for (const char* name : {"x", "y", "z"}) EXPECT_TRUE(listed().contains(name)) << name;
    select("z");
    press("GetVar");
    QStringList lines = output().split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 11);
    EXPECT_EQ(lines[0], "z = ");
    EXPECT_EQ(lines[3], "  3  6  9  12  15  18  21  24  27  30  ");
    child<QLineEdit>("VarToSet")->setText("w");
    press("SetVar");
    press("ListVars");
    select("w");
    press("GetVar");
    lines = output().split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 23);
    EXPECT_EQ(lines[0], "w = ");
    EXPECT_EQ(lines[1], "  0  ");
    EXPECT_EQ(lines[22], "  21  ");
}
