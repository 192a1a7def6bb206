/*
 * Builds the about and message boxes: a centred, word-wrapped label over a default OK button,
 * placed either by fractions of the box or by dialog units of its font. The modal forms hand off
 * to the shared hook when one is set, and otherwise run exec(). The waiting form is shown modeless
 * while VNotifier::waitUntil keeps events flowing until waiting_ clears. closeBox, closeEvent and
 * reject all end the waiting form by clearing waiting_ rather than closing the dialog, so its loop
 * decides when it stops.
 */
#include "common/desktop/AboutBox.h"

#include <QCloseEvent>
#include <QLabel>
#include <QFontMetrics>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include "platform/views/VNotifier.h"

namespace numora {

namespace {
// A function-local static, so the hook exists on first use; an empty std::function means no hook
// is set.
AboutBox::ModalHook& modalHook() {
    static AboutBox::ModalHook h;
    return h;
}
}  // namespace

AboutBox::AboutBox(const std::string& title, const std::string& message, QWidget* parent, bool waiting)
    : QDialog(parent), message_(new QLabel(this)), ok_(new QPushButton(QStringLiteral("OK"), this)), waiting_(waiting) {
    setObjectName(QStringLiteral("AboutBox"));
    if (!title.empty()) setWindowTitle(QString::fromLatin1(title.c_str()));
    // Carriage returns are removed so that CR LF text breaks each line once.
    message_->setText(QString::fromLatin1(message.c_str()).remove(QLatin1Char('\r')));
    message_->setAlignment(Qt::AlignCenter);
    message_->setWordWrap(true);
    ok_->setDefault(true);
    connect(ok_, &QPushButton::clicked, this, [this] { closeBox(); });
}

void AboutBox::place(double x, double y, double w, double h, QWidget* child) {
    // Fractions of the box's current size: on a 400 by 200 box, (0.35, 0.75, 0.3, 0.2) gives x
    // 140, y 150, width 120 and height 40.
    child->setGeometry(int(width() * x), int(height() * y), int(width() * w), int(height() * h));
}

void AboutBox::closeBox() {
    // The waiting form ends its own loop; the modal form ends the dialog.
    if (waiting_)
        waiting_ = false;
    else
        done(QDialog::Accepted);
}

void AboutBox::closeEvent(QCloseEvent* event) {
    if (waiting_) {
        waiting_ = false;
        // The close box only ends the loop; showWaiting hides the box itself.
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void AboutBox::reject() {
    if (waiting_)
        waiting_ = false;
    else
        QDialog::reject();
}

void AboutBox::showModal(const std::string& title, const std::string& message, QWidget* parent, int milliseconds) {
    if (modalHook()) {
        modalHook()(title, message, milliseconds);
        return;
    }
    AboutBox box(title, message, parent, false);
    // With frameUnit 2 this is a 400 by 200 pixel box at (142, 32).
    box.setGeometry(71 * frameUnit, 16 * frameUnit, 200 * frameUnit, 100 * frameUnit);
    box.place(0, 0, 1.0, 0.72, box.message_);
    box.place(0.35, 0.75, 0.3, 0.2, box.ok_);
    if (milliseconds > 0) QTimer::singleShot(milliseconds, &box, [&box] { box.closeBox(); });
    box.exec();
}

void AboutBox::showProduct(const std::string& title, const std::string& message, const std::string& version,
                           const std::string& notice, QWidget* parent, int milliseconds) {
    if (modalHook()) {
        modalHook()(title, message, milliseconds);
        return;
    }
    AboutBox box(title, message, parent, false);
    // Dialog units of the box's layout, in pixels of its font.
    const QFontMetrics m(box.font());
    // A horizontal unit is a quarter of the average character width and a vertical unit an eighth
    // of the line height.
    const double ux = m.averageCharWidth() / 4.0, uy = m.height() / 8.0;
    auto at = [&](QWidget* w, int x, int y, int width, int height) {
        w->setGeometry(int(x * ux), int(y * uy), int(width * ux), int(height * uy));
    };
    box.resize(int(253 * ux), int(156 * uy));
    auto* versionText = new QLabel(QString::fromLatin1(version.c_str()), &box);
    auto* noticeText = new QLabel(QString::fromLatin1(notice.c_str()).remove(QLatin1Char('\r')), &box);
    versionText->setAlignment(Qt::AlignCenter);
    noticeText->setAlignment(Qt::AlignCenter);
    noticeText->setWordWrap(true);
    at(box.message_, 52, 14, 150, 26);
    at(versionText, 53, 51, 148, 8);
    at(noticeText, 65, 71, 123, 34);
    at(box.ok_, 90, 112, 74, 23);
    if (const QScreen* screen = box.screen()) {
        const QSize s = screen->size();
        // Centred on the screen's full size; with no screen the box stays where it was.
        box.move(s.width() / 2 - box.width() / 2, s.height() / 2 - box.height() / 2);
    }
    if (milliseconds > 0) QTimer::singleShot(milliseconds, &box, [&box] { box.closeBox(); });
    box.exec();
}

void AboutBox::showWaiting(const std::string& title, const std::string& message, QWidget* parent, int milliseconds,
                           int x, int y, int width, int height, const std::function<bool()>& stop) {
    AboutBox box(title, message, parent, true);
    box.setGeometry(x, y, width * frameUnit, height * frameUnit);
    box.place(0, 0.1, 1.0, 0.3, box.message_);
    box.place(0.31, 0.54, 0.38, 0.36, box.ok_);
    box.show();
    box.ok_->setFocus();
    QTimer timer;
    if (milliseconds > 0) {
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, &box, [&box] { box.closeBox(); });
        timer.start(milliseconds);
    }
    // Returns once OK, Esc, the close box or the timer has cleared waiting_, or once stop()
    // answers true.
    VNotifier::waitUntil([&] { return !box.waiting_ || (stop && stop()); });
    timer.stop();
    // Cleared here as well for the stop() exit, before the box is hidden.
    box.waiting_ = false;
    box.hide();
}

void AboutBox::setModalHook(ModalHook hook) { modalHook() = std::move(hook); }

}  // namespace numora
