#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QTest>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "EngineScript.h"
#include "GraphWindowFixture.h"
#include "PictureLines.h"
#include "RecordingContext.h"
#include "engine/core/ErrorMessages.h"
#include "engine/graphics/GraphCommands.h"
#include "engine/graphics/GraphicsModule.h"
#include "engine/graphics/PictureCommands.h"
#include "engine/support/Watchdog.h"
#include "platform/gdi/WmfPlayer.h"
#include "platform/gdi/WmfRecorder.h"
#include "support/FileSizeLimit.h"

namespace fs = std::filesystem;

namespace {

// A directory of its own for each test, removed afterwards.
struct TempDir {
    fs::path path;
    TempDir() {
        char name[] = "/tmp/numora-pictures-XXXXXX";
        path = mkdtemp(name) != nullptr ? fs::path(name) : fs::path();
    }
    ~TempDir() {
        std::error_code ignored;
        if (!path.empty()) fs::remove_all(path, ignored);
    }
    std::string operator/(const std::string& name) const { return (path / name).string(); }
};

void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Runs an outside reader by its full path; its exit status, -1 when it could not run.
int runPictureProgram(const std::vector<std::string>& args, const std::string& output = "") {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!output.empty())
        posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A picture's bytes as the graphics record them: one red line.
std::vector<uint8_t> samplePicture() {
    numora::WmfRecorder rec;
    rec.setMapMode(numora::gdiMapAnisotropic);
    rec.setWindowExt(10000, -10000);
    const int pen = rec.createPen(numora::gdiRgb(255, 0, 0), 1);
    rec.selectObject(pen);
    const numora::GdiPoint line[] = {{100, -100}, {5000, 2000}, {9000, -4000}};
    rec.polyline(line, 3);
    rec.deleteObject(pen);
    return rec.bytes();
}

std::vector<uint8_t> words(std::initializer_list<int> list) {
    std::vector<uint8_t> out;
    for (int w : list) {
        out.push_back(static_cast<uint8_t>(w & 0xFF));
        out.push_back(static_cast<uint8_t>((w >> 8) & 0xFF));
    }
    return out;
}

// Sets XDG_CONFIG_HOME for one test and puts it back afterwards.
struct PictureConfigHome {
    std::string saved;
    bool had = false;
    explicit PictureConfigHome(const std::string& dir) {
        const char* old = std::getenv("XDG_CONFIG_HOME");
        had = old != nullptr;
        if (had) saved = old;
        setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
    }
    ~PictureConfigHome() {
        if (had)
            setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
    }
};

int darkPixels(const QImage& image) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128) ++n;
    return n;
}

// The user a file test acts as: the test's own, or nobody when the test runs as root, who
// may write any file.
struct PlainUser {
    static bool root() { return ::geteuid() == 0; }
    static uid_t uid() { return root() ? 65534 : ::getuid(); }
    static gid_t gid() { return root() ? 65534 : ::getgid(); }
    // Gives path (a link itself, not what it names) to that user.
    static bool own(const fs::path& path) { return !root() || ::lchown(path.c_str(), uid(), gid()) == 0; }
};

// The whole process acts as the plain user while this lives.
struct ActingAsPlainUser {
    const bool switched = PlainUser::root();
    bool ok = true;
    ActingAsPlainUser() {
        if (switched) ok = ::setegid(PlainUser::gid()) == 0 && ::seteuid(PlainUser::uid()) == 0;
    }
    ~ActingAsPlainUser() {
        // Without root again the test's other cases would be run by the wrong user.
        if (switched && (::seteuid(0) != 0 || ::setegid(0) != 0)) std::abort();
    }
};

// The umask in force while this lives.
struct Umask {
    const mode_t old;
    explicit Umask(mode_t mask) : old(::umask(mask)) {}
    ~Umask() { ::umask(old); }
};

std::set<std::string> namesInFolder(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

// A PDF file written whole: its header and, at its end, the trailer's end mark.
bool wholePdf(const std::string& bytes) {
    size_t end = bytes.size();
    while (end > 0 && (bytes[end - 1] == '\n' || bytes[end - 1] == '\r')) --end;
    return bytes.rfind("%PDF-", 0) == 0 && end >= 5 && bytes.compare(end - 5, 5, "%%EOF") == 0;
}

}  // namespace

