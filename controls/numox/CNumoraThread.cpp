#include "controls/numox/CNumoraThread.h"

#include <pthread.h>
#include <strings.h>
#include <time.h>

#include <QAbstractEventDispatcher>
#include <QMetaObject>
#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <utility>

#include "controls/numox/CPanorelCtrl.h"
#include "controls/numox/GuiThreadWait.h"
#include "controls/numox/PanorelErrors.h"
#include "controls/numox/ThreadNotifyCode.h"
#include "platform/automation/AutoVariant.h"
#include "platform/system/Collation.h"

namespace numox {

namespace {

// The worker's name as the system shows it (at most 15 characters).
constexpr const char* workerName = "numox-worker";

// Passes over the container's events that one yield of a single-threaded run makes.
constexpr int pumpPasses = 6;

// How often a container's store gives the container its events while the relations it
// recomputes run on the container's thread. A pump costs far more than a statement, so
// one after every statement made such a store many times slower than the same
// recomputation evaluated; this keeps the container working at little cost to the run.
constexpr int64_t storePumpMs = 10;

// The engine's code of an aborted run or store (numeng1.h).
constexpr int abortedCode = 8;

// How long a container's call that waits for its turn sleeps before it looks again at what
// the run asks of the container's thread (widget work is posted, not signalled).
constexpr std::chrono::milliseconds turnSlice{2};

// Milliseconds of the system's coarse monotonic clock: a reading costs a few nanoseconds
// (it is taken at every yield of a store) and its few milliseconds of grain are enough here.
int64_t coarseMs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &t);
    return int64_t(t.tv_sec) * 1000 + int64_t(t.tv_nsec) / 1000000;
}

// Engine texts are 8-bit codes; a missing text stays a null text.
QVariant textSlot(const char* text) { return QVariant(text != nullptr ? QString::fromLatin1(text) : QString()); }

CNumoraThread* self(void* ctx) { return static_cast<CNumoraThread*>(ctx); }

// The engine's answer to a store it refuses (numeng1.h).
constexpr int refusedAnswer = 1;

// The language's keywords: the engine stores no variable under them.
constexpr const char* keywords[] = {"if", "elseif", "else", "while", "for", "function", "return", "end", "break"};

// Whether the engine takes a store of rec under its name, as far as that shows without the
// engine: the name is an identifier and no keyword, and there are elements to store. (A
// keyword in other letter case is one too once a program has turned case off, and memory
// may run out: such a store is refused when it is made.)
bool engineMayTake(const QalixValueRecord& rec) {
    const std::string name(rec.name, strnlen(rec.name, sizeof rec.name));
    const auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; };
    if (rec.data == nullptr || name.empty() || !letter(name[0])) return false;
    for (const char c : name)
        if (!letter(c) && !(c >= '0' && c <= '9')) return false;
    for (const char* k : keywords)
        if (name == k) return false;
    return true;
}

// Variable names compared as the engine compares them with case turned off.
bool sameNameAnyCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && strncasecmp(a.c_str(), b.c_str(), a.size()) == 0;
}

// The names of an engine name list: variables each followed by a line feed, relations'
// targets separated by commas.
std::vector<std::string> splitNames(const std::string& list) {
    std::vector<std::string> names;
    std::size_t from = 0;
    for (std::size_t end; from < list.size(); from = end + 1) {
        end = std::min(list.find_first_of(",\n", from), list.size());
        if (end > from) names.push_back(list.substr(from, end - from));
    }
    return names;
}

}  // namespace

CNumoraThread::CNumoraThread() = default;

CNumoraThread::~CNumoraThread() { shutdown(); }

// --- the worker ---

void CNumoraThread::start() {
    if (workerStarted_) return;
    workerStarted_ = true;
    // Done here, before the worker exists, so that properties loaded after the start
    // are kept whatever the worker's timing.
    setLastError(QString());
    debugInfo = true;
    okToAbort = true;
    clearReply();
    try {
        worker_ = std::thread([this] { run(); });
    } catch (...) {
        std::lock_guard<std::mutex> g(lifeMutex_);
        engineSettled_ = true;
        workerFinished_ = true;
    }
}

bool CNumoraThread::awaitEngine() {
    if (!workerStarted_) return false;
    std::unique_lock<std::mutex> lk(lifeMutex_);
    GuiThreadWait::wait(lk, lifeChanged_, [this] { return engineSettled_; });
    return engineHandle_.load() != nullptr;
}

