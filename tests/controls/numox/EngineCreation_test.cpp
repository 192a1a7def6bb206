// A control whose engine cannot be made: every call that needs the engine answers the
// out-of-memory dispatch error, in both modes, instead of waiting or reaching a null engine.
// The test program exports its symbols, so the control's library binds to the InitQalix
// below; it hands the call on to the engine library (loaded by then, as the control's own
// dependency) unless engines are being refused.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <atomic>

#include "controls/numox/TestContainer.h"
#include "numeng1.h"
#include "support/qt/QtTestApplication.h"

namespace {

std::atomic<bool> refuseEngines{false};

struct RefusedEngines {
    RefusedEngines() { refuseEngines = true; }
    ~RefusedEngines() { refuseEngines = false; }
};

}  // namespace

extern "C" int InitQalix(QalixProgram** out) {
    using Init = int (*)(QalixProgram**);
    static const auto real =
        reinterpret_cast<Init>(dlsym(dlopen("libnumeng1.so", RTLD_LAZY | RTLD_NOLOAD), "InitQalix"));
    if (!refuseEngines) return real(out);
    if (out != nullptr) *out = nullptr;
    return 1;
}

TEST(NumoxEngineCreation, EveryEngineCallAnswersOutOfMemoryWhenNoEngineWasMade) {
    struct Call {
        const char* name;
        QVariantList args;
    };
    const Call calls[] = {
        {"Evaluate", {"a = 1\n"}},
        {"GetValue", {"a", ""}},
        {"GetVarList", {"", ""}},
        {"SetOption", {"RowColMulOK", "1"}},
    };
    for (bool multiThreaded : {false, true}) {
        RefusedEngines refused;
        numoxtest::TestContainer c(multiThreaded);
        for (const Call& k : calls) {
            const numora::DispatchResult r = c.call(k.name, k.args);
            EXPECT_EQ(r.error.code(), 1004u) << k.name << (multiThreaded ? " multi" : " single");
            EXPECT_EQ(r.error.description().toStdString(), "Out of Memory") << k.name;
        }
        EXPECT_EQ(c.count("CalcDone"), 0);
    }
    // Nothing is left behind: the next control gets an engine.
    numoxtest::TestContainer c(false);
    EXPECT_EQ(c.evaluate("a = 1\n").value, 0);
}
