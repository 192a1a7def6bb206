/*
 * A Qt automation control that puts the engine thread object behind a dispatch table of
 * properties, methods and events. Each method checks and converts its arguments, makes sure the
 * engine exists, then hands the work to the shared CNumoraThread. The thread's notifications come
 * back through fireThreadNotice and onThreadNotify as the events listed in the table. Most methods
 * copy the shared pointer and watch the control with a QPointer before they enter the engine,
 * because events fired meanwhile may delete the control.
 */
#include "controls/numox/CPanorelCtrl.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>
#include <cstring>
#include <limits>

#include "controls/numox/CPanorelPropPage.h"
#include "controls/numox/PanorelErrors.h"
#include "controls/numox/ThreadNotifyCode.h"
#include "platform/automation/AutoType.h"
#include "platform/automation/AutoVariant.h"
#include "platform/automation/ControlFace.h"
#include "platform/automation/DispatchTable.h"
#include "platform/automation/ModalHook.h"

namespace numox {

using numora::AutoArray;
using numora::AutoType;
using numora::AutoVariant;
using numora::DispatchTable;

namespace {

// The control's fixed size in pixels, used both by the constructor and by sizeHint.
constexpr int widthPixels = 80;
constexpr int heightPixels = 25;

// Dispatch ids of the three properties, the same as their table entries; the setters pass them to
// notifyPropertyChanged.
enum PropertyId { debugInfoId = 1, okToAbortId = 2, multiThreadedId = 3 };

}  // namespace

// Built once as a function-local static and shared by dispatchTable and registration. Each event's
// id is its ThreadNotifyCode value, the same code that onThreadNotify switches on.
const DispatchTable& CPanorelCtrl::table() {
    using K = DispatchTable::Kind;
    static const DispatchTable t(
        {QStringLiteral("NumoxLib"), QStringLiteral("2.2"), QStringLiteral("Panorel - Numora ActiveX Control"),
         QStringLiteral("Panorel"), QStringLiteral("_DPanorel"), QStringLiteral("_DPanorelEvents"),
         QStringLiteral("2.2")},
        {
            {debugInfoId, K::Property, "DebugInfo", true},
            {okToAbortId, K::Property, "OkToAbort", true},
            {multiThreadedId, K::Property, "MultiThreaded", true},
            {4, K::Method, "Evaluate"},
            {5, K::Method, "Abort"},
            {6, K::Method, "GetLastError"},
            {7, K::Method, "IsVarNameOK"},
            {8, K::Method, "SetOption"},
            {9, K::Method, "SetValue"},
            {10, K::Method, "GetValue"},
            {11, K::Method, "GetVarList"},
            {12, K::Method, "SetReturnValue"},
            {-552, K::Method, "AboutBox"},
            {ThreadNotifyCode::AppError, K::Event, "AppError"},
            {ThreadNotifyCode::ShowHelp, K::Event, "ShowHelp"},
            {ThreadNotifyCode::DebugInfo, K::Event, "DebugInfo"},
            {ThreadNotifyCode::AppPrint, K::Event, "AppPrint"},
            {ThreadNotifyCode::DebugStep, K::Event, "DebugStep"},
            {ThreadNotifyCode::VarChanged, K::Event, "VarChanged"},
            {ThreadNotifyCode::GraphCallback, K::Event, "GraphCallback"},
            {ThreadNotifyCode::CalcDone, K::Event, "CalcDone"},
            {ThreadNotifyCode::UserEvent, K::Event, "UserEvent"},
            {ThreadNotifyCode::AppDlg, K::Event, "AppDlg"},
        });
    return t;
}

// The property page is named by its progId; propertyPages reads the list back from here.
numora::ControlClass CPanorelCtrl::registration() {
    return numora::ControlClass::insertableControl(QStringLiteral("Numora.PanorelCtrl.1"),
                                                   QStringLiteral("Panorel Control"), &table(),
                                                   {CPanorelPropPage::registration().progId});
}

CPanorelCtrl::CPanorelCtrl(QWidget* parent) : AutomationControl(parent) {
    // The container cannot resize the control.
    setFixedSize(widthPixels, heightPixels);
    // The application asked to quit (quit(), its last window closed) while the engine works
    // on the container's thread: that work stops, so the container's loop can end.
    if (QCoreApplication* app = QCoreApplication::instance()) app->installEventFilter(this);
}

// The thread object is shared, so calls still running hold their own copy and keep it alive after
// the control is gone; detach only cuts this control off.
CPanorelCtrl::~CPanorelCtrl() { engineThread->detach(); }

const DispatchTable& CPanorelCtrl::dispatchTable() const { return table(); }

QStringList CPanorelCtrl::propertyPages() const { return registration().propertyPages; }

QSize CPanorelCtrl::sizeHint() const { return QSize(widthPixels, heightPixels); }

// --- properties ---

bool CPanorelCtrl::debugInfo() const { return engineThread->debugInfo.load(); }

void CPanorelCtrl::setDebugInfo(bool on) {
    // The engine's statement notification stays as the worker's start set it.
    engineThread->debugInfo = on;
    // A change is reported only outside property loading, so restoring saved properties notifies
    // nobody.
    if (!loadingProperties()) notifyPropertyChanged(debugInfoId);
}

bool CPanorelCtrl::okToAbort() const { return engineThread->okToAbort.load(); }

void CPanorelCtrl::setOkToAbort(bool on) {
    engineThread->okToAbort = on;
    if (!loadingProperties()) notifyPropertyChanged(okToAbortId);
}

bool CPanorelCtrl::multiThreaded() const { return engineThread->multiThreaded.load(); }

// Outside loading, the value can change only in design mode; in user mode an error is raised and
// the stored value stays as it was. While loading, it is stored without a change notice.
void CPanorelCtrl::setMultiThreaded(bool on) {
    if (!loadingProperties()) {
        if (ambientUserMode()) {
            raiseError(PanorelErrors::multiThreadedAtRuntime());
            return;
        }
        notifyPropertyChanged(multiThreadedId);
    }
    engineThread->multiThreaded = on;
}

// --- methods ---

QVariant CPanorelCtrl::Evaluate(const QVariant& Expression) {
    // Copies taken before any engine work: the shared pointer keeps the thread object, and the
    // QPointer tells whether the control still exists afterwards.
    const std::shared_ptr<CNumoraThread> thread = engineThread;
    const QPointer<CPanorelCtrl> alive(this);
    // A control without a window gets no notifications.
    thread->setOwner(windowReady != nullptr ? this : nullptr);
    std::string text;
    // Programs have no length limit, unlike names and option texts; a bad argument or a failed
    // engine gives an empty variant.
    if (!textArgument(Expression, std::numeric_limits<std::size_t>::max(), &text) || !ensureEngine(alive))
        return QVariant();
    // Multithreaded mode answers empty at once; the outcome arrives later as events.
    if (thread->multiThreaded.load()) {
        thread->postEvaluation(std::move(text));
        return QVariant();
    }
    // Events fire during the run: from here on the control may be gone. Asked for from
    // inside the engine (an event handler of a run), the text follows that run and its
    // outcome arrives as events only, as in multithreaded mode.
    int result = 0;
    // False means the text was deferred behind a run already inside the engine, so there is no
    // result code to give.
    if (!thread->evaluateText(text, &result)) return QVariant();
    return QVariant(result);
}

QVariant CPanorelCtrl::Abort() { return QVariant(engineThread->abort()); }

QVariant CPanorelCtrl::GetLastError() { return QVariant(engineThread->lastErrorText()); }

QVariant CPanorelCtrl::IsVarNameOK(const QVariant&) { return QVariant(1); }

QVariant CPanorelCtrl::SetOption(const QVariant& Name, const QVariant& Value) {
    const std::shared_ptr<CNumoraThread> thread = engineThread;
    const QPointer<CPanorelCtrl> alive(this);
    std::string name, value;
    // Both texts are limited to maxTextLength before the engine is started.
    if (!textArgument(Name, maxTextLength, &name) || !textArgument(Value, maxTextLength, &value) ||
        !ensureEngine(alive))
        return QVariant();
    return QVariant(thread->setNamedOption(name, value));
}

QVariant CPanorelCtrl::SetValue(const QVariant& VarName, const QVariant& VarData) {
    const std::shared_ptr<CNumoraThread> thread = engineThread;
    const QPointer<CPanorelCtrl> alive(this);
    std::string name;
    // The name is checked first, so a bad name raises a type mismatch before any array checks.
    if (!textArgument(VarName, maxNameLength, &name)) return QVariant();
    // Only an exact by-reference array of doubles is accepted; any other variant type, even a
    // numeric one, raises passByReference.
    if (AutoVariant::typeOf(VarData) != (AutoType::ByRef | AutoType::Array | AutoType::Double)) {
        raiseError(PanorelErrors::passByReference());
        return QVariant();
    }
    const AutoArray array = AutoVariant::arrayOf(VarData);
    if (array.dimensions() < 1 || array.dimensions() > 2) {
        raiseError(PanorelErrors::pass2D());
        return QVariant();
    }
    // A one-dimensional array keeps cols at 1, so a five-element vector is stored as 5 by 1.
    int32_t rows = 0, cols = 1;
    if (!array.extent(1, &rows) || (array.dimensions() == 2 && !array.extent(2, &cols))) {
        raiseError(PanorelErrors::setValueFailure());
        return QVariant();
    }
    // The engine is made only after every argument check has passed, so a bad argument raises its
    // error without starting the worker.
    if (!ensureEngine(alive)) return QVariant();
    // The zeroed record leaves the bytes after the copied name at zero.
    QalixValueRecord rec{};
    rec.rows = rows;
    rec.cols = cols;
    rec.type = QalixTypeReal;
    std::memcpy(rec.name, name.data(), name.size());
    // The array's own elements, column-major as the engine keeps them; the engine copies.
    rec.data = const_cast<double*>(array.doubles());
    // Relations it recomputes fire VarChanged now: the control may be gone afterwards.
    return QVariant(thread->storeValue(rec));
}

QVariant CPanorelCtrl::GetValue(const QVariant& VarName, const QVariant&) {
    const std::shared_ptr<CNumoraThread> thread = engineThread;
    const QPointer<CPanorelCtrl> alive(this);
    std::string name;
    if (!textArgument(VarName, maxNameLength, &name) || !ensureEngine(alive)) return QVariant();
    AutoArray result;
    // With the stores the container queued before this call.
    const bool found = thread->readVariable(name, [&](const QalixValueRecord& rec) {
        // Negative dimensions clamp to 0, and the result is always two-dimensional: a scalar comes
        // back as a 1 by 1 array. With no elements, nothing is copied.
        const uint32_t rows = uint32_t(std::max(rec.rows, 0)), cols = uint32_t(std::max(rec.cols, 0));
        result = AutoArray::create(AutoType::Double, {{0, rows}, {0, cols}});
        // The record's data lasts until the next engine call: copied under the lock.
        // Whatever the type, rows x cols numbers (a complex value gives its first half).
        if (result.isValid() && rec.data != nullptr && result.elementCount() > 0)
            std::memcpy(result.doubles(), rec.data, std::size_t(result.elementCount()) * sizeof(double));
    });
    // A missing variable, or a control deleted during the wait, gives an empty variant without
    // raising an error.
    if (!found || !alive) return QVariant();
    // An invalid array means its creation failed, which is reported as out of memory.
    if (!result.isValid()) {
        raiseError(PanorelErrors::outOfMemory());
        return QVariant();
    }
    return AutoVariant::fromArray(result);
}

QVariant CPanorelCtrl::GetVarList(const QVariant& ProcName, const QVariant&) {
    const std::shared_ptr<CNumoraThread> thread = engineThread;
    const QPointer<CPanorelCtrl> alive(this);
    std::string proc;
    if (!textArgument(ProcName, maxTextLength, &proc) || !ensureEngine(alive)) return QVariant();
    // With the stores the container queued before this call.
    std::string names;
    // A nonzero engine answer gives an empty variant without raising an error.
    const int answer = thread->readVariableNames(&names);
    if (answer != 0 || !alive) return QVariant();
    QStringList list;
    // The Latin-1 list is split on line feeds and empty pieces are skipped, so "a\nb\n" gives the
    // two entries a and b.
    for (const QString& n : QString::fromLatin1(names.c_str()).split('\n', Qt::SkipEmptyParts)) list << n;
    // A one-dimensional text array with one element per name; a failed element store raises
    // getValueFailure.
    AutoArray result = AutoArray::create(AutoType::Text, {{0, uint32_t(list.size())}});
    if (!result.isValid()) {
        raiseError(PanorelErrors::outOfMemory());
        return QVariant();
    }
    for (int i = 0; i < list.size(); ++i) {
        if (!result.setText(i, list[i])) {
            raiseError(PanorelErrors::getValueFailure());
            return QVariant();
        }
    }
    return AutoVariant::fromArray(result);
}

QVariant CPanorelCtrl::SetReturnValue(const QVariant& VarName, const QVariant& VarValue) {
    std::string name;
    // The value is stored only when the name converts as text; the name itself is not used
    // otherwise, and a bad one raises a type mismatch and stores nothing.
    if (textArgument(VarName, maxTextLength, &name)) engineThread->setReturnValue(VarValue);
    return QVariant();
}

void CPanorelCtrl::AboutBox() {
    // A modal box run through ModalHook, parented to the control.
    QDialog box(this);
    box.setWindowTitle(QStringLiteral("About Panorel Control"));
    auto* layout = new QVBoxLayout(&box);
    layout->addWidget(new QLabel(QStringLiteral("Panorel Control, Version 2.2"), &box));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, &box);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &box, &QDialog::accept);
    layout->addWidget(buttons);
    numora::ModalHook::exec(box);
}

