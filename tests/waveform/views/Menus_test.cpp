// The waveform editor's menus, keys, tool bar and status panes: every item where it
// belongs with its label, key and help text, and every command enabled or greyed as its
// rule says in each state a user meets (no waveform, one, a selection, an edit that left
// a size no transform takes, a command running).
#include <QAction>
#include <QApplication>
#include <QMouseEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>

#include "WaveRig.h"
#include "waveform/views/WaveWindows.h"
#include "support/qt/QtTestApplication.h"
#include "waveform/WaveUtilities.h"
#include "waveform/views/WaveActions.h"
#include "waveform/views/WaveEditView.h"

using namespace wavetest;

namespace {

using A = WaveActions;

// Commands by name: the object name of their actions.
std::string commandName(const QAction* a) { return a->objectName().toStdString(); }

// The items of a popup: labels in order ("" for a separator).
std::vector<std::string> labelsOf(const QMenu* menu) {
    std::vector<std::string> labels;
    for (const QAction* a : menu->actions()) labels.push_back(a->isSeparator() ? "" : a->text().toStdString());
    return labels;
}

// Which commands are enabled in each state: no waveform; one of 2048 samples; a
// selection copied; the selection cut; a waveform of 100 samples active; a command
// running.
struct Rule {
    const char* command;
    const char* enabled;
};

const Rule rules[] = {
    {"newCommand", "TTTTTF"},
    {"openCommand", "TTTTTF"},
    {"saveCommand", "TTTTTF"},
    {"saveAsCommand", "TTTTTF"},
    {"loadCommand", "TTTTTF"},
    {"scriptCommand", "TTTTTF"},
    {"exitCommand", "TTTTTT"},
    {"undoCommand", "FFFTFF"},
    {"redoCommand", "FFFFFF"},
    {"cutCommand", "FTTTTF"},
    {"copyCommand", "FTTTTF"},
    {"pasteCommand", "FFTTTF"},
    {"deleteCommand", "FTTTTF"},
    {"selectAllCommand", "FTTTTF"},
    {"freehandCommand", "FTTTTF"},
    {"lineCommand", "FTTTTF"},
    {"curveCommand", "FTTTTF"},
    {"createCommand", "TTTTTF"},
    {"deleteWaveformCommand", "FTTTTF"},
    {"viewCommand", "TTTTTF"},
    {"expressionCommand", "FTTTTF"},
    {"zoomInCommand", "FTTTTF"},
    {"zoomOutCommand", "FFFFFF"},
    {"timeCommand", "FTTTTF"},
    {"realPartCommand", "FTTTFF"},
    {"imaginaryPartCommand", "FTTTFF"},
    {"amplitudeCommand", "FTTTFF"},
    {"phaseCommand", "FTTTFF"},
    {"librarySelectCommand", "FTTTTF"},
    {"libraryAddCommand", "TTTTTF"},
    {"libraryDeleteCommand", "TTTTTF"},
    {"uploadCommand", "FTTTTF"},
    {"downloadCommand", "FTTTTF"},
    {"setupWaveformsCommand", "TTTTTF"},
    {"setupUploadCommand", "TTTTTF"},
    {"setupDownloadCommand", "TTTTTF"},
    {"loadSetupCommand", "TTTTTF"},
    {"saveSetupCommand", "TTTTTF"},
    {"cascadeCommand", "FTTTTT"},
    {"tileCommand", "FTTTTT"},
    {"statusWindowCommand", "TTTTTT"},
    {"clipboardWindowCommand", "TTTTTT"},
    {"zoomWindowCommand", "TTTTTT"},
    {"debugWindowCommand", "TTTTTT"},
    {"statusLineCommand", "TTTTTT"},
    {"toolBarCommand", "TTTTTT"},
    {"aboutCommand", "TTTTTT"},
    {"memoryCommand", "TTTTTT"},
    {"toolSaveCommand", "FTTTTF"},
    {"dspToolCommand", "FTTTFF"},
    {"stopCommand", "FFFFFT"},
};

}  // namespace