TEST(PictureFileNames, NamesGetTheDefaultOrAnExtension) {
    struct Case {
        const char* text;
        const char* file;
    } cases[] = {
        {"plot1", "plot1.WMF"},    {"C:\\dir.x\\plot", "C:/dir.x/plot.WMF"},  // the dot lies before the last separator
        {"a.emf", "a.emf"},        {"   ", "NUMOMETA.WMF"},
        {"", "NUMOMETA.WMF"},      {"  \tb", "b.WMF"},
        {"pad.wmf   ", "pad.wmf"},  // a padded row of a string matrix
        {"../up", "../up.WMF"},    {"/tmp/x.y/z", "/tmp/x.y/z.WMF"},
    };
    for (const Case& c : cases) EXPECT_EQ(PictureCommands::fileName(c.text), c.file) << c.text;
}

using PictureCommandsTest = GraphWindowFixture;

TEST_F(PictureCommandsTest, ArgumentErrorsHaveTheirTexts) {
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"_plot(17, 'a', 'b')", "Too many input arguments (max nargin=1) "},
        {"print(1)", "Too many input arguments (max nargin=0) "},
        {"print('x')", "Too many input arguments (max nargin=0) "},
        {"play(5)", "Argument error "},
        {"play([])", "Argument error "},
        {"play('a', 'b')", "Argument error "},
        {"_ginput('x')", "first argument should be scalar"},
        {"_ginput([1 2])", "first argument should be scalar"},
        {"_ginput(1i)", "first argument should be scalar"},
        {"_ginput(1, 2)", "second argument should be string"},
        {"_rct(1, [1 2; 3 4] + 1i)", "Only real arguments are supported"},
        {"_rct(1, ones(2, 3))", "Argument Size Mismatch "},
        {"_rctc(0, ones(2), ones(2) * 1i)", "Only real/complex arguments are supported"},
        {"_rctc(0, ones(2) * 1i, ones(2))", "Only real/complex arguments are supported"},
        {"_rctc(0, ones(2), ones(3))", "Argument Size Mismatch "},
        {"_rctc(0, ones(3, 2), ones(3, 2))", "Argument Size Mismatch "},
    };
    for (const Case& c : cases) {
        const Outcome e = runOne(c.text);
        EXPECT_NE(e.rc, 0) << c.text;
        EXPECT_NE(e.error.find(c.error), std::string::npos) << c.text << ": " << e.error;
    }
}

// meta writes the window's picture to a file that an independent reader converts; play
// shows it (and a second file, one name to a row) over the window's own picture.
TEST_F(PictureCommandsTest, MetaWritesAMetafileThatPlayLoadsBack) {
    TempDir dir;
    ASSERT_FALSE(dir.path.empty());
    EngineScript script;
    int rcMeta = -1, rcCall = -1, rcPlay = -1;
    int32_t win = 0;
    script.steps.push_back([&](EngineHost& h) {
        h.evaluate("plot([1 4 2 8], 'g')");
        rcMeta = h.evaluate("meta " + (dir / "plot1"));
        rcCall = h.evaluate("_plot(17, '" + (dir / "plot2.wmf") + "')");
        h.evaluate("clg");
        rcPlay = h.evaluate("play(['" + (dir / "plot1.WMF") + "'; '" + (dir / "plot2.wmf") + "'])");
        win = windowOf(h);
    });
    script.run();
    ASSERT_EQ(rcMeta, 0);
    ASSERT_EQ(rcCall, 0);
    ASSERT_EQ(rcPlay, 0);
    const std::vector<uint8_t> written = [&] {
        std::ifstream in(dir / "plot1.WMF", std::ios::binary);
        return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }();
    ASSERT_FALSE(written.empty());
    EXPECT_EQ(readText(dir / "plot2.wmf"), std::string(written.begin(), written.end()));

    // The window holds its own (empty) picture and the two played ones, the plot's lines in them.
    ASSERT_NE(window(win), nullptr);
    const auto& pictures = window(win)->data()->pictures();
    ASSERT_EQ(pictures.size(), 3u);
    EXPECT_EQ(pictures[1], written);
    RecordingContext rc;
    ASSERT_TRUE(numora::WmfPlayer::play(pictures[1], rc));
    EXPECT_GT(countColor(shown(win), QColor(0, 255, 0)), 10);

    if (access("/usr/bin/wmf2svg", X_OK) != 0) GTEST_SKIP() << "wmf2svg (libwmf-bin) is not installed";
    ASSERT_EQ(runPictureProgram({"/usr/bin/wmf2svg", "-o", dir / "plot1.svg", dir / "plot1.WMF"}), 0);
    const std::string svg = readText(dir / "plot1.svg");
    EXPECT_NE(svg.find("<svg"), std::string::npos);
    EXPECT_NE(svg.find("polyline"), std::string::npos);
    EXPECT_NE(svg.find("stroke:lime"), std::string::npos) << "the green series";
}