// --- events ---

void CPanorelCtrl::onThreadNotify(int code, const ThreadNotifyRecord& r) {
    // Slots are handed out in the order each event takes its parameters; an unknown code fires
    // nothing.
    const auto& s = r.slot;
    switch (code) {
    case ThreadNotifyCode::AppError:
        emit AppError(s[0]);
        break;
    case ThreadNotifyCode::ShowHelp:
        emit ShowHelp(s[0]);
        break;
    case ThreadNotifyCode::DebugInfo:
        emit DebugInfo(s[0], s[1], s[2]);
        break;
    case ThreadNotifyCode::AppPrint:
        emit AppPrint(s[0], s[1]);
        break;
    case ThreadNotifyCode::DebugStep:
        emit DebugStep(s[0], s[1], s[2]);
        break;
    case ThreadNotifyCode::VarChanged:
        emit VarChanged(s[0]);
        break;
    case ThreadNotifyCode::GraphCallback:
        emit GraphCallback(s[0], s[1]);
        break;
    case ThreadNotifyCode::CalcDone:
        emit CalcDone(s[0]);
        break;
    case ThreadNotifyCode::UserEvent:
        emit UserEvent(s[0], s[1]);
        break;
    case ThreadNotifyCode::AppDlg:
        emit AppDlg(s[0], s[1], s[2], s[3]);
        break;
    default:
        break;
    }
}

