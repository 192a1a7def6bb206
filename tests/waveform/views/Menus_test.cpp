// The waveform editor's menus, keys, tool bar and status panes: every item where it
// belongs with its label, key and help text, and every command enabled or greyed as its
// rule says in each state a user meets (no waveform, one, a selection, an edit that left
// a size no transform takes, a command running).
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMetaEnum>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include "WaveRig.h"
#include "support/qt/QtTestApplication.h"
#include "waveform/WaveUtilities.h"
#include "waveform/views/WaveActions.h"
#include "waveform/views/WaveEditView.h"

using namespace wavetest;

namespace {

using A = WaveActions;

std::string commandName(A::Command c) { return QMetaEnum::fromType<A::Command>().valueToKey(c); }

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
    A::Command command;
    const char* enabled;
};

const Rule rules[] = {
    {A::newCommand, "TTTTTF"},
    {A::openCommand, "TTTTTF"},
    {A::saveCommand, "TTTTTF"},
    {A::saveAsCommand, "TTTTTF"},
    {A::loadCommand, "TTTTTF"},
    {A::scriptCommand, "TTTTTF"},
    {A::exitCommand, "TTTTTT"},
    {A::undoCommand, "FFFTFF"},
    {A::redoCommand, "FFFFFF"},
    {A::cutCommand, "FTTTTF"},
    {A::copyCommand, "FTTTTF"},
    {A::pasteCommand, "FFTTTF"},
    {A::deleteCommand, "FTTTTF"},
    {A::selectAllCommand, "FTTTTF"},
    {A::freehandCommand, "FTTTTF"},
    {A::lineCommand, "FTTTTF"},
    {A::curveCommand, "FTTTTF"},
    {A::createCommand, "TTTTTF"},
    {A::deleteWaveformCommand, "FTTTTF"},
    {A::viewCommand, "TTTTTF"},
    {A::expressionCommand, "FTTTTF"},
    {A::zoomInCommand, "FTTTTF"},
    {A::zoomOutCommand, "FFFFFF"},
    {A::timeCommand, "FTTTTF"},
    {A::realPartCommand, "FTTTFF"},
    {A::imaginaryPartCommand, "FTTTFF"},
    {A::amplitudeCommand, "FTTTFF"},
    {A::phaseCommand, "FTTTFF"},
    {A::librarySelectCommand, "FTTTTF"},
    {A::libraryAddCommand, "TTTTTF"},
    {A::libraryDeleteCommand, "TTTTTF"},
    {A::uploadCommand, "FTTTTF"},
    {A::downloadCommand, "FTTTTF"},
    {A::setupWaveformsCommand, "TTTTTF"},
    {A::setupUploadCommand, "TTTTTF"},
    {A::setupDownloadCommand, "TTTTTF"},
    {A::loadSetupCommand, "TTTTTF"},
    {A::saveSetupCommand, "TTTTTF"},
    {A::cascadeCommand, "FTTTTT"},
    {A::tileCommand, "FTTTTT"},
    {A::statusWindowCommand, "TTTTTT"},
    {A::clipboardWindowCommand, "TTTTTT"},
    {A::zoomWindowCommand, "TTTTTT"},
    {A::debugWindowCommand, "TTTTTT"},
    {A::statusLineCommand, "TTTTTT"},
    {A::toolBarCommand, "TTTTTT"},
    {A::aboutCommand, "TTTTTT"},
    {A::memoryCommand, "TTTTTT"},
    {A::toolSaveCommand, "FTTTTF"},
    {A::dspToolCommand, "FTTTFF"},
    {A::stopCommand, "FFFFFT"},
};
static_assert(std::size(rules) == A::commandCount, "a rule for every command");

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
        A::Command command;
        QKeySequence key;
    } keys[] = {
        {A::undoCommand, QKeySequence(Qt::CTRL | Qt::Key_Z)},
        {A::redoCommand, QKeySequence(Qt::CTRL | Qt::Key_A)},
        {A::cutCommand, QKeySequence(Qt::CTRL | Qt::Key_X)},
        {A::copyCommand, QKeySequence(Qt::CTRL | Qt::Key_C)},
        {A::pasteCommand, QKeySequence(Qt::CTRL | Qt::Key_V)},
        {A::deleteCommand, QKeySequence(Qt::Key_Delete)},
        {A::createCommand, QKeySequence(Qt::CTRL | Qt::Key_N)},
        {A::deleteWaveformCommand, QKeySequence(Qt::CTRL | Qt::Key_D)},
        {A::expressionCommand, QKeySequence(Qt::CTRL | Qt::Key_E)},
        {A::zoomOutCommand, QKeySequence(Qt::CTRL | Qt::Key_O)},
        {A::selectAllCommand, QKeySequence()},
        {A::zoomInCommand, QKeySequence()},
    };
    for (const auto& k : keys) EXPECT_EQ(app->action(k.command)->shortcut(), k.key) << commandName(k.command);
    for (int c = 0; c < A::commandCount; ++c) {
        const QKeySequence key = app->action(A::Command(c))->shortcut();
        if (key.isEmpty()) continue;
        int holders = 0;
        for (int d = 0; d < A::commandCount; ++d) holders += app->action(A::Command(d))->shortcut() == key ? 1 : 0;
        EXPECT_EQ(holders, 1) << key.toString().toStdString();
    }
    EXPECT_EQ(app->action(A::freehandCommand)->statusTip().toStdString(),
              "Freehand drawing - right mouse to terminate");
    EXPECT_EQ(app->action(A::libraryAddCommand)->statusTip().toStdString(),
              "Add the clipboard content to the library file");
    EXPECT_TRUE(app->action(A::statusWindowCommand)->isChecked());
    EXPECT_FALSE(app->action(A::debugWindowCommand)->isChecked());
    EXPECT_TRUE(app->action(A::toolBarCommand)->isChecked());
}

