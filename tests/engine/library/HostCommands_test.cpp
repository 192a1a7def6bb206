// diary, echo, error, the system call, _debug, dir, type, delete and chdir: the texts they
// print, the files they touch, and that programs run without a shell and leave no child
// process behind.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "common/NumoFile.h"
#include "engine/core/ErrorMessages.h"
#include "engine/core/QalixProgram.h"
#include "engine/library/BuiltinChecks.h"
#include "engine/library/HostCommands.h"
#include "engine/library/ScratchDirectory.h"

using namespace builtin_checks;

namespace {

// Everything a reader gets from a FIFO until its writer closes it; the open waits for the writer.
std::string readFifo(const std::filesystem::path& p) {
    // The open blocks until some process opens the FIFO for writing, so this call waits for the
    // program under test; if the open fails, the result is empty.
    const int fd = ::open(p.c_str(), O_RDONLY);
    std::string out;
    if (fd < 0) return out;
    char buf[256];
    // A read of 0 means every writer has closed the FIFO and -1 means an error; either one ends
    // the loop, and what arrived so far is returned.
    for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) out.append(buf, size_t(n));
    ::close(fd);
    return out;
}

// The tests rely on dir being the current directory, so relative names such as numora.dry, sub and
// junk.txt resolve inside it. Because dir is declared before host, the engine is destroyed first
// and the scratch directory after it.
class HostCommands : public ::testing::Test {
protected:
    ScratchDirectory dir;
    EngineHost host;
};

TEST_F(HostCommands, EchoTogglesAndSets) {
    struct Case {
        const char* command;
        int flag;
    };
    // The order of the cases matters: the first two bare echo commands toggle the flag from 0 to 1
    // and back, and the rest set it whatever case the word is written in.
    for (const Case& c : std::vector<Case>{{"echo", 1}, {"echo", 0}, {"echo ON", 1}, {"echo on", 1}, {"echo Off", 0}}) {
        ASSERT_EQ(run(host, {c.command}), "") << c.command;
        EXPECT_EQ(host.engine()->echoFlag, c.flag) << c.command;
    }
    // An unknown operand is an error and leaves the flag as the last case set it, which is 0.
    EXPECT_EQ(run(host, {"echo loud"}), failure("echo", "Invalid operand !"));
    EXPECT_EQ(host.engine()->echoFlag, 0);
}

TEST_F(HostCommands, DiaryAppendsTheDisplayToItsFile) {
    // The diary file already exists, so the checks below can show that it is appended to and not
    // truncated.
    ScratchDirectory::write(dir.path() / "numora.dry", "before\r\n");
    setEnginePrint(host.engine(), true);
    // The first bare diary turns recording on, so the display of x = 5 is kept; the second turns
    // it off again, so y = 6 never reaches the file.
    ASSERT_EQ(run(host, {"diary", "x = 5", "diary", "y = 6"}), "");
    setEnginePrint(host.engine(), false);
    EXPECT_EQ(host.engine()->diaryOn, 0);
    const std::string kept = ScratchDirectory::read(dir.path() / "numora.dry");
    // rfind with position 0 tests that the text begins with the old contents.
    EXPECT_EQ(kept.rfind("before\r\n", 0), 0u) << kept;
    EXPECT_NE(kept.find("x ="), std::string::npos) << kept;
    EXPECT_EQ(kept.find("y ="), std::string::npos) << kept;

    ASSERT_EQ(run(host, {"diary session.txt"}), "");
    EXPECT_EQ(host.engine()->diaryOn, 1);
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "session.txt"));
    // Turning off a diary that is already off is not an error.
    ASSERT_EQ(run(host, {"diary OFF", "diary off"}), "");
    EXPECT_EQ(host.engine()->diaryOn, 0);

    // The records are cleared so that the printed text below begins with this command's message.
    host.clearRecords();
    EXPECT_EQ(run(host, {"diary missing_dir/d.dry"}), failure("diary", "Failed to Open File !"));
    EXPECT_EQ(host.printedText().rfind("!Could not open diary file\r\n", 0), 0u) << host.printedText();
    EXPECT_EQ(host.engine()->diaryOn, 0);
}

