/*
 * Asks the engine's one-question input through a dialog shown without modality, whose static ask
 * lays out the prompt, edit line and OK and then waits through VNotifier::waitUntil until OK,
 * Return, Esc or the close box clears waiting_, the owning window disappears, or stop turns true.
 * askTwo instead runs a modal exec loop over a plain QDialog with two edit lines and OK and
 * Cancel. Both first consult a replaceable hook held in a function-local static, so an installed
 * hook answers in place of any dialog.
 */
#include "common/desktop/InputDialog.h"

#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include "platform/views/VNotifier.h"

namespace numora {

namespace {
// The hook lives here, made on first use and empty until setHook fills it.
InputDialog::Hook& hook() {
    static InputDialog::Hook h;
    return h;
}
InputDialog::TwoHook& twoHook() {
    static InputDialog::TwoHook h;
    return h;
}
}  // namespace

InputDialog::InputDialog(const std::string& prompt, QWidget* parent)
    : QDialog(parent),
      prompt_(new QLabel(this)),
      edit_(new QLineEdit(this)),
      button_(new QPushButton(QStringLiteral("OK"), this)) {
    setObjectName(QStringLiteral("InputDialog"));
    prompt_->setText(QString::fromLatin1(prompt.c_str()));
    prompt_->setWordWrap(true);
    button_->setDefault(true);
    // OK, and Return through the forward below, both set accepted_ and clear waiting_, which ends
    // the wait in ask.
    connect(button_, &QPushButton::clicked, this, [this] {
        accepted_ = true;
        waiting_ = false;
    });
    connect(edit_, &QLineEdit::returnPressed, button_, &QPushButton::click);
}

// The close is ignored so the dialog is not destroyed under ask; ask ends the wait and hides it
// itself.
void InputDialog::closeEvent(QCloseEvent* event) {
    accepted_ = false;
    waiting_ = false;
    event->ignore();
}

void InputDialog::reject() {
    accepted_ = false;
    waiting_ = false;
}

std::optional<std::string> InputDialog::ask(const std::string& prompt, const std::string& initial, QWidget* parent,
                                            int x, int y, const std::function<bool()>& stop) {
    if (hook()) return hook()(prompt, initial);
    InputDialog d(prompt, parent);
    // A 40-character prompt gives 5*(3*2+12) = 90 units, so u = 60/90; the edit line's height
    // 0.25*u*hp is then 0.25*(60/90)*180 = 30 pixels, as at 60 units, so only the prompt area
    // grows.
    const int h = heightFor(int(prompt.size()));
    const double u = 60.0 / h;
    const int w = 100 * frameUnit, hp = h * frameUnit;
    d.setGeometry(x, y, w, hp);
    auto place = [&](QWidget* c, double l, double t, double cw, double ch) {
        c->setGeometry(int(w * l), int(hp * t), int(w * cw), int(hp * ch));
    };
    place(d.prompt_, 0.05, 0.05 * u, 0.9, 1 - 0.7 * u);
    place(d.edit_, 0.05, 1 - 0.7 * u, 0.9, 0.25 * u);
    place(d.button_, 0.32, 1 - 0.35 * u, 0.35, 0.25 * u);
    d.edit_->setText(QString::fromLatin1(initial.c_str()));
    d.show();
    d.edit_->selectAll();
    d.edit_->setFocus();
    d.waiting_ = true;
    d.accepted_ = false;
    // The window the question belongs to may close meanwhile (Exit): the question goes with it.
    const bool owned = parent != nullptr && parent->window()->isVisible();
    const QPointer<QWidget> owner = owned ? parent->window() : nullptr;
    const auto ownerGone = [&] { return owned && (owner.isNull() || !owner->isVisible()); };
    VNotifier::waitUntil([&] { return !d.waiting_ || ownerGone() || (stop && stop()); });
    d.hide();
    // Esc, close, a gone owner or stop all leave accepted_ false and answer nothing.
    if (!d.accepted_) return std::nullopt;
    return d.edit_->text().toLatin1().toStdString();
}

void InputDialog::setHook(Hook h) { hook() = std::move(h); }

std::optional<InputDialog::Answers> InputDialog::askTwo(const std::string& title, const std::string& firstPrompt,
                                                        const std::string& first, const std::string& secondPrompt,
                                                        const std::string& second, QWidget* parent) {
    if (twoHook()) return twoHook()(title, firstPrompt, first, secondPrompt, second);
    QDialog d(parent);
    d.setObjectName(QStringLiteral("InputDialog2"));
    if (!title.empty()) d.setWindowTitle(QString::fromLatin1(title.c_str()));
    const int w = 100 * frameUnit, h = 60 * frameUnit;
    d.setGeometry(70 * frameUnit, 80 * frameUnit, w, h);
    auto place = [&](QWidget* c, double l, double t, double cw, double ch) {
        c->setGeometry(int(w * l), int(h * t), int(w * cw), int(h * ch));
    };
    auto* p1 = new QLabel(QString::fromLatin1(firstPrompt.c_str()), &d);
    auto* e1 = new QLineEdit(QString::fromLatin1(first.c_str()), &d);
    auto* p2 = new QLabel(QString::fromLatin1(secondPrompt.c_str()), &d);
    auto* e2 = new QLineEdit(QString::fromLatin1(second.c_str()), &d);
    auto* ok = new QPushButton(QStringLiteral("OK"), &d);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), &d);
    place(p1, 0.05, 0.1, 0.4, 0.18);
    place(e1, 0.55, 0.1, 0.4, 0.18);
    place(p2, 0.05, 0.4, 0.4, 0.18);
    place(e2, 0.55, 0.4, 0.4, 0.18);
    place(ok, 0.05, 0.65, 0.35, 0.25);
    place(cancel, 0.6, 0.65, 0.35, 0.25);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, &d, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, &d, &QDialog::reject);
    e1->selectAll();
    e1->setFocus();
    // exec runs its own modal loop, so here neither a stop test nor the owner's closing ends the
    // wait.
    if (d.exec() != QDialog::Accepted) return std::nullopt;
    return Answers(e1->text().toLatin1().toStdString(), e2->text().toLatin1().toStdString());
}

void InputDialog::setTwoHook(TwoHook h) { twoHook() = std::move(h); }

}  // namespace numora