TEST_F(WaveRig, ToolBarAndStatusPanes) {
    const char* const pictures[] = {"SpacerButton", "OpenButton",   "SaveButton", "SpacerButton", "UndoButton",
                                    "RedoButton",   "SpacerButton", "CutButton",  "CopyButton",   "PasteButton",
                                    "SpacerButton", "DrawFreeHand", "DrawLine",   "DrawCubic",    "SpacerButton",
                                    "NewWaveForm",  "ZoomIn",       "ZoomOut",    "SpacerButton", "DSPTime",
                                    "SpacerButton", "DownLoad",     "UpLoad",     "StopButton"};
    const A::Command commands[] = {A::commandCount,  A::openCommand,     A::toolSaveCommand, A::commandCount,
                                   A::undoCommand,   A::redoCommand,     A::commandCount,    A::cutCommand,
                                   A::copyCommand,   A::pasteCommand,    A::commandCount,    A::freehandCommand,
                                   A::lineCommand,   A::curveCommand,    A::commandCount,    A::createCommand,
                                   A::zoomInCommand, A::zoomOutCommand,  A::commandCount,    A::dspToolCommand,
                                   A::commandCount,  A::downloadCommand, A::uploadCommand,   A::stopCommand};
    EXPECT_EQ(app->actions()->toolBar()->height(), 26);
    for (int slot = 0; slot < A::toolSlots; ++slot) {
        QToolButton* b = app->actions()->toolButton(slot);
        ASSERT_NE(b, nullptr) << slot;
        EXPECT_EQ(b->objectName().toStdString(), pictures[slot]) << slot;
        if (commands[slot] == A::commandCount) {
            EXPECT_EQ(b->defaultAction(), nullptr) << slot;
            EXPECT_EQ(b->toolTip().toStdString(), "Spacer");
            // Only the gap before the transfers shows.
            EXPECT_EQ(!b->isHidden(), slot == 20) << slot;
        } else {
            EXPECT_EQ(b->defaultAction(), app->action(commands[slot])) << slot;
        }
    }
    EXPECT_EQ(app->action(A::stopCommand)->toolTip().toStdString(), "Abort program execution");
    EXPECT_EQ(app->action(A::downloadCommand)->toolTip().toStdString(), "Download active waveform");
    for (int i = 0; i < 3; ++i) {
        ASSERT_NE(app->actions()->pane(i), nullptr);
        EXPECT_EQ(app->actions()->pane(i)->width(), 56);
        EXPECT_TRUE(app->actions()->pane(i)->text().isEmpty());
    }
    // The status line shows an item's help text while it is highlighted.
    app->action(A::viewCommand)->showStatusText(app.get());
    EXPECT_EQ(app->statusText().toStdString(), "Select waveform to view");
}

