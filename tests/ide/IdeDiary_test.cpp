// The diary in the IDE: the IDE shows values in its own format, so it keeps
// the diary itself; what the Output window shows while the diary is on goes
// to the file, with the engine's CR LF line ends, appended to what the file
// held.
#include <string>

#include "common/desktop/OutputWindow.h"
#include "ide/EngineSession.h"
#include "tests/ide/IdeFixture.h"

using idetest::ScratchDirectory;

namespace {

class IdeDiary : public idetest::IdeFixture {
protected:
    void SetUp() override {
        IdeFixture::SetUp();
        dir.enter();
    }
    static std::string withoutReturns(std::string s) {
        std::erase(s, '\r');
        return s;
    }

    ScratchDirectory dir;
};

}  // namespace

TEST_F(IdeDiary, HoldsWhatTheOutputWindowShowedWhileOn) {
    struct Case {
        const char* name;
        std::vector<std::string> lines;  // the diary is on from the first line's end to the last line's
        std::vector<std::string> held;   // texts the diary must hold
    } cases[] = {
        {"one line", {"diary on; x = 5; disp('hello'); diary off"}, {"hello\r\n"}},
        {"line by line",
         {"diary on", "x = 5", "disp('hello')", "m = [1.5 2; 3 4]", "help nosuchtopic", "diary off"},
         {"hello\r\n", "x =\r\n", "m =\r\n", "nosuchtopic"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = dir.path() + "/numora.dry";
        ScratchDirectory::write(file, "before\r\n");
        view.output()->clearText();
        for (const std::string& line : c.lines) type(line);
        ASSERT_TRUE(boxes.empty()) << boxes[0];
        EXPECT_FALSE(view.session()->diaryOn());
        const std::string kept = ScratchDirectory::read(file);
        ASSERT_EQ(kept.rfind("before\r\n", 0), 0u) << kept;
        const std::string diary = kept.substr(8);
        for (const std::string& text : c.held)
            EXPECT_NE(diary.find(text), std::string::npos) << text << " in " << diary;
        // Everything the diary holds is what the window shows, in order.
        const std::string shown = view.output()->text();
        EXPECT_NE(shown.find(withoutReturns(diary)), std::string::npos) << shown << "\n---\n" << diary;
        ScratchDirectory::write(file, "");
    }
}

TEST_F(IdeDiary, TogglesTakesANameAndReportsAFileItCannotOpen) {
    type("diary");
    EXPECT_TRUE(view.session()->diaryOn());
    type("y = 7");
    type("diary");
    EXPECT_FALSE(view.session()->diaryOn());
    type("z = 8");
    const std::string dry = ScratchDirectory::read(dir.path() + "/numora.dry");
    EXPECT_NE(dry.find("y ="), std::string::npos) << dry;
    EXPECT_EQ(dry.find("z ="), std::string::npos) << dry;

    type("diary session.txt");
    EXPECT_TRUE(view.session()->diaryOn());
    EXPECT_EQ(view.session()->diaryName(), "session.txt");
    type("w = 9");
    type("diary OFF");
    EXPECT_NE(ScratchDirectory::read(dir.path() + "/session.txt").find("w ="), std::string::npos);

    type("diary missing_dir/d.dry");
    EXPECT_FALSE(view.session()->diaryOn());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Could not open diary file");
    EXPECT_EQ(captions[0], "Error Writing Diary");
    EXPECT_EQ(icons[0], numora::VMessageBox::Icon::Error);
}
