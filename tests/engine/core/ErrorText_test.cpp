// The error text after runs that ended without error: the message of code 0
// and nothing else, whatever operation the run executed last.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/ErrorMessages.h"
#include "engine/core/QalixProgram.h"
#include "engine/support/EngineHost.h"

namespace {

TEST(ErrorTextAfterCleanRuns, IsTheMessageOfCodeZeroAlone) {
    // Each text ends on a different last operation, such as display, indexed growth, two outputs,
    // a loop, eval, a ':=' relation and its propagation, or an empty text; all share one host, so
    // later texts use variables that earlier ones set.
    const char* runs[] = {
        "x = 1;",
        "y = [1 2 3]",
        "3 + 4",
        "v = [1 2]; v(3) = 2;",
        "[r, c] = size(ones(2, 3));",
        "s = sum([1 2 3]); t = 'abc';",
        "if s > 1, w = 2; else w = 3; end",
        "for k = 1:3, w = w + k; end",
        "n = 3; while n > 0, n = n - 1; end",
        "eval('z = 5;')",
        "p := x + 1;",
        "x = 2;",  // propagates to p
        "",
    };
    EngineHost host;
    for (const char* text : runs) {
        ASSERT_EQ(host.evaluate(text), 0) << text << "\n" << host.errorText();
        // The host's records are cleared first, so the checks below read only what is reported
        // afresh.
        host.clearRecords();
        EXPECT_EQ(host.errorText(), " \r\n") << text;
        EXPECT_EQ(host.printedText(), " \r\n") << text;
        EXPECT_EQ(host.debugText(), "") << text;
    }
}

TEST(ErrorTextAfterCleanRuns, AfterAnErrorAndAfterAScript) {
    EngineHost host;
    // A failed run leaves a message that names the operation; the clean run after it must replace
    // that message.
    ASSERT_EQ(host.evaluate("a = [1 2] + [1 2 3];"), errorDimensions);
    EXPECT_EQ(host.errorText(), "while executing 'add'\r\nMatrix dimensions must agree !\r\n");
    ASSERT_EQ(host.evaluate("a = [1 2] + [3 4];"), 0) << host.errorText();
    EXPECT_EQ(host.errorText(), " \r\n");

    // A script run ends the same way; its values persist, with b = 2 giving c = 2 * 3 = 6.
    ASSERT_EQ(QalixScript(host.engine(), "b = 2;\nc = b * 3;\n", 1, 1), 0) << host.errorText();
    EXPECT_EQ(host.errorText(), " \r\n");
    QalixValueRecord rec{};
    ASSERT_EQ(host.getRecord("c", &rec), 0);
    EXPECT_EQ(host.elementsOf(rec), std::vector<double>{6});
}

}  // namespace
