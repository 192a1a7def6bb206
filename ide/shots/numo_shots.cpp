// numo_shots - takes pictures of the IDE after a short session with a plot,
// for a person to look at: the main window as it draws itself (menus and
// tool bar included), and the whole screen; then the debugger stopped inside
// a called function, with the Stack and Variables windows open (as they open,
// and placed side by side); the Output window showing matrices; the windows
// after Window > Cascade.
// scripts/screenshots.sh runs it on a virtual display. The
// session is typed into the Interactive window as a user would.
#include <QApplication>
#include <QEventLoop>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTableView>
#include <QTextBlock>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "common/desktop/AboutBox.h"
#include "common/desktop/OutputWindow.h"
#include "ide/Debugger.h"
#include "ide/IdeEngineHost.h"
#include "ide/InteractiveWindow.h"
#include "ide/ProgramWindow.h"
#include "ide/QalixView.h"
#include "ide/VarWindow.h"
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
    numora::VMessageBox::setHook(
        [](const std::string&, const std::string& text) { std::fprintf(stderr, "numo_shots: %s\n", text.c_str()); });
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

    // The debugger: a breakpoint on the program's call, then a step into the
    // function file, where the picture is taken with the call in the Stack
    // window and the function's local in the Variables window.
    char pattern[] = "/tmp/numo-shots-XXXXXX";
    const std::string work = mkdtemp(pattern) != nullptr ? pattern : "/tmp";
    const std::string program = work + "/demo.m";
    std::ofstream(program) << "n = 5;\nf = fact(n);\ndisp(f)\n";
    std::ofstream(work + "/fact.m") << "function y = fact(n)\n% fact(n): n factorial\ny = prod(1:n);\n";
    view.session()->runScript("_NUMOPATH = '" + work + "';");
    if (!view.debugger()->state().debuggerOn) view.debugger()->toggleDebugger();
    view.debugger()->loadProgramFile(program, false);
    numora::ProgramWindow* p = view.program();
    p->setCaret(p->document()->findBlockByNumber(1).position());
    view.debugger()->setBreakpoint();
    p->setCaret(0);
    const std::string debugger = dir + "/numo-debugger.png";
    const std::string opened = dir + "/numo-windows-open.png";
    int stage = 0;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!view.debugger()->state().hold) return;
        if (stage == 0) {
            stage = 1;
            view.debugger()->traceInto();
        } else if (stage == 1 && view.debugger()->callFrames().count() > 0) {
            stage = 2;
            view.debugger()->showStackWindow();
            view.debugger()->showVariablesWindow();
            // As they open by themselves, each at its share of the client area.
            settle(200);
            if (!view.grab().save(QString::fromStdString(opened))) ++failures;
            // The Stack and Variables windows side by side under the Program
            // window, the Variables window showing the function's local n; the
            // Breakpoints window the hit opened clear of the Program window.
            const QSize area = view.mdiArea()->viewport()->size();
            const int half = area.width() / 2, top = area.height() / 2;
            view.stackFrame()->setGeometry(0, top, half, area.height() - top);
            view.variablesFrame()->setGeometry(half, top, area.width() - half, area.height() - top);
            view.breakpointsFrame()->setGeometry(half, 0, area.width() - half, top / 2);
            numora::VarWindow* vars = view.variables();
            const auto local = vars->namesList()->findItems(QStringLiteral("n"), Qt::MatchExactly);
            if (local.size() == 1)
                vars->namesList()->setCurrentItem(local.front());
            else
                ++failures;
            vars->table()->setCurrentIndex(vars->table()->model()->index(0, 0));
            settle(300);
            if (!view.grab().save(QString::fromStdString(debugger))) ++failures;
            view.debugger()->continueProgram();
        }
    });
    poll.start(20);
    view.debugger()->runProgram();
    poll.stop();
    if (stage != 2) ++failures;
    std::printf("numo_shots: wrote %s and %s\n", opened.c_str(), debugger.c_str());

    // The Output window alone, with matrices of mixed magnitudes and signs in two formats.
    view.output()->clearText();
    auto* outputFrame = qobject_cast<QMdiSubWindow*>(view.output()->parentWidget());
    if (outputFrame == nullptr) return 1;
    outputFrame->showMaximized();
    const char* values[] = {"g = [1 1e6]",
                            "q = [1/3 2; -1e-5 1e6]",
                            "m = [1 100; 10000 2; -3 45]",
                            "format short e",
                            "q",
                            "z = [1+2j -3.5-400j; 1e6-1e-5j 2]",
                            "format"};
    for (const char* line : values) {
        QTest::keyClicks(view.interactive(), line);
        QTest::keyClick(view.interactive(), Qt::Key_Return);
        settle(50);
    }
    settle(300);
    const std::string output = dir + "/numo-output.png";
    if (!outputFrame->grab().save(QString::fromStdString(output))) ++failures;
    std::printf("numo_shots: wrote %s\n", output.c_str());

    // Window > Cascade over the open windows.
    outputFrame->showNormal();
    view.cascade();
    settle(200);
    const std::string cascade = dir + "/numo-cascade.png";
    if (!view.grab().save(QString::fromStdString(cascade))) ++failures;
    std::printf("numo_shots: wrote %s\n", cascade.c_str());
    return failures == 0 ? 0 : 1;
}