// meta and play take a file word whole, however long, and add ".WMF" only to a last
// component without a dot: each writes or reads exactly the file named.
TEST_F(PictureCommandsTest, MetaAndPlayUseExactlyTheNamedFile) {
    TempDir dir;
    ASSERT_FALSE(dir.path.empty());
    const std::string longFolder = "v1.2/" + std::string(120, 'p') + ".d";
    fs::create_directories(dir.path / longFolder);
    struct Case {
        std::string word, file;
    };
    const std::vector<Case> cases = {
        {longFolder + "/pic", longFolder + "/pic.WMF"},
        {longFolder + "/pic.v2", longFolder + "/pic.v2"},
        {"v1.2/shot", "v1.2/shot.WMF"},
    };
    std::vector<int> rcMeta, rcPlay;
    std::vector<std::set<std::string>> made;
    std::vector<int32_t> windows;
    auto files = [&] {
        std::set<std::string> out;
        for (const auto& e : fs::recursive_directory_iterator(dir.path))
            if (e.is_regular_file()) out.insert(fs::relative(e.path(), dir.path).string());
        return out;
    };
    EngineScript script;
    script.steps.push_back([&](EngineHost& h) {
        h.evaluate("plot([1 4 2 8], 'g')");
        for (const Case& c : cases) {
            const std::set<std::string> before = files();
            rcMeta.push_back(h.evaluate("meta " + (dir / c.word)));
            std::set<std::string> added;
            for (const std::string& f : files())
                if (before.count(f) == 0) added.insert(f);
            made.push_back(added);
        }
        h.evaluate("clg");
        rcPlay.push_back(h.evaluate("play('" + (dir / cases[0].word) + "')"));
        windows.push_back(windowOf(h));
    });
    script.run();
    for (size_t k = 0; k < cases.size(); ++k) {
        EXPECT_EQ(rcMeta[k], 0) << cases[k].word;
        EXPECT_EQ(made[k], std::set<std::string>{cases[k].file}) << cases[k].word;
    }
    ASSERT_EQ(rcPlay.size(), 1u);
    EXPECT_EQ(rcPlay[0], 0);
    ASSERT_NE(window(windows[0]), nullptr);
    const auto& pictures = window(windows[0])->data()->pictures();
    ASSERT_EQ(pictures.size(), 2u);
    const std::string written = readText(dir / cases[0].file);
    ASSERT_FALSE(written.empty());
    EXPECT_TRUE(std::string(pictures[1].begin(), pictures[1].end()) == written) << "play showed another file";
}

