// waveform_shots - takes pictures of the waveform editor for a person to look at: the main
// window with two waveform windows made from expressions, a selection dragged in one of
// them, and the clipboard, zoom and status windows along the bottom; then the same after a
// cut; the amplitude window of the first waveform in its place, with the output window
// showing a value the engine printed; the Edit and D&SP menus open; the DSP Mode Setup,
// Setup Download and Setup Upload dialogs; and the status window in X/Y mode with the
// widest readouts its numbers can give. scripts/screenshots.sh
// runs it on a virtual display. The session goes through the windows as a user's would:
// names and expressions typed into the program's dialogs, the selection dragged with the
// mouse, the cut on its key, the transform from the tool bar's button.
#include <QApplication>
#include <QEventLoop>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QToolButton>
#include <QLineEdit>
#include <QPixmap>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <stdlib.h>

#include <clocale>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <utility>
#include <string>

#include "common/desktop/AboutBox.h"
#include "common/desktop/InputDialog.h"
#include "platform/views/VMessageBox.h"
#include "waveform/WaveModel.h"
#include "waveform/views/DspStartupDialog.h"
#include "waveform/views/ExprInput.h"
#include "waveform/views/StatusView.h"
#include "waveform/views/TransferSetupDialog.h"
#include "waveform/views/WaveAppView.h"
#include "waveform/views/WaveWindows.h"
#include "waveform/views/WaveEditView.h"

