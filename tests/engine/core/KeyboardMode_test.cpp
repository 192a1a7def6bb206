// Keyboard mode at its edges: a host without a keyboard-line callback, a host
// that has no more lines, an abort during the mode, and a session that starts
// after a script whose code is gone. Each mode must end, run only the lines
// the host typed, and leave the engine able to go on.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/core/ErrorMessages.h"
#include "engine/core/FrameStack.h"
#include "engine/core/KeyboardFrame.h"
#include "engine/core/QalixProgram.h"
#include "engine/support/EngineHost.h"
#include "numeng1.h"

namespace {

// A keyboard-line callback that answers from a script: a text is typed as a line,
// null answers 0 (no more lines). Past the script it types Ctrl-Z, so that even a
// mode that does not end on its own comes back for the test to judge.
struct TypedLines {
    QalixProgram* engine = nullptr;
    std::vector<const char*> answers;
    size_t next = 0;
    int requests = 0;
    int abortAtRequest = 0;  // 1-based request that also aborts the run; 0 never

    static int line(char* buf, void* ctx) {
        auto* self = static_cast<TypedLines*>(ctx);
        if (buf == nullptr) return 1;
        if ((buf[0] == KeyboardFrame::entering || buf[0] == KeyboardFrame::leaving) && buf[1] == '\0') return 0;
        ++self->requests;
        if (self->requests == self->abortAtRequest) QalixAbort(self->engine);
        const char* text = self->next < self->answers.size() ? self->answers[self->next++] : "\x1a";
        if (text == nullptr) return 0;
        std::strcpy(buf, text);
        return int(std::strlen(text));
    }
};

// A keyboard-line callback that tries to start an evaluation and a script on its own
// engine before it types one line.
struct ReentrantLines {
    QalixProgram* engine = nullptr;
    int evaluateResult = 99;
    int scriptResult = 99;
    bool typed = false;

    static int line(char* buf, void* ctx) {
        auto* self = static_cast<ReentrantLines*>(ctx);
        if (buf == nullptr) return 1;
        if ((buf[0] == KeyboardFrame::entering || buf[0] == KeyboardFrame::leaving) && buf[1] == '\0') return 0;
        if (self->typed) return 0;
        self->typed = true;
        QalixValueRecord rec{};
        int result = 0;
        self->evaluateResult = QalixEvaluate(self->engine, &rec, &result);
        self->scriptResult = QalixScript(self->engine, "inner = 2", 1, 1);
        std::strcpy(buf, "typed = 3");
        return int(std::strlen(buf));
    }
};

class KeyboardMode : public ::testing::Test {
protected:
    QalixProgram* e() { return host.engine(); }
    void typeFrom(TypedLines& lines) {
        lines.engine = e();
        ASSERT_EQ(QalixSetCallBack(e(), QalixKeyboardLine, &lines, reinterpret_cast<void*>(&TypedLines::line)), 0);
    }
    void noKeyboardSource() { ASSERT_EQ(QalixSetCallBack(e(), QalixKeyboardLine, nullptr, nullptr), 0); }
    double value(const char* name) {
        QalixValueRecord rec{};
        if (host.getRecord(name, &rec) != 0) return -999.0;
        std::vector<double> d = host.elementsOf(rec);
        return d.empty() ? -998.0 : d[0];
    }
    // Compiling a line enters its names, so a statement that never ran leaves an undefined entry.
    bool holdsValue(const char* name) {
        QalixValueRecord rec{};
        return host.getRecord(name, &rec) == 0 && rec.type == QalixTypeReal && rec.rows * rec.cols > 0;
    }
    void expectUnwound() {
        EXPECT_EQ(e()->frameStack->count(), 0);
        EXPECT_EQ(e()->callDepth, 0);
        EXPECT_EQ(KeyboardFrame::activeCount(), 0);
    }

    EngineHost host;
};

}  // namespace

