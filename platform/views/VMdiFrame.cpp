#include "platform/views/VMdiFrame.h"

#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStatusBar>

namespace numora {

VMdiFrame::VMdiFrame(const QString& title) : area_(new QMdiArea(this)) {
    setWindowTitle(title);
    area_->setProperty("windowClass", QStringLiteral("MDIClient"));
    setCentralWidget(area_);
    statusBar()->showMessage(QStringLiteral("Ready"));
}

QMdiSubWindow* VMdiFrame::addChild(QWidget* child, const QString& title, double x, double y, double w, double h) {
    QMdiSubWindow* sub = area_->addSubWindow(child);
    sub->setWindowTitle(title);
    const QSize client = area_->viewport()->size();
    sub->setGeometry(int(client.width() * x), int(client.height() * y), int(client.width() * w),
                     int(client.height() * h));
    return sub;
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
