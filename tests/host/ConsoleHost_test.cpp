// The console host run as its own program: how it reads its input, what it
// prints, and its exit status for input it cannot run.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct Outcome {
    int status = -1;  // the exit status; -1 when it did not exit normally
    std::string out;
    std::string err;
};

class ConsoleHost : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("numora_console_" + std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    std::string slurp(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // Runs the console in the scratch folder with the arguments; its output goes to files
    // read afterwards.
    Outcome run(std::vector<std::string> args) {
        args.insert(args.begin(), NUMORA_CONSOLE);
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        const fs::path out = dir / "out.txt", err = dir / "err.txt";
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        pid_t pid = 0;
        Outcome o;
        const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        EXPECT_EQ(spawned, 0) << NUMORA_CONSOLE;
        if (spawned != 0) return o;
        int status = 0;
        EXPECT_EQ(waitpid(pid, &status, 0), pid);
        if (WIFEXITED(status)) o.status = WEXITSTATUS(status);
        o.out = slurp(out);
        o.err = slurp(err);
        return o;
    }
    fs::path write(const char* name, const std::string& text) {
        std::ofstream(dir / name, std::ios::binary) << text;
        return dir / name;
    }

    fs::path dir;
};

}  // namespace

TEST_F(ConsoleHost, RunsTextAndFilesLineByLine) {
    Outcome o = run({"-e", "a = 1\nb = a + 1;\nc = b * 2"});
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out, "a =\n  1\nc =\n  4\n");
    // Every line end programs arrive with; a last line without one runs too.
    o = run({write("ends.m", "a = 1\r\nb = a + 1\rc = b * 2\n\nd = c + 1").string()});
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out, "a =\n  1\nb =\n  2\nc =\n  4\nd =\n  5\n");
    // An error stops the run with the engine's error text and status 1.
    o = run({"-e", "a = 1;\nb = nothing;\nc = 3"});
    EXPECT_EQ(o.status, 1);
    EXPECT_NE(o.err.find("Undefined"), std::string::npos) << o.err;
}

// The engine's own display heads a value with the statement's echo on a line of its
// own, up to the longest statement a line holds.
TEST_F(ConsoleHost, TheEchoOfTheLongestStatementEndsItsLine) {
    for (size_t length : {10u, 510u, 511u}) {
        SCOPED_TRACE(length);
        const std::string head = "v = 1", tail = "+2";
        const std::string statement = head + std::string(length - head.size() - tail.size(), ' ') + tail;
        Outcome o = run({"--engine-print", write("long.m", statement + "\n").string()});
        EXPECT_EQ(o.status, 0) << o.err;
        EXPECT_EQ(o.out.substr(0, statement.size() + 5), statement + "\nv =\n") << o.out;
    }
}

// Character codes that no character can be show as blanks.
TEST_F(ConsoleHost, StringsWithCodesNoCharacterCanBe) {
    Outcome o = run({"-e", "x = 'abcde'; x(2) = 1/0; x(3) = 0/0; x(4) = -1/0; x(5) = 1e300; x"});
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out, "x =\n  a    \n");
    // Numbers that are not finite are written as the engine writes them.
    o = run({"-e", "n = [0/0, 1/0, -1/0, 2]\nz = 2 - (1/0)*i"});
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out, "n =\n  NaN Inf -Inf 2\nz =\n  NaN-Infi\n");
}