void CNumoraThread::run() {
    workerId_.store(std::this_thread::get_id());
    // Named for debuggers and process listings.
    pthread_setname_np(pthread_self(), workerName);
    initEngine();
    {
        std::lock_guard<std::mutex> g(lifeMutex_);
        engineSettled_ = true;
    }
    lifeChanged_.notify_all();
    for (;;) {
        std::string text;
        {
            std::unique_lock<std::mutex> lk(requestMutex_);
            requestReady_.wait(lk, [this] { return stopping_.load() || !requests_.empty(); });
            if (stopping_.load()) break;
            text = std::move(requests_.front());
            requests_.pop_front();
        }
        const uint64_t run = ++taken_;
        yieldedInRun_ = false;
        evaluate(text, run, false);
    }
    {
        EngineLock::Hold hold(engineLock_);
        CloseQalix(engineHandle_.exchange(nullptr));
    }
    {
        std::lock_guard<std::mutex> g(lifeMutex_);
        workerFinished_ = true;
    }
    lifeChanged_.notify_all();
}

void CNumoraThread::initEngine() {
    QalixProgram* engine = nullptr;
    InitQalix(&engine);
    if (engine == nullptr) return;
    EngineLock::Hold hold(engineLock_);
    engineHandle_.store(engine);
    // Kind 0 (source lines) serves QalixEvaluate only and kind 9 is never called:
    // neither is registered.
    QalixSetCallBack(engine, QalixPrint, this, reinterpret_cast<void*>(&CNumoraThread::print));
    QalixSetCallBack(engine, QalixPause, this, reinterpret_cast<void*>(&CNumoraThread::onPause));
    QalixSetCallBack(engine, QalixInputRequest, this, reinterpret_cast<void*>(&CNumoraThread::answerInput));
    QalixSetCallBack(engine, QalixPhaseNotice, this, reinterpret_cast<void*>(&CNumoraThread::notifyPhase));
    QalixSetCallBack(engine, QalixDebugLine, this, reinterpret_cast<void*>(&CNumoraThread::notifyDebugLine));
    QalixSetCallBack(engine, QalixYield, this, reinterpret_cast<void*>(&CNumoraThread::pumpMessages));
    QalixSetCallBack(engine, QalixVariableChanged, this, reinterpret_cast<void*>(&CNumoraThread::notifyVarChanged));
    QalixSetCallBack(engine, QalixGraphWindow, this, reinterpret_cast<void*>(&CNumoraThread::requestGraphWindow));
    // The engine formats values itself, and reports statements, phases and lines.
    setNamedOption("EnginePrint", "1");
    QalixSetOption(engine, QalixDebugNotify, 1, nullptr);
    // The container sees the workspace, never the locals of a function that runs.
    QalixSetOption(engine, QalixHostWorkspace, 1, nullptr);
}

void CNumoraThread::setOwner(CPanorelCtrl* control) {
    std::lock_guard<std::mutex> g(notifyMutex_);
    owner_ = control;
}

void CNumoraThread::requestStop() {
    if (stopping_.load()) return;
    // The run must end whatever OkToAbort says. Aborted before stopping is set: only
    // stopping lets the worker close the engine, so it is still there.
    if (QalixProgram* engine = engineHandle_.load()) QalixAbort(engine);
    {
        std::lock_guard<std::mutex> g(requestMutex_);
        stopping_ = true;
        requests_.clear();
    }
    requestReady_.notify_all();
    {
        std::lock_guard<std::mutex> g(turnMutex_);
        queued_.clear();
        queuedCount_.store(0);
    }
    turnChanged_.notify_all();
    // Taken once, so a worker between testing for the reply and waiting sees stopping.
    { std::lock_guard<std::mutex> g(replyMutex_); }
    replyEvent_.notify_all();
}

void CNumoraThread::detach() {
    {
        std::lock_guard<std::mutex> g(notifyMutex_);
        owner_ = nullptr;
        pending_.clear();
    }
    requestStop();
    // A thread inside the engine cannot wait here for the worker, which may need the
    // engine to end: the call in progress joins it when it lets go of this object.
    if (callerDepth_ == 0) shutdown();
}

