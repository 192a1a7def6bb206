#include "platform/views/VMdiFrame.h"

#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QRectF>
#include <QShowEvent>
#include <QStatusBar>

#include "platform/views/VNotifierKeys.h"

namespace numora {

VMdiFrame::VMdiFrame(const QString& title) : area_(new QMdiArea(this)) {
    VNotifierKeys::install();
    setWindowTitle(title);
    area_->setProperty("windowClass", QStringLiteral("MDIClient"));
    setCentralWidget(area_);
    statusBar()->showMessage(QStringLiteral("Ready"));
}

QMdiSubWindow* VMdiFrame::addChild(QWidget* child, const QString& title, double x, double y, double w, double h) {
    QMdiSubWindow* sub = area_->addSubWindow(child);
    sub->setWindowTitle(title);
    sub->setProperty("frameFractions", QRectF(x, y, w, h));
    place(sub);
    return sub;
}

void VMdiFrame::place(QMdiSubWindow* sub) {
    const QRectF f = sub->property("frameFractions").toRectF();
    const QSize client = area_->viewport()->size();
    sub->setGeometry(int(client.width() * f.x()), int(client.height() * f.y()), int(client.width() * f.width()),
                     int(client.height() * f.height()));
}

void VMdiFrame::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (placed_) return;
    placed_ = true;
    for (QMdiSubWindow* sub : area_->subWindowList())
        if (sub->property("frameFractions").isValid()) place(sub);
}

void VMdiFrame::setStatusText(const QString& text) { statusBar()->showMessage(text); }

void VMdiFrame::closeEvent(QCloseEvent* event) {
    if (guard_ && !guard_()) {
        event->ignore();
        return;
    }
    event->accept();
}

}  // namespace numora
