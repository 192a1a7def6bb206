/*
 * Builds the pause window at fixed twip positions and sends every way of stopping through the one
 * OK action. The button triggers it, reject triggers it, and the action's handler emits stopped
 * and then hides the form.
 */
#include "sample/PauseForm.h"

#include <QAction>
#include <QLabel>

#include "sample/ActionButton.h"
#include "sample/Twips.h"

namespace sample {

PauseForm::PauseForm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::CustomizeWindowHint),
      seconds_(new QLabel(QStringLiteral("sec"), this)),
      stop_(new QAction(QStringLiteral("OK"), this)) {
    setObjectName(QStringLiteral("Pause"));
    setWindowTitle(QStringLiteral("Pause"));
    setFont(Twips::formFont(font()));
    move(Twips::point(2025, 2415));
    setFixedSize(Twips::size(2250, 930));
    auto* prompt = new QLabel(QStringLiteral("Press OK to continue"), this);
    prompt->setObjectName(QStringLiteral("Label1"));
    prompt->setGeometry(Twips::rect(120, 120, 1575, 255));
    seconds_->setObjectName(QStringLiteral("PauseSec"));
    seconds_->setGeometry(Twips::rect(1560, 480, 615, 255));
    auto* ok = new ActionButton(stop_, this);
    ok->setObjectName(QStringLiteral("StopBtn"));
    ok->setGeometry(Twips::rect(120, 480, 1335, 375));
    // The default button, so Enter presses OK.
    ok->setDefault(true);
    connect(stop_, &QAction::triggered, this, [this] {
        emit stopped();
        hide();
    });
}

// Esc or the close key goes through the action, so stopped is emitted exactly as for OK, not
// QDialog's plain hide.
void PauseForm::reject() { stop_->trigger(); }

void PauseForm::setSecondsText(const QString& text) { seconds_->setText(text); }

QString PauseForm::secondsText() const { return seconds_->text(); }

}  // namespace sample