TEST_F(WaveRig, MenusHoldEveryItemWithItsLabelAndKey) {
    const QList<QAction*> bar = app->menuBar()->actions();
    std::vector<std::string> titles;
    for (const QAction* a : bar) titles.push_back(a->text().toStdString());
    EXPECT_EQ(titles, (std::vector<std::string>{"&File", "&Edit", "&Draw", "&Waveforms", "D&SP", "&Library", "&I/O",
                                                "&Options", "&Window", "&Help"}));
    const struct {
        A::Popup popup;
        std::vector<std::string> labels;
    } menus[] = {
        {A::fileMenu, {"&New", "&Open...", "&Save", "Save &As...", "", "&Load...", "&Command...", "", "E&xit"}},
        {A::editMenu,
         {"&Undo\tCtrl+Z", "&Redo\tCtrl+A", "", "&Cut\tCtrl+X", "C&opy\tCtrl+C", "&Paste\tCtrl+V", "&Delete\tDel", "",
          "&Select All\tCtrl+A"}},
        {A::drawMenu, {"&Freehand", "&Line", "&Curve Fitting"}},
        {A::waveformsMenu,
         {"&Create\tCtrl+N", "&Delete Waveform\tCtrl+D", "", "&View...", "&Expression...\tCtrl+E", "",
          "Zoom &In\tCtrl+Z", "Zoom &Out\tCtrl+O"}},
        {A::dspMenu, {"&Time", "", "Frequency\tReal Part", "\tImaginary Part", "\tAmplitude", "\tPhase"}},
        {A::libraryMenu, {"&Select...", "&Add...", "&Delete..."}},
        {A::ioMenu, {"Exec &Upload", "Exec &Download"}},
        {A::optionsMenu, {"Setup Waveforms...", "Setup Upload...", "Setup Download...", "Load Setup", "Save Setup"}},
        {A::windowMenu,
         {"&Cascade", "&Tile", "", "&Status Window", "&Clipboard Window", "&Zoom Window", "&Debug Window", "",
          "Status line", "Tool bar"}},
        {A::helpMenu, {"&About...", "&Memory"}},
    };
    for (const auto& m : menus) EXPECT_EQ(labelsOf(app->actions()->popup(m.popup)), m.labels) << m.popup;

    // Keys: the first command to claim one has it; Select All and Zoom In only name theirs.
    const struct {
        const char* command;
        QKeySequence key;
    } keys[] = {
        {"undoCommand", QKeySequence(Qt::CTRL | Qt::Key_Z)},
        {"redoCommand", QKeySequence(Qt::CTRL | Qt::Key_A)},
        {"cutCommand", QKeySequence(Qt::CTRL | Qt::Key_X)},
        {"copyCommand", QKeySequence(Qt::CTRL | Qt::Key_C)},
        {"pasteCommand", QKeySequence(Qt::CTRL | Qt::Key_V)},
        {"deleteCommand", QKeySequence(Qt::Key_Delete)},
        {"createCommand", QKeySequence(Qt::CTRL | Qt::Key_N)},
        {"deleteWaveformCommand", QKeySequence(Qt::CTRL | Qt::Key_D)},
        {"expressionCommand", QKeySequence(Qt::CTRL | Qt::Key_E)},
        {"zoomOutCommand", QKeySequence(Qt::CTRL | Qt::Key_O)},
        {"selectAllCommand", QKeySequence()},
        {"zoomInCommand", QKeySequence()},
    };
    for (const auto& k : keys) EXPECT_EQ(app->action(k.command)->shortcut(), k.key) << k.command;
    for (const QAction* c : app->actions()->all()) {
        const QKeySequence key = c->shortcut();
        if (key.isEmpty()) continue;
        int holders = 0;
        for (const QAction* d : app->actions()->all()) holders += d->shortcut() == key ? 1 : 0;
        EXPECT_EQ(holders, 1) << key.toString().toStdString();
    }
    EXPECT_EQ(app->action("freehandCommand")->statusTip().toStdString(), "Freehand drawing - right mouse to terminate");
    EXPECT_EQ(app->action("libraryAddCommand")->statusTip().toStdString(),
              "Add the clipboard content to the library file");
    EXPECT_TRUE(app->action("statusWindowCommand")->isChecked());
    EXPECT_FALSE(app->action("debugWindowCommand")->isChecked());
    EXPECT_TRUE(app->action("toolBarCommand")->isChecked());
}

