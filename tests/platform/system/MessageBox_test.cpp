/*
 * Checks the message-box hook. A function installed with setMessageBoxHook gets each box's text,
 * caption and style, along with its context pointer, and gives the answer. Reinstalling the
 * returned slot removes it again. Without a hook, showMessageBox writes the text to standard error
 * and answers from the buttons in the style.
 */
#include "platform/system/MessageBox.h"

#include <gtest/gtest.h>

#include <string>

using namespace numora;

namespace {

struct Recorded {
    std::string text, caption;
    unsigned style = 0;
    int calls = 0;
};

// Returns mbResultRetry, which no style in the default table below yields, so the answer can only
// have come from the hook; a null caption would be stored as "(none)".
int recordBox(void* ctx, const char* text, const char* caption, unsigned style) {
    auto* r = static_cast<Recorded*>(ctx);
    r->text = text;
    r->caption = caption ? caption : "(none)";
    r->style = style;
    ++r->calls;
    return mbResultRetry;
}

}  // namespace

TEST(MessageBox, InstalledHookSeesTheBoxAndAnswers) {
    Recorded r;
    MessageBoxSlot old = setMessageBoxHook(&recordBox, &r);
    int answer = showMessageBox("Can not open numora.rtm", "Numora", mbOk | mbIconStop | mbSystemModal);
    // Put back right after the one call, so the second box below runs without the hook.
    setMessageBoxHook(old);
    EXPECT_EQ(answer, mbResultRetry);
    EXPECT_EQ(r.calls, 1);
    EXPECT_EQ(r.text, "Can not open numora.rtm");
    EXPECT_EQ(r.caption, "Numora");
    EXPECT_EQ(r.style, unsigned(mbOk | mbIconStop | mbSystemModal));

    testing::internal::CaptureStderr();
    showMessageBox("This is not a WAVE file.", nullptr, mbIconExclamation);
    // With a null caption, only the text and a newline are printed; the next test shows "Caption:
    // text" when a caption is given.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "This is not a WAVE file.\n");
    EXPECT_EQ(r.calls, 1);  // the hook is gone again
}

TEST(MessageBox, DefaultAnswerDeclinesWhenItCan) {
    struct Case {
        unsigned style;
        int answer;
    } cases[] = {
        {mbOk, mbResultOk},
        {mbOk | mbIconExclamation, mbResultOk},
        {mbOkCancel, mbResultCancel},
        {mbYesNoCancel | mbIconQuestion, mbResultCancel},
        {mbYesNo, mbResultNo},
        {mbRetryCancel, mbResultCancel},
        {mbAbortRetryIgnore, mbResultAbort},
    };
    for (const Case& c : cases) {
        // A Cancel, No or Abort button is picked over OK when the style has one, both by the pure
        // function and by showMessageBox without a hook.
        EXPECT_EQ(defaultMessageBoxAnswer(c.style), c.answer) << c.style;
        testing::internal::CaptureStderr();
        EXPECT_EQ(showMessageBox("text", "Caption", c.style), c.answer);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "Caption: text\n");
    }
}
