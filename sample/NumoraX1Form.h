#pragma once
// NumoraX1Form - the sample container's main form, "Numora ActiveX
// Demonstartion": one engine control and three graph controls (two on this
// form, one on the second form, GraphForm), an output window, a command
// window preset with a short demonstration script, variable listing and
// transfer, and the pause and input windows that answer the engine control's
// dialog events.
//
// The form knows the controls only by their ProgIDs: it creates them through
// the registry of controls, calls them by name and handles the engine
// control's events by their ids. Each command of the form is a QAction shown
// by a button. A graph-window request of the engine is answered by slot: the
// slot number modulo 5 picks the second form's graph control (0), this form's
// lower one (1), the "Graphic Window" frame itself (3), or this form's upper
// one (any other). Results the engine no longer has (a variable cleared since
// it was listed) are passed over, and a timed pause counts on the monotonic
// clock (PauseCountdown); Abort ends a timed pause too, as the pause window's OK does.

#include <QStringList>
#include <QVariant>
#include <QWidget>
#include <memory>

#include "platform/automation/EventSink.h"
#include "sample/SampleSite.h"

class QAction;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;

namespace numora {
class AutomationControl;
}

namespace sample {

class ActionButton;
class ErrorIndicator;
class GraphForm;
class InputForm;
class PauseForm;

class NumoraX1Form : public QWidget {
    Q_OBJECT

public:
    static constexpr const char* engineProgId = "Numora.PanorelCtrl.1";
    static constexpr const char* graphProgId = "Panorel.GraphCtrl.1";
    // The command window's text at the start.
    static const char* const demonstrationScript;

    // Loads the form: its controls, the second form beside it, and "startup" run.
    explicit NumoraX1Form(QWidget* parent = nullptr);
    ~NumoraX1Form() override;

    // Why controls are missing (a ProgID not registered, say); empty when all were made.
    QStringList setupErrors() const { return errors_; }
    GraphForm* graphForm() const { return graphForm_; }
    PauseForm* pauseForm() const { return pause_; }
    InputForm* inputForm() const { return input_; }
    numora::AutomationControl* engineControl() const { return engine_; }

signals:
    // The program ends (Close, or the form closed).
    void ended();

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    numora::AutomationControl* makeControl(const char* progId, QWidget* parent, const QRect& at, const char* name);
    // A command: its action (one of the form's actions, enabled when available) and the
    // button that shows it.
    ActionButton* command(const QString& text, const char* buttonName, const QRect& at, void (NumoraX1Form::*slot)(),
                          bool available = true);
    void layOutOutputAndCommands();
    void layOutVariables();
    void layOutGraphs();
    QVariant call(numora::AutomationControl* control, const char* name, const QVariantList& args = {});
    int32_t windowHandleOf(numora::AutomationControl* graph);

    void run();
    void closeForm();
    void abort();
    void runAllTest();
    void runAmbg();
    void listVars();
    void getVar();
    void setVar();
    void copyGraph();
    void evaluate(const QString& text);

    void onEngineEvent(const numora::EventSink::Event& e);
    void onDebug(const char* status, const QVariantList& args);
    void appendOutput(const QString& text);
    void answerGraphWindow(const QVariant& slot);
    void answerDialog(const QVariantList& args);
    void pauseFor(double seconds);

    SampleSite site_;
    QStringList errors_;
    numora::AutomationControl* engine_ = nullptr;
    numora::AutomationControl* graph1_ = nullptr;
    numora::AutomationControl* graph2_ = nullptr;
    numora::AutomationControl* otherGraph_ = nullptr;
    std::unique_ptr<numora::EventSink> sink_;
    GraphForm* graphForm_;
    PauseForm* pause_;
    InputForm* input_;
    QPlainTextEdit* outWin_;
    QPlainTextEdit* cmdText_;
    QPlainTextEdit* varChange_;
    QListWidget* varList_;
    QLineEdit* varToSet_;
    QLabel* statusTxt_;
    QLabel* fName_;
    QLabel* lineNum_;
    ErrorIndicator* numoErr_;
    QGroupBox* grpWin_;
    // 22 doubles, 0 to 21, that SetVar passes by reference.
    QVariant demoValues_;
    // 0 idle, 1 a timed pause counts down, 2 the pause window's OK was pressed.
    int pauseState_ = 0;
};

}  // namespace sample
