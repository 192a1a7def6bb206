/*
 * Builds a fixed 270 by 65 tool window centred over an area, with a "Done :" label, a percentage
 * label and a Cancel button. Clicking the button, or pressing inside its hard-coded area while the
 * window holds the mouse, emits cancelled.
 */
#include "waveform/views/AbortBar.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

#include "platform/views/VNotifier.h"
#include "waveform/NumberFormats.h"

AbortBar::AbortBar(const QRect& area, QWidget* parent, const QString& title)
    : QWidget(parent, Qt::Tool),
      done_(new QLabel(QStringLiteral("Done :"), this)),
      percent_(new QLabel(QStringLiteral("0 %"), this)),
      cancel_(new QPushButton(QStringLiteral("Cancel"), this)) {
    setObjectName(QStringLiteral("AbortBar"));
    setWindowTitle(title);
    // A Qt::Tool widget is a top-level window, so its geometry is in screen coordinates and the
    // area's corner is mapped out of the parent first. For an area 800 wide at x 0, x comes to
    // (800 - 270) / 2 = 265.
    const QPoint origin = parent != nullptr ? parent->mapToGlobal(area.topLeft()) : area.topLeft();
    setGeometry(origin.x() + (area.width() - width) / 2, origin.y() + (area.height() - height) / 2, width, height);
    auto place = [](QWidget* w, double l, double t, double cw, double ch) {
        w->setGeometry(int(width * l), int(height * t), int(width * cw), int(height * ch));
    };
    place(done_, 0.1, 0.17, 0.267, 0.65);
    place(percent_, 0.3, 0.17, 0.2667, 0.65);
    place(cancel_, 0.6667, 0.17, 0.2667, 0.65);
    connect(cancel_, &QPushButton::clicked, this, &AbortBar::cancelled);
    show();
    // The grab comes after show because only a visible widget can take the mouse; the destructor
    // releases it.
    grabMouse();
}

AbortBar::~AbortBar() { releaseMouse(); }

void AbortBar::setPercent(int n) {
    setText(NumberFormats::progressText(n));
    numora::VNotifier::yield();
}

void AbortBar::setText(const std::string& text) { percent_->setText(QString::fromLatin1(text.c_str())); }

std::string AbortBar::text() const { return percent_->text().toLatin1().toStdString(); }

void AbortBar::mousePressEvent(QMouseEvent* event) {
    // The window holds the mouse: presses anywhere come here, and only the Cancel
    // button's area counts.
    const QPoint p = event->position().toPoint();
    if (p.x() >= 176 && p.x() <= 244 && p.y() >= 7 && p.y() <= 29) emit cancelled();
}
