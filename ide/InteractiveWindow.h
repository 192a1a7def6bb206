#pragma once
// InteractiveWindow - the IDE's command window. Enter on a line starts a run
// whose source lines the engine pulls from this window: the caret's line
// first, then, while a statement is unfinished, further lines the user is
// waited for (the event loop keeps running meanwhile); the main view's
// Ctrl+Y stops a run and ends such a wait.
// The same window answers the engine's keyboard mode, where a running
// program waits for typed commands.

#include <string>

#include "common/desktop/TextEditorWindow.h"

namespace numora {

class InteractiveWindow : public TextEditorWindow {
    Q_OBJECT

public:
    static constexpr int lineChars = 511;

    explicit InteractiveWindow(QWidget* parent = nullptr);

    // The engine's source-line reader (through the host's callback boundary).
    // Copies the next line (with its line feed, at most 511 characters) into
    // a 512-byte buffer; waits for the user when there is none yet. A line
    // whose text is longer than 511 characters answers its whole length, so
    // the engine refuses it instead of running part of it.
    int readLine(char* buf);

    // A line another part of the IDE gives (line feed included): the next
    // read takes it before the window's own lines, without waiting.
    void setPendingText(std::string text) { pending_ = std::move(text); }
    bool hasPendingText() const { return !pending_.empty(); }
    // A line given to an open keyboard session: it ends the session's wait
    // for a typed line and is read in its place. Ctrl+Z while it waits to be
    // read ends the session after it, as after a typed line.
    void giveLine(std::string text);

    void setInputEnabled(bool on) { inputEnabled_ = on; }
    bool waiting() const { return waiting_; }
    // Ends a wait for a further line of an unfinished statement: the reader
    // answers no more text (the run is being stopped). Keyboard mode waits on.
    void cancelWait();
    bool keyboardMode() const { return keyboard_; }
    void setKeyboardMode(bool on);
    int enterNested();
    int leaveNested();

signals:
    // Enter on a line while no run is in progress: an evaluation that pulls
    // its lines through readLine is to start.
    void runRequested();
    // The window's title changes as it waits or serves keyboard mode.
    void titleChanged(const QString& title);
    void keyboardModeChanged(bool on);
    // A line another part of the IDE gave has been read by the engine.
    void givenLineRead();

private:
    bool onKey(QKeyEvent* e);
    int takePending(char* buf);
    void enterPressed();
    void waitForLine();
    QString restingTitle() const;

    std::string pending_;
    bool waiting_ = false;
    bool inputEnabled_ = true;
    bool endMark_ = false;
    bool cancelled_ = false;
    bool keyboard_ = false;
    int level_ = 0;
};

}  // namespace numora