// Files that are not whole metafiles are passed over; the good file among them is shown.
TEST_F(PictureCommandsTest, PlayRefusesDamagedFiles) {
    TempDir dir;
    const std::vector<uint8_t> good = samplePicture();
    auto cut = [&](size_t n) { return std::vector<uint8_t>(good.begin(), good.begin() + static_cast<long>(n)); };
    auto patched = [&](size_t at, std::initializer_list<int> list) {
        std::vector<uint8_t> b = good;
        const std::vector<uint8_t> w = words(list);
        std::copy(w.begin(), w.end(), b.begin() + static_cast<long>(at));
        return b;
    };
    std::vector<uint8_t> text(100, 'x');
    std::vector<uint8_t> lines = good;
    lines.insert(lines.end() - 6, {4, 0, 0, 0, 0x25, 0x03, 0x7F, 0x7F});  // a polyline of 32639 points in 4 words
    const std::vector<std::vector<uint8_t>> damaged = {
        {},                             // empty
        text,                           // not a metafile
        cut(10),                        // half a header
        cut(18),                        // a header and nothing more
        cut(good.size() - 6),           // no end record
        cut(good.size() - 1),           // the end record cut
        patched(0, {7}),                // unknown file type
        patched(2, {12}),               // wrong header size
        patched(4, {0x0200}),           // unknown version
        patched(18, {0, 0}),            // a record of no words
        patched(18, {0xFFFF, 0x7FFF}),  // a record longer than the file
        patched(18, {2, 0}),            // a record shorter than its own head
        lines,                          // points past the record
        words({0xCDD7, 0x9AC6, 0, 0}),  // the placeable key alone
    };
    // The names, one to a row, built a row at a time (a line holds at most 511 characters).
    std::vector<std::string> rows;
    for (size_t k = 0; k < damaged.size(); ++k) {
        const std::string name = std::string("d") + char('0' + k / 10) + char('0' + k % 10) + ".wmf";
        writeBytes(dir / name, damaged[k]);
        rows.push_back((rows.empty() ? "n = '" : "n = [n; '") + (dir / name) + (rows.empty() ? "'" : "']"));
        if (k == 3) rows.push_back("n = [n; '" + (dir / "ok0.wmf") + "']");
    }
    writeBytes(dir / "ok0.wmf", good);
    EngineScript script;
    int rc = -1;
    int32_t win = 0;
    script.steps.push_back([&](EngineHost& h) {
        h.evaluate("plot([1 2 3])");
        for (const std::string& row : rows) h.evaluate(row);
        rc = h.evaluate("play(n)");
        win = windowOf(h);
    });
    script.run();
    ASSERT_EQ(rc, 0);
    ASSERT_NE(window(win), nullptr);
    // The window's own (empty) picture and the good file's.
    const auto& pictures = window(win)->data()->pictures();
    ASSERT_EQ(pictures.size(), 2u);
    EXPECT_EQ(pictures[1], good);
    EXPECT_GT(countColor(shown(win), QColor(255, 0, 0)), 10);
}

TEST_F(PictureCommandsTest, PlayOfAMissingFileShowsOnlyTheWindowsOwnPicture) {
    TempDir dir;
    EngineScript script;
    int rc = -1;
    int32_t win = 0;
    script.steps.push_back([&](EngineHost& h) {
        h.evaluate("plot([1 2 3])");
        rc = h.evaluate("play('" + (dir / "missing") + "')");
        win = windowOf(h);
    });
    script.run();
    ASSERT_EQ(rc, 0);
    ASSERT_NE(window(win), nullptr);
    EXPECT_EQ(window(win)->data()->pictures().size(), 1u);
}

// meta and play never wait on a FIFO under a metafile's name: meta writes nothing there,
// play passes the name over. Should either wait all the same, the watchdog opens the
// FIFO's other end, which ends the wait, and the test fails.
TEST_F(PictureCommandsTest, MetaAndPlayNeverWaitOnAFifo) {
    TempDir dir;
    const std::string fifo = dir / "pipe.WMF";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EngineScript script;
    int32_t win = 0;
    script.steps.push_back([&](EngineHost& h) {
        h.evaluate("plot([1 2 3])");
        h.evaluate("meta " + (dir / "pipe"));
        h.evaluate("play('" + fifo + "')");
        win = windowOf(h);
    });
    bool waited = false;
    Watchdog::run(
        std::chrono::seconds(10),
        [&] {
            script.run();
            return 0;
        },
        [&fifo] {
            const int fd = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK);
            return std::function<void()>([fd] {
                if (fd >= 0) ::close(fd);
            });
        },
        &waited);
    EXPECT_FALSE(waited);
    ASSERT_NE(window(win), nullptr);
    EXPECT_EQ(window(win)->data()->pictures().size(), 1u);
}

