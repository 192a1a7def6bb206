#pragma once
// CNumoraThread - the engine thread object of one engine control. It owns the
// control's engine, registers the engine callbacks and turns every callback
// into a notification for the control, and in multithreaded mode runs the
// evaluations on a worker thread of its own. The engine is created on the
// worker in both modes; in single-threaded mode the container's thread then
// evaluates and the worker only closes the engine at the end.
//
// Threads meet here, so every member one thread writes and another reads is
// atomic or guarded:
//   - the engine lock keeps the engine on one thread at a time: the worker holds
//     it while it evaluates, gives it up while it waits for the container's reply,
//     and at every yield of the engine (each statement and loop pass) lets in a
//     container that waits for it, so a container's call during a run (withEngine)
//     is served between two passes of the program, not after the run;
//   - evaluation requests wait in a queue of their own and are served in order,
//     one at a time; nothing an evaluation does can take them off the queue. No
//     call of the container waits for a whole run, except a read that needs stores
//     queued behind one (below). A reading call (GetValue, GetVarList) waits
//     at most until the run in progress, or the next one when none is, has begun
//     (its first statement under way, or the run over), then is served between two
//     passes as above. A store (SetValue, SetOption) keeps its place after the runs
//     asked for before it: when one of them has not begun and is not the next to
//     run, or a store waits already, it is queued and answered at once (SetValue
//     with queuedAnswer), and the worker makes it once the last of those runs has
//     begun, between two of its passes (or at its end), before any later run; else
//     it waits as a read does. A store the engine would refuse (a name that is no
//     identifier, or a keyword; an array without elements) is answered at once as
//     the engine answers it, never queued; one the engine still refuses when it is
//     made reports it as a failed store does. A read made while stores are queued
//     answers with them, in the order the container made its calls, at once from the
//     queue: a variable's value is the one stored last under its name, and the names
//     stored join the variable list. Only a read the queue cannot settle waits until
//     those stores have been made: of a relation's target (a store may recompute it),
//     or of a name the queue holds in other letter case only (the same variable once a
//     program has turned case off). Meanwhile a waiting thread handles
//     its events, the control's notices among them, so a run that waits for the
//     container's reply goes on and the container keeps working (its Abort too);
//     calls made from the notices' events, or from inside the engine, do not wait
//     (reads there answer from the queue and the engine as they stand). An
//     evaluation asked for on the container's thread while that thread is inside
//     the engine (single-threaded mode, from an event handler) cannot start there
//     and then: the engine runs one text at a time. It runs as soon as the call in
//     progress has returned, in the order asked;
//   - notifications from the worker wait in a queue guarded by a mutex; a queued
//     call wakes the control, which fires them in order on its own thread. Blocking
//     ones (DebugStep, VarChanged, GraphCallback, AppDlg) hold the worker until
//     the control has fired the event and signalled the reply, which the
//     container may have stored with SetReturnValue (guarded by a mutex). A
//     callback on the container's own thread fires its event at once instead;
//   - an evaluation is running while nesting is above 0. An accepted Abort acts on
//     every run asked for before it, begun or not (the worker's queued texts, the
//     texts deferred behind a single-threaded run): a run not begun ends at once,
//     before its text runs, reported aborted (CalcDone, then AppError "Aborted"); in
//     the run in progress the abort stays in force until the run ends (each
//     statement's yield applies it again, so a run that was starting still stops),
//     but not over the relations a container's store made afterwards recomputes, nor
//     over those of a store queued behind the runs it ends, which is made after them
//     whole. An Abort made while a store recomputes (on the container's thread, which
//     the recomputation gives its events, or a queued store on the worker) stops that
//     store as it stops a run, and the store reports it as a failed one; when the
//     store was served during a run, it stops the run too. Abort takes no lock but
//     the one that orders it against the start of a queued store;
//   - a store whose recomputation failed or was stopped reports it as an evaluation
//     does: its error text for GetLastError and AppError, and the engine's code as
//     its answer. Served during a run it acts as a statement between two of the
//     run's: its failure is its own, and the run goes on;
//   - when the container's application is asked to quit while its thread is inside
//     the engine (a store's recomputation, a single-threaded run), that work stops,
//     whatever OkToAbort says, and evaluations deferred behind it are dropped, so the
//     container's thread gets back to its event loop and the program ends;
//   - the engine addresses the workspace for the container's calls also while a
//     function runs: a call served between passes acts as a statement of the
//     program's top level would;
//   - the control shares this object with the calls it is running (each holds a
//     reference), so a container may delete the control from any of its event
//     handlers: detach() cuts the control off at once (no event after it), stops
//     the run whatever OkToAbort says, wakes a waiting reply and drops queued
//     requests; the worker ends, closes the engine and is joined there, or, when
//     the container's thread is itself inside the engine at that moment, when
//     that call lets go of the last reference. Notifications for a control
//     without a window go nowhere and are never waited for.

