/*
 * Carries out the File, Program and Options menu commands against the Program window, the engine
 * session and the edit commands. Most commands return at once while the session is running. The
 * file commands share `askSaveChanges` and `chooseProgramFile`, and most commands end by handing
 * focus back through `edit_->restoreFocus`. Command texts for the engine are stored in
 * `commandText_` and announced through `commandReady` instead of being run here.
 * `programFileChanged` and `programReset` report the new file or the reset to whatever is
 * connected.
 */
#include "ide/ProgramCommands.h"

#include <QMdiSubWindow>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "common/desktop/InputDialog.h"
#include "ide/EditCommands.h"
#include "ide/IdeEngineHost.h"
#include "ide/ProgramWindow.h"
#include "platform/views/VFileDialog.h"
#include "platform/views/VMessageBox.h"

namespace numora {

namespace {

bool isIdentifier(const std::string& s) {
    // A letter or underscore first, then only letters, digits or underscores. The cast to unsigned
    // char keeps bytes above 127 valid arguments to the ctype functions.
    if (s.empty() || !(std::isalpha(static_cast<unsigned char>(s[0])) || s[0] == '_')) return false;
    for (char c : s)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
    return true;
}

// The language's string literal: quotes doubled, and no line break that
// would end the statement inside the text.
std::string literalText(const std::string& s) {
    std::string q;
    for (char c : s) {
        // Control characters are dropped and each quote is doubled, so "a'b" becomes "a''b".
        if (static_cast<unsigned char>(c) < 32) continue;
        q += c;
        if (c == '\'') q += '\'';
    }
    return q;
}

// The file-name part of a path.
size_t nameStart(const std::string& path) {
    // Only '/' separates here.
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? 0 : slash + 1;
}

}  // namespace

ProgramCommands::ProgramCommands(IdeEngineHost* session, ProgramWindow* program, EditCommands* edit, QObject* parent)
    : QObject(parent), session_(session), program_(program), edit_(edit) {}

bool ProgramCommands::running() const { return session_->running(); }

QMdiSubWindow* ProgramCommands::programFrame() const { return qobject_cast<QMdiSubWindow*>(program_->parentWidget()); }

QWidget* ProgramCommands::window() const { return program_->window(); }

std::string ProgramCommands::programDirectory() const {
    const std::string& f = program_->fileName();
    const size_t slash = f.rfind('/');
    // "dir/x.m" gives "dir", "/x.m" gives "/" (a slash at 0 keeps one character), and "x.m" gives
    // an empty string.
    return slash == std::string::npos ? std::string() : f.substr(0, slash == 0 ? 1 : slash);
}

void ProgramCommands::setProgramTitle(const std::string& path) {
    // The buffer holds `pathChars` plus the 11-character prefix; `snprintf` cuts anything longer.
    char title[pathChars + 32];
    std::snprintf(title, sizeof title, "%s%s%s", "Program ", ":  ", path.c_str());
    if (QMdiSubWindow* frame = programFrame()) frame->setWindowTitle(QString::fromLatin1(title));
}

int ProgramCommands::openProgram(const std::string& path) {
    if (running()) return -1;
    const int code = program_->loadFile(path);
    // Unlike `openFile`, this neither sets the title nor emits `programFileChanged`.
    if (code == ProgramWindow::Done) programFrame()->show();
    return code;
}

int ProgramCommands::saveProgram(const std::string& path) {
    if (running()) return -1;
    return program_->saveFile(path);
}

// ---- File ----

void ProgramCommands::newProgram() {
    if (running()) return;
    // The edits whose save failed stay in the window.
    if (!askSaveChanges(false)) return;
    program_->clearText();
    programFrame()->setWindowTitle(QStringLiteral("Program"));
    emit programFileChanged(std::string());
    program_->setModified(false);
    edit_->restoreFocus();
}

bool ProgramCommands::chooseProgramFile(bool library, bool save, std::string& path) {
    const std::string pattern = library ? "*.l" : "*.m";
    std::error_code ec;
    // The current directory moves to the program's directory while the dialog is open and is
    // restored afterwards. If the old directory could not be read, it is left where the dialog put
    // it.
    const std::filesystem::path before = std::filesystem::current_path(ec);
    const std::string dir = programDirectory();
    if (!dir.empty()) std::filesystem::current_path(dir, ec);
    const std::optional<std::string> chosen =
        save ? VFileDialog::saveFile(window(), "Select A Numora Program:", pattern, pattern)
             : VFileDialog::openFile(window(), "Select A Numora Program:", pattern, pattern, pattern.substr(1));
    if (!before.empty()) std::filesystem::current_path(before, ec);
    if (!chosen) return false;
    // An empty name or one longer than `pathChars` is refused.
    if (chosen->empty() || chosen->size() > pathChars) {
        VMessageBox::showError(window(), "Error", "Invalid File Name, try again");
        return false;
    }
    path = *chosen;
    // The extension is added only when the file-name part has no dot: "v.2/prog" becomes
    // "v.2/prog.m", while "prog.old" stays as it is.
    if (save && path.find('.', nameStart(path)) == std::string::npos) path += pattern.substr(1);
    return true;
}

void ProgramCommands::openFile(bool library) {
    if (running()) return;
    if (!askSaveChanges(false)) return;
    std::string path;
    if (chooseProgramFile(library, false, path)) {
        if (program_->loadFile(path) != ProgramWindow::Done) {
            VMessageBox::showError(window(), "Numora", "Error Loading File " + path);
        } else {
            setProgramTitle(path);
            programFrame()->show();
            emit programFileChanged(path);
        }
    }
    edit_->restoreFocus();
}

void ProgramCommands::saveFile() {
    if (running()) return;
    // A program without a name goes to Save As with the *.m pattern.
    if (program_->fileName().empty()) return saveFileAs(false);
    // An empty path makes the window write to its own file name.
    if (program_->saveFile(std::string()) != ProgramWindow::Done)
        VMessageBox::showError(window(), "Numora", "Error Loading File");
    edit_->restoreFocus();
}

void ProgramCommands::saveFileAs(bool library) {
    if (running()) return;
    std::string path;
    if (chooseProgramFile(library, true, path)) {
        // Reloading replaces the text with what was written, captures the run range again and
        // clears the modified flag.
        if (program_->saveFile(path) == ProgramWindow::Done && program_->loadFile(path) == ProgramWindow::Done) {
            setProgramTitle(path);
            if (QalixProgram* engine = session_->engine()) QalixSetValue(engine, path.c_str(), nullptr);
            emit programFileChanged(path);
        } else {
            VMessageBox::showError(window(), "Numora", "Error Loading File");
        }
    }
    edit_->restoreFocus();
}

bool ProgramCommands::askSaveChanges(bool forceUntitled) {
    // An unchanged program passes without a question.
    if (!program_->modified()) return true;
    if (VMessageBox::askYesNo(window(), "Numora", "Save Changes?")) {
        // `saveFile` may turn into Save As; if that is cancelled, the window stays modified and
        // the answer is false.
        saveFile();
        return !program_->modified();
    }
    // The write result is not checked, and No always answers true.
    if (forceUntitled && program_->fileName().empty()) program_->saveFile("untitled");
    return true;
}

// ---- Program ----

void ProgramCommands::resetProgram() {
    if (running()) return;
    // The saved selection is restored and the captured range cleared before the caret moves to 0.
    edit_->keepActiveWhile([this] {
        program_->setFocus();
        program_->resetRunRange();
        program_->setCaret(0);
    });
    emit programReset();
    edit_->restoreFocus();
}

void ProgramCommands::compileProgram() {
    const std::string& file = program_->fileName();
    // This check comes before the running check, so the warning also appears during a run.
    if (file.empty() || program_->modified()) {
        VMessageBox::showWarning(window(), std::string(), "Please save your program before compilation !");
        return;
    }
    if (running()) return;
    // The name is the file's name without directory and extension.
    const size_t start = nameStart(file);
    const size_t dot = file.rfind('.');
    // Only a dot after the directory part counts: "v1.2/prog" gives the name "prog" and is no
    // library, and "stat.lm" is a library. ".m" keeps its dot and then fails `isIdentifier`.
    const bool hasDot = dot != std::string::npos && dot > start;
    const std::string name = hasDot ? file.substr(start, dot - start) : file.substr(start);
    const bool library = hasDot && dot + 1 < file.size() && file[dot + 1] == 'l';
    // Only a name goes into the command the engine runs.
    if (!isIdentifier(name)) {
        VMessageBox::showError(window(), "Numora", "Invalid File Name, try again");
        return;
    }
    // The text is kept in a member, so the reference passed with the signal stays valid after
    // return.
    commandText_ = (library ? "_lcompile " : "_compile ") + name;
    emit commandReady(commandText_);
    edit_->restoreFocus();
}

// ---- Options ----

void ProgramCommands::setSearchPath() {
    QalixProgram* engine = session_->engine();
    if (running() || engine == nullptr) return;
    QalixValueRecord rec{};
    char name[] = "_NUMOPATH";
    std::string current;
    // Only a string-typed value is read; any failure leaves the current text empty.
    if (QalixGetValue(engine, QalixInfoVariable, name, &rec) == 0 && rec.type == QalixTypeString &&
        rec.data != nullptr) {
        // `rows*cols` is computed in long long so the product cannot overflow an int, and it is
        // capped at `commandChars`. Reading stops at a zero element, and each element's numeric
        // value becomes one character.
        const long long n = std::min<long long>(static_cast<long long>(rec.rows) * rec.cols, commandChars);
        for (long long i = 0; i < n && rec.data[i] != 0; ++i)
            current += static_cast<char>(static_cast<int>(rec.data[i]));
    }
    searchPath_ = current;
    const QPoint at = session_->dialogPosition();
    const std::optional<std::string> edited =
        InputDialog::ask("Enter Search Path :", searchPath_, window(), at.x(), at.y(), {});
    // A cancel keeps `searchPath_` at the current value and sends nothing.
    if (!edited) return;
    searchPath_ = edited->substr(0, commandChars);
    // A path "C:\a'b" gives the command `_NUMOPATH = 'C:\a''b';`.
    commandText_ = "_NUMOPATH = '" + literalText(searchPath_) + "';";
    emit commandReady(commandText_);
    edit_->restoreFocus();
}

void ProgramCommands::setFormat(int position) {
    // Positions outside 0 to 10 are ignored.
    if (position < 0 || position > 10) return;
    ResultFormatter& format = session_->formatter();
    if (position == 0) {
        char digits[16], precision[40];
        std::snprintf(digits, sizeof digits, "%i", format.digits);
        std::snprintf(precision, sizeof precision, "%.10g", format.precision);
        const std::optional<InputDialog::Answers> a =
            InputDialog::askTwo("Numora Format", "Digits :", digits, "Precision :", precision, window());
        if (a) {
            const long d = std::strtol(a->first.c_str(), nullptr, 10);
            // Text that does not parse gives 0, so "abc", like "2000", ends up as 6 digits.
            format.digits = d < 1 || d > 1000 ? 6 : int(d);
            // The precision takes whatever `strtod` returns, which is 0 for text that does not
            // parse.
            format.precision = std::strtod(a->second.c_str(), nullptr);
            // Host command 0 is sent only after OK; a cancel leaves the format untouched.
            session_->hostCommand(0);
        }
    } else {
        session_->hostCommand(position);
    }
    edit_->restoreFocus();
}

}  // namespace numora
