#pragma once
// EngineHost - a desktop program's one engine, run on its GUI thread, and the answers to
// the engine's callbacks that both desktop programs give alike: it makes and closes the
// engine, registers the callbacks a program answers, keeps the diary, answers input
// requests and pauses with the desktop's boxes and dialogs, spaces the yields that run
// the event loop, and counts the engine calls on the stack (the busy state). A program
// derives from it and answers the callbacks its own Parts give it (the evaluated text,
// output, host commands, keyboard mode, phases, debug lines, changed variables) by
// overriding them.
//
// Every callback entry is a boundary: the engine's C frames lie between it and the engine
// call, so nothing may unwind through it. An exception thrown while a callback is answered
// is caught at the entry, reported to the user (an error box) and to the debug output,
// and the entry answers the engine as an empty answer would, so the engine goes on.
//
// The engine's yield runs the event loop, so commands arrive while an engine call is on
// the stack; boxes and dialogs the host opens run nested loops, which it announces
// (boxOpened, boxClosed) so a program can keep windows alive meanwhile.

#include <QObject>
#include <QPoint>

#include <chrono>
#include <cstddef>
#include <initializer_list>
#include <string>
#include <vector>

#include "common/NumoFile.h"
#include "common/desktop/PassTicker.h"
#include "numeng1.h"

class QWidget;

namespace numora {

class EngineHost : public QObject {
    Q_OBJECT

public:
    // Starts an engine the way InitQalix does (the handle stays null on failure); tests
    // replace it to see a failed start. Null restores InitQalix.
    using Starter = int (*)(QalixProgram** out);
    static void setStarter(Starter starter);
    // Called at every callback entry, inside the boundary, with the callback's kind: a
    // test throws from here to see the boundary hold. Null for none.
    using EntryProbe = void (*)(int kind);
    static void setEntryProbe(EntryProbe probe);

    // What the programs' boxes differ in.
    struct Boxes {
        const char* fileTitle;        // the open-file dialog's title for an 'f' request
        int replyChars;               // the longest reply to an input request
        int pauseWidth, pauseHeight;  // the pause box's size in frame units
    };

    // Boxes and dialogs belong to window.
    EngineHost(QWidget* window, const Boxes& boxes, QObject* parent = nullptr);
    ~EngineHost() override;

    // Makes the engine; false when none could be made.
    bool makeEngine();
    // Closes the engine and the diary; the host runs nothing afterwards.
    void closeEngine();
    QalixProgram* engine() const { return engine_; }
    QWidget* window() const { return window_; }

    // Registers the entries of these kinds, in this order (each program answers its own);
    // unregisterCallbacks takes back the ones registered.
    void registerCallbacks(std::initializer_list<int> kinds);
    void unregisterCallbacks();

    // Engine calls on the stack, however deeply nested; a Call counts one for its life.
    class Call {
    public:
        explicit Call(EngineHost& host);
        ~Call();
        Call(const Call&) = delete;
        Call& operator=(const Call&) = delete;

    private:
        EngineHost& host_;
    };
    // The same for calls another object makes (the waveform editor's session).
    void callBegins();
    void callEnds();
    bool busy() const { return depth_ > 0; }
    int callDepth() const { return depth_; }

    // The diary command (the engine hands it over): "" toggles, "on" and "off" (any case)
    // switch, any other text names the file and switches it on.
    void onDiary(const char* text);
    bool diaryOn() const { return diaryOn_; }
    const std::string& diaryName() const { return diaryName_; }
    // Writes text to the diary while it is on.
    void toDiary(const std::string& text);

    // Least time between two passes of the event loop that the engine's yields run: a
    // pass costs far more than a statement.
    static constexpr std::chrono::milliseconds yieldSpacing{2};

signals:
    // The outermost engine call began or returned.
    void busyChanged(bool busy);
    // A box or dialog of the host opens its nested loop, and closes it.
    void boxOpened();
    void boxClosed();

protected:
    // The program's answers; each default does nothing and answers the empty answer.
    // The text an evaluation reads: buffer null asks for the number of the line that
    // follows; otherwise the line goes into buffer, answering its length (below 1 ends
    // the text).
    virtual int onSourceLine(char* buffer);
    virtual void onPrint(int code, const QalixValueRecord* record, const char* text);
    virtual void onText(const char* text);
    virtual int onKeyboardLine(char* buffer);
    virtual void onHostCommand(int code);
    virtual void onDebugLine(const char* file, int line);
    virtual void onPhase(const char* name, int phase);
    virtual void onVariableChanged(const char* caption, const QalixValueRecord* record);
    // Where the input dialog and the pause box open (global coordinates).
    virtual QPoint inputPlace() const;
    virtual QPoint pausePlace() const;
    // A waiting box or dialog ends when this turns true (an abort, a pending close).
    virtual bool waitEnds() const { return false; }

    // Answers an input request: prompt, a zero byte and the option letter in buffer,
    // the reply written over it; answers the reply's length.
    int answerInput(char* buffer);
    // A pause of code 0 shows a box that waits, for seconds (none while not positive),
    // while the windows keep working.
    void pause(int seconds, int code, const char* caption, const char* text);
    // One pass of the event loop, at most one every yieldSpacing.
    void yield();

private:
    template <class Result, class Answer>
    static Result guarded(void* host, int kind, Result fallback, Answer answer);
    // The same for an answer that hands the engine nothing back.
    template <class Answer>
    static void guarded(void* host, int kind, Answer answer);
    void reportFailure(int kind, const char* what);
    bool openDiary();
    static void* entryOf(int kind);

    QalixProgram* engine_ = nullptr;
    std::vector<int> registered_;
    QWidget* window_;
    Boxes boxes_;
    int depth_ = 0;
    PassTicker passes_{yieldSpacing};
    bool diaryOn_ = false;
    std::string diaryName_ = "numora.dry";
    NumoFile diaryFile_;
};

}  // namespace numora