TEST_F(KeyboardMode, WithoutALineSourceItEndsAtOnceAndRunsNothingAgain) {
    noKeyboardSource();
    ASSERT_EQ(host.evaluate("k = 0;"), 0) << host.errorText();
    ASSERT_EQ(host.evaluate("k = k + 1; keyboard"), 0) << host.errorText();
    EXPECT_EQ(value("k"), 1.0);  // the statement before keyboard ran once
    expectUnwound();

    // A session of its own after a run leaves that run's code alone.
    ASSERT_EQ(host.evaluate("k = k + 1;"), 0) << host.errorText();
    EXPECT_EQ(QalixGetValue(e(), QalixInfoKeyboard, nullptr, nullptr), 0);
    EXPECT_EQ(value("k"), 2.0);
    expectUnwound();

    // Inside a loop every pass enters and leaves the mode once.
    ASSERT_EQ(host.evaluate("n = 0; for c = 1:3, n = n + 1; keyboard, end"), 0) << host.errorText();
    EXPECT_EQ(value("n"), 3.0);
    expectUnwound();
}

TEST_F(KeyboardMode, AHostWithNoMoreLinesEndsTheMode) {
    struct Case {
        const char* program;  // null: a session through QalixGetValue
        std::vector<const char*> answers;
        const char* name;
        double expected;
        int requests;
    };
    const Case cases[] = {
        {"keyboard; after = 1", {nullptr}, "after", 1.0, 1},
        {"n = 0; for c = 1:3, keyboard, n = n + 1; end", {nullptr, nullptr, nullptr}, "n", 3.0, 3},
        {"keyboard; z = z + 1", {"z = 4", nullptr}, "z", 5.0, 2},
        {nullptr, {"w = 5", nullptr}, "w", 5.0, 2},
        // A block that the host never closes runs nothing.
        {"q = 0; keyboard", {"for t = 1:3, q = q + 1;", nullptr}, "q", 0.0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program != nullptr ? c.program : "session");
        TypedLines lines;
        lines.answers = c.answers;
        typeFrom(lines);
        if (c.program != nullptr)
            EXPECT_EQ(host.evaluate(c.program), 0) << host.errorText();
        else
            EXPECT_EQ(QalixGetValue(e(), QalixInfoKeyboard, nullptr, nullptr), 0);
        EXPECT_EQ(value(c.name), c.expected);
        EXPECT_EQ(lines.requests, c.requests);
        expectUnwound();
        // The engine goes on evaluating afterwards.
        ASSERT_EQ(host.evaluate("check = 1 + 1;"), 0) << host.errorText();
        EXPECT_EQ(value("check"), 2.0);
    }
}

TEST_F(KeyboardMode, AnAbortEndsTheModeAndStandsForTheSuspendedRun) {
    {
        TypedLines lines;
        lines.answers = {"typed = 1"};
        lines.abortAtRequest = 1;
        typeFrom(lines);
        EXPECT_EQ(host.evaluate("keyboard; after = 1"), errorAbort);
        EXPECT_EQ(lines.requests, 1);
        EXPECT_FALSE(holdsValue("typed"));
        EXPECT_FALSE(holdsValue("after"));
        expectUnwound();
    }
    {
        // Inside a loop that would otherwise enter the mode again; the typed line before runs.
        TypedLines lines;
        lines.abortAtRequest = 2;
        lines.answers = {"x = 1", "x = 2", "x = 3"};
        typeFrom(lines);
        EXPECT_EQ(host.evaluate("m = 0; for c = 1:5, keyboard, m = m + 1; end"), errorAbort);
        EXPECT_EQ(lines.requests, 2);
        EXPECT_EQ(value("x"), 1.0);
        EXPECT_EQ(value("m"), 0.0);
        expectUnwound();
    }
    {
        // A session through QalixGetValue ends on the abort and leaves it for the host to see.
        TypedLines lines;
        lines.answers = {"s = 1"};
        lines.abortAtRequest = 1;
        typeFrom(lines);
        ASSERT_EQ(host.evaluate("s = 0;"), 0);
        EXPECT_EQ(QalixGetValue(e(), QalixInfoKeyboard, nullptr, nullptr), 0);
        EXPECT_EQ(QalixGetError(e(), nullptr), errorAbort);
        EXPECT_EQ(lines.requests, 1);
        expectUnwound();
    }
    ASSERT_EQ(host.evaluate("check = 1 + 1;"), 0) << host.errorText();
    EXPECT_EQ(value("check"), 2.0);
}

