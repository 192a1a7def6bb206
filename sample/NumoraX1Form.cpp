/*
 * The sample's main form lays out output, command, variable and graph areas, creates an engine
 * control and three graph controls through the control registry, and drives the engine by calling
 * its methods by name. The engine's events come back through an event sink to onEngineEvent, which
 * prints output, marks errors, shows debug positions, hands the engine window handles for its
 * graphs and answers pause and question dialogs. pauseState_ is shared by the pause, Abort,
 * closing and the pause form: 0 no pause, 1 a pause running, 2 a pause ended from outside.
 */
#include "sample/NumoraX1Form.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTimer>

#include "platform/automation/AutoArray.h"
#include "platform/automation/AutoType.h"
#include "platform/automation/AutoVariant.h"
#include "platform/automation/AutomationControl.h"
#include "platform/automation/ControlRegistry.h"
#include "platform/automation/Dispatch.h"
#include "platform/automation/ModalHook.h"
#include "platform/views/WidgetIds.h"
#include "sample/ActionButton.h"
#include "sample/ErrorIndicator.h"
#include "sample/GraphForm.h"
#include "sample/InputForm.h"
#include "sample/PauseCountdown.h"
#include "sample/PauseForm.h"
#include "sample/Twips.h"

namespace sample {

using numora::AutoArray;
using numora::AutoType;
using numora::AutoVariant;

// The text placed in the command window at start; Run without a selection sends all of it to
// Evaluate, and varToSet_ starts as z, the variable it builds.
const char* const NumoraX1Form::demonstrationScript =
    "% Click run to start\n"
    "\n"
    "x=1:10\n"
    "pause(3)\n"
    "y=x'\n"
    "pause\n"
    "z=y*x\n"
    "mesh(z)\n"
    "plot(z)\n"
    "plot(x)\n"
    "contour(z)\n"
    "input('End of Numora ActiveX short demo', 's')\n";

namespace {

// Run resets the indicator to green; an AppError event turns it red.
const QColor green(0, 255, 0);
const QColor red(255, 0, 0);

// The engine control's events, by id.
enum EngineEvent {
    // Matched against the event's id in onEngineEvent; ids not named here, such as 8 and 9, reach
    // its default case.
    appError = 1,
    showHelp = 2,
    debugInfo = 3,
    appPrint = 4,
    debugStep = 5,
    varChanged = 6,
    graphCallback = 7,
    appDlg = 10,
};

// The dialog types of AppDlg.
enum DialogType { pauseDialog = 1, questionDialog = 2 };

// How often a timed pause shows the seconds left.
constexpr int countdownTickMs = 100;

// Each layout helper creates a child of the given parent with its object name and a geometry
// already converted from twips.
QLabel* label(const QString& text, QWidget* parent, const QRect& at, const char* name) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    l->setGeometry(at);
    return l;
}

QPlainTextEdit* textBox(const QString& text, QWidget* parent, const QRect& at, const char* name) {
    auto* t = new QPlainTextEdit(text, parent);
    t->setObjectName(QLatin1String(name));
    t->setGeometry(at);
    return t;
}

// The success flag of toText is not checked; s starts empty.
QString text(const QVariant& v) {
    QString s;
    AutoVariant::toText(v, &s);
    return s;
}

// Engine texts end their lines in CR LF; the windows show LF alone.
QString shown(const QString& engineText) {
    // For example "ans =\r\n 3\r\n" is shown as "ans =\n 3\n".
    QString s = engineText;
    s.remove('\r');
    return s;
}

}  // namespace

