// The diary in the IDE: the IDE shows values in its own format, so it keeps
// the diary itself; what the Output window shows while the diary is on goes
// to the file, with the engine's CR LF line ends, appended to what the file
// held.
#include <QFontMetrics>

#include <cerrno>
#include <filesystem>
#include <string>

#include "common/desktop/OutputWindow.h"
#include "ide/IdeEngineHost.h"
#include "tests/ide/IdeFixture.h"
#include "tests/ide/MatrixLayout.h"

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

// What a person reads: in every display mode each number of a matrix stands apart from the
// next, its column's numbers end at the same pixel in the Output window's own font, and the
// diary holds the text the window shows.
TEST_F(IdeDiary, MatricesShowApartAndAlignedInTheWindowsFontAndTheDiaryHoldsThem) {
    struct Matrix {
        const char* statement;
        int rows, cols;
        bool complex;
    } const matrices[] = {
        {"g = [1 1e6]", 1, 2, false},
        {"q = [1/3 2; -1e-5 1e6]", 2, 2, false},
        {"m = [1 100; 10000 2; -3 45]", 3, 2, false},
        {"w = [-123456.789 0.5 7; 1e-3 -2 1e5; 42 -0.25 -1e6]", 3, 3, false},
        {"z = [1+2j -3.5-400j; 1e6-1e-5j 2]", 2, 2, true},
    };
    const char* formats[] = {"format",        "format short", "format short e", "format long",
                             "format long e", "format hex",   "format +",       "format bank"};
    const QFontMetrics metrics(view.output()->font());
    const std::string file = dir.path() + "/layout.dry";
    for (int mode = 0; mode < 8; ++mode) {
        type(formats[mode]);
        ASSERT_EQ(view.session()->formatter().mode, mode);
        for (const Matrix& m : matrices) {
            SCOPED_TRACE(std::string(formats[mode]) + ": " + m.statement);
            ScratchDirectory::write(file, "");
            type("diary " + file);
            view.output()->clearText();
            type(m.statement);
            type("diary off");
            ASSERT_TRUE(boxes.empty()) << boxes[0];
            const std::string shown = view.output()->text();
            const std::string name = std::string(m.statement, 1) + " =\n";
            const size_t at = shown.find(name);
            ASSERT_NE(at, std::string::npos) << shown;
            std::vector<std::string> lines;
            for (size_t k = at + name.size(), nl; int(lines.size()) < m.rows; k = nl + 1) {
                nl = shown.find('\n', k);
                ASSERT_NE(nl, std::string::npos) << shown;
                lines.push_back(shown.substr(k, nl - k));
            }
            // The diary holds the value as the window shows it.
            const std::string diary = withoutReturns(ScratchDirectory::read(file));
            EXPECT_NE(diary.find(shown.substr(at, shown.find("\n\n", at) - at)), std::string::npos)
                << diary << "\n---\n"
                << shown;
            std::vector<std::vector<matrixlayout::Element>> rows;
            for (const std::string& line : lines) {
                rows.push_back(m.complex ? matrixlayout::complexRow(line) : matrixlayout::realRow(line));
                ASSERT_EQ(int(rows.back().size()), m.cols) << line;
            }
            // Pixels from the line's start to the end of an element's text (its real part).
            auto x = [&](int r, size_t end) {
                return metrics.horizontalAdvance(QString::fromLatin1(lines[size_t(r)].substr(0, end).c_str()));
            };
            for (int r = 0; r < m.rows; ++r)
                for (int c = 0; c < m.cols; ++c) {
                    const auto& e = rows[size_t(r)][size_t(c)];
                    const size_t start = c == 0 ? 0 : rows[size_t(r)][size_t(c) - 1].end;
                    EXPECT_EQ(lines[size_t(r)][start], ' ') << lines[size_t(r)];
                    EXPECT_FALSE(e.real.empty()) << lines[size_t(r)];
                    EXPECT_EQ(x(r, e.realEnd), x(0, rows[0][size_t(c)].realEnd)) << lines[size_t(r)] << "\n"
                                                                                 << lines[0];
                    EXPECT_EQ(x(r, e.end), x(0, rows[0][size_t(c)].end)) << lines[size_t(r)] << "\n" << lines[0];
                }
        }
    }
}

// A diary word is the whole path: typed paths of 100 and 274 characters name their own file,
// a name the system refuses gives the diary's error box, and a path of 4000 characters, which
// no statement line can hold, gives the engine's error; no other file is ever made or written.
TEST_F(IdeDiary, LongPathsNameTheirFileOrGiveAnError) {
    namespace fs = std::filesystem;
    auto othersThan = [&](const std::string& path) {
        std::vector<std::string> out;
        for (const auto& e : fs::recursive_directory_iterator(dir.path()))
            if (e.is_regular_file() && e.path().string() != path) out.push_back(e.path().string());
        return out;
    };
    enum Outcome { Opens, DiaryError, LineError };
    // A path of length characters below the scratch directory: folders (made where the system
    // allows) of the given count and name length, then a file name of the rest.
    struct Case {
        size_t length, folders, folderName;
        Outcome outcome;
    } const cases[] = {
        {100, 2, 30, Opens},
        // Longer than any cut the name had; then a file name of 251 characters.
        {274, 3, 80, Opens},
        {274, 0, 0, Opens},
        // A folder name longer than the system allows.
        {400, 1, 300, DiaryError},
        {4000, 19, 200, LineError},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.length) + " characters, folders of " + std::to_string(c.folderName));
        std::string path = dir.path();
        for (size_t k = 0; k < c.folders; ++k) {
            path += "/" + std::string(c.folderName, 'd');
            std::error_code refused;
            fs::create_directory(path, refused);
        }
        ASSERT_LT(path.size() + 1, c.length);
        path += "/" + std::string(c.length - path.size() - 1, 'f');
        boxes.clear();
        captions.clear();
        type("diary " + path);
        type("x = 5");
        type("diary off");
        const std::vector<std::string> others = othersThan(path);
        EXPECT_TRUE(others.empty()) << others.front();
        EXPECT_FALSE(view.session()->diaryOn());
        if (c.outcome == Opens) {
            EXPECT_TRUE(boxes.empty()) << boxes.front();
            EXPECT_EQ(view.session()->diaryName(), path);
            EXPECT_NE(ScratchDirectory::read(path).find("x =\r\n"), std::string::npos);
            fs::remove(path);
        } else {
            ASSERT_EQ(boxes.size(), 1u);
            std::error_code unreadable;
            EXPECT_FALSE(fs::exists(path, unreadable));
            if (c.outcome == DiaryError) {
                EXPECT_EQ(boxes[0], "Could not open diary file");
                EXPECT_EQ(captions[0], "Error Writing Diary");
            } else {
                EXPECT_NE(boxes[0].find("Line too long"), std::string::npos) << boxes[0];
            }
        }
    }
}