void CNumoraThread::shutdown() {
    if (!workerStarted_) return;
    workerStarted_ = false;
    requestStop();
    {
        std::unique_lock<std::mutex> lk(lifeMutex_);
        GuiThreadWait::wait(lk, lifeChanged_, [this] { return workerFinished_; });
    }
    if (worker_.joinable()) worker_.join();
}

CNumoraThread::CallerScope::CallerScope(CNumoraThread& t) : t_(t), counted_(!t.onWorker()) {
    if (counted_) ++t_.callerDepth_;
}

CNumoraThread::CallerScope::~CallerScope() {
    if (!counted_ || --t_.callerDepth_ > 0) return;
    t_.runDeferred();
    // A quit met inside the engine stopped what was running then; later calls run.
    t_.callerQuit_ = false;
}

void CNumoraThread::awaitTurn(uint64_t atLeast) {
    // The worker's own calls, calls made inside the engine or from a notice's event (the run
    // they belong to waits for them): their turn is now.
    if (!mayWait()) return;
    std::unique_lock<std::mutex> lk(turnMutex_);
    const uint64_t mine = std::max(readTurnLocked(), atLeast);
    const auto ready = [&] { return begun_.load() >= mine || stopping_.load(); };
    while (!ready()) {
        lk.unlock();
        // The runs ahead may wait for this thread: for their notices' events (each blocking
        // one holds the worker until its event has fired) and their graphics' widget work. The
        // container keeps working meanwhile, its Abort too, as during a single-threaded run.
        if (QAbstractEventDispatcher* d = QAbstractEventDispatcher::instance())
            d->processEvents(QEventLoop::AllEvents);
        else
            while (fireNextNotification()) {
            }
        lk.lock();
        if (!ready()) turnChanged_.wait_for(lk, turnSlice);
    }
}

uint64_t CNumoraThread::readTurnLocked() const {
    // Runs go one at a time in the order asked: the one after the last ended is in progress
    // or next.
    const uint64_t ended = ended_.load();
    return requested_.load() > ended ? ended + 1 : 0;
}

template <typename Make>
bool CNumoraThread::queueBehindRuns(Make make) {
    if (!outermostCall()) return false;
    try {
        std::lock_guard<std::mutex> g(turnMutex_);
        if (stopping_.load() || (queued_.empty() && requested_.load() <= ended_.load() + 1)) return false;
        queued_.push_back(make());
        queued_.back().after = requested_.load();
        ++queuedCount_;
        return true;
    } catch (...) {
        return false;  // no memory for a copy: the call waits for its turn instead
    }
}

void CNumoraThread::markBegun(bool mayServe) {
    // Once per run: at its end, or at its first chance for the container once its first
    // statement is under way, that is after the yield that statement begins with. The calls
    // queued for the run come first, so a call that waits for the run comes after them.
    if (servingQueued_ || begun_.load(std::memory_order_relaxed) == taken_) return;
    if (queuedCount_.load() > 0) {
        if (mayServe) {
            serveQueued(taken_);
        } else {
            std::lock_guard<std::mutex> g(turnMutex_);
            if (!queued_.empty() && queued_.front().after <= taken_) return;
        }
    }
    {
        std::lock_guard<std::mutex> g(turnMutex_);
        begun_.store(taken_);
    }
    turnChanged_.notify_all();
}

void CNumoraThread::serveQueued(uint64_t run) {
    servingQueued_ = true;
    EngineLock::Hold hold(engineLock_);
    QalixProgram* engine = engineHandle_.load();
    for (;;) {
        QueuedCall call;
        {
            std::lock_guard<std::mutex> g(turnMutex_);
            if (stopping_.load() || queued_.empty() || queued_.front().after > run) break;
            call = std::move(queued_.front());
            queued_.pop_front();
            --queuedCount_;
        }
        makeQueuedCall(engine, call);
    }
    servingQueued_ = false;
}