#include <QString>
#include <QVariant>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "controls/numox/EngineLock.h"
#include "controls/numox/ThreadNotifyRecord.h"
#include "numeng1.h"

namespace numox {

class CPanorelCtrl;

class CNumoraThread {
public:
    CNumoraThread();
    ~CNumoraThread();
    CNumoraThread(const CNumoraThread&) = delete;
    CNumoraThread& operator=(const CNumoraThread&) = delete;

    // The control that receives notifications: set by each Evaluate, null while the
    // control has no window.
    void setOwner(CPanorelCtrl* control);
    // The control's properties.
    std::atomic<bool> multiThreaded{false};
    std::atomic<bool> debugInfo{false};
    std::atomic<bool> okToAbort{false};

    // The worker: start() makes it (it creates the engine) after setting DebugInfo and
    // OkToAbort to TRUE; awaitEngine() waits until the engine has been made and tells
    // whether there is one. detach() is the control going away (above); shutdown()
    // also waits for the worker's end and joins it.
    bool started() const { return workerStarted_; }
    void start();
    bool awaitEngine();
    void detach();
    void shutdown();

    bool running() const { return nesting_.load() > 0; }

    // SetValue's answer for a store queued behind runs not yet begun (above): the engine's
    // answer for work that waits for the run in progress; the store is made later, and a
    // failure of its relations comes as AppError and GetLastError.
    static constexpr int queuedAnswer = -1;

    // Evaluates on the calling thread and gives the engine's result code; false when the
    // thread is inside the engine already and the evaluation follows once it has left.
    bool evaluateText(const std::string& sourceText, int* result);
    // Queues an evaluation for the worker.
    void postEvaluation(std::string sourceText);
    // Stops the running evaluation and a store's recomputation when OkToAbort allows;
    // always 0.
    int abort();
    // The container's application is asked to quit (on the container's thread).
    void containerQuits();
    QString lastErrorText() const;

    // Runs f(engine) under the engine lock, for the container's calls into the engine, once
    // the run in progress (or the next) has begun.
    template <typename F>
    auto withEngine(F f) {
        CallerScope scope(*this);
        awaitTurn();
        EngineLock::Hold hold(engineLock_);
        return f(engineHandle_.load());
    }
    // The container's reads, served as withEngine serves a call and answering with the stores
    // queued before them (above). readVariable hands f the variable's record under the engine
    // lock (its data lasts until f returns); false, f not called, when there is no such
    // variable. readVariableNames gives the workspace's variable names, each followed by a
    // line feed, within QALIX_NAME_LIST_BYTES, and the engine's answer (0 = listed).
    bool readVariable(const std::string& name, const std::function<void(const QalixValueRecord&)>& f);
    int readVariableNames(std::string* names);
    // Engine option 5 (a named switch); 0 whatever the engine answers. Queued as a store is.
    int setNamedOption(const std::string& name, const std::string& value);
    // The container's store, under the engine lock: the engine's answer (0 = stored), or
    // queuedAnswer when it is queued behind runs not yet begun. The
    // relations it recomputes run whole, whatever abort stands for the run, on the calling
    // thread; there they give the container its events every few milliseconds rather than
    // at every statement, so they run at the engine's speed and the container keeps working.
    int storeValue(const QalixValueRecord& rec);

    // The container's reply to a blocking notification.
    void setReturnValue(const QVariant& value);
    // Fires the next notification at the control, in the order they were sent, and signals
    // the reply it asks for; false when none waits. On the control's thread.
    bool fireNextNotification();

private:
    // A call of the container's thread into the engine, waiting for it included. While
    // one is in progress the control's destruction leaves the worker's end to it, and
    // evaluations asked for meanwhile wait for the outermost to end. The worker's own
    // calls are not counted.
    class CallerScope {
    public:
        explicit CallerScope(CNumoraThread& t);
        ~CallerScope();
        CallerScope(const CallerScope&) = delete;
        CallerScope& operator=(const CallerScope&) = delete;

