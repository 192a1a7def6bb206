#include "platform/views/VMdiFrame.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEvent>
#include <QFontMetrics>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QRectF>
#include <QShowEvent>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QStyle>

#include <algorithm>

#include "platform/views/VNotifierKeys.h"

namespace numora {

VMdiFrame::VMdiFrame(const QString& title) : area_(new QMdiArea(this)) {
    VNotifierKeys::install();
    setWindowTitle(title);
    area_->setProperty("windowClass", QStringLiteral("MDIClient"));
    setCentralWidget(area_);
    setStatusText(QStringLiteral("Ready"));
}

QMdiSubWindow* VMdiFrame::addChild(QWidget* child, const QString& title, double x, double y, double w, double h) {
    QMdiSubWindow* sub = area_->addSubWindow(child);
    sub->setWindowTitle(title);
    sub->setProperty("frameFractions", QRectF(x, y, w, h));
    sub->installEventFilter(this);
    place(sub, false);
    return sub;
}

namespace {

// Enough room for 48 characters by 12 lines of a window's text, with its frame and title bar.
QSize readableSize(const QMdiSubWindow* sub) {
    const QWidget* inner = sub->widget() != nullptr ? sub->widget() : sub;
    const QFontMetrics m(inner->font());
    const int frame = sub->style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, sub);
    const int title = sub->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, sub);
    return QSize(48 * m.averageCharWidth() + 2 * frame, 12 * m.lineSpacing() + title + 2 * frame);
}

}  // namespace

void VMdiFrame::place(QMdiSubWindow* sub, bool readable) {
    const QRectF f = sub->property("frameFractions").toRectF();
    const QSize client = area_->viewport()->size();
    QRect r(int(client.width() * f.x()), int(client.height() * f.y()), int(client.width() * f.width()),
            int(client.height() * f.height()));
    if (readable) {
        r.setSize(r.size().expandedTo(readableSize(sub)).boundedTo(client));
        r.moveLeft(std::max(0, std::min(r.left(), client.width() - r.width())));
        r.moveTop(std::max(0, std::min(r.top(), client.height() - r.height())));
    }
    sub->setGeometry(r);
    sub->setProperty("placedGeometry", sub->geometry());
}

void VMdiFrame::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (placed_) return;
    placed_ = true;
    for (QMdiSubWindow* sub : area_->subWindowList())
        if (sub->property("frameFractions").isValid()) {
            place(sub, false);
            if (sub->isHidden()) sub->setProperty("placeWhenShown", true);
        }
}

bool VMdiFrame::eventFilter(QObject* watched, QEvent* event) {
    auto* sub = qobject_cast<QMdiSubWindow*>(watched);
    if (event->type() == QEvent::WindowStateChange && sub != nullptr) {
        const auto* change = static_cast<QWindowStateChangeEvent*>(event);
        // Leaving the normal state: the first notice of the change comes while the child
        // still has that state's geometry (the area tells of the change more than once).
        constexpr Qt::WindowStates sized = Qt::WindowMinimized | Qt::WindowMaximized;
        if ((sub->windowState() & sized) == 0)
            sub->setProperty("geometryWhenNormal", QVariant());
        else if ((change->oldState() & sized) == 0 && !sub->property("geometryWhenNormal").isValid())
            sub->setProperty("geometryWhenNormal", sub->geometry());
        // A child minimised drops its maximised state: remembered, so it is restored as it was.
        if (sub->isMinimized() && (change->oldState() & Qt::WindowMinimized) == 0)
            sub->setProperty("maximizedWhenMinimized", (change->oldState() & Qt::WindowMaximized) != 0);
    }
    // A child's close box closes, and so hides, the window inside it too; whatever shows
    // the child again shows that window with it, never an empty frame.
    if (event->type() == QEvent::Show && sub != nullptr && sub->widget() != nullptr && sub->widget()->isHidden())
        sub->widget()->show();
    if (event->type() == QEvent::Show && sub != nullptr && sub->property("placeWhenShown").toBool()) {
        sub->setProperty("placeWhenShown", QVariant());
        // Placed by the layout file, or moved by the program, it stays where it was put.
        if (sub->property("frameFractions").isValid() && sub->geometry() == sub->property("placedGeometry").toRect())
            place(sub, true);
    }
    return QMainWindow::eventFilter(watched, event);
}

