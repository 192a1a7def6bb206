// An exception thrown while the IDE answers one of the engine's callbacks stops at the
// callback's entry, for every kind the IDE answers: the user sees an error box, the
// debug output has the failure, and the engine runs the statements that follow.
#include <QTest>

#include <stdexcept>
#include <string>

#include "common/desktop/EngineHost.h"
#include "ide/Debugger.h"
#include "ide/IdeEngineHost.h"
#include "platform/system/DebugOutput.h"
#include "tests/ide/IdeFixture.h"

namespace {

int throwingKind = -1;
int thrown = 0;
bool throwOnce = false;

void throwAtEntry(int kind) {
    if (kind != throwingKind || (throwOnce && thrown > 0)) return;
    ++thrown;
    throw std::runtime_error("thrown inside the callback");
}

void keepDebugText(void* context, const char* text) { *static_cast<std::string*>(context) += text; }

class CallbackBoundary : public idetest::IdeFixture {
protected:
    void SetUp() override {
        IdeFixture::SetUp();
        previousSink = numora::setDebugSink(&keepDebugText, &debugText);
        numora::EngineHost::setEntryProbe(&throwAtEntry);
    }
    void TearDown() override {
        numora::EngineHost::setEntryProbe(nullptr);
        numora::setDebugSink(previousSink);
        throwingKind = -1;
        IdeFixture::TearDown();
    }
    numora::DebugSinkSlot previousSink;
    std::string debugText;
};

}  // namespace

TEST_F(CallbackBoundary, AnExceptionInEveryKindOfCallbackIsReportedAndTheEngineGoesOn) {
    const struct Case {
        int kind;
        const char* name;
        const char* text;    // makes the engine call that kind, then sets after
        bool typed = false;  // typed into the Interactive window, whose first answer fails
    } cases[] = {
        {QalixSourceLine, "source line", "after = 1", true},
        {QalixPrint, "print", "x = 1\nafter = 1;"},
        {QalixText, "help text", "help sin\nafter = 1;"},
        {QalixDiary, "diary", "diary off\nafter = 1;"},
        {QalixHostCommand, "host command", "format long\nafter = 1;"},
        {QalixKeyboardLine, "keyboard line", "keyboard\nafter = 1;"},
        {QalixInputRequest, "input request", "a = input('Name?', 's');\nafter = 1;"},
        {QalixPause, "pause", "pause\nafter = 1;"},
        {QalixYield, "yield", "for k = 1:3, end\nafter = 1;"},
        {QalixDebugLine, "debug line", "x = 2;\nafter = 1;"},
        {QalixPhaseNotice, "phase", "x = 3;\nafter = 1;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        view.session()->runScript("after = 0;");
        boxes.clear();
        icons.clear();
        debugText.clear();
        thrown = 0;
        throwingKind = c.kind;
        throwOnce = c.typed;
        if (c.typed)
            type(c.text);
        else
            view.session()->runScript(c.text);
        throwingKind = -1;
        throwOnce = false;
        EXPECT_GT(thrown, 0);
        // Reported to the user, as an error, and to the debug output.
        ASSERT_FALSE(boxes.empty());
        EXPECT_NE(boxes.back().find("thrown inside the callback"), std::string::npos) << boxes.back();
        EXPECT_EQ(icons.back(), numora::VMessageBox::Icon::Error);
        EXPECT_NE(debugText.find("thrown inside the callback"), std::string::npos) << debugText;
        // The engine went on.
        EXPECT_EQ(valueOf("after"), 1);
        EXPECT_FALSE(view.running());
    }
    // And it still answers as before.
    boxes.clear();
    view.session()->runScript("z = 5;");
    EXPECT_EQ(valueOf("z"), 5);
    EXPECT_TRUE(boxes.empty());
}