// The child forms take this form as parent, so Qt deletes them with it.
NumoraX1Form::NumoraX1Form(QWidget* parent)
    : QWidget(parent), graphForm_(new GraphForm(this)), pause_(new PauseForm(this)), input_(new InputForm(this)) {
    setObjectName(QStringLiteral("NumoraX1"));
    setWindowTitle(QStringLiteral("Numora ActiveX Demonstartion"));
    setFont(Twips::formFont(font()));
    move(Twips::point(135, 435));
    resize(Twips::size(9960, 8205));
    // The engine control first: it goes first too (see the destructor).
    layOutOutputAndCommands();
    // These run after layOutOutputAndCommands, so engine_ already holds the engine control or null
    // when they decide whether their commands are enabled.
    layOutVariables();
    layOutGraphs();
    connect(pause_, &PauseForm::stopped, this, [this] { pauseState_ = 2; });

    // One dimension of 22 doubles holding 0 to 21, built once and sent by SetVar each time it is
    // pressed.
    AutoArray values = AutoArray::create(AutoType::Double, {{0, 22}});
    for (int i = 0; i < 22; ++i) values.doubles()[i] = i;
    demoValues_ = AutoVariant::fromArray(values);
    // Without an engine control no sink exists, so no event arrives, and every call on engine_
    // answers an empty QVariant without reaching anything.
    if (engine_ != nullptr)
        sink_ = std::make_unique<numora::EventSink>(engine_,
                                                    [this](const numora::EventSink::Event& e) { onEngineEvent(e); });

    graphForm_->show();
    pauseState_ = 0;
    // startup is evaluated last, after the sink exists, so events it raises already reach
    // onEngineEvent.
    evaluate(QStringLiteral("startup"));
}

void NumoraX1Form::layOutOutputAndCommands() {
    // No wrapping with both scroll bars always on keeps each engine line on one screen line.
    outWin_ = textBox(QString(), this, Twips::rect(120, 360, 4935, 4455), "OutWin");
    outWin_->setLineWrapMode(QPlainTextEdit::NoWrap);
    outWin_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    outWin_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    label(QStringLiteral("Output Window"), this, Twips::rect(120, 120, 1335, 255), "Label2");
    // The green panel under the command window and its buttons.
    auto* shape = new QFrame(this);
    shape->setObjectName(QStringLiteral("Shape1"));
    shape->setGeometry(Twips::rect(120, 4920, 6615, 3135));
    shape->setFrameShape(QFrame::Box);
    QPalette greenFill = shape->palette();
    greenFill.setColor(QPalette::Window, green);
    shape->setPalette(greenFill);
    shape->setAutoFillBackground(true);
    label(QStringLiteral("Command/Interactive Window"), this, Twips::rect(180, 5010, 2415, 255), "Label3");
    cmdText_ = textBox(QString::fromLatin1(demonstrationScript), this, Twips::rect(180, 5250, 4875, 2295), "CmdText");
    cmdText_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    // On failure engine_ stays null, the registry's error text goes to errors_, and every engine
    // command below is created disabled.
    engine_ = makeControl(engineProgId, this, Twips::rect(5280, 5040, 1200, 375), "NUMORAX");
    // Without the engine control its commands have nothing to drive.
    const bool engine = engine_ != nullptr;
    // Run is the form's default button, shown on a grey button colour.
    ActionButton* runButton =
        command(QStringLiteral("Run"), "RunButton", Twips::rect(5220, 5490, 615, 375), &NumoraX1Form::run, engine);
    runButton->setDefault(true);
    QPalette grey = runButton->palette();
    grey.setColor(QPalette::Button, QColor(0xC0, 0xC0, 0xC0));
    runButton->setPalette(grey);
    command(QStringLiteral("Abort"), "CmdAbort", Twips::rect(5940, 5490, 615, 375), &NumoraX1Form::abort, engine);
    // The two script buttons evaluate only a script's name, as runAllTest and runAmbg show.
    command(QStringLiteral("demo\\all_test.m"), "all_test", Twips::rect(5220, 5925, 1335, 375),
            &NumoraX1Form::runAllTest, engine);
    command(QStringLiteral("demo\\ambg.m"), "ambg", Twips::rect(5220, 6360, 1335, 375), &NumoraX1Form::runAmbg, engine);
    // Close passes no availability flag, so it does not follow whether the engine control exists.
    command(QStringLiteral("Close"), "CloseBtn", Twips::rect(5220, 6795, 1335, 375), &NumoraX1Form::closeForm);
    label(QStringLiteral("Error Indicator"), this, Twips::rect(5400, 7290, 1095, 255), "Label4");
    numoErr_ = new ErrorIndicator(this);
    numoErr_->setObjectName(QStringLiteral("NumoErr"));
    numoErr_->setGeometry(Twips::rect(5760, 7605, 375, 375));
    // These captions are placeholders until the first debug event, which onDebug writes into them.
    statusTxt_ = label(QStringLiteral("Executing"), this, Twips::rect(195, 7710, 855, 255), "StatusTxt");
    fName_ = label(QStringLiteral("Filename"), this, Twips::rect(1155, 7710, 2820, 255), "FName");
    lineNum_ = label(QStringLiteral("LineNum"), this, Twips::rect(4080, 7710, 1095, 255), "LineNum");
}

