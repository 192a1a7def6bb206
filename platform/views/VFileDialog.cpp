#include "platform/views/VFileDialog.h"

#include <QFileDialog>
#include <QString>

namespace numora {

namespace {

VFileDialog::Hook& hook() {
    static VFileDialog::Hook h;
    return h;
}

std::optional<std::string> ask(VFileDialog::Mode mode, QWidget* parent, const std::string& title,
                               const std::string& pattern, const std::string& initial) {
    if (hook()) return hook()(mode, title, pattern, initial);
    const QString t = QString::fromLatin1(title.c_str());
    const QString start = QString::fromLatin1(initial.c_str());
    const QString filter = QString::fromLatin1(pattern.c_str());
    const QString chosen = mode == VFileDialog::Open ? QFileDialog::getOpenFileName(parent, t, start, filter)
                                                     : QFileDialog::getSaveFileName(parent, t, start, filter);
    if (chosen.isEmpty()) return std::nullopt;
    return chosen.toLatin1().toStdString();
}

}  // namespace

std::optional<std::string> VFileDialog::openFile(QWidget* parent, const std::string& title, const std::string& pattern,
                                                 const std::string& initial) {
    return ask(Open, parent, title, pattern, initial);
}

std::optional<std::string> VFileDialog::saveFile(QWidget* parent, const std::string& title, const std::string& pattern,
                                                 const std::string& initial) {
    return ask(Save, parent, title, pattern, initial);
}

void VFileDialog::setHook(Hook h) { hook() = std::move(h); }

}  // namespace numora
