#pragma once
// VListDialog - the desktop programs' pick-one-of-a-list dialog through one replaceable
// hook: a modal list with OK and Cancel by default (a double click picks too), a stand-in
// in tests, which must never block on a dialog nobody can close. Entries cross as the
// engine's 8-bit codes (Latin-1 on the Qt side).

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QWidget;

namespace numora {

class VListDialog {
public:
    // Answers the index of the chosen entry, or nothing when the user cancelled.
    using Hook = std::function<std::optional<int>(const std::string& title, const std::vector<std::string>& entries)>;

    static std::optional<int> choose(QWidget* parent, const std::string& title,
                                     const std::vector<std::string>& entries);
    // Replaces the dialog; an empty hook restores it.
    static void setHook(Hook hook);
};

}  // namespace numora
