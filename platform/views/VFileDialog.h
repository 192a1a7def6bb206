#pragma once
// VFileDialog - the desktop programs' file dialogs through one replaceable
// hook: the desktop's open and save dialogs by default, a stand-in in tests,
// which must never block on a dialog nobody can close. Names cross as the
// engine's 8-bit codes (Latin-1 on the Qt side). A dialog given a default extension
// (".wfm") appends it to a name typed without one, so Open finds "doc1.wfm" when "doc1"
// is typed; the desktop's own dialog would refuse the name it cannot find.

#include <functional>
#include <optional>
#include <string>

class QWidget;

namespace numora {

class VFileDialog {
public:
    enum Mode { Open, Save };
    // Answers the chosen path, or nothing when the user cancelled.
    using Hook = std::function<std::optional<std::string>(Mode mode, const std::string& title,
                                                          const std::string& pattern, const std::string& initial)>;

    static std::optional<std::string> openFile(QWidget* parent, const std::string& title, const std::string& pattern,
                                               const std::string& initial, const std::string& defaultExtension = "");
    static std::optional<std::string> saveFile(QWidget* parent, const std::string& title, const std::string& pattern,
                                               const std::string& initial, const std::string& defaultExtension = "");
    // Replaces the dialogs; an empty hook restores them.
    static void setHook(Hook hook);
};

}  // namespace numora