void NumoraX1Form::layOutVariables() {
    label(QStringLiteral("Var Name:"), this, Twips::rect(5160, 120, 855, 375), "Label1");
    varToSet_ = new QLineEdit(QStringLiteral("z"), this);
    varToSet_->setObjectName(QStringLiteral("VarToSet"));
    varToSet_->setGeometry(Twips::rect(6120, 120, 495, 375));
    const bool engine = engine_ != nullptr;
    command(QStringLiteral("SetVar"), "SetVar", Twips::rect(6720, 120, 735, 375), &NumoraX1Form::setVar, engine);
    varChange_ = textBox(QStringLiteral("Var Changes:\n"), this, Twips::rect(5160, 600, 2295, 1455), "VarChange");
    command(QStringLiteral("Who"), "ListVars", Twips::rect(5160, 2400, 855, 375), &NumoraX1Form::listVars, engine);
    command(QStringLiteral("GetVar"), "GetVar", Twips::rect(6600, 2400, 855, 375), &NumoraX1Form::getVar, engine);
    // Filled by Who and read by GetVar through its current item.
    varList_ = new QListWidget(this);
    varList_->setObjectName(QStringLiteral("VarList"));
    varList_->setGeometry(Twips::rect(5160, 2880, 2295, 1815));
}

void NumoraX1Form::layOutGraphs() {
    // A plain group box; its widget id, not a graph control's handle, is what answers graph slot
    // 3.
    grpWin_ = new QGroupBox(QStringLiteral("Graphic Window"), this);
    grpWin_->setObjectName(QStringLiteral("GrpWin"));
    grpWin_->setGeometry(Twips::rect(7680, 240, 2175, 1815));
    label(QStringLiteral("Another graphic window"), this, Twips::rect(7680, 2160, 1815, 255), "Label5");
    // Copy to clipboard is enabled only when this graph control was created.
    graph1_ = makeControl(graphProgId, this, Twips::rect(7680, 2520, 2175, 2175), "NumoGraph1");
    command(QStringLiteral("Copy to clipboard"), "CopyCmd", Twips::rect(7680, 4920, 855, 495), &NumoraX1Form::copyGraph,
            graph1_ != nullptr);
    label(QStringLiteral("Yet one more graphic window"), this, Twips::rect(8640, 4920, 1215, 495), "Label6")
        ->setWordWrap(true);
    graph2_ = makeControl(graphProgId, this, Twips::rect(7320, 5520, 2535, 2535), "NumoGraph2");
    // This graph control lives in the separate graph form, not in this one.
    otherGraph_ = makeControl(graphProgId, graphForm_, Twips::rect(120, 120, 4215, 4215), "NumoGraph1");
}

NumoraX1Form::~NumoraX1Form() {
    // The engine goes first, while the windows it may still be drawing into are there;
    // no event reaches the form from then on.
    sink_.reset();
    // Deleted here explicitly, before QWidget's destructor removes the remaining children, the
    // graph controls among them.
    delete engine_;
}

