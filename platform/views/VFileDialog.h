#pragma once
// VFileDialog - the desktop programs' file dialogs through one replaceable
// hook: the desktop's open and save dialogs by default, a stand-in in tests,
// which must never block on a dialog nobody can close. Names cross as the
// engine's 8-bit codes (Latin-1 on the Qt side).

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
                                               const std::string& initial);
    static std::optional<std::string> saveFile(QWidget* parent, const std::string& title, const std::string& pattern,
                                               const std::string& initial);
    // Replaces the dialogs; an empty hook restores them.
    static void setHook(Hook hook);
};

}  // namespace numora
