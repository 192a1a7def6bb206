// What a debugging host hears while a program text calls a function file:
// the function's entry and exit with its name, where it lives, the lines it
// runs, and - asked from inside the entry notice - the line of the call, which
// is what a host's call-frame list shows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "numeng1.h"
#include "engine/support/EngineHost.h"

namespace {

struct Heard {
    QalixProgram* engine = nullptr;
    std::vector<std::string> events;  // "phase N name @line" and "line [file] N"
};

void onPhase(const char* name, int phase, void* ctx) {
    auto* h = static_cast<Heard*>(ctx);
    if (phase != QalixPhaseEntering && phase != QalixPhaseLeaving) return;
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
    struct Case {
        int stepMode;
        std::vector<std::string> expected;
    } cases[] = {
        // Stepping: every statement's line (a top-level one once compiled and again as it
        // runs), the file on entry, the function's own lines.
        {1,
         {"phase 7 - @0", "line - 1", "line - 2", "line - 2", "phase 7 addone @2", "line addone.m 1", "line - 2",
          "phase 6 addone @2", "line - 3", "line - 3", "phase 6 - @3"}},
        // Running: only the top-level lines after compiling and the entry and exit.
        {0,
         {"phase 7 - @0", "line - 1", "line - 2", "phase 7 addone @2", "line addone.m 1", "phase 6 addone @2",
          "line - 3", "phase 6 - @3"}},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(QalixSetOption(host.engine(), QalixDebugNotify, 1, nullptr), 0);
        ASSERT_EQ(QalixSetOption(host.engine(), QalixStepMode, c.stepMode, nullptr), 0);
        heard.events.clear();
        ASSERT_EQ(QalixScript(host.engine(), "a = 1;\ny = addone(a);\nb = y;\n", 0, 1), 0) << host.errorText();
        EXPECT_EQ(heard.events, c.expected) << "step mode " << c.stepMode;
    }
}

}  // namespace