    private:
        CNumoraThread& t_;
        bool counted_;
    };

    static int print(int code, QalixValueRecord* rec, const char* text, void* ctx);
    static void onPause(int seconds, void* ctx, int code, const char* caption, const char* text);
    static void answerInput(char* buf, void* ctx);
    static void notifyPhase(const char* name, int phase, void* ctx);
    static void notifyDebugLine(const char* file, int line, void* ctx);
    static int pumpMessages(int zero, void* ctx);
    static void notifyVarChanged(const char* caption, QalixValueRecord* rec, void* ctx);
    static int requestGraphWindow(int option, int slot, void* out, void* ctx);

    // A store or option queued behind runs not yet begun; made once the run after has begun.
    struct QueuedCall {
        uint64_t after = 0;
        bool option = false;
        std::string name;
        // An option's value text.
        std::string value;
        // A store's matrix, column-major; hasData false for a record without data.
        int32_t rows = 0;
        int32_t cols = 0;
        bool hasData = false;
        std::vector<double> data;
    };

    void run();
    void initEngine();
    // The run a reading call waits to have begun: the one in progress, or the next when none
    // is; 0 when no run is asked for. With turnMutex_ held.
    uint64_t readTurnLocked() const;
    // A container's call waits until the run in progress (or the next) has begun (above), and
    // run atLeast too.
    void awaitTurn(uint64_t atLeast = 0);
    // A read served in its turn: read(engine, mayWait, &ahead) runs under the engine lock and
    // either answers, or names in ahead (allowed when mayWait) the queued call it must wait
    // behind, and then runs again once that call is made (it may wait once).
    template <typename Read>
    auto readInTurn(Read read) {
        CallerScope scope(*this);
        uint64_t ahead = 0;
        for (bool waited = false;; waited = true) {
            awaitTurn(ahead);
            EngineLock::Hold hold(engineLock_);
            auto answer = read(engineHandle_.load(), mayWait() && !waited, &ahead);
            if (ahead == 0) return answer;
        }
    }
    // The container's outermost call, not one from inside the engine or a notice's event.
    bool outermostCall() const { return !onWorker() && callerDepth_ == 0 && firing_ == 0; }
    // Queues the call made by make() when it must follow runs not yet begun (above).
    template <typename Make>
    bool queueBehindRuns(Make make);
    // With the engine held, for a read of the variable name while stores are queued: the
    // queued store that answers it (null: the engine does), or, in *ahead when mayWait, the
    // run whose beginning makes the stores the read must follow.
    const QueuedCall* queuedAnswerLocked(QalixProgram* engine, const std::string& name, bool mayWait, uint64_t* ahead);
    // With the engine held: the names of queued stores that the engine's list does not hold,
    // or, in *ahead when mayWait and the list cannot settle it, the run whose beginning makes
    // the stores.
    std::vector<std::string> unlistedLocked(const std::string& listed, bool mayWait, uint64_t* ahead);
    // A call of the container's thread that may wait for its turn (not one from inside the
    // engine or a notice's event, whose run waits for it); within its CallerScope.
    bool mayWait() const { return !onWorker() && callerDepth_ <= 1 && firing_ == 0; }
    // The worker: the run it serves has begun; the calls queued for it are made, then a
    // container's call may come in. mayServe false (inside a blocking notice, where no store
    // can be made): the run counts as begun only when no call is queued for it.
    void markBegun(bool mayServe = true);
    // The worker, holding the engine: makes the queued calls that follow run and those before.
    void serveQueued(uint64_t run);
    void makeQueuedCall(QalixProgram* engine, const QueuedCall& call);
    // The container's thread: its work inside the engine must stop.
    bool stopCallerWork() const { return storeAborted_ || callerQuit_; }
    // Accepts an abort of the run and the store in progress; force: whatever OkToAbort says.
    void abortWork(bool force);
    // After the outermost store: reports a failed or stopped recomputation; the answer.
    int storeOutcome(QalixProgram* engine, int answer);
    // Stops everything without waiting: the run, a waiting reply, queued requests.
    void requestStop();
    bool onWorker() const { return std::this_thread::get_id() == workerId_.load(); }
    // Evaluations asked for while the container's thread was inside the engine.
    void runDeferred();
    // run: the worker's count of the text (0 on the container's thread); abortedAhead: an
    // Abort came after the text was asked for and before it began.
    int evaluate(const std::string& sourceText, uint64_t run, bool abortedAhead);
    void beginCalc();
    int endCalc();
    void setLastError(const QString& text);

