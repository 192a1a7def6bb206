#include "platform/views/VMessageBox.h"

#include <QMessageBox>
#include <QString>

namespace numora {

namespace {
VMessageBox::Hook& hook() {
    static VMessageBox::Hook h;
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

}  // namespace numora