void CNumoraThread::makeQueuedCall(QalixProgram* engine, const QueuedCall& call) {
    if (call.option) {
        QalixSetOption(engine, QalixNamedFlag, reinterpret_cast<intptr_t>(call.name.c_str()), call.value.c_str());
        return;
    }
    QalixValueRecord rec{};
    rec.rows = call.rows;
    rec.cols = call.cols;
    rec.type = QalixTypeReal;
    std::memcpy(rec.name, call.name.data(), std::min(call.name.size(), sizeof rec.name - 1));
    double none = 0;
    if (call.hasData) rec.data = call.data.empty() ? &none : const_cast<double*>(call.data.data());
    {
        // An Abort that came before is the runs' (whose abort the engine sets aside while the
        // store recomputes); from here on one stops the store.
        std::lock_guard<std::mutex> g(storeMutex_);
        workerStoreAborted_ = false;
        ++workerStoring_;
    }
    const int answer = QalixSetValue(engine, rec.name, &rec);
    --workerStoring_;
    if (answer == 0) return;
    // Nobody waits for the answer: a failure of the store's relations is reported as a
    // store's is (during a run, the run goes on), and so is a store the engine refused.
    const int code = QalixGetError(engine, nullptr);
    if (code != 0 && answer == code) {
        std::array<char, QALIX_ERROR_TEXT_BYTES> error{};
        QalixGetError(engine, error.data());
        setLastError(QString::fromLatin1(error.data()));
    } else {
        setLastError(PanorelErrors::setValueFailure().description());
    }
    notify(ThreadNotifyCode::AppError, {{QVariant(lastErrorText())}});
}

// --- evaluations ---

void CNumoraThread::postEvaluation(std::string sourceText) {
    {
        std::lock_guard<std::mutex> g(requestMutex_);
        if (stopping_.load()) return;
        requests_.push_back(std::move(sourceText));
        ++requested_;
    }
    requestReady_.notify_one();
}

bool CNumoraThread::evaluateText(const std::string& sourceText, int* result) {
    if (callerDepth_ > 0) {
        deferred_.push_back(sourceText);
        return false;
    }
    CallerScope scope(*this);
    *result = evaluate(sourceText, 0, false);
    return true;
}

void CNumoraThread::runDeferred() {
    try {
        while (!deferred_.empty()) {
            const std::string text = std::move(deferred_.front());
            deferred_.pop_front();
            const bool abortedAhead = deferredAborted_ > 0;
            if (abortedAhead) --deferredAborted_;
            if (stopping_.load() || callerQuit_) continue;
            ++callerDepth_;
            evaluate(text, 0, abortedAhead);
            --callerDepth_;
        }
    } catch (...) {
        // No memory left for a text or its notices: the rest are dropped.
        deferred_.clear();
        deferredAborted_ = 0;
    }
}

int CNumoraThread::evaluate(const std::string& sourceText, uint64_t run, bool abortedAhead) {
    QalixProgram* engine = engineHandle_.load();
    setLastError(QString());
    beginCalc();
    // Aborted before it began: it ends at once and its text never runs. Read once the run
    // counts as running, so an Abort made meanwhile reaches it either way (it sees nesting
    // above 0, and the run's first yield applies the abort).
    if (abortedAhead || (run != 0 && abortedThrough_.load() >= run)) aborted_ = true;
    // The notices of the end go out before the engine is free again, so a container
    // that reaches the engine after CalcDone finds the AppError queued behind it.
    EngineLock::Hold hold(engineLock_);
    const int r = aborted_.load() ? 0 : QalixScript(engine, sourceText.c_str(), 0, 1);
    QString error;
    if (r != 0) {
        std::array<char, QALIX_ERROR_TEXT_BYTES> text{};
        QalixGetError(engine, text.data());
        error = QString::fromLatin1(text.data());
        // Set before CalcDone, so a container reads it from its CalcDone handler too.
        setLastError(error);
    }
    if (run != 0) {
        // A run that never came to its second statement has begun now: the calls queued for it
        // are made before it is reported over, so a container that reads after CalcDone finds
        // them made, and its next call is decided with this run counted as over.
        markBegun();
        std::lock_guard<std::mutex> g(turnMutex_);
        ended_.store(run);
    }
    const int after = endCalc();
    const bool aborted = aborted_.exchange(false);
    notify(ThreadNotifyCode::CalcDone, {{QVariant(after)}});
    if (r != 0)
        notify(ThreadNotifyCode::AppError, {{QVariant(error)}});
    else if (aborted)
        notify(ThreadNotifyCode::AppError, {{QVariant(QStringLiteral("Aborted"))}});
    return r;
}

void CNumoraThread::beginCalc() {
    aborted_ = false;
    ++nesting_;
}