TEST_F(WaveRig, ToolBarAndStatusPanes) {
    const char* const pictures[] = {"SpacerButton", "OpenButton",   "SaveButton", "SpacerButton", "UndoButton",
                                    "RedoButton",   "SpacerButton", "CutButton",  "CopyButton",   "PasteButton",
                                    "SpacerButton", "DrawFreeHand", "DrawLine",   "DrawCubic",    "SpacerButton",
                                    "NewWaveForm",  "ZoomIn",       "ZoomOut",    "SpacerButton", "DSPTime",
                                    "SpacerButton", "DownLoad",     "UpLoad",     "StopButton"};
    // nullptr: a spacer.
    const char* const commands[] = {
        nullptr,       "openCommand",    "toolSaveCommand", nullptr,           "undoCommand",   "redoCommand",
        nullptr,       "cutCommand",     "copyCommand",     "pasteCommand",    nullptr,         "freehandCommand",
        "lineCommand", "curveCommand",   nullptr,           "createCommand",   "zoomInCommand", "zoomOutCommand",
        nullptr,       "dspToolCommand", nullptr,           "downloadCommand", "uploadCommand", "stopCommand"};
    EXPECT_EQ(app->actions()->toolBar()->height(), 26);
    for (int slot = 0; slot < A::toolSlots; ++slot) {
        QToolButton* b = app->actions()->toolButton(slot);
        ASSERT_NE(b, nullptr) << slot;
        EXPECT_EQ(b->objectName().toStdString(), pictures[slot]) << slot;
        if (commands[slot] == nullptr) {
            EXPECT_EQ(b->defaultAction(), nullptr) << slot;
            EXPECT_EQ(b->toolTip().toStdString(), "Spacer");
            // Only the gap before the transfers shows.
            EXPECT_EQ(!b->isHidden(), slot == 20) << slot;
        } else {
            EXPECT_EQ(b->defaultAction(), app->action(commands[slot])) << slot;
        }
    }
    EXPECT_EQ(app->action("stopCommand")->toolTip().toStdString(), "Abort program execution");
    EXPECT_EQ(app->action("downloadCommand")->toolTip().toStdString(), "Download active waveform");
    for (int i = 0; i < 3; ++i) {
        ASSERT_NE(app->actions()->pane(i), nullptr);
        EXPECT_EQ(app->actions()->pane(i)->width(), 56);
        EXPECT_TRUE(app->actions()->pane(i)->text().isEmpty());
    }
    // The status line shows an item's help text while it is highlighted.
    app->action("viewCommand")->showStatusText(app.get());
    EXPECT_EQ(app->statusText().toStdString(), "Select waveform to view");
}

