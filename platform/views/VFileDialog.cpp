/*
 * Asks for a file name through a replaceable hook or a Qt file dialog, and applies a default
 * extension afterwards.
 */
#include "platform/views/VFileDialog.h"

#include <QFileDialog>
#include <QString>

#include "platform/system/PathText.h"

namespace numora {

namespace {

VFileDialog::Hook& hook() {
    static VFileDialog::Hook h;
    return h;
}

// The hook receives the mode, title, pattern and initial name, but not the parent or the
// extension.
std::optional<std::string> ask(VFileDialog::Mode mode, QWidget* parent, const std::string& title,
                               const std::string& pattern, const std::string& initial, const std::string& extension) {
    std::optional<std::string> answer;
    if (hook()) {
        answer = hook()(mode, title, pattern, initial);
    } else {
        const QString t = QString::fromLatin1(title.c_str());
        const QString start = QString::fromLatin1(initial.c_str());
        const QString filter = QString::fromLatin1(pattern.c_str());
        QString chosen;
        // Without an extension, Qt's static dialogs are enough.
        if (extension.empty()) {
            chosen = mode == VFileDialog::Open ? QFileDialog::getOpenFileName(parent, t, start, filter)
                                               : QFileDialog::getSaveFileName(parent, t, start, filter);
        } else {
            // Qt's own dialog: it adds the default suffix before it looks for the file.
            QFileDialog dialog(parent, t, start, filter);
            // The default suffix is set on Qt's own dialog, so the native dialog is turned off.
            dialog.setOption(QFileDialog::DontUseNativeDialog);
            dialog.setAcceptMode(mode == VFileDialog::Open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
            // Open accepts only an existing file; Save accepts any name.
            dialog.setFileMode(mode == VFileDialog::Open ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
            // QFileDialog wants the suffix without its dot: ".wfm" becomes "wfm". Indexing
            // extension[0] is guarded because this branch runs only for a non-empty extension.
            dialog.setDefaultSuffix(QString::fromLatin1(extension.c_str()).mid(extension[0] == '.' ? 1 : 0));
            // value(0) answers an empty string when nothing is selected, and that counts as a
            // cancel below.
            if (dialog.exec() == QDialog::Accepted) chosen = dialog.selectedFiles().value(0);
        }
        // A cancelled dialog returns an empty name, which leaves answer empty.
        if (!chosen.isEmpty()) answer = chosen.toLatin1().toStdString();
    }
    // This also runs on a hook's answer, so tests see the same naming. An empty string from a hook
    // is passed back unchanged.
    if (answer && !answer->empty() && !extension.empty()) *answer = withDefaultExtension(*answer, extension);
    return answer;
}

}  // namespace

std::optional<std::string> VFileDialog::openFile(QWidget* parent, const std::string& title, const std::string& pattern,
                                                 const std::string& initial, const std::string& defaultExtension) {
    return ask(Open, parent, title, pattern, initial, defaultExtension);
}

std::optional<std::string> VFileDialog::saveFile(QWidget* parent, const std::string& title, const std::string& pattern,
                                                 const std::string& initial, const std::string& defaultExtension) {
    return ask(Save, parent, title, pattern, initial, defaultExtension);
}

void VFileDialog::setHook(Hook h) { hook() = std::move(h); }

}  // namespace numora