// Input that cannot be a program ends with a message and status 1: endless
// input is read only up to the first line that is too long.
TEST_F(ConsoleHost, InputThatIsNoProgramIsAnError) {
    const struct Case {
        std::string path;
        std::string message;
    } cases[] = {
        {dir.string(), "is a directory"},
        {"/dev/zero", "Line too long !"},
        {write("long.m", "x = 1\n" + std::string(600, 'y') + "\nz = 2\n").string(), "Line too long !"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        Outcome o = run({c.path});
        EXPECT_EQ(o.status, 1);
        EXPECT_NE(o.err.find(c.message), std::string::npos) << o.err;
        EXPECT_EQ(o.out.find("z ="), std::string::npos) << o.out;
    }
    Outcome o = run({(dir / "missing.m").string()});
    EXPECT_EQ(o.status, 2);
    EXPECT_NE(o.err.find("cannot open"), std::string::npos) << o.err;
}

// A blank line goes to the engine as one blank, never as the end of the text, so blank lines
// may stand inside brackets (after a ';') and blocks.
TEST_F(ConsoleHost, BlankLinesInsideBracketsAndBlocks) {
    const struct {
        const char* text;
        const char* output;
    } cases[] = {
        {"x = [1;2;\n\n3]\n", "x =\n  1\n  2\n  3\n"},
        {"m = [1 2;\n\n\n3 4];\nm\n", "m =\n  1 2\n  3 4\n"},
        {"s = 0;\nfor k = 1:3\n\n  s = s + k;\n\nend\ns\n", "s =\n  6\n"},
        {"\n\nif 1\n\n  y = 1\n\nelse\n\n  y = 2\n\nend\n\n\nn = 2;\nwhile n > 0\n\n  n = n - 1\n\nend\n",
         "y =\n  1\nn =\n  1\nn =\n  0\n"},
        {"for k = 1:2\n\n  v = [k;\n\n  k * 10];\n\nend\nv\n", "v =\n  2\n  20\n"},
        {"x = [1 2;\r\n\r\n3 4]\r\n\r\ny = x(2, :)\r\n", "x =\n  1 2\n  3 4\ny =\n  3 4\n"},
    };
    for (const auto& c : cases) {
        Outcome o = run({write("prog.m", c.text).string()});
        EXPECT_EQ(o.status, 0) << c.text << o.err;
        EXPECT_EQ(o.out, c.output) << c.text;
    }
}

TEST_F(ConsoleHost, AnErrorAfterBlankLinesStopsTheRun) {
    Outcome o = run({write("prog.m", "a = 1;\n\nb = [1 2] + [1 2 3];\n\nc = 3\n").string()});
    EXPECT_EQ(o.status, 1);
    EXPECT_NE(o.err.find("Matrix dimensions must agree !"), std::string::npos) << o.err;
    EXPECT_EQ(o.out.find("c ="), std::string::npos) << o.out;
}

// The console keeps the diary of what it shows, the engine's CR LF line ends in it, appended
// to what the file held; with --engine-print too. Help's text is shown, and kept in the diary.
TEST_F(ConsoleHost, TheDiaryHoldsWhatTheConsoleShowedWhileOn) {
    write("adds.m", "% adds\ttwo numbers\n% and more\nfunction c = adds(a, b)\nc = a + b;\n");
    const struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string program;
        const char* file;
        std::string diary;  // what the file holds after the run; empty: the output while it was on
    } cases[] = {
        {"values and texts",
         {},
         "diary dd3.txt\nx = [1 2 3]\ndisp(7)\ny = 2\ndiary off\nz = 9\n",
         "dd3.txt",
         "before\r\nx =\r\n  1 2 3\r\n  7\r\ny =\r\n  2\r\n"},
        {"toggled, then on and off in any case",
         {},
         "diary\na = 1\ndiary\nb = 2\ndiary ON\nc = 3\ndiary Off\nd = 4\n",
         "numora.dry",
         "before\r\na =\r\n  1\r\nc =\r\n  3\r\n"},
        {"help",
         {},
         "diary on\nhelp adds\nhelp nothere\n",
         "numora.dry",
         "before\r\n adds two numbers\r\n and more\r\nCould Not Find Help on \"nothere\" !\r\n"},
        {"the engine's own display",
         {"--engine-print"},
         "diary dd3.txt\nx = [1 2 3]\ndisp(7)\ndiary off\nz = 9\n",
         "dd3.txt",
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write(c.file, "before\r\n");
        std::vector<std::string> args = c.args;
        args.push_back(write("prog.m", c.program).string());
        const Outcome o = run(args);
        EXPECT_EQ(o.status, 0) << o.err;
        const std::string kept = slurp(dir / c.file);
        if (!c.diary.empty()) {
            EXPECT_EQ(kept, c.diary);
        } else {
            ASSERT_EQ(kept.rfind("before\r\n", 0), 0u) << kept;
            std::string shown = kept.substr(8);
            std::erase(shown, '\r');
            EXPECT_NE(shown.find("x ="), std::string::npos) << shown;
            EXPECT_NE(shown.find("7"), std::string::npos) << shown;
            EXPECT_EQ(shown.find("z ="), std::string::npos) << shown;
            EXPECT_NE(o.out.find(shown), std::string::npos) << o.out << "\n---\n" << shown;
        }
        fs::remove(dir / c.file);
    }
    // Help's text is shown without a diary too; a diary that cannot be opened is told and the
    // run goes on.
    const Outcome o = run({"-e", "help adds\ndiary missing/d.dry\nw = 5"});
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out, " adds two numbers\n and more\nw =\n  5\n");
    EXPECT_NE(o.err.find("cannot open diary file missing/d.dry"), std::string::npos) << o.err;
}