// One table over the states: each column is one state, each row one command.
TEST_F(WaveRig, EveryCommandIsEnabledAsItsRuleSays) {
    // A rule for every command.
    for (const QAction* a : app->actions()->all())
        EXPECT_EQ(std::count_if(std::begin(rules), std::end(rules),
                                [&](const Rule& r) { return commandName(a) == r.command; }),
                  1)
            << commandName(a);
    EXPECT_EQ(std::size(rules), std::size_t(app->actions()->all().size()));
    std::vector<std::string> seen(std::size(rules));
    auto snapshot = [&] {
        for (std::size_t i = 0; i < std::size(rules); ++i)
            seen[i] += app->action(rules[i].command)->isEnabled() ? 'T' : 'F';
    };
    // No waveform.
    snapshot();
    // One waveform of 2048 samples, the active window.
    WaveEditView* view = openWaveform("wave");
    ASSERT_NE(view, nullptr);
    snapshot();
    // A selection, copied: the clipboard holds samples.
    drag(view, QPoint(100, 100), QPoint(200, 300));
    key(view, Qt::Key_C, Qt::ControlModifier);
    snapshot();
    // The selection cut: Undo has a change to take back.
    key(view, Qt::Key_X, Qt::ControlModifier);
    snapshot();
    // A waveform of 100 samples: no transform takes it.
    runCommand("short = (1:100) / 100;");
    WaveEditView* shortView = viewVariable("short");
    ASSERT_NE(shortView, nullptr);
    ASSERT_EQ(shortView->waveform()->sampleCount(), 100);
    EXPECT_EQ(app->action("realPartCommand")->statusTip().toStdString(), A::notPowerOfTwo);
    snapshot();
    // A command running: stopped from the tool bar while the states are taken.
    bool taken = false;
    std::function<void()> whileRunning = [&] {
        if (!app->engineBusy()) return qttest::post(whileRunning);
        snapshot();
        taken = true;
        EXPECT_TRUE(app->action("stopCommand")->isChecked());
        app->actions()->toolButton(23)->click();
    };
    qttest::post(whileRunning);
    runCommand("slow(3000000)");
    ASSERT_TRUE(taken);
    for (std::size_t i = 0; i < std::size(rules); ++i) EXPECT_EQ(seen[i], rules[i].enabled) << rules[i].command;
    // Stopped by the user: the status line says so, no box.
    EXPECT_TRUE(boxes.empty()) << boxes[0];
    EXPECT_NE(app->statusText().indexOf(QStringLiteral("Abort")), -1) << app->statusText().toStdString();
    EXPECT_TRUE(app->action("newCommand")->isEnabled());
    EXPECT_FALSE(app->action("stopCommand")->isChecked());
    // The transforms that apply carry their own help text again.
    app->windows()->activateView(view);
    app->updateCommands();
    EXPECT_EQ(app->action("realPartCommand")->statusTip().toStdString(),
              "Show waveform real part in the frequency/transform domain");
}

