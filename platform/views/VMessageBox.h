#pragma once
// VMessageBox - the desktop programs' message boxes through one replaceable
// hook: a modal box by default, a recorder in tests, which must never block
// on a box nobody can close. A box says what it reports by its icon: a
// failure carries the error icon, a refusal the warning icon, a notice the
// information icon.

#include <functional>
#include <string>

class QWidget;

namespace numora {

class VMessageBox {
public:
    enum class Icon { Information, Warning, Error };
    // The buttons of a Yes/No/Cancel question.
    enum class Answer { Yes, No, Cancel };

    // caption and text in the engine's 8-bit codes (shown as Latin-1).
    using Hook = std::function<void(const std::string& caption, const std::string& text)>;
    // A box's stand-in that also sees its icon; it takes the place of Hook while set.
    using IconHook = std::function<void(Icon icon, const std::string& caption, const std::string& text)>;
    // A Yes/No question's stand-in: answers true for Yes.
    using QuestionHook = std::function<bool(const std::string& caption, const std::string& text)>;
    // A Yes/No/Cancel question's stand-in.
    using ChoiceHook = std::function<Answer(const std::string& caption, const std::string& text)>;

    // Shows a box with an OK button; an empty caption gives the program's name.
    static void show(QWidget* parent, const std::string& caption, const std::string& text,
                     Icon icon = Icon::Information);
    static void showError(QWidget* parent, const std::string& caption, const std::string& text) {
        show(parent, caption, text, Icon::Error);
    }
    static void showWarning(QWidget* parent, const std::string& caption, const std::string& text) {
        show(parent, caption, text, Icon::Warning);
    }
    // Replaces the box; an empty hook restores the modal box.
    static void setHook(Hook hook);
    static void setIconHook(IconHook hook);
    // Asks a Yes/No question; true for Yes. Enter answers Yes, or No when defaultYes is
    // false.
    static bool askYesNo(QWidget* parent, const std::string& caption, const std::string& text, bool defaultYes = true);
    static void setQuestionHook(QuestionHook hook);
    // Asks a Yes/No/Cancel question. Without a choice hook a question hook
    // answers it as Yes or No.
    static Answer askYesNoCancel(QWidget* parent, const std::string& caption, const std::string& text);
    static void setChoiceHook(ChoiceHook hook);

    // A box raised below the programs through the message-box hook of the system layer
    // (its style bits: buttons and icon) shown as one of the above; answers the button
    // pressed as that hook's result codes. Called on the GUI thread.
    static int showStyled(QWidget* parent, const char* caption, const char* text, unsigned style);
};

}  // namespace numora