// print goes to the printer the user-wide profile names; a port ending in .pdf is a file.
TEST_F(PictureCommandsTest, PrintWritesThePictureToAPdfFile) {
    TempDir dir;
    fs::create_directories(dir.path / "numora");
    const std::string pdf = dir / "out.pdf";
    {
        std::ofstream ini(dir / "numora/profile.ini");
        ini << "[windows]\r\ndevice=PDF,pdf," << pdf << "\r\n";
    }
    PictureConfigHome home(dir.path.string());
    EngineScript script;
    int rc = -1;
    script.steps.push_back([&](EngineHost& h) {
        h.evaluate("plot([1 4 2 8])");
        rc = h.evaluate("print");
    });
    script.run();
    ASSERT_EQ(rc, 0);
    ASSERT_TRUE(fs::exists(pdf));
    if (access("/usr/bin/pdfinfo", X_OK) != 0 || access("/usr/bin/pdftoppm", X_OK) != 0)
        GTEST_SKIP() << "pdfinfo/pdftoppm (poppler-utils) are not installed";
    ASSERT_EQ(runPictureProgram({"/usr/bin/pdfinfo", pdf}, dir / "info.txt"), 0);
    const std::string info = readText(dir / "info.txt");
    const size_t pages = info.find("Pages:");
    ASSERT_NE(pages, std::string::npos) << info;
    EXPECT_EQ(std::atoi(info.c_str() + pages + 6), 1) << info;
    ASSERT_EQ(runPictureProgram({"/usr/bin/pdftoppm", "-png", "-r", "30", "-singlefile", pdf, dir / "page"}), 0);
    QImage page(QString::fromStdString(dir / "page.png"));
    ASSERT_FALSE(page.isNull());
    EXPECT_GT(darkPixels(page), 50) << "the frame and its labels are on the page";
}

TEST_F(PictureCommandsTest, PrintWithoutAPrinterDoesNothing) {
    TempDir dir;
    PictureConfigHome home(dir.path.string());
    EngineScript script;
    int rc = -1;
    script.steps.push_back([&](EngineHost& h) {
        h.evaluate("plot([1 2])");
        rc = h.evaluate("print");
    });
    script.run();
    EXPECT_EQ(rc, 0);
}

