// Strings whose elements hold codes no character has (Inf, NaN, 1e10) are read as text
// through the one checked conversion: such a code is the zero character, which ends the
// text, in error, exist, iscompiled, _list and the input prompt (also input(1e10)). The
// sanitizer tree fails any conversion left unchecked.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/ErrorMessages.h"
#include "engine/library/BuiltinChecks.h"

using namespace builtin_checks;

namespace {

TEST(CharacterCodes, CodesNoCharacterHasEndTheText) {
    EngineHost host;
    ASSERT_EQ(run(host, {"bad = setstr([72 inf NaN 1e10 -1e10 73]);", "nan = setstr([NaN 65]);"}), "");
    // error: the detail text ends where the first such code stands.
    EXPECT_EQ(host.evaluate("error(bad)"), errorWithDetail);
    EXPECT_NE(host.errorText().find("\r\nH "), std::string::npos) << host.errorText();
    EXPECT_EQ(host.errorText().find("I"), std::string::npos) << host.errorText();
    EngineHost::clearError(host.engine());
    // The shared reader of names: a library name cut where the codes end, no name found.
    EXPECT_EQ(host.evaluate("_list(2, bad)"), errorOpenFile);
    EXPECT_NE(host.errorText().find("H: "), std::string::npos) << host.errorText();
    EngineHost::clearError(host.engine());
    ASSERT_EQ(run(host, {"e = exist(bad)", "c = iscompiled(nan)", "_list(1, nan)"}), "");
    EXPECT_TRUE(matches(valueOf(host, "e"), {R, 1, 1, {0}}));
    EXPECT_TRUE(matches(valueOf(host, "c"), {R, 1, 1, {0}}));
    // The input prompt, a string or not.
    host.queueInput("");
    host.queueInput("");
    host.queueInput("");
    ASSERT_EQ(run(host, {"r = input(bad)", "r = input(1e10)", "r = input('x', setstr([inf 97]))"}), "");
    ASSERT_EQ(host.inputRequests.size(), 3u);
    EXPECT_EQ(host.inputRequests[0].prompt, "H");
    EXPECT_EQ(host.inputRequests[1].prompt, "");
    EXPECT_EQ(host.inputRequests[2].letter, '\0');
}

}  // namespace