// A host that formats values itself keeps the diary: it is handed each diary
// command's word, and the engine opens no file of its own.
TEST_F(HostCommands, DiaryGoesToAHostThatKeepsIt) {
    std::vector<std::string> told;
    // A lambda without captures converts to a plain function pointer; &told is passed as its
    // context, and each call appends the text it receives.
    auto tell = [](const char* text, void* ctx) { static_cast<std::vector<std::string>*>(ctx)->push_back(text); };
    ASSERT_EQ(
        QalixSetCallBack(host.engine(), QalixDiary, &told, reinterpret_cast<void*>(static_cast<QalixDiaryFn>(tell))),
        0);
    ASSERT_EQ(run(host, {"diary", "diary on", "diary OFF", "diary sub\\log.txt"}), "");
    // A bare diary hands the host an empty word, and the backslash in the name reaches the host as
    // a slash.
    EXPECT_EQ(told, (std::vector<std::string>{"", "on", "OFF", "sub/log.txt"}));
    EXPECT_EQ(host.engine()->diaryOn, 0);
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "numora.dry"));
    EXPECT_FALSE(host.engine()->diaryFile->isOpen());
}

TEST_F(HostCommands, ErrorRaisesTheTextItIsGiven) {
    // The error line shows the text followed by a blank.
    EXPECT_EQ(run(host, {"error('stop here')"}), failure("error", "stop here "));
    EXPECT_EQ(run(host, {"error"}), failure("error", "User error command ! "));
    // An empty argument raises nothing, and the statement ends normally.
    EXPECT_EQ(run(host, {"error([])"}), "");
    // Another value keeps the text as it was, which a new run has emptied.
    EXPECT_EQ(run(host, {"error(5)"}), failure("error", " "));
    const std::string longText(400, 'a');
    // The text is 400 characters repeated four times, 1600 in all, but the detail text keeps only
    // its first 1024.
    run(host, {"t = '" + longText + "'", "t = [t t t t]", "error(t)"});
    EXPECT_EQ(std::string(host.engine()->detailText), std::string(1024, 'a'));
}

TEST_F(HostCommands, SystemCallRunsTheProgramWithoutAShell) {
    const auto fifo = dir.path() / "fifo";
    // The FIFO is the target of the copy, so readFifo below collects exactly what cp wrote.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Shell characters in a name reach the program as they are.
    ScratchDirectory::write(dir.path() / "a|b>c*&d", "no shell\n");
    // Run through a shell, this name would become a pipe, a redirection and a background job; here
    // it reaches cp as one argument.
    ASSERT_EQ(run(host, {"!cp a|b>c*&d fifo"}), "");
    EXPECT_EQ(readFifo(fifo), "no shell\n");
    ScratchDirectory::write(dir.path() / "with space", "quoted\n");
    // The double quotes make the name with a blank into one argument, and the quotes themselves
    // are dropped.
    ASSERT_EQ(run(host, {"!cp \"with space\" fifo"}), "");
    EXPECT_EQ(readFifo(fifo), "quoted\n");

    EXPECT_EQ(run(host, {"!numora_no_such_program_here"}), failure("system call", "Operation failed !"));
}

