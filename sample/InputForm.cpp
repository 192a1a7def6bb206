/*
 * Builds the question dialog: a label, an edit line and an ActionButton driving the OK action,
 * whose trigger keeps the typed text as the answer and hides the dialog. setPrompt resets the
 * prompt, answer and edit line; each showing restates the prompt and empties the edit line again.
 */
#include "sample/InputForm.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>

#include "sample/ActionButton.h"
#include "sample/Twips.h"

namespace sample {

InputForm::InputForm(QWidget* parent)
    : QDialog(parent),
      text_(new QLabel(QStringLiteral("Input Text"), this)),
      edit_(new QLineEdit(this)),
      ok_(new QAction(QStringLiteral("OK"), this)) {
    setObjectName(QStringLiteral("InputFrm"));
    setWindowTitle(QStringLiteral("Input"));
    setFont(Twips::formFont(font()));
    move(Twips::point(1845, 1680));
    resize(Twips::size(5865, 1695));
    text_->setObjectName(QStringLiteral("InputTxt"));
    text_->setGeometry(Twips::rect(120, 120, 5535, 375));
    edit_->setObjectName(QStringLiteral("InputUsr"));
    edit_->setGeometry(Twips::rect(120, 600, 5535, 375));
    auto* ok = new ActionButton(ok_, this);
    ok->setObjectName(QStringLiteral("BtnOK"));
    ok->setGeometry(Twips::rect(1800, 1200, 1935, 375));
    // As the dialog's default button, OK is pressed by Enter in the edit line.
    ok->setDefault(true);
    connect(ok_, &QAction::triggered, this, [this] {
        // The text is stored before the dialog hides, so code waiting for the hide finds the
        // answer already set.
        answer_ = edit_->text();
        hide();
    });
}

void InputForm::setPrompt(const QString& prompt) {
    prompt_ = prompt;
    answer_.clear();
    text_->setText(prompt_);
    edit_->clear();
}

void InputForm::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    text_->setText(prompt_);
    // Clearing on each showing means a second question with the same prompt never shows the
    // previous typing.
    edit_->clear();
    edit_->setFocus();
}

}  // namespace sample
