#include "controls/numoxg/CSorelGrpCtrl.h"

#include <QDialog>
#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QResizeEvent>
#include <algorithm>

#include "controls/numoxg/CSorelGrpPropPage.h"
#include "numeng1.h"
#include "platform/automation/AutoVariant.h"
#include "platform/automation/ControlFace.h"
#include "platform/automation/DialogUnits.h"
#include "platform/automation/DispatchTable.h"
#include "platform/automation/ModalHook.h"
#include "platform/system/RegisteredMessages.h"
#include "platform/system/WindowMessages.h"
#include "platform/views/WidgetIds.h"

namespace numoxg {

using numora::DialogUnits;
using numora::DispatchTable;

namespace {

const QColor green(0, 255, 0);

// wParam - M of the notify message: what the graph window is asked to do.
enum NotifyRequest : unsigned { aliveRequest = 0, copyRequest = 1, printRequest = 2, writeRequest = 3 };

// The number of the registered message, the same in the engine's graphics.
unsigned notifyMessage() {
    static const unsigned m = numora::RegisteredMessages::registerMessage("uMsgNumoGrpCtrlNotify");
    return m;
}

// The picture of the about box: the control as a container's toolbox shows it.
QPixmap aboutPicture(int side) {
    QPixmap p(side, side);
    p.fill(green);
    QPainter painter(&p);
    painter.drawRoundedRect(QRect(0, 0, side - 1, side - 1), 2, 2);
    const QPoint curve[] = {{3, side - 5}, {side / 3, side / 3}, {2 * side / 3, 2 * side / 3}, {side - 4, 4}};
    painter.drawPolyline(curve, 4);
    return p;
}

}  // namespace

const DispatchTable& CSorelGrpCtrl::table() {
    using K = DispatchTable::Kind;
    static const DispatchTable t(
        {QStringLiteral("NumoxgLib"), QStringLiteral("1.0"), QStringLiteral("Panorel Graph Control"),
         QStringLiteral("SorelGrp"), QStringLiteral("_DSorelGrp"), QStringLiteral("_DSorelGrpEvents"),
         QStringLiteral("1.0")},
        {
            {1, K::Method, "Copy"},
            {2, K::Method, "GetWinHandle"},
            {3, K::Method, "Print"},
            {4, K::Method, "Write"},
            {-552, K::Method, "AboutBox"},
        });
    return t;
}

numora::ControlClass CSorelGrpCtrl::registration() {
    return numora::ControlClass::insertableControl(QStringLiteral("Panorel.GraphCtrl.1"),
                                                   QStringLiteral("Panorel Graph Control"), &table(),
                                                   {CSorelGrpPropPage::registration().progId});
}

CSorelGrpCtrl::CSorelGrpCtrl(QWidget* parent) : AutomationControl(parent) { resize(initialSide, initialSide); }

// The graph window is a child widget and goes with the control; the control never
// destroys it itself.
CSorelGrpCtrl::~CSorelGrpCtrl() = default;

const DispatchTable& CSorelGrpCtrl::dispatchTable() const { return table(); }

QStringList CSorelGrpCtrl::propertyPages() const { return registration().propertyPages; }

QSize CSorelGrpCtrl::sizeHint() const { return QSize(initialSide, initialSide); }

// --- methods ---

QVariant CSorelGrpCtrl::Copy() {
    notifyGraph(copyRequest, 0);
    return QVariant(0);
}

QVariant CSorelGrpCtrl::GetWinHandle() { return QVariant(graphWindow_ != nullptr ? graphHwnd_ : int32_t(0)); }

QVariant CSorelGrpCtrl::Print(const QVariant&) {
    notifyGraph(printRequest, 0);
    return QVariant(0);
}

QVariant CSorelGrpCtrl::Write(const QVariant& FileName, const QVariant&) {
    // The window writes to exactly the file named: a name that does not convert to
    // 8-bit text whole (too long, a NUL inside, a character Latin-1 lacks) is refused,
    // never cut or changed into another file's name.
    QString text;
    const bool converts = numora::AutoVariant::toText(FileName, &text) && text.size() <= maxFileNameLength &&
                          !text.contains(QChar(0)) &&
                          std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() <= 0xFF; });
    if (!converts) {
        raiseError({typeMismatchCode, QStringLiteral("Type Mismatch in Parameter")});
        return QVariant();
    }
    const QByteArray name = text.toLatin1();
    notifyGraph(writeRequest, reinterpret_cast<intptr_t>(name.constData()));
    return QVariant(0);
}

