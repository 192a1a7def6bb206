#pragma once
// ProgramCommands - the commands of the File menu over the Program window's
// file (New, Open, Save, Save As, and their library forms), the Program
// menu's Reset and Compile, and the Options menu's Path and Format, which
// set the engine's search path and the display of its values. Engine runs
// re-enter the event loop, so a command that would change the program or
// start another run while one is in progress does nothing. The commands tell
// the debugger of a new program file and of a reset through signals, and
// hand the command texts they build (Compile, Path) to it to run with the
// debugger held off.

#include <QObject>

#include <string>

class QMdiSubWindow;
class QWidget;

namespace numora {

class EditCommands;
class IdeEngineHost;
class ProgramWindow;

class ProgramCommands : public QObject {
    Q_OBJECT

public:
    // Paths are at most this many characters.
    static constexpr size_t pathChars = 576;
    // The search path text and the command text hold this many characters.
    static constexpr size_t commandChars = 512;

    ProgramCommands(IdeEngineHost* session, ProgramWindow* program, EditCommands* edit, QObject* parent = nullptr);

    // The Program window's file commands by path; each answers the window's
    // file result, or -1 when refused because a run is in progress.
    int openProgram(const std::string& path);
    int saveProgram(const std::string& path = std::string());
    // Asks "Save Changes?" when the Program window was changed; Yes saves.
    // forceUntitled: a No still writes a program without a name to "untitled".
    // Answers false when Yes was given and the save did not happen (it failed,
    // or no name was chosen): the changes are still only in the window.
    bool askSaveChanges(bool forceUntitled);
    // The Program window's title for the file path.
    void setProgramTitle(const std::string& path);
    const std::string& searchPathText() const { return searchPath_; }
    const std::string& commandText() const { return commandText_; }

public slots:
    void newProgram();
    // library: the *.l forms of Open and Save As.
    void openFile(bool library = false);
    void saveFile();
    void saveFileAs(bool library = false);
    void resetProgram();
    void compileProgram();
    void setSearchPath();
    // Format item 0 ("Numora...") asks for the digits; items 1 to 10 are host
    // commands (display modes 1 to 7, 9 compact, 10 loose).
    void setFormat(int position);

signals:
    // The Program window shows another file (empty: none).
    void programFileChanged(const std::string& path);
    void programReset();
    // A command text to run with the debugger held off.
    void commandReady(const std::string& text);

private:
    bool chooseProgramFile(bool library, bool save, std::string& path);
    std::string programDirectory() const;
    QMdiSubWindow* programFrame() const;
    QWidget* window() const;
    bool running() const;

    IdeEngineHost* session_;
    ProgramWindow* program_;
    EditCommands* edit_;
    // What Path last showed and the command Path or Compile built (512 usable each).
    std::string searchPath_, commandText_;
};

}  // namespace numora
