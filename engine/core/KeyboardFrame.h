// KeyboardFrame - a nested command loop on the lines the user types.
//
// Keyboard mode suspends the running code and compiles lines from the
// keyboard-line callback with the statement grammar, names resolving among
// the locals of the function that was running. The frame brings its own
// statement parser and code, so the parser and code of the suspended run
// stay untouched, and its own operand stack, so that an error in a typed
// line (which clears the operand stack) cannot take the suspended caller's
// operands with it. The mode ends after a line holding Ctrl-Z, on exit or
// quit, on an abort, and when the host has no line to give (no callback, or
// a result below 1). Leaving restores the error code that stood before,
// unless the user asked to return to the host (exit, quit) or the run was
// aborted, and the echo line of the suspended statement, which the typed
// lines overwrite: a value the statement shows afterwards is headed by its
// own line, never by the last line typed.
#pragma once

#include "engine/core/ExecFrame.h"

class YYParse;

class KeyboardFrame : public ExecFrame {
public:
    static constexpr char entering = 1;
    static constexpr char leaving = 2;

    explicit KeyboardFrame(QalixProgram* engine);
    ~KeyboardFrame() override;

    void save() override;
    void restore() override;
    // Compiles one line from the keyboard-line callback; true when it compiled and its code
    // is now the running code. False also when there is no line: the mode then ends.
    bool parseLine();
    // After a line ran: reports and clears an error; true when the mode ends.
    bool isDone();

    // How many keyboard frames are active in all engines of the process.
    static int activeCount();

private:
    void notifyHost(char state);

    int savedError_ = 0;
    char savedLineText_[QalixProgram::lineTextBytes] = {};
    YYParse* parser_ = nullptr;
    StackQalix* stack_ = nullptr;
    int done_ = 0;
    bool hasSource_ = false;
};