TEST_F(HostCommands, SystemCallsLeaveNoChildProcess) {
    // With 500 runs, any child left unreaped after each call would remain as a zombie.
    for (int k = 0; k < 500; ++k) ASSERT_EQ(run(host, {"!true"}), "") << k;
    // errno is cleared so that an ECHILD left over from an earlier call cannot make the check
    // pass.
    errno = 0;
    int status = 0;
    // No child of this process is left, running or a zombie.
    EXPECT_EQ(::waitpid(-1, &status, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
}

TEST(HostCommandText, ProgramWordsSplitOnBlanksAndQuotes) {
    struct Case {
        const char* text;
        std::vector<std::string> words;
    };
    // Blanks and tabs separate words, and text with only blanks gives none. A quoted part keeps
    // its blanks and joins with the text around it, as x"y z"w gives xy zw, and "" is one empty
    // word. Shell characters are ordinary characters.
    const std::vector<Case> cases = {
        {"", {}},
        {"   ", {}},
        {"prog", {"prog"}},
        {"  prog  a\tb ", {"prog", "a", "b"}},
        {"prog \"a b\" c", {"prog", "a b", "c"}},
        {"prog x\"y z\"w", {"prog", "xy zw"}},
        {"prog \"\"", {"prog", ""}},
        {"prog a;b|c>d", {"prog", "a;b|c>d"}},
    };
    for (const Case& c : cases) EXPECT_EQ(splitProgramText(c.text), c.words) << c.text;
}

TEST_F(HostCommands, DebugSendsThePhaseNotice) {
    // Earlier notices are cleared so that only those sent by this command are searched.
    host.phases.clear();
    ASSERT_EQ(run(host, {"_debug"}), "");
    bool seen = false;
    for (const EngineHost::Phase& p : host.phases) seen = seen || (p.phase == 3 && !p.hasName);
    EXPECT_TRUE(seen);
}

TEST_F(HostCommands, DirListsMatchingFiles) {
    ScratchDirectory::write(dir.path() / "b.m", "");
    ScratchDirectory::write(dir.path() / "A.txt", "");
    const auto sub = dir.subdirectory("sub");
    ScratchDirectory::write(sub / "x.m", "");
    ScratchDirectory::write(sub / "y.dat", "");
    struct Case {
        const char* command;
        std::string text;
    };
    // Each matching name is indented by three blanks, and each pattern's list ends with a blank
    // line. A pattern that matches nothing prints only that blank line, and several patterns are
    // listed in the order given.
    const std::vector<Case> cases = {
        // The statement's own line comes first, as it does before a shown value.
        {"dir *.m", "dir *.m\r\n   b.m\r\n\r\n"},
        {"dir sub/*.m", "dir sub/*.m\r\n   x.m\r\n\r\n"},
        {"dir *.m *.txt", "dir *.m *.txt\r\n   b.m\r\n\r\n   A.txt\r\n\r\n"},
        {"dir nothing*", "dir nothing*\r\n\r\n"},
    };
    for (const Case& c : cases) {
        host.clearRecords();
        ASSERT_EQ(run(host, {c.command}), "") << c.command;
        EXPECT_EQ(host.printedText(), c.text) << c.command;
    }
    // A directory with a closing separator lists all of it.
    host.clearRecords();
    // The backslash is accepted as a separator, and a name that ends with one lists every file of
    // that directory.
    ASSERT_EQ(run(host, {"dir sub\\"}), "");
    const std::string all = host.printedText();
    EXPECT_NE(all.find("   x.m\r\n"), std::string::npos) << all;
    EXPECT_NE(all.find("   y.dat\r\n"), std::string::npos) << all;
    host.clearRecords();
    ASSERT_EQ(run(host, {"dir"}), "");
    // A bare dir lists the current directory; the check needs A.txt to come directly before b.m.
    EXPECT_NE(host.printedText().find("   A.txt\r\n   b.m\r\n"), std::string::npos) << host.printedText();
}

TEST_F(HostCommands, TypeShowsAFileIndented) {
    // The file mixes \r\n and \n endings, and its last line has no ending, so the cases show each
    // line comes out indented and ending in \r\n, with the tab kept.
    ScratchDirectory::write(dir.path() / "show.m", "a = 1\r\n%\tnote\nlast");
    ScratchDirectory::write(dir.path() / "data.txt", "one\n");
    struct Case {
        const char* command;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"type show", "type show\r\n   a = 1\r\n   %\tnote\r\n   last\r\n\r\n"},
        {"type data.txt", "type data.txt\r\n   one\r\n\r\n"},
        {"type show data.txt", "type show data.txt\r\n   a = 1\r\n   %\tnote\r\n   last\r\n\r\n   one\r\n\r\n"},
    };
    for (const Case& c : cases) {
        host.clearRecords();
        ASSERT_EQ(run(host, {c.command}), "") << c.command;
        EXPECT_EQ(host.printedText(), c.text) << c.command;
    }
    const std::string missing = run(host, {"type absent"});
    EXPECT_NE(missing.find("absent.m: "), std::string::npos) << missing;
    EXPECT_NE(missing.find("Failed to Open File !"), std::string::npos) << missing;
}

TEST_F(HostCommands, DeleteAndChdirActOnTheFileSystem) {
    ScratchDirectory::write(dir.path() / "junk.txt", "x");
    ScratchDirectory::write(dir.path() / "keep.txt", "x");
    ASSERT_EQ(run(host, {"delete junk.txt"}), "");
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "junk.txt"));
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "keep.txt"));

    const auto sub = dir.subdirectory("sub");
    ScratchDirectory::write(sub / "twice.m", "function y = twice(x)\ny = 2 * x;\n");
    // Before the chdir, twice.m is in sub and not in the current directory, so the call fails.
    EXPECT_NE(run(host, {"y = twice(4)"}), "");
    // Once sub is current, the function is found, and twice(4) gives 8.
    ASSERT_EQ(run(host, {"chdir sub", "y = twice(4)"}), "");
    EXPECT_TRUE(matches(valueOf(host, "y"), {QalixTypeReal, 1, 1, {8}}));
    EXPECT_EQ(std::filesystem::current_path(), std::filesystem::canonical(sub));
    const Value pwd = valueOf(host, "_NUMOPWD");
    std::string text;
    // _NUMOPWD holds the directory as character codes, and they are joined back into text here to
    // compare with the real current directory.
    for (double c : pwd.data) text += char(int(c));
    EXPECT_EQ(pwd.type, QalixTypeString);
    EXPECT_EQ(text, std::filesystem::current_path().string());
}