// One table over the states: each column is one state, each row one command.
TEST_F(WaveRig, EveryCommandIsEnabledAsItsRuleSays) {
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
    EXPECT_EQ(app->action(A::realPartCommand)->statusTip().toStdString(), A::notPowerOfTwo);
    snapshot();
    // A command running: stopped from the tool bar while the states are taken.
    bool taken = false;
    std::function<void()> whileRunning = [&] {
        if (!app->engineBusy()) return qttest::post(whileRunning);
        snapshot();
        taken = true;
        EXPECT_TRUE(app->action(A::stopCommand)->isChecked());
        app->actions()->toolButton(23)->click();
    };
    qttest::post(whileRunning);
    runCommand("slow(3000000)");
    ASSERT_TRUE(taken);
    for (std::size_t i = 0; i < std::size(rules); ++i)
        EXPECT_EQ(seen[i], rules[i].enabled) << commandName(rules[i].command);
    // Stopped by the user: the status line says so, no box.
    EXPECT_TRUE(boxes.empty()) << boxes[0];
    EXPECT_NE(app->statusText().indexOf(QStringLiteral("Abort")), -1) << app->statusText().toStdString();
    EXPECT_TRUE(app->action(A::newCommand)->isEnabled());
    EXPECT_FALSE(app->action(A::stopCommand)->isChecked());
    // The transforms that apply carry their own help text again.
    app->activateView(view);
    app->updateCommands();
    EXPECT_EQ(app->action(A::realPartCommand)->statusTip().toStdString(),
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
    EXPECT_FALSE(app->action(A::redoCommand)->isEnabled());
    key(view, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(samplesOf(view), cut);
    // Ctrl+E opens the expression entry; Ctrl+O zooms out.
    expressionPrompts.clear();
    key(view, Qt::Key_E, Qt::ControlModifier);
    ASSERT_EQ(expressionPrompts.size(), 1u);
    trigger(A::zoomInCommand);
    drag(view, QPoint(100, 100), QPoint(300, 300));
    ASSERT_TRUE(view->waveform()->zoomed());
    EXPECT_TRUE(app->action(A::zoomOutCommand)->isEnabled());
    key(view, Qt::Key_O, Qt::ControlModifier);
    EXPECT_FALSE(view->waveform()->zoomed());
    EXPECT_FALSE(app->action(A::zoomOutCommand)->isEnabled());
}

TEST_F(WaveRig, APopupOpenedWhileBusyIsGreyed) {
    ASSERT_NE(openWaveform("wave"), nullptr);
    QMenu* file = app->actions()->popup(A::fileMenu);
    beginBusy();
    emit file->aboutToShow();
    for (QAction* a : file->actions()) EXPECT_FALSE(a->isEnabled()) << a->text().toStdString();
    endBusy();
    emit file->aboutToShow();
    EXPECT_TRUE(app->action(A::openCommand)->isEnabled());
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
    EXPECT_FALSE(app->action(A::expressionCommand)->isEnabled());
    button->click();
    EXPECT_EQ(WaveEditView::activeView(), view);
    EXPECT_TRUE(button->isChecked());
    EXPECT_TRUE(app->action(A::expressionCommand)->isEnabled());
}

TEST_F(WaveRig, WindowMenuShowsAndHidesTheBars) {
    trigger(A::toolBarCommand);
    EXPECT_TRUE(app->actions()->toolBar()->isHidden());
    EXPECT_FALSE(app->action(A::toolBarCommand)->isChecked());
    trigger(A::statusLineCommand);
    EXPECT_TRUE(app->statusBar()->isHidden());
    trigger(A::debugWindowCommand);
    EXPECT_FALSE(app->bottomFrame(app->debugView())->isHidden());
    EXPECT_TRUE(app->action(A::debugWindowCommand)->isChecked());
    trigger(A::toolBarCommand);
    trigger(A::statusLineCommand);
    EXPECT_FALSE(app->actions()->toolBar()->isHidden());
    EXPECT_FALSE(app->statusBar()->isHidden());
    // The memory box names what is free.
    trigger(A::memoryCommand);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].rfind("Tracewright|Free Memory : ", 0), 0u) << boxes[0];
    EXPECT_NE(boxes[0].find("bytes\r\nFree Resources : "), std::string::npos);
}
