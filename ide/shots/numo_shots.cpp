// numo_shots - takes pictures of the IDE after a short session with a plot,
// for a person to look at: the main window as it draws itself (menus and
// tool bar included), and the
// whole screen. scripts/screenshots.sh runs it on a virtual display. The
// session is typed into the Interactive window as a user would.
#include <QApplication>
#include <QEventLoop>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <clocale>
#include <cstdio>
#include <string>

#include "common/desktop/AboutBox.h"
#include "ide/InteractiveWindow.h"
#include "ide/QalixView.h"
#include "platform/views/VMessageBox.h"

namespace {

// Lets the windows draw what the session changed.
void settle(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    const std::string dir = argc > 1 ? argv[1] : ".";
    // No box may wait for a person here.
    numora::AboutBox::setModalHook([](const std::string&, const std::string&, int) {});
    numora::VMessageBox::setHook([](const std::string&, const std::string& text) {
        std::fprintf(stderr, "numo_shots: %s\n", text.c_str());
    });
    numora::QalixView view;
    view.resize(1000, 700);
    view.show();
    settle(300);
    const char* session[] = {"x = 0:0.1:6.3;", "y = sin(x);", "plot(x, y)", "m = [1 2; 3 4]"};
    for (const char* line : session) {
        QTest::keyClicks(view.interactive(), line);
        QTest::keyClick(view.interactive(), Qt::Key_Return);
        settle(100);
    }
    settle(500);
    int failures = 0;
    const std::string main = dir + "/numo-main.png";
    if (!view.grab().save(QString::fromStdString(main))) ++failures;
    const std::string screen = dir + "/numo-screen.png";
    QScreen* s = QGuiApplication::primaryScreen();
    if (s == nullptr || !s->grabWindow(0).save(QString::fromStdString(screen))) ++failures;
    std::printf("numo_shots: wrote %s and %s\n", main.c_str(), screen.c_str());
    return failures == 0 ? 0 : 1;
}