// save, meta and print (into a PDF) replace their file through a temporary renamed over
// it. Each is written whole or not at all (a disk that fills up, or a file-size limit, keeps
// the old file and the process), only when the user may write it (a rename needs only the
// folder), in place when the folder takes no new file or the rename would change the file's
// owner or split it from its other names, through a link (which stays a link), never over a
// FIFO, and under a name as long as a name may be. A new file's mode is what the umask leaves
// of 0666. meta and print fail silently by design; save says why.
TEST_F(PictureCommandsTest, SaveMetaAndPrintReplaceWhatTheUserMayWriteAndOnlyWhole) {
    TempDir dir;
    ASSERT_FALSE(dir.path.empty());
    ASSERT_EQ(::chmod(dir.path.c_str(), 0755), 0);  // the plain user reaches into it
    fs::create_directories(dir.path / "numora");
    PictureConfigHome home(dir.path.string());
    const std::string oldBytes = "the user's old file\n";
    const std::string longName(251, 'n');  // 255 characters with the extension
    auto oldFile = [&](const fs::path& file, mode_t mode) {
        std::ofstream(file, std::ios::binary) << oldBytes;
        return ::chmod(file.c_str(), mode) == 0;
    };
    struct Command {
        const char* ext;
        std::function<std::string(const std::string& file)> text;
    };
    const Command commands[] = {
        {".mat", [](const std::string& file) { return "save " + file + " x"; }},
        {".wmf", [](const std::string& file) { return "meta " + file; }},
        {".pdf", [](const std::string&) { return std::string("print"); }},
    };
    struct Row {
        const char* what;
        std::string name;     // the file the command names, without the extension
        std::string checked;  // the file that gets what is written
        bool asPlainUser, fullDisk, onlyAsRoot, written;
        int saveError;
        // Makes the situation in a fresh folder; named and made carry the extension.
        std::function<bool(const fs::path& folder, const fs::path& named, const std::string& made)> setUp;
        mode_t mask = 022;  // the umask
    };
    const uid_t daemon = 1;
    const Row rows[] = {
        {"a full disk (a file-size limit)", "full", "full", false, true, false, false, errorFileReadWrite,
         [&](const fs::path&, const fs::path& named, const std::string&) { return oldFile(named, 0640); }},
        {"the user's own read-only file in the user's folder", "ro", "ro", true, false, false, false, errorOpenFile,
         [&](const fs::path& folder, const fs::path& named, const std::string&) {
             return oldFile(named, 0444) && PlainUser::own(named) && PlainUser::own(folder);
         }},
        {"the user's file in a folder that takes no new file", "fixed", "fixed", true, false, false, true, 0,
         [&](const fs::path& folder, const fs::path& named, const std::string&) {
             return oldFile(named, 0644) && PlainUser::own(named) && ::chmod(folder.c_str(), 0555) == 0;
         }},
        {"another user's writable file in a sticky folder", "shared", "shared", true, false, true, true, 0,
         [&](const fs::path& folder, const fs::path& named, const std::string&) {
             return oldFile(named, 0666) && ::chmod(folder.c_str(), 01777) == 0;
         }},
        {"another user's writable file in a shared folder", "shared", "shared", true, false, true, true, 0,
         [&](const fs::path& folder, const fs::path& named, const std::string&) {
             return oldFile(named, 0666) && ::chown(named.c_str(), daemon, daemon) == 0 &&
                    ::chmod(folder.c_str(), 0777) == 0;
         }},
        {"a group's file written by a member", "group", "group", true, false, true, true, 0,
         [&](const fs::path& folder, const fs::path& named, const std::string&) {
             return oldFile(named, 0664) && ::chown(named.c_str(), daemon, PlainUser::gid()) == 0 &&
                    ::chmod(folder.c_str(), 0777) == 0;
         }},
        {"a file of two names", "two", "two", false, false, false, true, 0,
         [&](const fs::path& folder, const fs::path& named, const std::string&) {
             if (!oldFile(named, 0640)) return false;
             fs::create_hard_link(named, folder / "other");
             return true;
         }},
        {"a FIFO", "pipe", "pipe", false, false, false, false, errorOpenFile,
         [&](const fs::path&, const fs::path& named, const std::string&) {
             return ::mkfifo(named.c_str(), 0640) == 0;
         }},
        {"a link to a file", "link", "made", false, false, false, true, 0,
         [&](const fs::path& folder, const fs::path& named, const std::string& made) {
             fs::create_symlink(made, named);
             return oldFile(folder / made, 0640);
         }},
        {"a link to a missing file", "link", "made", false, false, false, true, 0,
         [&](const fs::path&, const fs::path& named, const std::string& made) {
             fs::create_symlink(made, named);
             return true;
         }},
        {"a file of a 255-character name", longName, longName, false, false, false, true, 0,
         [&](const fs::path&, const fs::path& named, const std::string&) { return oldFile(named, 0640); }},
        {"a new file of a 255-character name", longName, longName, false, false, false, true, 0,
         [&](const fs::path&, const fs::path&, const std::string&) { return true; }},
        {"a new file under umask 077", "private", "private", false, false, false, true, 0,
         [&](const fs::path&, const fs::path&, const std::string&) { return true; }, 077},
    };
    std::vector<fs::path> folders;
    EngineScript script;
    script.steps.push_back([&](EngineHost& h) {
        auto printInto = [&](const std::string& pdf) {
            std::ofstream(dir / "numora/profile.ini", std::ios::trunc)
                << "[windows]\r\ndevice=PDF,pdf," << pdf << "\r\n";
        };
        ASSERT_EQ(h.evaluate("x = rand(40); fill3d(x)"), 0) << h.errorText();
        // What each command writes where nothing stands in its way.
        std::vector<std::string> references;
        for (const Command& c : commands) {
            const std::string file = dir / (std::string("reference") + c.ext);
            printInto(file);
            ASSERT_EQ(h.evaluate(c.text(file)), 0) << h.errorText();
            references.push_back(readText(file));
            ASSERT_GT(references.back().size(), 8192u) << c.ext << ": larger than the full disk takes";
        }
        for (const Row& row : rows) {
            if (row.onlyAsRoot && !PlainUser::root()) continue;  // needs another user's file
            for (size_t k = 0; k < std::size(commands); ++k) {
                const Command& c = commands[k];
                SCOPED_TRACE(std::string(row.what) + ", " + c.ext);
                const fs::path folder = dir.path / ("f" + std::to_string(folders.size()));
                folders.push_back(folder);
                fs::create_directory(folder);
                const fs::path named = folder / (row.name + c.ext), checked = folder / (row.checked + c.ext);
                ASSERT_TRUE(row.setUp(folder, named, row.checked + c.ext));
                struct stat was {};
                const bool existed = ::stat(checked.c_str(), &was) == 0;
                const std::set<std::string> before = namesInFolder(folder);
                printInto(named.string());
                h.clearError();
                int rc = -1;
                FileSizeLimit::takeSignals();
                {
                    Umask mask(row.mask);
                    std::optional<FileSizeLimit> full;
                    if (row.fullDisk) full.emplace(8192);
                    std::optional<ActingAsPlainUser> user;
                    if (row.asPlainUser) user.emplace();
                    ASSERT_TRUE((!full || full->ok()) && (!user || user->ok));
                    rc = h.evaluate(c.text(named.string()));
                }
                EXPECT_EQ(rc, k == 0 ? row.saveError : 0) << h.errorText();
                EXPECT_EQ(FileSizeLimit::takeSignals(), 0);
                const bool fifo = existed && S_ISFIFO(was.st_mode);
                const std::string now = fifo ? oldBytes : readText(checked);  // a FIFO is never read
                if (!row.written) {
                    EXPECT_TRUE(now == oldBytes) << now.size() << " bytes";
                } else if (k == 2) {
                    EXPECT_TRUE(wholePdf(now) && now.size() == references[k].size()) << now.size();
                } else {
                    EXPECT_TRUE(now == references[k]) << now.size() << " bytes against " << references[k].size();
                }
                // The file stays what it was but for its contents (kind, permissions, owner, group,
                // other names), and no temporary is left beside it.
                struct stat is {};
                ASSERT_EQ(::stat(checked.c_str(), &is), 0);
                EXPECT_EQ(is.st_mode, existed ? was.st_mode : S_IFREG | (0666 & ~row.mask));
                if (existed) {
                    EXPECT_EQ(is.st_uid, was.st_uid);
                    EXPECT_EQ(is.st_gid, was.st_gid);
                    EXPECT_EQ(is.st_nlink, was.st_nlink);
                }
                std::set<std::string> expected = before;
                if (row.written) expected.insert(checked.filename().string());
                EXPECT_EQ(namesInFolder(folder), expected);
                if (named != checked) {
                    EXPECT_TRUE(fs::is_symlink(named));
                }
            }
        }
    });
    script.run();
    for (const fs::path& folder : folders) ::chmod(folder.c_str(), 0755);  // so it can be removed
}