TEST_F(WaveRig, KeysFollowTheirCommands) {
    WaveEditView* view = openWaveform("wave");
    ASSERT_NE(view, nullptr);
    drag(view, QPoint(100, 100), QPoint(200, 300));
    key(view, Qt::Key_X, Qt::ControlModifier);
    const std::vector<double> cut = samplesOf(view);
    key(view, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(samplesOf(view).size(), 2048u);
    // Ctrl+A redoes: it does not select all.
    key(view, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(samplesOf(view), cut);
    std::int32_t first = 0, last = 0, y1 = 0, y2 = 0;
    view->waveform()->selection(first, last, y1, y2);
    EXPECT_EQ(first, last);
    // A greyed command's key does nothing.
    EXPECT_FALSE(app->action("redoCommand")->isEnabled());
    key(view, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(samplesOf(view), cut);
    // Ctrl+E opens the expression entry; Ctrl+O zooms out.
    expressionPrompts.clear();
    key(view, Qt::Key_E, Qt::ControlModifier);
    ASSERT_EQ(expressionPrompts.size(), 1u);
    trigger("zoomInCommand");
    drag(view, QPoint(100, 100), QPoint(300, 300));
    ASSERT_TRUE(view->waveform()->zoomed());
    EXPECT_TRUE(app->action("zoomOutCommand")->isEnabled());
    key(view, Qt::Key_O, Qt::ControlModifier);
    EXPECT_FALSE(view->waveform()->zoomed());
    EXPECT_FALSE(app->action("zoomOutCommand")->isEnabled());
}

TEST_F(WaveRig, APopupOpenedWhileBusyIsGreyed) {
    ASSERT_NE(openWaveform("wave"), nullptr);
    QMenu* file = app->actions()->popup(A::fileMenu);
    beginBusy();
    emit file->aboutToShow();
    for (QAction* a : file->actions()) EXPECT_FALSE(a->isEnabled()) << a->text().toStdString();
    endBusy();
    emit file->aboutToShow();
    EXPECT_TRUE(app->action("openCommand")->isEnabled());
}

// The time button shows the amplitude from a time window and goes back from a transform.
TEST_F(WaveRig, TimeButtonSwapsBetweenTimeAndAmplitude) {
    WaveEditView* view = openWaveform("wave");
    ASSERT_NE(view, nullptr);
    QToolButton* button = app->actions()->toolButton(19);
    EXPECT_TRUE(button->isChecked());
    EXPECT_EQ(button->toolTip().toStdString(), "Show waveform amplitude in the frequency/transform domain");
    button->click();
    WaveEditView* amplitude = WaveEditView::activeView();
    ASSERT_NE(amplitude, view);
    EXPECT_EQ(amplitude->waveform()->kind, Waveform::Amplitude);
    EXPECT_FALSE(button->isChecked());
    EXPECT_EQ(button->toolTip().toStdString(), "Show waveform in the time domain");
    EXPECT_FALSE(app->action("expressionCommand")->isEnabled());
    button->click();
    EXPECT_EQ(WaveEditView::activeView(), view);
    EXPECT_TRUE(button->isChecked());
    EXPECT_TRUE(app->action("expressionCommand")->isEnabled());
}

TEST_F(WaveRig, WindowMenuShowsAndHidesTheBars) {
    trigger("toolBarCommand");
    EXPECT_TRUE(app->actions()->toolBar()->isHidden());
    EXPECT_FALSE(app->action("toolBarCommand")->isChecked());
    trigger("statusLineCommand");
    EXPECT_TRUE(app->statusBar()->isHidden());
    trigger("debugWindowCommand");
    EXPECT_FALSE(app->bottomFrame(app->debugView())->isHidden());
    EXPECT_TRUE(app->action("debugWindowCommand")->isChecked());
    trigger("toolBarCommand");
    trigger("statusLineCommand");
    EXPECT_FALSE(app->actions()->toolBar()->isHidden());
    EXPECT_FALSE(app->statusBar()->isHidden());
    // The memory box names what is free.
    trigger("memoryCommand");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].rfind("Tracewright|Free Memory : ", 0), 0u) << boxes[0];
    EXPECT_NE(boxes[0].find("bytes\r\nFree Resources : "), std::string::npos);
}

// A menu highlights no greyed item: the D&SP menu still tells why a transform does not
// apply as the mouse rests on it, and an item that applies shows its own help again.
TEST_F(WaveRig, GreyedTransformItemGivesItsReasonOnTheStatusLine) {
    runCommand("short = (1:100) / 100;");
    WaveEditView* view = viewVariable("short");
    ASSERT_NE(view, nullptr);
    app->updateCommands();
    QMenu* menu = app->actions()->popup(WaveActions::dspMenu);
    menu->popup(QPoint(10, 10));
    const auto hover = [&](const char* command) {
        const QPoint at = menu->actionGeometry(app->action(command)).center();
        QMouseEvent move(QEvent::MouseMove, QPointF(at), QPointF(menu->mapToGlobal(at)), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(menu, &move);
    };
    for (const char* command : {"realPartCommand", "imaginaryPartCommand", "amplitudeCommand", "phaseCommand"}) {
        ASSERT_FALSE(app->action(command)->isEnabled()) << command;
        app->statusBar()->clearMessage();
        hover(command);
        EXPECT_EQ(app->statusText().toStdString(), WaveActions::notPowerOfTwo) << command;
    }
    hover("timeCommand");
    EXPECT_NE(app->statusText().toStdString(), WaveActions::notPowerOfTwo);
    menu->hide();
}