void NumoraX1Form::closeEvent(QCloseEvent* e) {
    // A pause counting down ends with the program.
    pauseState_ = 2;
    // The graph form is a separate top-level window, so it is closed here as well; setting
    // pauseState_ to 2 lets a running timed pause quit on its next tick.
    graphForm_->close();
    e->accept();
    emit ended();
}

// Each distinct error text is kept once in errors_: three graph controls failing for the same
// reason leave one entry.
numora::AutomationControl* NumoraX1Form::makeControl(const char* progId, QWidget* parent, const QRect& at,
                                                     const char* name) {
    QString error;
    numora::AutomationControl* c =
        numora::ControlRegistry::createControl(QString::fromLatin1(progId), parent, &site_, {}, &error);
    if (c == nullptr) {
        if (!errors_.contains(error)) errors_ << error;
        return nullptr;
    }
    c->setObjectName(QLatin1String(name));
    c->setGeometry(at);
    return c;
}

// Builds a QAction for the command, disabled when not available, connects its trigger to the slot,
// and shows it through an ActionButton, which copies the disabled state onto the button.
ActionButton* NumoraX1Form::command(const QString& caption, const char* buttonName, const QRect& at,
                                    void (NumoraX1Form::*slot)(), bool available) {
    auto* action = new QAction(caption, this);
    action->setEnabled(available);
    addAction(action);
    connect(action, &QAction::triggered, this, slot);
    auto* button = new ActionButton(action, this);
    button->setObjectName(QLatin1String(buttonName));
    button->setGeometry(at);
    return button;
}

// A null control answers an invalid QVariant without dispatching; on a refusal the caller still
// gets r.value as dispatch left it.
QVariant NumoraX1Form::call(numora::AutomationControl* control, const char* name, const QVariantList& args) {
    if (control == nullptr) return QVariant();
    const numora::DispatchResult r = numora::Dispatch::call(control, QString::fromLatin1(name), args);
    // A refusal leaves the form as it was; it is told on standard error for whoever looks.
    if (!r.ok()) qWarning("numorax1: %s: %s", name, qPrintable(r.error.description()));
    return r.value;
}

// Answers 0 when the graph control is null or its answer does not convert to a 32-bit integer.
int32_t NumoraX1Form::windowHandleOf(numora::AutomationControl* graph) {
    int32_t handle = 0;
    return AutoVariant::toInt32(call(graph, "GetWinHandle"), &handle) ? handle : 0;
}

// --- commands ---

void NumoraX1Form::run() {
    // Cleared to green and an empty output before each run, so only this run's error and output
    // remain.
    numoErr_->setColor(green);
    outWin_->clear();
    const QTextCursor selection = cmdText_->textCursor();
    // A selection's lines come with paragraph separators in place of line ends.
    const QString text = selection.hasSelection() ? selection.selectedText().replace(QChar::ParagraphSeparator, '\n')
                                                  : cmdText_->toPlainText();
    // Selecting "x=1:10" and "y=x'" over two lines sends "x=1:10\ny=x'", not the whole script.
    evaluate(text);
}

void NumoraX1Form::closeForm() { close(); }

void NumoraX1Form::abort() {
    // Abort is sent to the engine before the pause is ended, so the run is already stopping when
    // the pause returns.
    call(engine_, "Abort");
    // A timed pause holds the run in the pause window until it ends: Abort ends it too, once
    // the run is asked to stop, so nothing after the pause runs.
    if (pauseState_ == 1) pause_->stopAction()->trigger();
}

void NumoraX1Form::runAllTest() { evaluate(QStringLiteral("all_test")); }

void NumoraX1Form::runAmbg() { evaluate(QStringLiteral("ambg")); }

// Every script, selection or startup name goes through Evaluate; with no engine control nothing
// happens.
void NumoraX1Form::evaluate(const QString& text) { call(engine_, "Evaluate", {text}); }

