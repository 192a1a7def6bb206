#pragma once
// ProgramWindow - the IDE's Program window: the program being written, the
// file it came from, load and save, and the text a Run hands to the engine
// (the selection, or the whole text when nothing is selected) together with
// the number of the line it starts at, so the engine's line numbers match the
// window's. While a run is in progress keys other than F5 to F10 are
// swallowed, so the program cannot change under the engine.
// Files keep their line ends: a file read with CR LF is written back so.

#include <string>

class QMenu;

#include "common/desktop/TextEditorWindow.h"

namespace numora {

class BPWindow;

class ProgramWindow : public TextEditorWindow {
    Q_OBJECT

public:
    // loadFile and saveFile results.
    enum FileResult { Done = 0, CannotOpen = 1, ShortWrite = 2, NoMemory = 3, ShortRead = 4 };
    // Largest program file loaded (bytes).
    static constexpr long long maxFileBytes = 16ll << 20;
    static constexpr int lineBytes = 512;

    explicit ProgramWindow(QWidget* parent = nullptr);

    int loadFile(const std::string& path);
    // Saves to path; an empty path saves to the window's own file.
    int saveFile(const std::string& path);
    const std::string& fileName() const { return fileName_; }
    bool modified() const { return modified_; }
    void setModified(bool on) { modified_ = on; }
    // Empties the window, forgetting its file.
    void clearText();

    // Takes the run range: the selection when there is one, else all text.
    void captureRunRange();
    bool hasRunRange() const;
    // The run range's text; firstLine gets the zero-based line it starts at.
    std::string runText(int& firstLine) const;
    void resetRunRange();
    // From the selection start through the next line feed, at most 511
    // characters, into a buffer of lineBytes; the count.
    int readCurrentLine(char* buf) const;
    // Selects line n (from 1) with its line feed.
    bool selectLine(int n);
    // Whether the selection is exactly line n as selectLine(n) makes it.
    bool isLineSelected(int n) const;
    // The run range and the selection to restore, as the debugger keeps them
    // across calls: run start, run end, saved start, saved end.
    struct RunRange {
        int start = 0, end = 0, savedStart = 0, savedEnd = 0;
    };
    RunRange runRange() const { return {runStart_, runEnd_, savedStart_, savedEnd_}; }
    void setRunRange(const RunRange& r);

    // The right-button menu: Set and Reset a breakpoint at the caret's line
    // (offered as the breakpoint list says), the clipboard and the search.
    void setBreakpointList(const BPWindow* breakpoints) { breakpoints_ = breakpoints; }
    QMenu* popupMenu() const { return popup_; }
    // Sets the menu's Set and Reset items for the caret's line.
    void preparePopup();
    // The caret's line, from 1; 0 when there is no text.
    int caretLine() const;
    // The name breakpoints are listed under: the file's, or "untitled".
    std::string listedFile() const;

public slots:
    // A run is in progress: the text stays as it is.
    void setRunning(bool running) { running_ = running; }

signals:
    // The popup's Set and Reset items, for the caret's line.
    void setBreakpointRequested();
    void resetBreakpointRequested();
    // The window holds another file, or none (load, save under a name, clear).
    void fileChanged();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    bool onKey(QKeyEvent* e);

    std::string captured_;
    int runStart_ = 0, runEnd_ = 0;
    int savedStart_ = 0, savedEnd_ = 0;
    std::string fileName_;
    bool modified_ = false;
    bool crlf_ = false;
    bool loading_ = false;
    bool running_ = false;
    QMenu* popup_;
    const BPWindow* breakpoints_ = nullptr;
};

}  // namespace numora