int CNumoraThread::endCalc() { return --nesting_; }

int CNumoraThread::abort() {
    abortWork(false);
    return 0;
}

void CNumoraThread::containerQuits() {
    // Only work on the container's own thread keeps its event loop from ending; a run on
    // the worker ends with the control.
    if (callerDepth_ == 0) return;
    callerQuit_ = true;
    abortWork(true);
}

void CNumoraThread::abortWork(bool force) {
    // No lock: the engine's abort word is atomic and the engine outlives every caller
    // of this. An abort that meets a run's end stops nothing asked for after it (each run
    // starts with the engine's error cleared).
    QalixProgram* engine = engineHandle_.load();
    if ((!force && !okToAbort.load()) || engine == nullptr) return;
    // Every run asked for before this call, begun or not (the worker's and the deferred).
    abortedThrough_.store(requested_.load());
    deferredAborted_ = deferred_.size();
    bool accepted = false;
    if (nesting_.load() > 0) {
        aborted_ = true;
        accepted = true;
    }
    // A store recomputes on the container's thread, the one calling here.
    if (storing_.load() > 0) {
        storeAborted_ = true;
        accepted = true;
    }
    // The engine's abort comes before a queued store the worker is about to make, which sets
    // it aside, or while that store recomputes, which it stops.
    std::lock_guard<std::mutex> g(storeMutex_);
    if (workerStoring_.load() > 0) {
        workerStoreAborted_ = true;
        accepted = true;
    }
    if (accepted) QalixAbort(engine);
}

QString CNumoraThread::lastErrorText() const {
    std::lock_guard<std::mutex> g(errorMutex_);
    return lastErrorText_;
}

void CNumoraThread::setLastError(const QString& text) {
    std::lock_guard<std::mutex> g(errorMutex_);
    lastErrorText_ = text;
}

int CNumoraThread::setNamedOption(const std::string& name, const std::string& value) {
    if (queueBehindRuns([&] {
            QueuedCall call;
            call.option = true;
            call.name = name;
            call.value = value;
            return call;
        }))
        return 0;
    withEngine([&](QalixProgram* engine) {
        return QalixSetOption(engine, QalixNamedFlag, reinterpret_cast<intptr_t>(name.c_str()), value.c_str());
    });
    return 0;
}

int CNumoraThread::storeValue(const QalixValueRecord& rec) {
    // Queued, a store could no longer answer that it was refused: the engine's answer now.
    if (!engineMayTake(rec)) return refusedAnswer;
    if (queueBehindRuns([&] {
            QueuedCall call;
            call.name.assign(rec.name, strnlen(rec.name, sizeof rec.name));
            call.rows = rec.rows;
            call.cols = rec.cols;
            call.hasData = rec.data != nullptr;
            const int64_t n = int64_t(std::max(rec.rows, 0)) * std::max(rec.cols, 0);
            if (rec.data != nullptr) call.data.assign(rec.data, rec.data + n);
            return call;
        }))
        return queuedAnswer;
    return withEngine([&](QalixProgram* engine) {
        // The container's events wait a pump interval from the store's start, so a store
        // that recomputes nothing long runs none of them.
        if (storing_.load() == 0) lastStorePumpMs_ = coarseMs();
        ++storing_;
        const int answer = QalixSetValue(engine, rec.name, &rec);
        // A store made while one recomputes has its relations run by that one, which reports.
        if (--storing_ > 0) return answer;
        return storeOutcome(engine, answer);
    });
}

bool CNumoraThread::readVariable(const std::string& name, const std::function<void(const QalixValueRecord&)>& f) {
    return readInTurn([&](QalixProgram* engine, bool mayWait, uint64_t* ahead) {
        // Under the engine lock the worker makes no queued store: the queue and the engine
        // agree, and a queued store's data stays where it is until f has returned.
        const QueuedCall* queued = queuedAnswerLocked(engine, name, mayWait, ahead);
        if (*ahead != 0) return false;
        QalixValueRecord rec{};
        if (queued != nullptr) {
            // As the engine will hold it: a real matrix of the stored elements.
            rec.type = QalixTypeReal;
            rec.rows = queued->rows;
            rec.cols = queued->cols;
            std::memcpy(rec.name, queued->name.data(), std::min(queued->name.size(), sizeof rec.name - 1));
            rec.data = const_cast<double*>(queued->data.data());
        } else {
            std::string key = name;
            if (QalixGetValue(engine, QalixInfoVariable, key.data(), &rec) != 0) return false;
            // A name without a value (one that a failed statement left behind) is no variable.
            if (rec.type == QalixTypeUndefined) return false;
        }
        f(rec);
        return true;
    });
}

