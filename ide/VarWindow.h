#pragma once
// VarWindow - the IDE's Variables window: the names of the engine's variables
// on the left, and right of a sash the selected one's value as a table of
// cells with a one-line editor above it. Editing a cell and moving away with
// an arrow key or Enter sends an assignment statement to the engine. The
// statement is built from parsed values only (an identifier as the name, a
// number, a complex number or a quoted string as the value), so nothing the
// user types can add statements of its own; the window asks for it to be run
// (assignmentRequested) and whoever answers decides how.

#include <QWidget>

#include <optional>
#include <string>

#include "ide/ResultFormatter.h"
#include "ide/VarEditLine.h"
#include "ide/VarModel.h"

class QLabel;
class QListWidget;
class QSplitter;
class QTableView;

namespace numora {

class IdeEngineHost;

class VarWindow : public QWidget {
    Q_OBJECT

public:
    // Names longer than this are cut, as the engine stores them.
    static constexpr int nameChars = 50;

    // The engine's variables and the number display come from session.
    explicit VarWindow(IdeEngineHost* session, QWidget* parent = nullptr);
    ~VarWindow() override;

    // Refills the names list, keeping the selected name selected.
    void listVariables();
    // Shows the selected name's value; keepPosition keeps the current cell.
    void showVariable(bool keepPosition);
    // The refill after runs and debugger stops: names, then the value in place.
    void refresh();
    // An arrow key (Enter as Down) from the window or the edit line.
    void handleKey(int key);

    // The Edit commands reach these; the window offers nothing to cut, copy
    // or paste of its own.
    void cut() {}
    void copy() {}
    void paste() {}

    // The statement that sets element (row, column), both one-based, of the
    // variable name to what text says, or nothing when name is no identifier
    // or text is no value. text is a number ("2.5", "-1e3", "inf", "NaN"), a
    // complex number ("1+2j", "-3.5j"), or a quoted string ('a', with ''
    // for a quote); for a string variable unquoted text is taken as its
    // characters.
    static std::optional<std::string> assignment(const std::string& name, int row, int column, const std::string& text,
                                                 int type);
    static bool isIdentifier(const std::string& name);

    QListWidget* namesList() const { return names_; }
    QTableView* table() const { return table_; }
    VarEditLine* editLine() const { return edit_; }
    QLabel* positionLabel() const { return position_; }
    QLabel* infoLine() const { return info_; }
    QSplitter* sash() const { return sash_; }
    const VarModel* model() const { return model_; }
    const std::string& selectedName() const { return selected_; }
    bool edited() const { return edited_; }

signals:
    // An edited cell's assignment statement (it ends in ";\r\n"), to be run
    // and shown in the Output window as it runs, or refused.
    void assignmentRequested(const std::string& statement);

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setModel(const QalixValueRecord& rec);
    void cellSelected(int row, int column);
    void setInfoLine();

    IdeEngineHost* session_;
    // Number display when no session is given.
    ResultFormatter fallback_;
    QSplitter* sash_;
    QListWidget* names_;
    QLabel* position_;
    VarEditLine* edit_;
    QTableView* table_;
    VarModel* model_ = nullptr;
    QLabel* info_;
    std::string selected_;
    bool edited_ = false;
    bool updating_ = false;
    bool sashMoved_ = false;
    bool forwarding_ = false;
    // The table's cell is put back after a refill: no choice of the user's.
    bool restoring_ = false;
};

}  // namespace numora
