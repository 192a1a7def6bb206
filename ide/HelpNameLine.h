#pragma once
// HelpNameLine - the help browser's name line: an edit line where the user
// types the beginning of a file name; Enter jumps to the first file of the
// list that begins with it, instead of ending the dialog.

#include <QLineEdit>

#include <functional>

namespace numora {

class HelpNameLine : public QLineEdit {
public:
    // Typed names are cut to this many characters.
    static constexpr int maxChars = 120;

    explicit HelpNameLine(QWidget* parent = nullptr);
    void setEnterHandler(std::function<void(const QString&)> onEnter) { onEnter_ = std::move(onEnter); }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::function<void(const QString&)> onEnter_;
};

}  // namespace numora
