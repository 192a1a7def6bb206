#pragma once
// VMessageBox - the desktop programs' message boxes through one replaceable
// hook: a modal box by default, a recorder in tests, which must never block
// on a box nobody can close.

#include <functional>
#include <string>

class QWidget;

namespace numora {

class VMessageBox {
public:
    // caption and text in the engine's 8-bit codes (shown as Latin-1).
    using Hook = std::function<void(const std::string& caption, const std::string& text)>;
    // A Yes/No question's stand-in: answers true for Yes.
    using QuestionHook = std::function<bool(const std::string& caption, const std::string& text)>;

    // Shows a box with an OK button; an empty caption gives the program's name.
    static void show(QWidget* parent, const std::string& caption, const std::string& text);
    // Replaces the box; an empty hook restores the modal box.
    static void setHook(Hook hook);
    // Asks a Yes/No question; true for Yes.
    static bool askYesNo(QWidget* parent, const std::string& caption, const std::string& text);
    static void setQuestionHook(QuestionHook hook);

    // A Yes/No/Cancel question: answers yes, no or cancel (closing the box cancels).
    enum Choice { yes = 6, no = 7, cancel = 2 };
    using ChoiceHook = std::function<Choice(const std::string& caption, const std::string& text)>;
    static Choice askYesNoCancel(QWidget* parent, const std::string& caption, const std::string& text);
    static void setChoiceHook(ChoiceHook hook);
};

}  // namespace numora
