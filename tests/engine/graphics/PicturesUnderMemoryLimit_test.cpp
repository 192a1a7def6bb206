// The outputs of a large picture when memory is short, in a child process of its own (the
// limits it sets are the whole process's): a surface of random heights drawn by an engine
// on its own thread, as a host that draws its windows runs it, then, with the address
// space limited to half the picture's size more, meta, Copy from the window's menu, the
// clipboard asked for the picture, print and a plot held over it. Each answers as it should, the window shows what it
// showed, and the child lives to say so. A write that fails (the file size limited) leaves the file it would have
// replaced as it was, and nothing beside it.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMimeData>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "AddressSpaceLimit.h"
#include "EngineScript.h"
#include "GraphWindowFixture.h"
#include "PictureLines.h"
#include "engine/graphics/GuiThread.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

constexpr const char* childVariable = "NUMORA_PICTURE_CHILD";

std::string childFileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return std::string();
    std::string text(static_cast<size_t>(in.tellg()), '\0');
    in.seekg(0);
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    return text;
}

// The names in a directory other than the ones given.
std::vector<std::string> namesBesides(const fs::path& dir, const std::vector<std::string>& known) {
    std::vector<std::string> others;
    for (const fs::directory_entry& e : fs::directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        if (std::find(known.begin(), known.end(), name) == known.end()) others.push_back(name);
    }
    return others;
}

// The graph window's menu command, run as the user runs it.
void triggerWindowCommand(int32_t window, const QString& text) {
    auto* sub = qobject_cast<QMdiSubWindow*>(numora::WidgetIds::widget(window)->parentWidget());
    ASSERT_NE(sub, nullptr);
    for (QAction* a : sub->systemMenu()->actions())
        if (a->text() == text) return a->trigger();
    FAIL() << "no " << text.toStdString() << " in the window's menu";
}

}  // namespace

// Runs only in the child the test below starts, in the directory it names.
class PicturesUnderAMemoryLimitChild : public GraphWindowFixture {};

