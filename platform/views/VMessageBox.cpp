#include "platform/views/VMessageBox.h"

#include <QMessageBox>
#include <QString>

namespace numora {

namespace {
VMessageBox::Hook& hook() {
    static VMessageBox::Hook h;
    return h;
}
VMessageBox::QuestionHook& questionHook() {
    static VMessageBox::QuestionHook h;
    return h;
}
VMessageBox::ChoiceHook& choiceHook() {
    static VMessageBox::ChoiceHook h;
    return h;
}
}  // namespace

void VMessageBox::show(QWidget* parent, const std::string& caption, const std::string& text) {
    if (hook()) {
        hook()(caption, text);
        return;
    }
    QString title = caption.empty() ? QStringLiteral("Numora") : QString::fromLatin1(caption.c_str());
    QMessageBox::information(parent, title, QString::fromLatin1(text.c_str()));
}

void VMessageBox::setHook(Hook h) { hook() = std::move(h); }

bool VMessageBox::askYesNo(QWidget* parent, const std::string& caption, const std::string& text) {
    if (questionHook()) return questionHook()(caption, text);
    QString title = caption.empty() ? QStringLiteral("Numora") : QString::fromLatin1(caption.c_str());
    return QMessageBox::question(parent, title, QString::fromLatin1(text.c_str()), QMessageBox::Yes | QMessageBox::No) ==
           QMessageBox::Yes;
}

void VMessageBox::setQuestionHook(QuestionHook h) { questionHook() = std::move(h); }

VMessageBox::Choice VMessageBox::askYesNoCancel(QWidget* parent, const std::string& caption, const std::string& text) {
    if (choiceHook()) return choiceHook()(caption, text);
    QString title = caption.empty() ? QStringLiteral("Numora") : QString::fromLatin1(caption.c_str());
    switch (QMessageBox::question(parent, title, QString::fromLatin1(text.c_str()),
                                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel)) {
    case QMessageBox::Yes: return yes;
    case QMessageBox::No: return no;
    default: return cancel;
    }
}

void VMessageBox::setChoiceHook(ChoiceHook h) { choiceHook() = std::move(h); }

}  // namespace numora
