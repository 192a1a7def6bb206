#pragma once
// DebuggerState - the debugger's flags, held by the IDE's main view. The hold
// loop and the animation wait run the event loop inside the engine's
// debug-line callback, so every command can run while the engine is
// suspended; commands and the callback talk only through these flags. The
// menu and tool-bar update rules read them too.

#include <Qt>

#include <string>

namespace numora {

struct DebuggerState {
    // The keys of the debugger's commands; they double as step keys.
    enum Key { F3 = Qt::Key_F3, F5 = Qt::Key_F5, F6 = Qt::Key_F6, F7 = Qt::Key_F7, F8 = Qt::Key_F8, F9 = Qt::Key_F9 };

    bool debuggerOn = false;  // "&Debugger" checked; option 4 at every Run
    bool breakpointsEnabled = false;
    int runMode = 1;    // 0 run, 1 step, 2 trace; option 3 while a command runs
    bool hold = false;  // the program stands at a line, waiting
    bool animating = false;
    bool animationPause = false;
    int animationDelay = 1;  // whole seconds
    int stepKey = 0;
    std::string currentFile;
    std::string pendingFile;  // the file a step-over call entered; empty: none
    bool follow = false;      // the executing line is marked in the Program window
    bool compiling = false;
    bool inspectionRequest = false;
    bool inspectionDone = false;
    bool breakRequest = false;
    int lastCommand = 0;           // 0 Run/Continue/Abort, 1 Step over/Break, 2 Trace/Animate
    bool keyboardSession = false;  // a keyboard session of the engine is open
    bool stackShown = false, variablesShown = false, breakpointsShown = false;
};

}  // namespace numora