// _ginput waits in the graph window: the real widget gets a click and a key.
TEST_F(PictureCommandsTest, InputTakesClicksAndKeysFromTheWindow) {
    EngineScript script;
    std::atomic<int32_t> win{0};
    std::vector<double> fractions, world;
    int rc1 = -1, rc2 = -1;
    script.steps.push_back([&](EngineHost& h) {
        h.evaluate("plot([0 10], [0 10])");
        win = windowOf(h);
        rc1 = h.evaluate("g = _ginput(2, 'sc')");
        fractions = h.elementsOf(h.record("g"));
        rc2 = h.evaluate("w = _ginput(2)");
        world = h.elementsOf(h.record("w"));
    });
    script.start();
    auto waiting = [&] {
        GraphWindow* w = win != 0 ? window(win) : nullptr;
        return w != nullptr && w->data()->inputPending();
    };
    qttest::pumpUntil(waiting);
    QWidget* surface = window(win)->viewport();
    const int width = surface->width(), height = surface->height();
    QTest::mouseClick(surface, Qt::LeftButton, Qt::NoModifier, QPoint(width / 4, height / 4));
    qttest::pumpUntil(waiting);
    QTest::mouseMove(surface, QPoint(width / 2, height / 2));
    QTest::keyClick(surface, 'k');
    qttest::pumpUntil(waiting);
    QTest::mouseClick(surface, Qt::RightButton, Qt::NoModifier, QPoint(width * 3 / 10, height * 7 / 10));
    qttest::pumpUntil(waiting);
    QTest::mouseClick(surface, Qt::LeftButton, Qt::NoModifier, QPoint(width * 7 / 10, height * 3 / 10));
    script.finish();
    ASSERT_EQ(rc1, 0);
    ASSERT_EQ(rc2, 0);
    ASSERT_EQ(fractions.size(), 6u);
    EXPECT_NEAR(fractions[0], 0.25, 0.01);
    EXPECT_NEAR(fractions[1], 0.75, 0.01);
    EXPECT_EQ(fractions[2], 1);
    EXPECT_EQ(fractions[5], 'k');
    ASSERT_EQ(world.size(), 6u);
    EXPECT_EQ(world[2], 2);
    EXPECT_EQ(world[5], 1);
    // In world units, inside the plotted range: the second point right of and above the first.
    for (int i : {0, 1, 3, 4}) {
        EXPECT_GT(world[i], 0);
        EXPECT_LT(world[i], 10);
    }
    EXPECT_LT(world[0], world[3]);
    EXPECT_LT(world[1], world[4]);
}

