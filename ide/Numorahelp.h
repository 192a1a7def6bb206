#pragma once
// Numorahelp - the m-file help browser: a modal dialog listing every program
// file the engine finds on its search path, by file (the engine's index
// order) or grouped by search-path directory, and showing the selected
// file's help comment, the first run of lines beginning with "%". A name
// line jumps to the first file whose name begins with what is typed.
//
// The engine's index is read once, when the dialog opens, and copied: the
// dialog changes nothing in the engine. Program files are outside input: the
// comment is read in pieces of at most 511 bytes, whatever the file holds.

#include <QDialog>

#include <string>

#include "common/NumoOrdCollect.h"
#include "numeng1.h"

class QButtonGroup;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

class NumoPathString;

namespace numora {

class HelpNameLine;

class Numorahelp : public QDialog {
public:
    // Longest piece of a line handled as one line of a help file.
    static constexpr int linePiece = 511;
    // The exclusive group's selections.
    enum Order { ByFile = 0, ByDir = 1 };

    Numorahelp(QalixProgram* engine, QWidget* parent = nullptr);
    ~Numorahelp() override;

    void fillLists();
    void showFileOrder();
    void showDirOrder();
    // Shows the selected item's file name and help comment.
    void showEntryHelp();
    // Selects the first file of the current order whose name begins with
    // typed (case-sensitive); then shows the selected item's help.
    void findByName(const std::string& typed);

    // The help comment of a program file: its first run of lines beginning
    // with "%", each without that "%" and with its tabs turned into blanks;
    // empty when the file cannot be read or has no such line.
    static std::string readHelpComment(const std::string& path);
    // The file name part of a path (with extension) and its base name (cut
    // before the first ".").
    static std::string fileNameOf(const std::string& path);
    static std::string baseNameOf(const std::string& path);

    int order() const;
    const NumoOrdCollect& byFile() const { return byFile_; }
    const NumoOrdCollect& byDir() const { return byDir_; }
    QListWidget* fileList() const { return list_; }
    QLineEdit* listEdit() const { return listEdit_; }
    QPlainTextEdit* helpText() const { return help_; }
    QPushButton* exitButton() const { return exit_; }
    QLabel* filesLabel() const { return label_; }
    HelpNameLine* nameLine() const { return name_; }
    QGroupBox* sortGroup() const { return group_; }
    QRadioButton* fileButton() const { return byFileButton_; }
    QRadioButton* dirButton() const { return byDirButton_; }

protected:
    // Enter outside the name line neither presses a button nor ends the dialog.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void showOrder(const NumoOrdCollect& list);
    const NumoOrdCollect& current() const { return order() == ByDir ? byDir_ : byFile_; }
    NumoPathString* entry(const NumoOrdCollect& list, int k) const;

    QalixProgram* engine_;
    QWidget* combo_;
    QLineEdit* listEdit_;
    QListWidget* list_;
    QPlainTextEdit* help_;
    QPushButton* exit_;
    QLabel* label_;
    HelpNameLine* name_;
    QGroupBox* group_;
    QButtonGroup* buttons_;
    QRadioButton* byFileButton_;
    QRadioButton* byDirButton_;
    // byFile_ owns the copies; byDir_ refers to the same ones.
    NumoOrdCollect byFile_;
    NumoOrdCollect byDir_;
};

}  // namespace numora
