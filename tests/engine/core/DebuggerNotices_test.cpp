// What a debugging host hears while a program text calls a function file:
// the function's entry and exit with its name, where it lives, the lines it
// runs, and - asked from inside the entry notice - the line of the call, which
// is what a host's call-frame list shows. A host that follows no line hears of
// a call only once it needs to: when it asks for lines from inside the call,
// or the run stops on an error there; then it hears every call still open,
// outermost first, as their entries would have told it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/core/ErrorMessages.h"
#include "engine/core/QalixProgram.h"
#include "engine/support/EngineHost.h"
#include "numeng1.h"

namespace {

struct Heard {
    QalixProgram* engine = nullptr;
    std::vector<std::string> events;  // "phase N name @line" and "line [file] N"
};

void onPhase(const char* name, int phase, void* ctx) {
    auto* h = static_cast<Heard*>(ctx);
    if (phase != QalixPhaseEntering && phase != QalixPhaseLeaving && phase != QalixPhaseStoppedOnError) return;
    const int line = QalixGetValue(h->engine, QalixInfoCurrentLine, nullptr, nullptr);
    h->events.push_back("phase " + std::to_string(phase) + " " + (name != nullptr ? name : "-") + " @" +
                        std::to_string(line));
}

void onDebugLine(const char* file, int line, void* ctx) {
    auto* h = static_cast<Heard*>(ctx);
    std::string f = "-";
    if (file != nullptr) {
        f = file;
        f = f.substr(f.find_last_of('/') + 1);
    }
    h->events.push_back("line " + f + " " + std::to_string(line));
}

TEST(DebuggerNotices, ACallIsHeardWithItsFileItsLinesAndTheLineOfTheCall) {
    EngineHost host;
    ASSERT_EQ(host.evaluate("_NUMOPATH = 'mfiles';"), 0) << host.errorText();
    Heard heard{host.engine(), {}};
    QalixSetCallBack(host.engine(), QalixPhaseNotice, &heard, reinterpret_cast<void*>(&onPhase));
    QalixSetCallBack(host.engine(), QalixDebugLine, &heard, reinterpret_cast<void*>(&onDebugLine));
    // Each text runs `runs` times: the first run compiles the functions it calls; a later one
    // runs their bodies in the caller's run. Both are heard alike.
    struct Case {
        const char* what;
        int stepMode;
        const char* text;
        int code;
        // The function at whose first yield the host asks for lines (null: never).
        const char* stepFrom;
        int runs;
        std::vector<std::string> expected;
    } cases[] = {
        // Stepping: every statement's line (a top-level one once compiled and again as it
        // runs), the file on entry, the function's own lines.
        {"stepping",
         1,
         "a = 1;\ny = addone(a);\nb = y;\n",
         0,
         nullptr,
         1,
         {"phase 7 - @0", "line - 1", "line - 2", "line - 2", "phase 7 addone @2", "line addone.m 1", "line - 2",
          "phase 6 addone @2", "line - 3", "line - 3", "phase 6 - @3"}},
        // Running: only the top-level lines after compiling; a call that ends well is not heard.
        {"running",
         0,
         "a = 1;\ny = addone(a);\nb = y;\n",
         0,
         nullptr,
         1,
         {"phase 7 - @0", "line - 1", "line - 2", "line - 3", "phase 6 - @3"}},
        // An error two calls deep: both calls are heard before the stop, each with the line
        // it was made on, and each level the error leaves stops and leaves in turn.
        {"running into an error",
         0,
         "a = 1;\ny = outer(a);\n",
         errorUndefinedVariable,
         nullptr,
         2,
         {"phase 7 - @0", "line - 1", "line - 2", "phase 7 outer @2", "line outer.m 1", "phase 7 inner @3",
          "line inner.m 1", "phase 3 - @4", "phase 6 inner @4", "phase 3 - @3", "phase 6 outer @3", "phase 3 - @2",
          "phase 6 - @2"}},
        // Lines asked for from inside two calls: the calls are heard at once, then the line
        // that yielded and every line after it.
        {"asking for lines inside",
         0,
         "a = 1;\ny = twolevel(a);\nb = y;\n",
         0,
         "addone",
         2,
         {"phase 7 - @0", "line - 1", "line - 2", "phase 7 twolevel @2", "line twolevel.m 1", "phase 7 addone @2",
          "line addone.m 1", "line - 2", "phase 6 addone @2", "line - 3", "phase 6 twolevel @3", "line - 3", "line - 3",
          "phase 6 - @3"}},
    };
    for (const Case& c : cases)
        for (int run = 1; run <= c.runs; ++run) {
            SCOPED_TRACE(std::string(c.what) + ", run " + std::to_string(run));
            ASSERT_EQ(QalixSetOption(host.engine(), QalixDebugNotify, 1, nullptr), 0);
            ASSERT_EQ(QalixSetOption(host.engine(), QalixStepMode, c.stepMode, nullptr), 0);
            heard.events.clear();
            bool asked = false;
            host.atYield = [&] {
                if (c.stepFrom == nullptr || asked ||
                    std::strncmp(host.engine()->traceName, c.stepFrom, std::strlen(c.stepFrom)) != 0)
                    return;
                asked = true;
                QalixSetOption(host.engine(), QalixStepMode, 1, nullptr);
            };
            EXPECT_EQ(QalixScript(host.engine(), c.text, 0, 1), c.code) << host.errorText();
            host.atYield = nullptr;
            EXPECT_EQ(heard.events, c.expected);
        }
}

}  // namespace