void VMdiFrame::cascadeChildren() {
    QList<QMdiSubWindow*> open;
    for (QMdiSubWindow* sub : area_->subWindowList(QMdiArea::StackingOrder))
        if (sub->isVisible() && !sub->isMinimized()) open.push_back(sub);
    if (open.isEmpty()) return;
    const QSize client = area_->viewport()->size();
    const int step = std::max(8, style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, open.front()));
    // The offsets start over before a window would have to be smaller than two thirds of the area.
    const int room = std::min(client.width() - client.width() * 2 / 3, client.height() - client.height() * 2 / 3);
    const int fit = std::max(1, room / step + 1);
    const int n = std::min(int(open.size()), fit);
    const QSize size(client.width() - (n - 1) * step, client.height() - (n - 1) * step);
    for (int k = 0; k < open.size(); ++k) {
        QMdiSubWindow* sub = open[k];
        if (sub->isMaximized()) sub->showNormal();
        const int at = (k % fit) * step;
        sub->setGeometry(at, at, size.width(), size.height());
        sub->raise();
    }
}

void VMdiFrame::restoreChild(QMdiSubWindow* sub) {
    if (sub == nullptr) return;
    sub->show();
    if (sub->isMinimized()) {
        const bool wasMaximized = sub->property("maximizedWhenMinimized").toBool();
        sub->showNormal();
        if (wasMaximized) sub->showMaximized();
    }
    sub->raise();
}

void VMdiFrame::raiseMinimisedChildren() {
    const QList<QMdiSubWindow*> order = area_->subWindowList(QMdiArea::StackingOrder);
    for (QMdiSubWindow* sub : order)
        if (sub->isMinimized() && sub->isVisible()) sub->raise();
    // A maximised child fills the area in front of them, as it did.
    for (QMdiSubWindow* sub : order)
        if (sub->isMaximized() && sub->isVisible()) sub->raise();
}

void VMdiFrame::keepIconsInFront() {
    const QList<QMdiSubWindow*> order = area_->subWindowList(QMdiArea::StackingOrder);
    for (const QMdiSubWindow* sub : order)
        if (sub->isMaximized() && !sub->isMinimized() && sub->isVisible()) return;
    for (QMdiSubWindow* sub : order)
        if (sub->isMinimized() && sub->isVisible()) sub->raise();
}

QRect VMdiFrame::normalGeometry(const QMdiSubWindow* sub) {
    if ((sub->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized)) == 0) return sub->geometry();
    const QVariant kept = sub->property("geometryWhenNormal");
    return kept.isValid() ? kept.toRect() : sub->geometry();
}

void VMdiFrame::showChildBehind(QMdiSubWindow* sub) {
    if (sub == nullptr || (!sub->isHidden() && !sub->isMinimized())) return;
    QMdiArea* area = sub->mdiArea();
    QMdiSubWindow* active = area != nullptr ? area->activeSubWindow() : nullptr;
    QPointer<QWidget> focus = QApplication::focusWidget();
    sub->show();
    if (sub->isMinimized()) restoreChild(sub);
    if (area != nullptr && active != nullptr && active != sub && area->subWindowList().contains(active)) {
        // Restored maximised, the child keeps that state while the active one takes its place again.
        const bool moves = !area->testOption(QMdiArea::DontMaximizeSubWindowOnActivation);
        area->setOption(QMdiArea::DontMaximizeSubWindowOnActivation, true);
        area->setActiveSubWindow(active);
        area->setOption(QMdiArea::DontMaximizeSubWindowOnActivation, !moves);
        if (focus != nullptr) focus->setFocus();
    }
}

void VMdiFrame::setStatusText(const QString& text) {
    statusText_ = text;
    statusBar()->showMessage(text);
}

bool VMdiFrame::event(QEvent* event) {
    if (event->type() != QEvent::StatusTip) return QMainWindow::event(event);
    // Qt's own handling shows the empty tip of a left item as an empty line, which
    // would lose the text of a command still running.
    const QString tip = static_cast<QStatusTipEvent*>(event)->tip();
    statusBar()->showMessage(tip.isEmpty() ? statusText_ : tip);
    return true;
}

void VMdiFrame::closeEvent(QCloseEvent* event) {
    if (guard_ && !guard_()) {
        event->ignore();
        return;
    }
    event->accept();
}

}  // namespace numora
