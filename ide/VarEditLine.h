#pragma once
// VarEditLine - the one-line editor above the Variables window's table. The
// arrow keys move through the table (after the window has sent an edited
// cell to the engine) and Enter counts as the Down arrow, so a column is
// typed in cell after cell; every other key edits the line.

#include <QLineEdit>

namespace numora {

class VarWindow;

class VarEditLine : public QLineEdit {
public:
    explicit VarEditLine(VarWindow* window);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    VarWindow* window_;
};

}  // namespace numora