void NumoraX1Form::listVars() {
    // A result that is not an array (the engine refused the list) adds nothing.
    const AutoArray names = AutoVariant::arrayOf(call(engine_, "GetVarList", {QString(), QString()}));
    // The list is emptied even when the engine refuses, so a failed Who leaves it blank.
    varList_->clear();
    for (int64_t i = 0; i < names.elementCount(); ++i) varList_->addItem(names.text(i));
}

void NumoraX1Form::getVar() {
    const QListWidgetItem* item = varList_->currentItem();
    const QString name = item != nullptr ? item->text() : QString();
    if (name.isEmpty()) return;
    // A result that is not an array (the variable was cleared since it was listed) is
    // passed over.
    const AutoArray value = AutoVariant::arrayOf(call(engine_, "GetValue", {name, QString()}));
    // Only a two-dimensional value with all four bounds readable is shown; anything else returns
    // before the output window is touched.
    int32_t rowLow = 0, rowHigh = -1, colLow = 0, colHigh = -1;
    if (value.dimensions() != 2 || !value.lowerBound(1, &rowLow) || !value.upperBound(1, &rowHigh) ||
        !value.lowerBound(2, &colLow) || !value.upperBound(2, &colHigh))
        return;
    QString shownText = name + QStringLiteral(" = \n");
    for (int32_t r = rowLow; r <= rowHigh; ++r) {
        shownText += QStringLiteral("  ");
        for (int32_t c = colLow; c <= colHigh; ++c)
            shownText += text(value.element(value.offsetOf({r, c}))) + QStringLiteral("  ");
        shownText += '\n';
    }
    // The matrix replaces the output window's whole contents rather than being appended.
    outWin_->setPlainText(shownText);
}

// The value goes by reference to demoValues_, under the name typed in the Var Name box.
void NumoraX1Form::setVar() { call(engine_, "SetValue", {varToSet_->text(), AutoVariant::byReference(&demoValues_)}); }

void NumoraX1Form::copyGraph() { call(graph1_, "Copy"); }

// --- the engine control's events ---

void NumoraX1Form::onEngineEvent(const numora::EventSink::Event& e) {
    // QList::value answers an invalid QVariant for a missing argument, so events with fewer
    // arguments than expected fall back to empty text or unchanged defaults.
    const QVariantList& a = e.args;
    switch (e.id) {
    case appError:
        numoErr_->setColor(red);
        // An error both beeps and shows its text in the output window.
        QApplication::beep();
        appendOutput(text(a.value(0)));
        break;
    case showHelp:
        break;
    case debugInfo:
        onDebug("Compiling", a);
        break;
    case debugStep:
        onDebug("Executing", a);
        break;
    case appPrint: {
        int32_t code = 1;
        // The code starts at 1, so an argument that does not convert only appends; a code of 0
        // clears the window before appending.
        if (AutoVariant::toInt32(a.value(0), &code) && code == 0) outWin_->clear();
        appendOutput(text(a.value(1)));
        break;
    }
    case varChanged:
        // Moving to the end first keeps a click inside the box from splitting the new line into
        // old text.
        varChange_->moveCursor(QTextCursor::End);
        varChange_->insertPlainText(text(a.value(0)) + '\n');
        break;
    case graphCallback:
        // Only the second argument, the graph slot, is used to choose the answer.
        answerGraphWindow(a.value(1));
        break;
    case appDlg:
        answerDialog(a);
        break;
    default:
        break;  // CalcDone and UserEvent are not handled
    }
}

void NumoraX1Form::onDebug(const char* status, const QVariantList& args) {
    // Compile events show "Compiling" and step events "Executing" with the same file and line
    // arguments.
    statusTxt_->setText(QLatin1String(status));
    const QString file = text(args.value(0));
    // An empty file name keeps the last one shown; the line number is always replaced.
    if (!file.isEmpty()) fName_->setText(file);
    lineNum_->setText(text(args.value(1)));
}