void CPanorelCtrl::fireThreadNotice() {
    // The handler may delete the control; the thread object stays for the reply. A notice
    // fired already (by a call that waited for its turn) leaves nothing to do.
    const std::shared_ptr<CNumoraThread> thread = engineThread;
    thread->fireNextNotification();
}

bool CPanorelCtrl::eventFilter(QObject* watched, QEvent* event) {
    // A Quit sent to the application tells the thread object to stop container-side engine work,
    // and the event still goes on to the base filter.
    if (event->type() == QEvent::Quit && watched == QCoreApplication::instance()) engineThread->containerQuits();
    return AutomationControl::eventFilter(watched, event);
}

// --- window ---

void CPanorelCtrl::paintEvent(QPaintEvent*) {
    numora::ControlFace::paint(this, QStringLiteral("Numora"), ambientForeColor());
}

void CPanorelCtrl::showEvent(QShowEvent* e) {
    AutomationControl::showEvent(e);
    // Showing the control makes its window ready and starts the worker.
    onCreate();
}

void CPanorelCtrl::siteChanged() {
    // A running container gets a working control at once, before any paint.
    if (clientSite() != nullptr && ambientUserMode()) onCreate();
}

void CPanorelCtrl::onCreate() {
    // windowReady makes onCreate run once, whichever of showEvent and siteChanged comes first;
    // Evaluate also reads it to decide whether the control receives notifications.
    if (windowReady != nullptr) return;
    windowReady = this;
    engineThread->start();
}

bool CPanorelCtrl::ensureEngine(const QPointer<CPanorelCtrl>& alive) {
    const std::shared_ptr<CNumoraThread> thread = engineThread;
    // Starts the worker even when the control has no window yet, so a call made before the control
    // is shown still gets an engine.
    thread->start();
    // The wait runs calls posted to the application, which may delete the control.
    const bool made = thread->awaitEngine();
    if (!alive) return false;
    if (made) return true;
    // An engine that could not be made is reported as out of memory.
    raiseError(PanorelErrors::outOfMemory());
    return false;
}

bool CPanorelCtrl::textArgument(const QVariant& value, std::size_t limit, std::string* out) {
    QString text;
    // Rejects a value that does not convert to text, one longer than the limit in QString units,
    // or one holding a NUL. toLatin1 turns characters outside Latin-1 into '?'.
    if (!AutoVariant::toText(value, &text) || std::size_t(text.size()) > limit || text.contains(QChar(u'\0'))) {
        raiseError(PanorelErrors::typeMismatch());
        return false;
    }
    *out = text.toLatin1().toStdString();
    return true;
}

}  // namespace numox