void CSorelGrpCtrl::AboutBox() {
    QDialog box(this);
    box.setWindowTitle(QStringLiteral("About Panorel Graph Control"));
    const QFontMetrics fm(box.font());
    box.setFixedSize(DialogUnits::rect(fm, 0, 0, 260, 55).size());
    auto* picture = new QLabel(&box);
    picture->setPixmap(aboutPicture(DialogUnits::rect(fm, 0, 0, 0, 20).height()));
    picture->move(DialogUnits::rect(fm, 10, 10, 0, 0).topLeft());
    auto* name = new QLabel(QStringLiteral("Panorel Graph Control, Version 1.0"), &box);
    name->setGeometry(DialogUnits::rect(fm, 40, 10, 170, 8));
    auto* more = new QLabel(QStringLiteral("Numora graphs in a container's window"), &box);
    more->setGeometry(DialogUnits::rect(fm, 40, 25, 170, 8));
    auto* ok = new QPushButton(QStringLiteral("OK"), &box);
    ok->setGeometry(DialogUnits::rect(fm, 221, 7, 32, 14));
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, &box, &QDialog::accept);
    numora::ModalHook::exec(box);
}

// --- the graph window ---

void CSorelGrpCtrl::createGraphWindow(QWidget* parent, const QRect& r) {
    creationAttempted_ = true;
    if (parent == nullptr || graphHwnd_ != 0) return;
    graphHwnd_ = QalixCreateGraphWin(numora::WidgetIds::idOf(parent), r.x(), r.y(), r.width(), r.height());
    if (graphHwnd_ != 0) graphWindow_ = numora::WidgetIds::widget(graphHwnd_);
}

void CSorelGrpCtrl::onCreate() {
    if (creationAttempted_) return;
    createGraphWindow(this, QRect(0, 0, 10, 10));
    if (graphWindow_ != nullptr) graphWindow_->setGeometry(rect());
}

bool CSorelGrpCtrl::isGraphAlive() const {
    if (!creationAttempted_ || graphWindow_ == nullptr) return false;
    const unsigned m = notifyMessage();
    return numora::WindowMessages::send(graphHwnd_, m, m + aliveRequest, 0) == intptr_t(m);
}

void CSorelGrpCtrl::notifyGraph(unsigned k, intptr_t lParam) const {
    if (!isGraphAlive()) return;
    const unsigned m = notifyMessage();
    numora::WindowMessages::send(graphHwnd_, m, m + k, lParam);
}

// --- window ---

void CSorelGrpCtrl::paintEvent(QPaintEvent*) {
    numora::ControlFace::paint(this, QStringLiteral("Numora Graph"), ambientForeColor());
    // No graph window is made here: a widget is shown (showEvent) before it first paints.
}

void CSorelGrpCtrl::resizeEvent(QResizeEvent* e) {
    AutomationControl::resizeEvent(e);
    // A square of the smaller side, whatever the container asked for; the resize
    // comes back here with the square.
    const int side = std::min(width(), height());
    if (width() != side || height() != side) {
        resize(side, side);
        return;
    }
    if (graphWindow_ != nullptr) {
        graphWindow_->setGeometry(rect());
        graphWindow_->update();
    }
}

void CSorelGrpCtrl::showEvent(QShowEvent* e) {
    AutomationControl::showEvent(e);
    onCreate();
}

void CSorelGrpCtrl::siteChanged() {
    // A running container gets the graph window at once, before the first paint.
    if (clientSite() != nullptr && ambientUserMode()) onCreate();
}

}  // namespace numoxg