const CNumoraThread::QueuedCall* CNumoraThread::queuedAnswerLocked(QalixProgram* engine, const std::string& name,
                                                                   bool mayWait, uint64_t* ahead) {
    *ahead = 0;
    if (queuedCount_.load() == 0) return nullptr;
    // The targets of relations: a queued store may recompute any of them.
    bool target = false;
    {
        std::string relations(QALIX_NAME_LIST_BYTES + 1, '\0');
        char noName[] = "";
        QalixGetValue(engine, QalixInfoRelations, noName, relations.data());
        relations.resize(strlen(relations.c_str()));
        for (const std::string& r : splitNames(relations)) target = target || sameNameAnyCase(r, name);
    }
    std::lock_guard<std::mutex> g(turnMutex_);
    const QueuedCall* stored = nullptr;
    // The latest store of the name is another letter case's (the same variable once case is off).
    bool otherCase = false;
    uint64_t last = 0;
    for (const QueuedCall& call : queued_) {
        if (call.option) continue;
        last = call.after;
        if (!sameNameAnyCase(call.name, name)) continue;
        otherCase = call.name != name;
        if (!otherCase) stored = &call;
    }
    // The queue settles the read: the value stored last, or none that changes it.
    if (last == 0 || (!target && !otherCase)) return stored;
    if (mayWait) *ahead = last;
    return stored;
}

int CNumoraThread::readVariableNames(std::string* names) {
    return readInTurn([&](QalixProgram* engine, bool mayWait, uint64_t* ahead) {
        // The engine stops at a whole name within its list size; one byte more keeps the
        // text terminated whatever it writes.
        names->assign(QALIX_NAME_LIST_BYTES + 1, '\0');
        char noName[] = "";
        const int answer = QalixGetValue(engine, QalixInfoVariableNames, noName, names->data());
        names->resize(strlen(names->c_str()));
        if (answer != 0) return answer;
        const std::vector<std::string> unlisted = unlistedLocked(*names, mayWait, ahead);
        if (*ahead != 0 || unlisted.empty()) return 0;
        // The names the queued stores make join the list, in the engine's order.
        std::vector<std::string> all = splitNames(*names);
        all.insert(all.end(), unlisted.begin(), unlisted.end());
        std::sort(all.begin(), all.end(), numora::CollateLess());
        names->clear();
        for (const std::string& n : all) {
            if (names->size() + n.size() + 2 > std::size_t(QALIX_NAME_LIST_BYTES)) break;
            *names += n + '\n';
        }
        return 0;
    });
}

std::vector<std::string> CNumoraThread::unlistedLocked(const std::string& listed, bool mayWait, uint64_t* ahead) {
    *ahead = 0;
    std::vector<std::string> unlisted;
    if (queuedCount_.load() == 0) return unlisted;
    const std::vector<std::string> names = splitNames(listed);
    std::lock_guard<std::mutex> g(turnMutex_);
    // A name listed in other letter case only: the same variable once case is off, another
    // one else. The engine settles it once the stores have been made.
    bool otherCase = false;
    uint64_t last = 0;
    for (const QueuedCall& call : queued_) {
        if (call.option) continue;
        last = call.after;
        if (std::find(names.begin(), names.end(), call.name) != names.end() ||
            std::find(unlisted.begin(), unlisted.end(), call.name) != unlisted.end())
            continue;
        for (const std::string& n : names) otherCase = otherCase || sameNameAnyCase(n, call.name);
        unlisted.push_back(call.name);
    }
    if (otherCase && mayWait) *ahead = last;
    return unlisted;
}

