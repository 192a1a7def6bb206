// The main view's File, Edit, Program, Options, Window and Help commands.
// Each takes the identifier of the item that invoked it and answers true.
// Engine runs re-enter the event loop, so a command that would change the
// program or start another run while one is in progress does nothing.
#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMetaObject>
#include <QStatusBar>
#include <QToolBar>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "common/desktop/AboutBox.h"
#include "common/desktop/InputDialog.h"
#include "common/desktop/OutputWindow.h"
#include "ide/InteractiveWindow.h"
#include "ide/Numorahelp.h"
#include "ide/ProgramWindow.h"
#include "ide/QalixView.h"
#include "platform/views/VFileDialog.h"
#include "platform/views/VMenu.h"
#include "platform/views/VMessageBox.h"

namespace numora {

namespace {

constexpr size_t pathChars = 576;

// Returns the MDI frame that hosts w. It returns null when w is null or when w's parent is not a
// QMdiSubWindow.
QMdiSubWindow* frameOf(QWidget* w) { return w != nullptr ? qobject_cast<QMdiSubWindow*>(w->parentWidget()) : nullptr; }

// Does nothing for a widget that is not hosted in an MDI frame. Otherwise the frame is shown and
// raised before focus is given to the widget inside it.
void showAndRaise(QWidget* w) {
    QMdiSubWindow* f = frameOf(w);
    if (f == nullptr) return;
    f->show();
    f->raise();
    w->setFocus();
}

// Accepts a letter or underscore first and then only letters, digits and underscores. For example,
// "stats_2" passes, while "2stats", "my-prog" and the empty string fail.
bool isIdentifier(const std::string& s) {
    if (s.empty() || !(std::isalpha(static_cast<unsigned char>(s[0])) || s[0] == '_')) return false;
    for (char c : s)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
    return true;
}

// The language's string literal: quotes doubled, and no line break that
// would end the statement inside the text.
std::string literalText(const std::string& s) {
    // Drops every character below 32 (tab, CR, LF and other controls) and doubles each single
    // quote. For example, "o'x" becomes "o''x", which is safe to place between quotes in an engine
    // statement.
    std::string q;
    for (char c : s) {
        if (static_cast<unsigned char>(c) < 32) continue;
        q += c;
        if (c == '\'') q += '\'';
    }
    return q;
}

// The file-name part of a path.
size_t nameStart(const std::string& path) {
    // Only '/' counts as a separator. For example, "/a/b.m" gives 3 and "b.m" gives 0.
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? 0 : slash + 1;
}

// Runs text with the debugger held off, as the IDE's own commands do.
class DebuggerHeldOff {
public:
    // Saves the current flag and clears it until the destructor puts the saved value back, even on
    // an early exit from the scope. Copying is deleted so the flag is restored only once.
    explicit DebuggerHeldOff(DebuggerState& d) : d_(d), was_(d.debuggerOn) { d_.debuggerOn = false; }
    ~DebuggerHeldOff() { d_.debuggerOn = was_; }
    DebuggerHeldOff(const DebuggerHeldOff&) = delete;
    DebuggerHeldOff& operator=(const DebuggerHeldOff&) = delete;

private:
    DebuggerState& d_;
    bool was_;
};

}  // namespace

// Returns the text before the last slash, keeping the root itself. For example, "/home/p.m" gives
// "/home", "/p.m" gives "/" and "p.m" gives "" (no directory).
std::string QalixView::programDirectory() const {
    const std::string& f = program_->fileName();
    const size_t slash = f.rfind('/');
    return slash == std::string::npos ? std::string() : f.substr(0, slash == 0 ? 1 : slash);
}

// The buffer leaves 32 characters for the "Program :  " prefix beyond a path of up to pathChars.
// snprintf truncates anything longer.
void QalixView::setProgramTitle(const std::string& path) {
    char title[pathChars + 32];
    std::snprintf(title, sizeof title, "%s%s%s", "Program ", ":  ", path.c_str());
    programFrame_->setWindowTitle(QString::fromLatin1(title));
}

void QalixView::relistStack() {
    // The Stack window's last line names the current file.
    if (!running_ && debug_.stackShown) refreshStackWindow();
}

// ---- File ----

bool QalixView::newProgram(int) {
    // The user is offered a save before the text is cleared. The modified flag is reset afterwards
    // so the empty program does not count as unsaved.
    if (running_) return true;
    askSaveChanges(false);
    program_->clearText();
    programFrame_->setWindowTitle(QStringLiteral("Program"));
    debug_.currentFile.clear();
    relistStack();
    program_->setModified(false);
    update();
    restoreFocus();
    updateToolBar();
    return true;
}

// Fills path and returns true only for a usable choice; a cancelled dialog or a bad name returns
// false. The menu item at index 4 (Open) or 5 (Save As) selects "*.l" files, and any other item
// selects "*.m" files.
bool QalixView::chooseProgramFile(int item, bool save, std::string& path) {
    VMenu* file = popup(FileMenu);
    const int libraryItem = file != nullptr ? VMenu::idOf(file->item(save ? 5 : 4)) : -1;
    const std::string pattern = item == libraryItem ? "*.l" : "*.m";
    std::error_code ec;
    // The dialog opens in the program's directory, and the previous working directory is restored
    // afterwards. Errors go to ec and are ignored. If the current path cannot be read, it is not
    // restored.
    const std::filesystem::path before = std::filesystem::current_path(ec);
    const std::string dir = programDirectory();
    if (!dir.empty()) std::filesystem::current_path(dir, ec);
    const std::optional<std::string> chosen =
        save ? VFileDialog::saveFile(this, "Select A Numora Program:", pattern, pattern)
             : VFileDialog::openFile(this, "Select A Numora Program:", pattern, pattern);
    if (!before.empty()) std::filesystem::current_path(before, ec);
    if (!chosen) return false;
    // Empty names and names longer than pathChars are refused. That limit keeps the window title
    // buffer large enough.
    if (chosen->empty() || chosen->size() > pathChars) {
        VMessageBox::showError(this, "Error", "Invalid File Name, try again");
        return false;
    }
    path = *chosen;
    // A saved name without a dot in its file-name part gets ".m" or ".l". For example, "/x.d/prog"
    // becomes "/x.d/prog.m", because the dot in the directory is ignored.
    if (save && path.find('.', nameStart(path)) == std::string::npos) path += pattern.substr(1);
    return true;
}

bool QalixView::openFile(int item) {
    if (running_) return true;
    askSaveChanges(false);
    std::string path;
    if (chooseProgramFile(item, false, path)) {
        // On a load failure the title and currentFile keep their old values.
        if (program_->loadFile(path) != ProgramWindow::Done) {
            VMessageBox::showError(this, "Numora", "Error Loading File " + path);
        } else {
            setProgramTitle(path);
            debug_.currentFile = path;
            programFrame_->show();
        }
    }
    relistStack();
    restoreFocus();
    updateToolBar();
    return true;
}

bool QalixView::saveFile(int item) {
    if (running_) return true;
    // An empty name passed to saveFile writes under the current name. A program that has never
    // been named goes through Save As instead.
    if (program_->fileName().empty()) return saveFileAs(item);
    if (program_->saveFile(std::string()) != ProgramWindow::Done)
        VMessageBox::showError(this, "Numora", "Error Loading File");
    restoreFocus();
    updateToolBar();
    return true;
}

bool QalixView::saveFileAs(int item) {
    if (running_) return true;
    std::string path;
    if (chooseProgramFile(item, true, path)) {
        // The file is reloaded after writing so the window reflects what was actually saved. The
        // title, currentFile and the engine value change only if both steps succeed.
        if (program_->saveFile(path) == ProgramWindow::Done && program_->loadFile(path) == ProgramWindow::Done) {
            setProgramTitle(path);
            debug_.currentFile = path;
            if (engine_ != nullptr) QalixSetValue(engine_, path.c_str(), nullptr);
        } else {
            VMessageBox::showError(this, "Numora", "Error Loading File");
        }
    }
    relistStack();
    restoreFocus();
    updateToolBar();
    return true;
}

// Returns true only when the user chose to save. With forceUntitled, an unnamed program that the
// user chose not to save is still written to "untitled". That is the same name breakpointFile uses
// for an unnamed program.
bool QalixView::askSaveChanges(bool forceUntitled) {
    if (!program_->modified()) return false;
    if (VMessageBox::askYesNo(this, "Numora", "Save Changes?")) {
        saveFile(0);
        return true;
    }
    if (forceUntitled && program_->fileName().empty()) program_->saveFile("untitled");
    return false;
}

bool QalixView::exitApp(int) {
    // Exit closes the frame, which asks first (allowClose): the close box and
    // a program's exit take the same way.
    close();
    return true;
}

// ---- Edit ----

bool QalixView::clearSelection(int) {
    // The Output window uses its own clear. Text editors are emptied. Any other window gets a
    // "clear" slot invoked by name, and invokeMethod does nothing if that slot is missing.
    if (running_ || activeWindow_ == nullptr) return true;
    if (activeWindow_ == output_)
        output_->clearText();
    else if (auto* t = dynamic_cast<TextEditorWindow*>(activeWindow_.data()))
        t->setPlainText(QString());
    else
        QMetaObject::invokeMethod(activeWindow_, "clear");
    restoreFocus();
    return true;
}

bool QalixView::selectAll(int) {
    if (activeWindow_ != nullptr) QMetaObject::invokeMethod(activeWindow_, "selectAll");
    restoreFocus();
    return true;
}

// Only kind 1 (Program) and kind 3 (Interactive) have an undo history here. The cast picks
// whichever of the two is active.
bool QalixView::undo(int) {
    if (!running_ && (activeKind_ == 1 || activeKind_ == 3))
        static_cast<TextEditorWindow*>(activeKind_ == 1 ? program_ : static_cast<TextEditorWindow*>(interactive_))
            ->undoChange();
    restoreFocus();
    return true;
}

bool QalixView::cut(int) {
    if (!running_ && activeWindow_ != nullptr) QMetaObject::invokeMethod(activeWindow_, "cut");
    restoreFocus();
    return true;
}

bool QalixView::copy(int) {
    if (activeWindow_ != nullptr) QMetaObject::invokeMethod(activeWindow_, "copy");
    restoreFocus();
    return true;
}

bool QalixView::paste(int) {
    if (!running_ && activeWindow_ != nullptr) QMetaObject::invokeMethod(activeWindow_, "paste");
    restoreFocus();
    return true;
}

// Delete is accepted, but the menu command itself changes nothing.
bool QalixView::deleteSelection(int) { return true; }

namespace {
// The active window when it is one of the three text windows (kinds 1 to 3).
TextEditorWindow* textWindow(QWidget* w, int kind) {
    // Returns null for kinds outside 1 to 3, and also for a widget that is not a TextEditorWindow.
    return kind >= 1 && kind <= 3 ? dynamic_cast<TextEditorWindow*>(w) : nullptr;
}
}  // namespace

bool QalixView::find(int) {
    if (!running_)
        if (TextEditorWindow* t = textWindow(activeWindow_, activeKind_)) t->find();
    restoreFocus();
    return true;
}

bool QalixView::findNext(int) {
    if (!running_)
        if (TextEditorWindow* t = textWindow(activeWindow_, activeKind_)) t->findNext();
    restoreFocus();
    return true;
}

bool QalixView::replaceAll(int) {
    if (!running_)
        if (TextEditorWindow* t = textWindow(activeWindow_, activeKind_)) t->replaceAll();
    restoreFocus();
    return true;
}

// At most the first 15 characters are parsed, and strtol stops at the first non-digit. So "12abc"
// gives 12, and non-numeric text gives 0, which the Program window rejects. Other text windows
// judge n themselves through selectTextLine.
bool QalixView::gotoLine(int) {
    const QPoint at = programPosition();
    const std::optional<std::string> answer = InputDialog::ask("Line Number :", std::string(), this, at.x(), at.y(), {});
    if (!answer) return true;
    const std::string digits = answer->substr(0, 15);
    const int n = int(std::strtol(digits.c_str(), nullptr, 10));
    bool found = false;
    if (activeWindow_ == program_)
        found = n >= 1 && program_->selectLine(n);
    else if (auto* t = dynamic_cast<TextEditorWindow*>(activeWindow_.data()))
        found = t->selectTextLine(n);
    if (!found) {
        char text[64];
        std::snprintf(text, sizeof text, "Line Number %i was not found !", n);
        VMessageBox::showWarning(this, "Numora", text);
    }
    restoreFocus();
    return true;
}

// Answers false for every window kind except 1 and 3.
bool QalixView::canUndo() {
    bool can = false;
    if (activeKind_ == 1) can = program_->canUndo();
    if (activeKind_ == 3) can = interactive_->canUndo();
    restoreFocus();
    return can;
}

// ---- Program ----

bool QalixView::resetProgram(int) {
    // Focusing the Program window may change the active window. The previous window and kind are
    // saved and put back so the reset leaves the user where they were.
    if (running_) return true;
    QPointer<QWidget> previous = activeWindow_;
    const int kind = activeKind_;
    program_->setFocus();
    // Clears the run range and puts the caret at the start, so the next run starts from the top.
    program_->resetRunRange();
    program_->setCaret(0);
    activeWindow_ = previous;
    activeKind_ = kind;
    debug_.inspectionDone = false;
    restoreFocus();
    return true;
}

// The engine compiles from the saved file, so an unsaved or modified program is refused with a
// warning. This check comes before the running check, so the warning can appear even during a run.
bool QalixView::compileProgram(int) {
    const std::string& file = program_->fileName();
    if (file.empty() || program_->modified()) {
        VMessageBox::showWarning(this, std::string(), "Please save your program before compilation !");
        return true;
    }
    if (running_) return true;
    // The name is the file's name without directory and extension.
    const size_t start = nameStart(file);
    const size_t dot = file.rfind('.');
    // A dot counts as an extension only if it lies after the last slash. So "/x.y/prog" gives the
    // name "prog".
    const bool hasDot = dot != std::string::npos && dot > start;
    const std::string name = hasDot ? file.substr(start, dot - start) : file.substr(start);
    // A lowercase 'l' right after the dot marks a library. For example, "/x/stats.l" runs
    // "_lcompile stats" and "/x/stats.m" runs "_compile stats".
    const bool library = hasDot && dot + 1 < file.size() && file[dot + 1] == 'l';
    // Only a name goes into the command the engine runs.
    if (!isIdentifier(name)) {
        VMessageBox::showError(this, "Numora", "Invalid File Name, try again");
        return true;
    }
    commandText_ = (library ? "_lcompile " : "_compile ") + name;
    {
        // The debugger is off only for this block. The destructor restores the flag before focus
        // and toolbar are updated.
        DebuggerHeldOff off(debug_);
        runScript(commandText_, 0);
    }
    restoreFocus();
    updateToolBar();
    return true;
}

bool QalixView::setSearchPath(int) {
    if (running_ || engine_ == nullptr) return true;
    QalixValueRecord rec{};
    char name[] = "_NUMOPATH";
    std::string current;
    // The current value is shown only when the engine returns it as a string. Otherwise the dialog
    // starts empty.
    if (QalixGetValue(engine_, QalixInfoVariable, name, &rec) == 0 && rec.type == QalixTypeString &&
        rec.data != nullptr) {
        // The element count is computed in long long, so rows times cols cannot overflow int. It
        // is capped at commandChars, and the copy also stops at the first zero element.
        const long long n = std::min<long long>(static_cast<long long>(rec.rows) * rec.cols, commandChars);
        for (long long i = 0; i < n && rec.data[i] != 0; ++i) current += static_cast<char>(static_cast<int>(rec.data[i]));
    }
    searchPath_ = current;
    const QPoint at = programPosition();
    const std::optional<std::string> edited =
        InputDialog::ask("Enter Search Path :", searchPath_, this, at.x(), at.y(), {});
    if (!edited) return true;
    // The edited text is capped at commandChars before being quoted. For example, "/lib/o'x"
    // becomes the statement "_NUMOPATH = '/lib/o''x';".
    searchPath_ = edited->substr(0, commandChars);
    commandText_ = "_NUMOPATH = '" + literalText(searchPath_) + "';";
    {
        DebuggerHeldOff off(debug_);
        runScript(commandText_, 0);
    }
    restoreFocus();
    updateToolBar();
    return true;
}

// ---- Options ----

bool QalixView::formatCommand(int item) {
    VMenu* f = popup(FormatMenu);
    // Menu position 0 opens the Digits/Precision dialog. Positions 1 to 10 go straight to
    // onHostCommand, and any other position is ignored.
    const int position = f != nullptr ? f->positionOf(item) : -1;
    if (position < 0 || position > 10) return true;
    if (position == 0) {
        char digits[16], precision[40];
        std::snprintf(digits, sizeof digits, "%i", format_.digits);
        std::snprintf(precision, sizeof precision, "%.10g", format_.precision);
        const std::optional<InputDialog::Answers> a =
            InputDialog::askTwo("Numora Format", "Digits :", digits, "Precision :", precision, this);
        if (a) {
            const long d = std::strtol(a->first.c_str(), nullptr, 10);
            // Digits outside 1 to 1000 become 6, and so does text that does not parse, since
            // strtol then gives 0. Precision takes whatever strtod reads, which is 0 for text that
            // is not a number.
            format_.digits = d < 1 || d > 1000 ? 6 : int(d);
            format_.precision = std::strtod(a->second.c_str(), nullptr);
            onHostCommand(0, this, 0, 0, 0);
        }
    } else {
        onHostCommand(position, this, 0, 0, 0);
    }
    // The menu checkmarks are resynced even when the dialog was cancelled.
    syncFormatChecks();
    restoreFocus();
    return true;
}

// ---- Window ----

bool QalixView::cascade(int) {
    mdiArea()->cascadeSubWindows();
    return true;
}

bool QalixView::tile(int) {
    mdiArea()->tileSubWindows();
    return true;
}

// Only children that are both minimised and visible are moved. For example, two minimised children
// 160 pixels wide go to x = 0 and x = 160, each with its bottom edge on the viewport's bottom.
bool QalixView::arrange(int) {
    // Minimised children go in a row along the bottom of the client area.
    int x = 0;
    const int bottom = mdiArea()->viewport()->height();
    for (QMdiSubWindow* sub : mdiArea()->subWindowList()) {
        if (!sub->isMinimized() || !sub->isVisible()) continue;
        sub->move(x, bottom - sub->height());
        x += sub->width();
    }
    return true;
}

bool QalixView::toggleWindow(int item) {
    VMenu* w = popup(WindowMenu);
    // When the Window menu is missing, position is -1 and the default case runs, so w is never
    // dereferenced as null below.
    const int position = w != nullptr ? w->positionOf(item) : -1;
    switch (position) {
    case 4: showAndRaise(program_); break;
    case 5: showAndRaise(interactive_); break;
    case 6: showAndRaise(output_); break;
    case 8: showStackWindow(); break;
    case 9: showBreakpointsWindow(); break;
    case 10: showVariablesWindow(); break;
    case 12: {
        // The checkmark is flipped first, and the bar's visibility then follows the new check
        // state.
        const bool on = !w->item(12)->isChecked();
        w->item(12)->setChecked(on);
        statusBar()->setVisible(on);
        break;
    }
    case 13: {
        const bool on = !w->item(13)->isChecked();
        w->item(13)->setChecked(on);
        toolBar()->setVisible(on);
        break;
    }
    default: break;
    }
    return true;
}

// ---- Help ----

bool QalixView::showHelp(int) {
    // The help browser runs modally, so focus is restored only after it closes.
    Numorahelp browser(engine_, this);
    browser.exec();
    restoreFocus();
    return true;
}

bool QalixView::about(int) {
    showAbout(0);
    return true;
}

// Passing 0 milliseconds to showAbout is the value the About command uses.
void QalixView::showAbout(int milliseconds) {
    // The engine writes its version texts into at least 77 bytes.
    char version[96] = {};
    if (engine_ != nullptr) QalixGetValue(engine_, QalixInfoVersion, version, nullptr);
    version[sizeof version - 1] = '\0';
    std::string text = aboutText();
    text += "\r\nVersion ";
    text += version;
    AboutBox::showModal("Numora", text, this, milliseconds);
}

bool QalixView::showMemory(int) {
    char text[96];
    // The figures shown are fixed values, not measured.
    std::snprintf(text, sizeof text, "Free Memory : %li bytes\r\nFree Resources : %i%s", 1048576L, 100, " %");
    VMessageBox::show(this, "Numora", text);
    return true;
}

void QalixView::runCommandText(const std::string& text) {
    // The text is cut to lineChars, and line breaks become spaces, so the whole command stays a
    // single statement.
    std::string line = text.substr(0, InteractiveWindow::lineChars);
    for (char& c : line)
        if (c == '\n' || c == '\r') c = ' ';
    if (running_) {
        // A held program takes the line in its own scope: the hold loop opens a
        // keyboard session that reads it as the Interactive window's pending
        // line, and the end mark (code 26) ends the session after it, so the
        // program stays held. Any other run in progress is never re-entered.
        if (!debug_.hold || debug_.keyboardSession || debug_.inspectionRequest) return;
        // Room for the line feed and the end mark within the 511 characters.
        line.resize(std::min(line.size(), size_t(InteractiveWindow::lineChars - 2)));
        // The hold loop reads the pending text during its keyboard session, where code 26 ends the
        // session after the line. Setting inspectionRequest wakes that loop.
        interactive_->setPendingText(line + "\n" + char(26));
        debug_.inspectionRequest = true;
        return;
    }
    // The text becomes the last line of the Interactive window, run from its start.
    const std::string t = interactive_->text();
    // A line break is added first when the window's last line is unterminated. For example, for
    // text "a=1" (3 characters) the insert at 3 is "\n" plus the line plus "\n", and the caret
    // goes to 4.
    const std::string lead = !t.empty() && t.back() != '\n' ? "\n" : "";
    const int end = int(t.size());
    interactive_->replaceRange(end, end, lead + line + "\n");
    interactive_->setCaret(end + int(lead.size()));
    // An item of 0 makes runProgram run the Interactive window's text from the caret.
    runProgram(0);
}

void QalixView::restoreFocus() {
    QWidget* w = activeWindow_;
    if (w == nullptr) return;
    // The three main windows get fixed kinds and edit rights. Program and Interactive (1 and 3)
    // allow editing, copying and pasting, while Output (2) allows copying only. Other windows keep
    // the kind and rights last stored.
    if (w == program_)
        setActiveWindow(w, 1, 0, true, true, true);
    else if (w == output_)
        setActiveWindow(w, 2, 0, false, true, false);
    else if (w == interactive_)
        setActiveWindow(w, 3, 0, true, true, true);
    else
        setActiveWindow(w, activeKind_, 0, canEdit_, canCopy_, canPaste_);
    w->setFocus();
}

}  // namespace numora