TEST_F(KeyboardMode, ASessionAfterAScriptDoesNotRunTheScriptsFreedCode) {
    MachineContainr* before = e()->runningCode;
    ASSERT_EQ(QalixScript(e(), "x=1", 1, 1), 0) << host.errorText();
    EXPECT_EQ(value("x"), 1.0);
    // The script's code dies with the script: the engine no longer points into it.
    EXPECT_EQ(e()->runningCode, before);

    noKeyboardSource();
    EXPECT_EQ(QalixGetValue(e(), QalixInfoKeyboard, nullptr, nullptr), 0);
    expectUnwound();

    host.registerCallbacks();
    host.queueKeyboardLine("y = x + 1\x1a");
    ASSERT_EQ(QalixScript(e(), "x = 2\nz = 3", 1, 1), 0) << host.errorText();
    EXPECT_EQ(QalixGetValue(e(), QalixInfoKeyboard, nullptr, nullptr), 0);
    EXPECT_EQ(value("y"), 3.0);
    expectUnwound();
    ASSERT_EQ(host.evaluate("check = 1 + 1;"), 0) << host.errorText();
    EXPECT_EQ(value("check"), 2.0);
}

TEST_F(KeyboardMode, ASessionIsARunThatRefusesEvaluationsFromItsCallbacks) {
    host.setSource("inner = 1");
    ReentrantLines lines;
    lines.engine = e();
    ASSERT_EQ(QalixSetCallBack(e(), QalixKeyboardLine, &lines, reinterpret_cast<void*>(&ReentrantLines::line)), 0);
    EXPECT_EQ(QalixGetValue(e(), QalixInfoKeyboard, nullptr, nullptr), 0);
    EXPECT_NE(lines.evaluateResult, 0);
    EXPECT_NE(lines.scriptResult, 0);
    EXPECT_FALSE(holdsValue("inner"));
    EXPECT_EQ(value("typed"), 3.0);
    EXPECT_EQ(e()->evaluating, 0);
    expectUnwound();
    // Outside the session both work again.
    EXPECT_EQ(QalixScript(e(), "inner = 2", 1, 1), 0);
    EXPECT_EQ(value("inner"), 2.0);
}

// The typed lines overwrite the engine's echo line; the suspended statement shows its value
// under its own line all the same, and a typed line that shows a value under that line.
TEST_F(KeyboardMode, AStatementGoingOnAfterTheModeShowsItsValueUnderItsOwnLine) {
    struct Case {
        const char* name;
        const char* program;
        std::vector<const char*> typed;
        std::vector<std::string> headers;  // of the values shown, in order; "" for none
    };
    const Case cases[] = {
        {"a quiet line", "keyboard; y = 2", {"a = 1;"}, {"keyboard; y = 2\r\n"}},
        {"the end mark on the line", "keyboard; y = 2", {"a = 1;\x1a"}, {"keyboard; y = 2\r\n"}},
        {"a line that shows a value", "keyboard; y = 2", {"a = 1"}, {"a = 1\r\n", "keyboard; y = 2\r\n"}},
        // Shown once already, the statement's later values go without a header, as without the mode.
        {"after a value of its own", "y = 1, keyboard; y = 2", {"a = 1;"}, {"y = 1, keyboard; y = 2\r\n", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TypedLines lines;
        lines.answers = c.typed;
        typeFrom(lines);
        host.printed.clear();
        ASSERT_EQ(host.evaluate(c.program), 0) << host.errorText();
        std::vector<std::string> headers;
        for (const EngineHost::Printed& p : host.printed)
            if (p.hasRecord) headers.push_back(p.hasText ? p.text : std::string());
        EXPECT_EQ(headers, c.headers);
        EXPECT_EQ(value("y"), 2.0);
        expectUnwound();
    }
}