    void notify(int code, ThreadNotifyRecord record);
    void signalReply();
    bool takeNotification(int* code, ThreadNotifyRecord* record);
    // A blocking notification; then the stored reply as a 32-bit integer (0 when there
    // is none or it does not convert), which is dropped.
    int32_t notifyAndTakeReply(int code, ThreadNotifyRecord record);
    void clearReply();
    void waitForReply();

    std::atomic<QalixProgram*> engineHandle_{nullptr};
    EngineLock engineLock_;
    std::thread worker_;
    std::atomic<std::thread::id> workerId_{};
    bool workerStarted_ = false;
    std::atomic<bool> stopping_{false};

    // Engine creation and the worker's end.
    std::mutex lifeMutex_;
    std::condition_variable lifeChanged_;
    bool engineSettled_ = false;
    bool workerFinished_ = false;

    std::mutex requestMutex_;
    std::condition_variable requestReady_;
    std::deque<std::string> requests_;
    // Runs asked for (the container's thread) and begun (the worker), counted from 1; the
    // worker's own count of the runs it took. A waiting container call wakes on turnChanged_,
    // which also hears of each queued notice.
    std::atomic<uint64_t> requested_{0};
    std::atomic<uint64_t> begun_{0};
    uint64_t taken_ = 0;
    // Runs ended (the worker, under turnMutex_); the last run asked for before an accepted
    // Abort (the container's thread).
    std::atomic<uint64_t> ended_{0};
    std::atomic<uint64_t> abortedThrough_{0};
    // Calls queued behind runs not yet begun, in the order made (under turnMutex_), and their
    // count for a look without the lock.
    std::deque<QueuedCall> queued_;
    std::atomic<int> queuedCount_{0};
    // The worker only: it is making queued calls (their recomputations yield too).
    bool servingQueued_ = false;
    // A queued store being made by the worker: an Abort made meanwhile stops its recomputation
    // (workerStoreAborted_); one made before it began acted on the runs before it, and the
    // store, made after them, recomputes whole. The two threads decide under storeMutex_
    // which came first.
    std::atomic<int> workerStoring_{0};
    std::atomic<bool> workerStoreAborted_{false};
    std::mutex storeMutex_;
    // The worker only: the run it serves has yielded (its first statement is under way from
    // then on).
    bool yieldedInRun_ = false;
    std::mutex turnMutex_;
    std::condition_variable turnChanged_;

    std::atomic<int> nesting_{0};
    std::atomic<bool> aborted_{false};
    // Container stores in progress: their recomputations yield too, and an abort accepted
    // for the run is not applied to them.
    std::atomic<int> storing_{0};

    std::mutex replyMutex_;
    std::condition_variable replyEvent_;
    bool replySignalled_ = false;
    bool hasReply_ = false;
    QVariant reply_;

    // Guards the queue and the owner, so a control is never posted to once detached.
    std::mutex notifyMutex_;
    CPanorelCtrl* owner_ = nullptr;
    std::deque<std::pair<int, ThreadNotifyRecord>> pending_;

    // The container's thread only: calls inside the engine, events being fired from the
    // notification queue, an abort accepted for the store in progress, the application's
    // quit met while inside the engine.
    int callerDepth_ = 0;
    int firing_ = 0;
    bool storeAborted_ = false;
    bool callerQuit_ = false;
    // When the container last had its events during a store (the coarse clock's ms).
    int64_t lastStorePumpMs_ = 0;
    std::deque<std::string> deferred_;
    // How many of the deferred texts, from the front, an Abort made after them ends.
    std::size_t deferredAborted_ = 0;

    mutable std::mutex errorMutex_;
    QString lastErrorText_;
};

}  // namespace numox