namespace {

// Lets the windows draw what the session changed.
void settle(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

std::string reply;

// The main window with one of its menus open: the menu is a window of its own, so its
// picture is laid over the main window's where it shows.
bool menuShot(WaveAppView& view, WaveActions::Popup popup, const std::string& path) {
    QMenu* menu = view.actions()->popup(popup);
    const QRect item = view.menuBar()->actionGeometry(menu->menuAction());
    view.menuBar()->setActiveAction(menu->menuAction());
    settle(300);
    if (!menu->isVisible()) menu->popup(view.menuBar()->mapToGlobal(item.bottomLeft()));
    settle(300);
    QPixmap picture = view.grab();
    {
        QPainter p(&picture);
        p.drawPixmap(view.mapFromGlobal(menu->mapToGlobal(QPoint(0, 0))), menu->grab());
    }
    menu->hide();
    view.menuBar()->setActiveAction(nullptr);
    settle(100);
    return picture.save(QString::fromStdString(path));
}

}  // namespace

int main(int argc, char** argv) {
    // The editor writes its settings at exit: into a folder of its own here, never the
    // user's.
    char pattern[] = "/tmp/waveform-shots-XXXXXX";
    const std::string home = mkdtemp(pattern) != nullptr ? pattern : "/tmp";
    setenv("XDG_CONFIG_HOME", home.c_str(), 1);
    // An instrument catalogue, so the transfer set-up dialogs show what they list.
    std::filesystem::create_directories(home + "/numora");
    if (std::FILE* f = std::fopen((home + "/numora/waveform.cfg").c_str(), "wb")) {
        std::fputs(
            "[DownloadList]\nGeneric, GFCV, Manufacturer:, Instrument:, Channel:\n"
            "\tArbModel1, arb_dl, 0, 2047, 2048\n\t\tCH1, 1\n\t\tCH2, 2\n"
            "[UploadList]\nGeneric, GFCV\n\tScope1, scope_ul, 0, 2047, 2048\n\t\tCH1, 1\n",
            f);
        std::fclose(f);
    }
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    const std::string dir = argc > 1 ? argv[1] : ".";
    // No box may wait for a person here.
    numora::AboutBox::setModalHook([](const std::string&, const std::string&, int) {});
    DspStartupDialog::setHook([](DspStartupDialog& d) { d.okButton()->click(); });
    numora::VMessageBox::setHook([](const std::string& caption, const std::string& text) {
        std::fprintf(stderr, "waveform_shots: %s: %s\n", caption.c_str(), text.c_str());
    });
    numora::InputDialog::setHook([](const std::string&, const std::string&) { return std::optional(reply); });
    ExprInput::setHook([](ExprInput& d) {
        d.editLine()->setText(QString::fromLatin1(reply.c_str()));
        d.okButton()->click();
    });

    int failures = 0;
    {
        WaveModel model;
        WaveAppView view(model, QFontMetrics(QApplication::font()).height());
        if (!view.startupFlag()) return 1;
        // The frame takes nine tenths of the screen, as the editor always opens.
        view.showStartup();
        // No window manager runs on the virtual display: the window asks for the focus.
        view.activateWindow();
        if (!QTest::qWaitForWindowActive(&view))
            std::fprintf(stderr, "waveform_shots: the main window did not become active\n");
        settle(300);
        const struct {
            const char* name;
            const char* expression;
        } waves[] = {{"carrier", "0.8 * sin(2 * pi * (0:2047) / 256) .* exp(-(0:2047) / 1500)"},
                     {"steps", "0.6 * sign(sin(2 * pi * (0:2047) / 512)) + 0.1 * cos(2 * pi * (0:2047) / 64)"}};
        WaveEditView* views[2] = {};
        for (int k = 0; k < 2; ++k) {
            reply = waves[k].name;
            view.action("createCommand")->trigger();
            views[k] = view.windows()->findViewByName(waves[k].name);
            if (views[k] == nullptr) return 1;
            // The new window takes the focus through the window system.
            settle(200);
            reply = waves[k].expression;
            view.action("expressionCommand")->trigger();
        }
        view.action("tileCommand")->trigger();
        settle(200);
        // A selection dragged across the first waveform, which the status window reads out.
        view.windows()->activateView(views[0]);
        settle(100);
        QWidget* port = views[0]->viewport();
        const QSize s = port->size();
        const QPoint from(s.width() * 3 / 10, s.height() / 5), to(s.width() * 11 / 20, s.height() * 4 / 5);
        QTest::mousePress(port, Qt::LeftButton, {}, from);
        for (int k = 1; k <= 8; ++k) QTest::mouseMove(port, from + (to - from) * k / 8);
        QTest::mouseRelease(port, Qt::LeftButton, {}, to);
        settle(300);
        const std::string main = dir + "/waveform-main.png";
        if (!view.grab().save(QString::fromStdString(main))) ++failures;
        const std::string screen = dir + "/waveform-screen.png";
        QScreen* display = QGuiApplication::primaryScreen();
        if (display == nullptr || !display->grabWindow(0).save(QString::fromStdString(screen))) ++failures;
        // The selection cut: the clipboard window shows it.
        QTest::keyClick(views[0], Qt::Key_X, Qt::ControlModifier);
        settle(300);
        const std::string cut = dir + "/waveform-cut.png";
        if (!view.grab().save(QString::fromStdString(cut))) ++failures;
        // The first waveform's amplitude in its window's place, from the tool bar's time
        // button; the output window shows what the engine printed.
        view.windows()->activateView(views[0]);
        settle(100);
        view.actions()->toolButton(19)->click();
        settle(200);
        reply = "peak = max(carrier_A)";
        view.action("scriptCommand")->trigger();
        view.action("debugWindowCommand")->trigger();
        settle(300);
        const std::string transform = dir + "/waveform-transform.png";
        if (!view.grab().save(QString::fromStdString(transform))) ++failures;
        view.action("debugWindowCommand")->trigger();
        settle(100);
        const std::string editMenu = dir + "/waveform-menu-edit.png";
        const std::string dspMenu = dir + "/waveform-menu-dsp.png";
        if (!menuShot(view, WaveActions::editMenu, editMenu) || !menuShot(view, WaveActions::dspMenu, dspMenu))
            ++failures;
        // The set-up dialogs as they open, each pictured and cancelled.
        const std::string setupShot = dir + "/waveform-setup-dsp.png";
        DspStartupDialog::setHook([&](DspStartupDialog& d) {
            d.show();
            settle(300);
            if (!d.grab().save(QString::fromStdString(setupShot))) ++failures;
            d.reject();
        });
        view.action("setupWaveformsCommand")->trigger();
        for (const auto& [command, name] :
             {std::pair{"setupDownloadCommand", "download"}, std::pair{"setupUploadCommand", "upload"}}) {
            const std::string shot = dir + "/waveform-setup-" + name + ".png";
            TransferSetupDialog::setHook([&](TransferSetupDialog& d) {
                d.show();
                settle(300);
                if (!d.grab().save(QString::fromStdString(shot))) ++failures;
                d.reject();
            });
            view.action(command)->trigger();
        }
        TransferSetupDialog::setHook({});
        // X/Y mode, and the widest numbers in every readout of the status window.
        DspStartupDialog::setHook([](DspStartupDialog& d) {
            d.modeButton(0)->click();
            d.okButton()->click();
        });
        view.action("setupWaveformsCommand")->trigger();
        StatusView* status = view.statusView();
        status->setCursorX(-2147483647, -8.88888e-288);
        status->setCursorValue(-2.71781e-111);
        status->setSelection(2048, 1.23457e+100, -8.88888e-288);
        status->setSelectionDifference(-8.88888e+288);
        status->showSelectionReadouts();
        settle(300);
        const std::string statusShot = dir + "/waveform-status.png";
        if (!view.bottomFrame(status)->grab().save(QString::fromStdString(statusShot))) ++failures;
        std::printf("waveform_shots: wrote %s, %s, %s, %s, %s, %s, %s, %s, %s and %s\n", main.c_str(), screen.c_str(),
                    cut.c_str(), transform.c_str(), editMenu.c_str(), dspMenu.c_str(), setupShot.c_str(),
                    (dir + "/waveform-setup-download.png").c_str(), (dir + "/waveform-setup-upload.png").c_str(),
                    statusShot.c_str());
    }
    std::error_code ec;
    std::filesystem::remove_all(home, ec);
    return failures == 0 ? 0 : 1;
}