TEST_F(PicturesUnderAMemoryLimitChild, OutputsAnswerAndTheWindowStays) {
    const char* where = std::getenv(childVariable);
    if (where == nullptr) GTEST_SKIP() << "runs in the child process of PicturesUnderAMemoryLimit";
    const fs::path dir(where);
    const std::string big = (dir / "big.WMF").string(), kept = (dir / "kept.WMF").string();
    const std::string pdf = (dir / "out.pdf").string();
    {
        std::ofstream(kept, std::ios::binary) << "the file as it was";
        fs::create_directories(dir / "numora");
        std::ofstream(dir / "numora/profile.ini") << "[windows]\r\ndevice=PDF,pdf," << pdf << "\r\n";
    }
    setenv("XDG_CONFIG_HOME", dir.c_str(), 1);

    int32_t id = 0;
    numora::WmfPicture picture;
    QImage before, after;
    int rcDraw = -1, rcMeta = -1, rcPrint = -1, rcHeld = -1, rcKept = -1;
    qsizetype askedUnderLimit = -1;
    std::string heldError;
    bool limited = false;
    EngineScript script;
    script.steps.push_back([&](EngineHost& h) {
        rcDraw = h.evaluate("fill3d(rand(400))");
        id = windowOf(h);
        GuiThread::run([&] {
            if (window(id) == nullptr) return;
            picture = window(id)->data()->pictures().front();
            before = shown(id);
        });
        if (picture.empty()) return;
        // Half the picture's size more than is mapped now: recording it again, or gathering
        // it into one more block, cannot fit.
        AddressSpaceLimit limit(static_cast<rlim_t>(picture.size() / 2));
        limited = limit.ok();
        rcMeta = h.evaluate("meta " + big);
        GuiThread::run([&] {
            QGuiApplication::clipboard()->clear();
            triggerWindowCommand(id, QStringLiteral("Copy"));
            // Asked for the metafile's bytes with no room for a copy of them, the clipboard
            // answers nothing.
            const QMimeData* held = QGuiApplication::clipboard()->mimeData();
            askedUnderLimit = held != nullptr ? held->data("image/x-wmf").size() : -1;
        });
        rcPrint = h.evaluate("print");
        rcHeld = h.evaluate("hold on; plot(1:3)");
        heldError = h.errorText();
        h.clearError();
        limit.lift();
        // A write that cannot finish: the file it was to replace stays whole.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit saved{};
        getrlimit(RLIMIT_FSIZE, &saved);
        const rlimit small{rlim_t(1) << 20, saved.rlim_max};
        setrlimit(RLIMIT_FSIZE, &small);
        rcKept = h.evaluate("meta " + kept);
        setrlimit(RLIMIT_FSIZE, &saved);
        GuiThread::run([&] { after = shown(id); });
    });
    script.run();

    ASSERT_EQ(rcDraw, 0);
    ASSERT_FALSE(picture.empty());
    ASSERT_GT(picture.size(), size_t(64) << 20);
    ASSERT_TRUE(limited);
    // meta writes the picture as it lies: the file is its bytes.
    EXPECT_EQ(rcMeta, 0);
    const std::string written = childFileText(big);
    EXPECT_TRUE(written.size() == picture.size() && std::memcmp(written.data(), picture.data(), picture.size()) == 0)
        << written.size() << " bytes written of " << picture.size();
    // Copy puts the picture on the clipboard with the window's pixels.
    EXPECT_EQ(askedUnderLimit, 0);
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(mime, nullptr);
    ASSERT_TRUE(mime->hasFormat("image/x-wmf"));
    const QByteArray wmf = mime->data("image/x-wmf");
    EXPECT_TRUE(size_t(wmf.size()) == picture.size() && std::memcmp(wmf.data(), picture.data(), picture.size()) == 0);
    EXPECT_EQ(qvariant_cast<QImage>(mime->imageData()).convertToFormat(QImage::Format_RGB32), before);
    // print answers without an error; a page it could not finish leaves no file.
    EXPECT_EQ(rcPrint, 0);
    if (fs::exists(pdf)) {
        const std::string page = childFileText(pdf);
        EXPECT_EQ(page.rfind("%PDF", 0), 0u);
        EXPECT_NE(page.find("%%EOF", page.size() > 64 ? page.size() - 64 : 0), std::string::npos);
    }
    // The held plot cannot start from the picture: it fails as an allocation does.
    EXPECT_NE(rcHeld, 0);
    EXPECT_NE(heldError.find("Operation failed !"), std::string::npos) << heldError;
    // The failed write is silent and leaves the old file and nothing else.
    EXPECT_EQ(rcKept, 0);
    EXPECT_EQ(childFileText(kept), "the file as it was");
    const std::vector<std::string> known{"big.WMF", "kept.WMF", "out.pdf", "numora", "done"};
    EXPECT_EQ(namesBesides(dir, known), std::vector<std::string>{});
    // The window shows what it showed.
    EXPECT_EQ(after, before);
    std::ofstream(dir / "done") << "alive\n";
}

// Starts the child above, which limits its own memory, and sees it end of itself, whole.
TEST(PicturesUnderAMemoryLimit, MetaCopyPrintAndAHeldPlotLeaveTheProcessAlive) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer maps its shadow beyond any address-space limit";
#else
    char name[] = "/tmp/numora-memory-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    const fs::path dir(name);
    // The child runs its one test whole, whatever share of the tests this process runs.
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e)
        if (std::strncmp(*e, "GTEST_", 6) != 0 && std::strncmp(*e, childVariable, std::strlen(childVariable)) != 0)
            env.emplace_back(*e);
    env.push_back(std::string(childVariable) + "=" + dir.string());
    std::vector<std::string> args{"/proc/self/exe", "--gtest_filter=PicturesUnderAMemoryLimitChild.*"};
    std::vector<char*> argv, envp;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    const std::string log = (dir.parent_path() / (dir.filename().string() + ".log")).string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ASSERT_EQ(spawned, 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    const std::string output = childFileText(log);
    EXPECT_TRUE(WIFEXITED(status)) << "the child ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0)
                                   << "\n"
                                   << output;
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0) << output;
    EXPECT_EQ(childFileText((dir / "done").string()), "alive\n") << output;
    std::error_code ignored;
    fs::remove_all(dir, ignored);
    fs::remove(log, ignored);
#endif
}
