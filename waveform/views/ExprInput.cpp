/*
 * Builds the expression dialog with a fixed layout and runs it once per question. ask fills it
 * from the caller's values, then hands it to the installed hook or runs it modally. It reads the
 * answer only after OK. The hook lives in a function-local static, so it exists before first use,
 * and setHook replaces it for every later ask.
 */
#include "waveform/views/ExprInput.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Initialised on first call and shared by ask and setHook; it stays empty, so ask runs the dialog
// modally, until setHook gives it a target.
ExprInput::Hook& exprHook() {
    static ExprInput::Hook h;
    return h;
}

}  // namespace

ExprInput::ExprInput(QWidget* parent)
    : QDialog(parent),
      prompt_(new QLabel(this)),
      edit_(new QLineEdit(this)),
      check_(new QCheckBox(this)),
      ok_(new QPushButton(QStringLiteral("OK"), this)),
      cancel_(new QPushButton(QStringLiteral("Cancel"), this)) {
    setObjectName(QStringLiteral("ExprInput"));
    setFont(QFont(QStringLiteral("Helvetica"), 10));
    setGeometry(64, 80, 576, 176);
    // Sizes 24 high with 8-pixel gaps: the prompt, the entry, the box, then the buttons.
    const int gap = 8, w = 576, line = 24;
    // wide is 518 (576 × 0.9, truncated); the entry spans 560, leaving 8 on each side. The rows
    // fall at y 8, 40, 72 and 104.
    const int wide = int(w * 0.9);
    prompt_->setGeometry(gap, gap, wide, line);
    edit_->setGeometry(gap, 2 * gap + line, w - 2 * gap, line);
    check_->setGeometry(gap, 3 * gap + 2 * line, wide, line);
    ok_->setGeometry(gap, 4 * gap + 3 * line, 160, line);
    cancel_->setGeometry(2 * gap + 160, 4 * gap + 3 * line, 160, line);
    ok_->setDefault(true);
    // accepted_ is set by the buttons themselves, so it holds whether exec runs the dialog or a
    // hook clicks them.
    connect(ok_, &QPushButton::clicked, this, [this] {
        accepted_ = true;
        accept();
    });
    connect(cancel_, &QPushButton::clicked, this, [this] {
        accepted_ = false;
        reject();
    });
}

std::optional<std::string> ExprInput::ask(const std::string& prompt, const std::optional<std::string>& answer,
                                          bool& check, const std::string& checkLabel, QWidget* parent) {
    ExprInput d(parent);
    // Text passes through Latin-1 both ways, one byte per character.
    if (answer) d.edit_->setText(QString::fromLatin1(answer->c_str()));
    d.prompt_->setText(QString::fromLatin1(prompt.c_str()));
    d.check_->setText(QString::fromLatin1(checkLabel.c_str()));
    d.check_->setChecked(check);
    d.edit_->selectAll();
    d.edit_->setFocus();
    if (exprHook())
        exprHook()(d);
    else
        d.exec();
    // Closing without either button leaves accepted_ false, so it counts as Cancel and check keeps
    // the caller's value.
    if (!d.accepted_) return std::nullopt;
    check = d.check_->isChecked();
    return d.edit_->text().toLatin1().toStdString();
}

void ExprInput::setHook(Hook hook) { exprHook() = std::move(hook); }