void NumoraX1Form::appendOutput(const QString& engineText) {
    // The cursor goes to the end before inserting, so output is never placed where the user
    // clicked, and again after, so the view follows the newest text.
    outWin_->moveCursor(QTextCursor::End);
    outWin_->insertPlainText(shown(engineText));
    outWin_->moveCursor(QTextCursor::End);
}

void NumoraX1Form::answerGraphWindow(const QVariant& slot) {
    int32_t index = 0;
    AutoVariant::toInt32(slot, &index);
    int32_t handle = 0;
    // The slot chooses the window by its remainder over 5: 0 the other form's graph, 1 graph2_, 3
    // the group box, 2 and 4 graph1_. Slot 7 gives graph1_; a negative slot such as -1 gives
    // remainder -1 and also graph1_; an unconvertible slot stays 0.
    switch (index % 5) {
    case 0:
        handle = windowHandleOf(otherGraph_);
        break;
    case 1:
        handle = windowHandleOf(graph2_);
        break;
    case 3:
        handle = numora::WidgetIds::idOf(grpWin_);
        break;
    default:
        handle = windowHandleOf(graph1_);
        break;
    }
    // A missing graph control answers handle 0.
    call(engine_, "SetReturnValue", {QStringLiteral("GraphCallback"), handle});
}

void NumoraX1Form::answerDialog(const QVariantList& args) {
    int32_t type = 0;
    AutoVariant::toInt32(args.value(0), &type);
    // A pause asked for while one runs (state 1), or after one was ended from outside (state 2),
    // is passed over and the event returns at once.
    if (type == pauseDialog && pauseState_ == 0) {
        double seconds = 0;
        AutoVariant::toDouble(args.value(3), &seconds);
        pauseFor(static_cast<float>(seconds));
    } else if (type == questionDialog) {
        // The prompt is the third argument and the title the second; setPrompt also empties the
        // previous answer.
        input_->setPrompt(text(args.value(2)));
        input_->setWindowTitle(text(args.value(1)));
        numora::ModalHook::exec(*input_);
        // Closing the dialog without OK leaves the answer empty, and that empty text is what
        // SetReturnValue gets.
        call(engine_, "SetReturnValue", {QStringLiteral("AppDialog"), input_->answer()});
    }
}

void NumoraX1Form::pauseFor(double seconds) {
    // State 1 from here until the end, where it returns to 0 whichever way the pause ended, so a
    // later pause can run again.
    pauseState_ = 1;
    if (seconds <= 0) {
        // A pause with no positive time waits in the pause form with no seconds shown until it is
        // dismissed.
        pause_->setSecondsText(QString());
        numora::ModalHook::exec(*pause_);
    } else {
        // A timed pause shows the form without being modal and runs its own event loop, so the
        // other forms stay usable.
        pause_->show();
        const PauseCountdown countdown(seconds);
        // The forms keep working while the seconds count down; OK ends the pause early.
        QEventLoop loop;
        // Ticks every countdownTickMs: a three-second pause updates its seconds text about thirty
        // times.
        QTimer tick;
        auto showCount = [&] {
            pause_->setSecondsText(countdown.remainingText());
            // The loop quits when the time is up or the state has left 1 through OK, Abort or
            // closing.
            if (countdown.finished() || pauseState_ != 1) loop.quit();
        };
        connect(&tick, &QTimer::timeout, &loop, showCount);
        // stopped ends the loop at once instead of on the next tick; the connection made in the
        // constructor sets the state to 2.
        connect(pause_, &PauseForm::stopped, &loop, &QEventLoop::quit);
        tick.start(countdownTickMs);
        // Called once before the loop so the seconds show at once; the loop never starts if the
        // time is already up or the pause was already ended.
        showCount();
        if (!countdown.finished() && pauseState_ == 1) loop.exec();
        // Only a pause that ran out of time is hidden here; one ended from outside is left as that
        // path left it.
        if (pauseState_ == 1) pause_->hide();
    }
    pauseState_ = 0;
}

}  // namespace sample