int CNumoraThread::storeOutcome(QalixProgram* engine, int answer) {
    const bool aborted = std::exchange(storeAborted_, false);
    // A refused store (a name the engine cannot take) answers without touching the engine's
    // error, which may still be the last evaluation's; a recomputation that failed or was
    // stopped leaves its own there.
    const int code = QalixGetError(engine, nullptr);
    if (code != 0 && (answer == code || (aborted && code == abortedCode))) {
        std::array<char, QALIX_ERROR_TEXT_BYTES> error{};
        QalixGetError(engine, error.data());
        setLastError(QString::fromLatin1(error.data()));
        notify(ThreadNotifyCode::AppError, {{QVariant(lastErrorText())}});
        return code;
    }
    // The abort came when there was nothing left to stop, as for an evaluation.
    if (aborted) notify(ThreadNotifyCode::AppError, {{QVariant(QStringLiteral("Aborted"))}});
    return answer;
}

// --- notifications and replies ---

void CNumoraThread::notify(int code, ThreadNotifyRecord record) {
    if (!onWorker()) {
        // The container's own thread, the only one that changes the owner: the event
        // fires now, as a sent message does.
        CPanorelCtrl* target = nullptr;
        {
            std::lock_guard<std::mutex> g(notifyMutex_);
            target = owner_;
        }
        if (target != nullptr) target->onThreadNotify(code, record);
        return;
    }
    if (stopping_.load()) return;
    const bool blocking = ThreadNotifyCode::isBlocking(code);
    if (blocking) clearReply();
    try {
        // Posted under the lock that detach() takes, so a control is never posted to
        // once it has begun to go.
        std::lock_guard<std::mutex> g(notifyMutex_);
        // Nobody answers for a control without a window or one that is going away.
        if (owner_ == nullptr) return;
        pending_.emplace_back(code, std::move(record));
        // A queued call with no arguments: the event carrying it is Qt's own, and
        // the notice itself goes through the queue above.
        QMetaObject::invokeMethod(owner_, "fireThreadNotice", Qt::QueuedConnection);
    } catch (...) {
        return;  // no memory for the notice: the engine goes on without it
    }
    // A container's call waiting for its turn fires it.
    { std::lock_guard<std::mutex> g(turnMutex_); }
    turnChanged_.notify_all();
    if (blocking) waitForReply();
}

int32_t CNumoraThread::notifyAndTakeReply(int code, ThreadNotifyRecord record) {
    notify(code, std::move(record));
    std::lock_guard<std::mutex> g(replyMutex_);
    int32_t value = 0;
    if (!hasReply_ || !numora::AutoVariant::toInt32(reply_, &value)) value = 0;
    reply_ = QVariant();
    hasReply_ = false;
    return value;
}

bool CNumoraThread::fireNextNotification() {
    int code = 0;
    ThreadNotifyRecord record;
    if (!takeNotification(&code, &record)) return false;
    CPanorelCtrl* target = nullptr;
    {
        std::lock_guard<std::mutex> g(notifyMutex_);
        target = owner_;
    }
    // The event fires before the worker wakes, so a reply stored by its handler is there. The
    // handler may delete the control: nothing of it is touched afterwards.
    ++firing_;
    if (target != nullptr) target->onThreadNotify(code, record);
    --firing_;
    if (ThreadNotifyCode::signalsReply(code)) signalReply();
    return true;
}

bool CNumoraThread::takeNotification(int* code, ThreadNotifyRecord* record) {
    std::lock_guard<std::mutex> g(notifyMutex_);
    if (pending_.empty()) return false;
    *code = pending_.front().first;
    *record = std::move(pending_.front().second);
    pending_.pop_front();
    return true;
}

void CNumoraThread::setReturnValue(const QVariant& value) {
    const QVariant copy = numora::AutoVariant::dereferenced(value);
    std::lock_guard<std::mutex> g(replyMutex_);
    reply_ = copy;
    hasReply_ = true;
}

void CNumoraThread::signalReply() {
    {
        std::lock_guard<std::mutex> g(replyMutex_);
        replySignalled_ = true;
    }
    replyEvent_.notify_all();
}

void CNumoraThread::clearReply() {
    std::lock_guard<std::mutex> g(replyMutex_);
    reply_ = QVariant();
    hasReply_ = false;
    replySignalled_ = false;
}

void CNumoraThread::waitForReply() {
    // The engine is paused meanwhile: the container may use it from its handler.
    if (yieldedInRun_) markBegun(false);
    const int depth = engineLock_.releaseAll();
    {
        std::unique_lock<std::mutex> lk(replyMutex_);
        replyEvent_.wait(lk, [this] { return replySignalled_ || stopping_.load(); });
        replySignalled_ = false;
    }
    engineLock_.reacquire(depth);
}

