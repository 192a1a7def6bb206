// An exception thrown while the waveform editor answers one of the engine's callbacks
// stops at the callback's entry, for every kind the editor answers: the user sees an
// error box, the debug output has the failure, and the engine runs the statements that
// follow.
#include <memory>
#include <stdexcept>
#include <string>

#include "WaveRig.h"
#include "common/desktop/EngineHost.h"
#include "platform/system/DebugOutput.h"
#include "waveform/views/WaveAppView.h"

using namespace wavetest;

namespace {

int throwingKind = -1;
int thrown = 0;

void throwAtEntry(int kind) {
    if (kind != throwingKind) return;
    ++thrown;
    throw std::runtime_error("thrown inside the callback");
}

void keepDebugText(void* context, const char* text) { *static_cast<std::string*>(context) += text; }

// The probe throws at the entries of throwingKind, and the debug output is kept, while
// the scope lives.
class ThrowingEntries {
public:
    explicit ThrowingEntries(std::string* debugText) : previous_(numora::setDebugSink(&keepDebugText, debugText)) {
        numora::EngineHost::setEntryProbe(&throwAtEntry);
    }
    ~ThrowingEntries() {
        throwingKind = -1;
        numora::EngineHost::setEntryProbe(nullptr);
        numora::setDebugSink(previous_);
    }
    ThrowingEntries(const ThrowingEntries&) = delete;
    ThrowingEntries& operator=(const ThrowingEntries&) = delete;

private:
    numora::DebugSinkSlot previous_;
};

}  // namespace

TEST_F(WaveRig, AnExceptionInEveryKindOfCallbackIsReportedAndTheEngineGoesOn) {
    std::string debugText;
    auto entries = std::make_unique<ThrowingEntries>(&debugText);
    const struct Case {
        int kind;
        const char* name;
        const char* text;  // makes the engine call that kind, then sets after
    } cases[] = {
        {QalixPrint, "print", "x = 1\nafter = 1;"},
        {QalixPause, "pause", "pause\nafter = 1;"},
        {QalixInputRequest, "input request", "a = input('Name?', 's');\nafter = 1;"},
        {QalixDiary, "diary", "diary off\nafter = 1;"},
        {QalixPhaseNotice, "phase", "x = 3;\nafter = 1;"},
        {QalixDebugLine, "debug line", "x = 2;\nafter = 1;"},
        {QalixYield, "yield", "for k = 1:3, end\nafter = 1;"},
        {QalixVariableChanged, "variable changed", "u = 1; v := u * 2;\nu = 3;\nafter = 1;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        runCommand("after = 0;");
        boxes.clear();
        debugText.clear();
        thrown = 0;
        throwingKind = c.kind;
        runCommand(c.text);
        throwingKind = -1;
        EXPECT_GT(thrown, 0);
        // Reported to the user and to the debug output.
        ASSERT_FALSE(boxes.empty());
        EXPECT_NE(boxes.back().find("thrown inside the callback"), std::string::npos) << boxes.back();
        EXPECT_NE(debugText.find("thrown inside the callback"), std::string::npos) << debugText;
        // The engine went on.
        EXPECT_EQ(engineValues("after"), std::vector<double>{1});
        EXPECT_FALSE(app->engineBusy());
    }
    entries.reset();
    // And it still answers as before.
    boxes.clear();
    runCommand("z = 5;");
    EXPECT_EQ(engineValues("z"), std::vector<double>{5});
    EXPECT_TRUE(boxes.empty()) << boxes[0];
}
