/*
 * Routes every message box and question through replaceable hooks, each kept as a function-local
 * static built on first use, and falls back to a QMessageBox only when no hook applies. show
 * prefers the icon hook, then the plain hook. askYesNoCancel prefers the choice hook, then the
 * question hook. showStyled turns the system layer's style bits into one of these calls and turns
 * the answer into that layer's result codes.
 */
#include "platform/views/VMessageBox.h"

#include <QMessageBox>
#include <QString>

#include "platform/system/MessageBox.h"

namespace numora {

namespace {
VMessageBox::Hook& hook() {
    static VMessageBox::Hook h;
    return h;
}
VMessageBox::IconHook& iconHook() {
    static VMessageBox::IconHook h;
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

QString titleOf(const std::string& caption) {
    // An empty caption becomes the program's name; text is taken as Latin-1, one character per
    // byte.
    return caption.empty() ? QStringLiteral("Numora") : QString::fromLatin1(caption.c_str());
}
}  // namespace

void VMessageBox::show(QWidget* parent, const std::string& caption, const std::string& text, Icon icon) {
    // The icon hook is checked first, so while it is set the plain hook is never called.
    if (iconHook()) {
        iconHook()(icon, caption, text);
        return;
    }
    if (hook()) {
        hook()(caption, text);
        return;
    }
    const QMessageBox::Icon shown = icon == Icon::Error     ? QMessageBox::Critical
                                    : icon == Icon::Warning ? QMessageBox::Warning
                                                            : QMessageBox::Information;
    QMessageBox box(shown, titleOf(caption), QString::fromLatin1(text.c_str()), QMessageBox::Ok, parent);
    box.exec();
}

void VMessageBox::setHook(Hook h) { hook() = std::move(h); }

void VMessageBox::setIconHook(IconHook h) { iconHook() = std::move(h); }

bool VMessageBox::askYesNo(QWidget* parent, const std::string& caption, const std::string& text, bool defaultYes) {
    if (questionHook()) return questionHook()(caption, text);
    return QMessageBox::question(parent, titleOf(caption), QString::fromLatin1(text.c_str()),
                                 QMessageBox::Yes | QMessageBox::No,
                                 defaultYes ? QMessageBox::Yes : QMessageBox::No) == QMessageBox::Yes;
}

void VMessageBox::setQuestionHook(QuestionHook h) { questionHook() = std::move(h); }

VMessageBox::Answer VMessageBox::askYesNoCancel(QWidget* parent, const std::string& caption, const std::string& text) {
    // A question hook alone cannot cancel: it turns the three-way question into a Yes/No one.
    if (choiceHook()) return choiceHook()(caption, text);
    if (questionHook()) return questionHook()(caption, text) ? Answer::Yes : Answer::No;
    const QMessageBox::StandardButton b =
        QMessageBox::question(parent, titleOf(caption), QString::fromLatin1(text.c_str()),
                              QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    // Any answer other than Yes or No, such as closing the box, counts as Cancel.
    return b == QMessageBox::Yes ? Answer::Yes : b == QMessageBox::No ? Answer::No : Answer::Cancel;
}

void VMessageBox::setChoiceHook(ChoiceHook h) { choiceHook() = std::move(h); }

int VMessageBox::showStyled(QWidget* parent, const char* caption, const char* text, unsigned style) {
    // A null caption or text is shown as empty; an empty caption then gets the program's name
    // through titleOf.
    const std::string c = caption != nullptr ? caption : "", t = text != nullptr ? text : "";
    switch (style & mbButtonMask) {
    case mbYesNo:
        return askYesNo(parent, c, t) ? mbResultYes : mbResultNo;
    case mbYesNoCancel:
        switch (askYesNoCancel(parent, c, t)) {
        case Answer::Yes:
            return mbResultYes;
        case Answer::No:
            return mbResultNo;
        default:
            return mbResultCancel;
        }
    // Every button style other than Yes/No and Yes/No/Cancel is shown as an OK box; only the stop
    // and exclamation icons pick the error and warning icons, and any other icon bits give
    // information.
    default: {
        const unsigned icon = style & mbIconMask;
        show(parent, c, t,
             icon == mbIconStop          ? Icon::Error
             : icon == mbIconExclamation ? Icon::Warning
                                         : Icon::Information);
        return mbResultOk;
    }
    }
}

}  // namespace numora