// delete takes files only; a delete or chdir that fails is an error with the name, and a
// script stops there instead of going on in the wrong directory.
TEST_F(HostCommands, FailedDeleteAndChdirAreErrors) {
    const auto empty = dir.subdirectory("empty");
    // Special files are refused as folders are: a named pipe and a socket stay.
    ASSERT_EQ(::mkfifo((dir.path() / "pf").c_str(), 0600), 0);
    const int socketFd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(socketFd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socketPath = (dir.path() / "sock").string();
    // sun_path needs room for the path and its terminating zero; the address was zero-filled, so
    // the copy stays terminated.
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    std::copy(socketPath.begin(), socketPath.end(), address.sun_path);
    // bind makes the socket file at socketPath, and it stays on disk after the close further down.
    ASSERT_EQ(::bind(socketFd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    struct Case {
        const char* command;
        const char* name;
    } cases[] = {{"delete empty", "empty: "},
                 {"delete absent.txt", "absent.txt: "},
                 {"delete pf", "pf: "},
                 {"delete sock", "sock: "},
                 {"chdir nowhere", "nowhere: "}};
    for (const Case& c : cases) {
        // The error is cleared before each command so that errorText holds only that command's
        // message, which has to contain the name.
        EngineHost::clearError(host.engine());
        EXPECT_EQ(host.evaluate(c.command), errorOpenFile) << c.command;
        EXPECT_NE(host.errorText().find(c.name), std::string::npos) << host.errorText();
    }
    ::close(socketFd);
    EXPECT_TRUE(std::filesystem::is_directory(empty));
    EXPECT_TRUE(std::filesystem::is_fifo(dir.path() / "pf"));
    EXPECT_TRUE(std::filesystem::is_socket(dir.path() / "sock"));
    // A link is removed itself, never what it names.
    ScratchDirectory::write(dir.path() / "target.txt", "x");
    // The link points at target.txt, so removing the link must leave the target file in place.
    std::filesystem::create_symlink(dir.path() / "target.txt", dir.path() / "link");
    EngineHost::clearError(host.engine());
    ASSERT_EQ(run(host, {"delete link"}), "");
    EXPECT_FALSE(std::filesystem::is_symlink(dir.path() / "link"));
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "target.txt"));
    // None of the failed chdir commands has changed the current directory.
    EXPECT_EQ(std::filesystem::current_path(), std::filesystem::canonical(dir.path()));
    ScratchDirectory::write(dir.path() / "moves.m", "chdir nowhere\nafter = 1;\n");
    // The path is scanned again so that the script written just above can be found under the name
    // moves.
    host.engine()->globalTable->scanPath(nullptr);
    EngineHost::clearError(host.engine());
    EXPECT_EQ(host.evaluate("moves"), errorOpenFile);
    // Type 0 means after was never set: the script stopped at the failed chdir and never reached
    // its second line.
    EXPECT_EQ(valueOf(host, "after").type, 0);
}

}  // namespace