TEST_F(PictureCommandsTest, InputWithoutAWindowAnswersZeros) {
    struct Case {
        const char* text;
        int cols;
    } cases[] = {{"g = _ginput", 1}, {"g = _ginput(3)", 3}, {"g = _ginput(-4, 'sc')", 1}, {"g = _ginput(NaN)", 1}};
    for (const Case& c : cases) {
        EngineScript script;
        int rc = -1;
        QalixValueRecord rec{};
        std::vector<double> g;
        script.steps.push_back([&](EngineHost& h) {
            rc = h.evaluate(c.text);
            rec = h.record("g");
            g = h.elementsOf(rec);
        });
        script.run();
        ASSERT_EQ(rc, 0) << c.text;
        EXPECT_EQ(rec.rows, 3) << c.text;
        EXPECT_EQ(rec.cols, c.cols) << c.text;
        for (double v : g) EXPECT_EQ(v, 0) << c.text;
    }
}

// A file name with characters above 127 (typed in UTF-8, or one byte each) is written under
// exactly its bytes, through meta and through the command's number alike; a title with
// them draws the characters the font has around them.
TEST_F(PictureCommandsTest, NamesAndTitlesKeepCharactersAbove127) {
    TempDir dir;
    ASSERT_FALSE(dir.path.empty());
    const std::string utf8 = "\xC3\xA4\xC3\xB6\xC3\xBC", latin1 = "\xE4\xF6\xFC";
    struct Case {
        std::string text, file;
    };
    const std::vector<Case> cases = {
        {"meta " + (dir / utf8) + ".wmf", utf8 + ".wmf"},
        {"meta " + (dir / ("x" + latin1)), "x" + latin1 + ".WMF"},
        {"_plot(17, '" + (dir / ("p" + utf8)) + "')", "p" + utf8 + ".WMF"},
    };
    std::vector<int> rc;
    std::vector<std::set<std::string>> made;
    int titled = -1, plain = -1, titleRc = -1;
    auto files = [&] {
        std::set<std::string> out;
        for (const auto& e : fs::directory_iterator(dir.path)) out.insert(e.path().filename().string());
        return out;
    };
    EngineScript script;
    script.steps.push_back([&](EngineHost& h) {
        h.evaluate("plot([1 4 2 8])");
        for (const Case& c : cases) {
            const std::set<std::string> before = files();
            rc.push_back(h.evaluate(c.text));
            std::set<std::string> added;
            for (const std::string& f : files())
                if (before.count(f) == 0) added.insert(f);
            made.push_back(added);
        }
        {
            OpRecorder rec(h.engine());
            h.evaluate("title('AB')");
            plain = rec.draws();
        }
        OpRecorder rec(h.engine());
        titleRc = h.evaluate("title('A" + utf8 + "B" + latin1 + "')");
        titled = rec.draws();
    });
    script.run();
    for (size_t k = 0; k < cases.size(); ++k) {
        EXPECT_EQ(rc[k], 0) << cases[k].text;
        EXPECT_EQ(made[k], std::set<std::string>{cases[k].file}) << cases[k].text;
    }
    EXPECT_EQ(titleRc, 0);
    EXPECT_GT(plain, 0);
    EXPECT_EQ(titled, plain) << "the title draws A and B, and nothing for the characters the font lacks";
}
