#pragma once
// CPanorelCtrl - the engine control: one engine embedded in any container.
// The container evaluates program text (Evaluate), moves matrices in and out
// (SetValue, GetValue), lists variables, sets engine options, and hears of the
// engine's output, errors, phases and lines, variable changes, pauses and
// graph-window requests through the control's events, always on its own
// thread. Evaluations run on the worker of the thread object (CNumoraThread)
// when MultiThreaded is set, else on the container's thread.
//
// Members are what the container calls by name or id (the table()): methods
// are Q_INVOKABLE and take and answer variants, the three properties are
// Q_PROPERTY, the events are signals. Argument errors come back as the
// dispatch errors of PanorelErrors; errors inside an evaluation come as the
// AppError event and GetLastError, never as errors of Evaluate.
//
// The container's calls take effect in the order it makes them (a call made
// after Evaluate is served during that run, see CNumoraThread), and no store
// holds the container for a whole run: a store behind runs not yet begun is
// queued and SetValue answers CNumoraThread::queuedAnswer (a store the engine
// would refuse is answered at once instead). A read after such a store answers
// with it: from the queue, or, for a relation's target the store may recompute,
// once the store has been made. Abort acts on every run asked for
// before it, begun or not. A store whose relations fail or are stopped by Abort
// reports it as an evaluation does (served during a run, the run goes on). When
// the container's application is asked to quit while the engine works on the
// container's thread, that work stops so the container can end.
//
// A container may delete the control from any of its event handlers. The
// methods that run the container's code (events fire from inside Evaluate and
// SetValue, and waits run posted calls) hold the thread object for the whole
// call and touch the control afterwards only while it still exists.

#include <QPointer>
#include <QVariant>
#include <memory>
#include <string>

#include "controls/numox/CNumoraThread.h"
#include "platform/automation/AutomationControl.h"
#include "platform/automation/ControlClass.h"

namespace numox {

class CPanorelCtrl : public numora::AutomationControl {
    Q_OBJECT
    Q_PROPERTY(bool DebugInfo READ debugInfo WRITE setDebugInfo)
    Q_PROPERTY(bool OkToAbort READ okToAbort WRITE setOkToAbort)
    Q_PROPERTY(bool MultiThreaded READ multiThreaded WRITE setMultiThreaded)

public:
    // Names a variable can have in the engine's value record; longer ones are refused.
    static constexpr std::size_t maxNameLength = 50;
    // Texts of names and options (the rest of a 500-byte buffer).
    static constexpr std::size_t maxTextLength = 499;

    explicit CPanorelCtrl(QWidget* parent = nullptr);
    ~CPanorelCtrl() override;

    static const numora::DispatchTable& table();
    static numora::ControlClass registration();
    const numora::DispatchTable& dispatchTable() const override;
    QStringList propertyPages() const override;
    QSize sizeHint() const override;

    bool debugInfo() const;
    void setDebugInfo(bool on);
    bool okToAbort() const;
    void setOkToAbort(bool on);
    bool multiThreaded() const;
    void setMultiThreaded(bool on);

    Q_INVOKABLE QVariant Evaluate(const QVariant& Expression);
    Q_INVOKABLE QVariant Abort();
    Q_INVOKABLE QVariant GetLastError();
    Q_INVOKABLE QVariant IsVarNameOK(const QVariant& VarName);
    Q_INVOKABLE QVariant SetOption(const QVariant& Name, const QVariant& Value);
    Q_INVOKABLE QVariant SetValue(const QVariant& VarName, const QVariant& VarData);
    Q_INVOKABLE QVariant GetValue(const QVariant& VarName, const QVariant& InfoType);
    Q_INVOKABLE QVariant GetVarList(const QVariant& ProcName, const QVariant& InfoType);
    Q_INVOKABLE QVariant SetReturnValue(const QVariant& VarName, const QVariant& VarValue);
    Q_INVOKABLE void AboutBox();

    // A notification of the thread object, on this control's thread: fires its event.
    void onThreadNotify(int code, const ThreadNotifyRecord& record);

signals:
    void AppError(const QVariant& ErrMessage);
    void ShowHelp(const QVariant& Topic);
    void DebugInfo(const QVariant& DebugFileName, const QVariant& DebugLineNum, const QVariant& DebugExInfo);
    void AppPrint(const QVariant& PrintCode, const QVariant& Line);
    void DebugStep(const QVariant& StepFileName, const QVariant& DebugLineNum, const QVariant& DebugExInfo);
    void VarChanged(const QVariant& VarName);
    void GraphCallback(const QVariant& GraphOption, const QVariant& lParam);
    void CalcDone(const QVariant& CalcNesting);
    void UserEvent(const QVariant& EventType, const QVariant& EventParam);
    void AppDlg(const QVariant& DialogType, const QVariant& DialogTitle, const QVariant& Message,
                const QVariant& ExParam);

private slots:
    // Fires the thread object's next queued notification (a call the worker queues).
    void fireThreadNotice();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void siteChanged() override;

private:
    // The control's window exists (shown, or given a site in a running container):
    // notifications have somewhere to go, and the worker (with the engine) starts.
    void onCreate();
    // Starts the worker when needed and waits for the engine; raises Out of Memory
    // when there is none. False also when the control went meanwhile.
    bool ensureEngine(const QPointer<CPanorelCtrl>& alive);
    // A text argument as the engine's 8-bit text, at most limit characters; raises the
    // type mismatch when it does not convert, is longer, or holds a NUL (the engine's
    // texts end there, so the engine would see another text).
    bool textArgument(const QVariant& value, std::size_t limit, std::string* out);

    // Shared with the calls in progress, which may outlive the control (above).
    std::shared_ptr<CNumoraThread> engineThread = std::make_shared<CNumoraThread>();
    QWidget* windowReady = nullptr;
};

}  // namespace numox
