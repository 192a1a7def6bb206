// The console host run on program files: its output and exit status. Each
// program file is written to a fresh directory and run by the built host.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

struct HostRun {
    std::string output;  // standard output and standard error together
    int status = -1;
};

class ConsoleHost : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("numora_console_" + std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    // Runs the host on a program file holding text; waits for it to end.
    HostRun runFile(const std::string& text) {
        const fs::path file = dir / "prog.m";
        std::ofstream(file, std::ios::binary) << text;
        const std::string command = "'" NUMORA_CONSOLE "' '" + file.string() + "' 2>&1";
        HostRun run;
        FILE* pipe = ::popen(command.c_str(), "r");
        if (pipe == nullptr) return run;
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0) run.output.append(buf, n);
        const int status = ::pclose(pipe);
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return run;
    }

    fs::path dir;
};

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
        const HostRun run = runFile(c.text);
        EXPECT_EQ(run.status, 0) << c.text << run.output;
        EXPECT_EQ(run.output, c.output) << c.text;
    }
}

TEST_F(ConsoleHost, AnErrorAfterBlankLinesStopsTheRun) {
    const HostRun run = runFile("a = 1;\n\nb = [1 2] + [1 2 3];\n\nc = 3\n");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.output.find("Matrix dimensions must agree !"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("c ="), std::string::npos) << run.output;
}

}  // namespace