// --- engine callbacks ---

int CNumoraThread::print(int code, QalixValueRecord* rec, const char* text, void* ctx) {
    CNumoraThread* t = self(ctx);
    QalixProgram* engine = t->engineHandle_.load();
    if (engine == nullptr) return 0;
    if (rec != nullptr) {
        // The engine asks the host to format a value: this control never does.
        const QString refusal = QStringLiteral("Please enable engine printing");
        t->setLastError(refusal);
        t->notify(ThreadNotifyCode::AppError, {{QVariant(refusal)}});
        QalixAbort(engine);
        return 0;
    }
    t->notify(ThreadNotifyCode::AppPrint, {{QVariant(code), textSlot(text)}});
    return 0;
}

void CNumoraThread::onPause(int seconds, void* ctx, int, const char* caption, const char* text) {
    self(ctx)->notifyAndTakeReply(ThreadNotifyCode::AppDlg,
                                  {{QVariant(1), textSlot(caption), textSlot(text), QVariant(seconds)}});
}

void CNumoraThread::answerInput(char* buf, void*) {
    // Every input request gets an empty answer at once.
    if (buf != nullptr) buf[0] = '\0';
}

void CNumoraThread::notifyPhase(const char* name, int phase, void* ctx) {
    self(ctx)->notify(ThreadNotifyCode::DebugInfo, {{textSlot(name), QVariant(phase), QVariant(0)}});
}

void CNumoraThread::notifyDebugLine(const char* file, int line, void* ctx) {
    self(ctx)->notifyAndTakeReply(ThreadNotifyCode::DebugStep, {{textSlot(file), QVariant(line), QVariant(0)}});
}

int CNumoraThread::pumpMessages(int, void* ctx) {
    CNumoraThread* t = self(ctx);
    if (t->onWorker()) {
        // Between two passes of the program: a container waiting for the engine has it
        // now. The worker pumps nothing: its requests wait in their own queue.
        if (t->yieldedInRun_) t->markBegun();
        t->yieldedInRun_ = true;
        t->engineLock_.letWaitersIn();
    } else if (t->storing_.load() > 0 && coarseMs() - t->lastStorePumpMs_ < storePumpMs) {
        // A store's recomputation on the container's thread: the container had its events
        // a moment ago.
    } else if (QAbstractEventDispatcher* d = QAbstractEventDispatcher::instance()) {
        // A single-threaded run keeps the container working (its Abort button too), at
        // every statement; a store's recomputation does so once per interval.
        for (int pass = 0; pass < pumpPasses; ++pass)
            if (!d->processEvents(QEventLoop::AllEvents)) break;
        if (t->storing_.load() > 0) t->lastStorePumpMs_ = coarseMs();
    }
    // An abort of the run stands over neither a container's store nor a queued one the worker
    // makes, unless it came while that one recomputed.
    const bool runAborted = t->aborted_.load() && t->storing_.load() == 0 && t->workerStoring_.load() == 0;
    if (runAborted || t->stopping_.load() ||
        (t->onWorker() && t->workerStoring_.load() > 0 && t->workerStoreAborted_.load()) ||
        (!t->onWorker() && t->stopCallerWork())) {
        if (QalixProgram* engine = t->engineHandle_.load()) QalixAbort(engine);
    }
    return 0;
}

void CNumoraThread::notifyVarChanged(const char* caption, QalixValueRecord* rec, void* ctx) {
    // The record's name field holds at most 50 characters and its terminator.
    const QVariant name =
        rec != nullptr ? QVariant(QString::fromLatin1(rec->name, qsizetype(strnlen(rec->name, sizeof rec->name))))
                       : textSlot(caption);
    self(ctx)->notifyAndTakeReply(ThreadNotifyCode::VarChanged, {{name}});
}

int CNumoraThread::requestGraphWindow(int option, int slot, void* out, void* ctx) {
    const int32_t window =
        self(ctx)->notifyAndTakeReply(ThreadNotifyCode::GraphCallback, {{QVariant(option), QVariant(slot)}});
    if (out != nullptr) *static_cast<int32_t*>(out) = window;
    return 0;
}

}  // namespace numox
