/*
 * Exercises WaveModel reading and writing waveform documents and the waveform library on real
 * files in a temporary folder, with a test engine. SetUp connects the engine and points the
 * library directory at that folder, so every library call finds or creates waveform.wlb there.
 * Reads are checked against known fixture contents, and writes against byte-for-byte copies of the
 * fixtures. Refused reads and failed writes are checked against one rule: the model, or the file
 * already on disk, stays as it was. Links, FIFOs and a link planted at the temporary file's name
 * test how files get replaced.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "WaveTestSupport.h"
#include "waveform/ArchiveReader.h"
#include "waveform/QalixSession.h"
#include "waveform/Setup.h"
#include "waveform/WaveErrors.h"
#include "waveform/WaveModel.h"

using namespace wavetest;

namespace {

// Same little-endian encoding, used to patch versions, counts and lengths into fixture bytes.
std::string i32(std::int32_t v) {
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i) s[i] = static_cast<char>((static_cast<std::uint32_t>(v) >> (8 * i)) & 0xFF);
    return s;
}

class WaveFiles : public TempDir {
protected:
    // The engine is connected and the library directory set before any test body runs, so no
    // library outside the temporary folder is ever touched.
    void SetUp() override {
        TempDir::SetUp();
        model.connectEngine(engine.handle(), QalixSession::defaultProgramFiles());
        model.setLibraryDirectory(dir_.string());
    }
    std::string path(const char* name) const { return (dir_ / name).string(); }
    TestEngine engine;
    WaveModel model;
};

// Both documents and the library fixture carry this same alpha, so one check serves them all.
void expectAlpha(const Waveform& w) {
    EXPECT_EQ(w.name(), "alpha");
    ASSERT_EQ(w.sampleCount(), 8);
    const double expected[] = {0.0, 0.5, 1.0, 0.5, 0.0, -0.5, -1.0, -0.5};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(w.samples()->at(i), expected[i]) << i;
    EXPECT_EQ(w.expression(), "sin(2*pi*t)");
    EXPECT_TRUE(w.hasEquation());
    auto v = w.viewRange();
    EXPECT_EQ(v.first, 0);
    EXPECT_EQ(v.last, 7);
    EXPECT_EQ(v.top, 1.0);
    EXPECT_EQ(v.bottom, -1.0);
    std::int32_t x, y;
    ASSERT_TRUE(w.screenPoint(7, x, y));  // 16-bit points are sign-extended
    EXPECT_EQ(x, 699);
    EXPECT_EQ(y, -32768);
    ASSERT_TRUE(w.screenPoint(5, x, y));
    EXPECT_EQ(y, -3);
    EXPECT_EQ(w.screenPointCount(), 8);
    // The point list has room for 10 although it holds 8 points.
    EXPECT_EQ(w.screenPoints()->capacity(), 10);
    std::int32_t first, last;
    double v1, v2;
    w.selectionSamples(first, last, v1, v2);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(last, 5);
    EXPECT_EQ(v1, 0.75);
    EXPECT_EQ(v2, -0.25);
    EXPECT_EQ(w.cursorY(), 250);
    EXPECT_EQ(w.sampleRate(), 12.5);
    EXPECT_TRUE(w.isPowerOfTwo());
    // A waveform just read counts as unchanged.
    EXPECT_FALSE(w.changed());
}

}  // namespace

// readWfm overwrites list with the document's view list, here "alpha". The fileValues numbers must
// come back in their places for writeWfm to reproduce the fixture exactly. After a successful
// write, fileName follows the new path.
TEST_F(WaveFiles, DocumentFixtureReadsAndWritesBackByteForByte) {
    std::string list = "unchanged";
    ASSERT_EQ(model.readWfm("fixtures/alpha_beta.wfm", list), WaveFileOk);
    EXPECT_EQ(list, "alpha");
    ASSERT_EQ(model.waveformCount(), 2);
    expectAlpha(*model.waveforms().at(0));
    const Waveform& beta = *model.waveforms().at(1);
    EXPECT_EQ(beta.name(), "beta");
    EXPECT_EQ(beta.sampleCount(), 0);
    EXPECT_EQ(beta.kind, Waveform::Amplitude);
    EXPECT_FALSE(beta.isPowerOfTwo());
    EXPECT_EQ(model.settings()->numDataPts(), 8);
    EXPECT_EQ(model.settings()->frequency(), 100.0);
    EXPECT_EQ(model.fileName(), "fixtures/alpha_beta.wfm");
    EXPECT_FALSE(model.modified());
    const auto& fv = model.fileValues();
    EXPECT_EQ(fv.doubles[3], 1.5);
    EXPECT_EQ(fv.doubles[4], 2.5);
    EXPECT_EQ(fv.ints[0], 3);
    EXPECT_EQ(fv.ints[3], 6);
    EXPECT_EQ(fv.bytes[0], 7);
    EXPECT_EQ(fv.bytes[1], 8);
    EXPECT_EQ(fv.doubles[0], 9.5);
    EXPECT_EQ(fv.doubles[2], 11.5);

    ASSERT_EQ(model.writeWfm(path("out.wfm"), model.equationViewList()), WaveFileOk);
    EXPECT_EQ(readFile(path("out.wfm")), fixture("alpha_beta.wfm"));
    EXPECT_EQ(model.fileName(), path("out.wfm"));
}

TEST_F(WaveFiles, VersionTwoDocumentOfRevisionZero) {
    // Set beforehand so the read can be seen to leave them alone.
    model.settings()->MentalMode = 0;
    model.settings()->OverflowControl = 2;
    std::string list = "x";
    ASSERT_EQ(model.readWfm("fixtures/v2_rev0.wfm", list), WaveFileOk);
    EXPECT_EQ(list, "");
    EXPECT_EQ(model.settings()->MentalMode, 0);  // not in the file
    EXPECT_EQ(model.settings()->OverflowControl, 2);
    EXPECT_EQ(model.settings()->numDataPts(), 16);
    EXPECT_EQ(model.settings()->startTime(), 0.25);
    EXPECT_EQ(model.settings()->frequency(), 50.0);
    EXPECT_EQ(model.fileValues().doubles[3], 1.5);  // file values from offset 44
    EXPECT_EQ(model.fileValues().doubles[2], 11.5);
    ASSERT_EQ(model.waveformCount(), 2);
    expectAlpha(*model.waveforms().at(0));
    EXPECT_EQ(model.waveforms().at(1)->expression(), "");

    // Written back as version 3, it reads as the same document.
    ASSERT_EQ(model.writeWfm(path("v3.wfm"), ""), WaveFileOk);
    // A fresh model and engine read the rewritten file, so nothing carries over from the first
    // read.
    TestEngine againEngine;
    WaveModel again;
    again.connectEngine(againEngine.handle(), "");
    ASSERT_EQ(again.readWfm(path("v3.wfm"), list), WaveFileOk);
    ASSERT_EQ(again.waveformCount(), 2);
    expectAlpha(*again.waveforms().at(0));
}

// Each refused file must leave the same waveform object first, with the same settings and file
// name. So readWfm checks the whole file before replacing anything. Versions 1 and 4 are refused,
// as are cuts in the header, the collection or the trailer.
TEST_F(WaveFiles, RefusedDocumentsChangeNothing) {
    std::string list;
    ASSERT_EQ(model.readWfm("fixtures/alpha_beta.wfm", list), WaveFileOk);
    const Waveform* before = model.waveforms().at(0);
    std::string good = fixture("alpha_beta.wfm");
    struct Case {
        const char* what;
        std::string bytes;
        std::int32_t code;
    } cases[] = {
        {"version 4", i32(4) + good.substr(4), WaveFileInvalid},
        {"version 1", i32(1) + good.substr(4), WaveFileInvalid},
        {"header cut short", good.substr(0, 30), WaveFileInvalid},
        {"collection cut short", good.substr(0, 400), WaveFileInvalid},
        {"trailer cut short", good.substr(0, good.size() - 2), WaveFileInvalid},
        {"empty file", "", WaveFileInvalid},
    };
    for (const Case& c : cases) {
        writeFile(path("bad.wfm"), c.bytes);
        list = "kept";
        EXPECT_EQ(model.readWfm(path("bad.wfm"), list), c.code) << c.what;
        EXPECT_EQ(model.waveformCount(), 2) << c.what;
        EXPECT_EQ(model.waveforms().at(0), before) << c.what;
        EXPECT_EQ(model.settings()->numDataPts(), 8) << c.what;
        EXPECT_EQ(model.fileName(), "fixtures/alpha_beta.wfm") << c.what;
    }
    // An empty name gives WaveFileNoName. A missing file or a directory gives WaveFileInvalid.
    EXPECT_EQ(model.readWfm("", list), WaveFileNoName);
    EXPECT_EQ(model.readWfm(path("missing.wfm"), list), WaveFileInvalid);
    EXPECT_EQ(model.readWfm(dir_.string(), list), WaveFileInvalid);
}

TEST_F(WaveFiles, DocumentWithoutCollectionStillAppliesItsSettings) {
    std::string good = fixture("alpha_beta.wfm");
    // The header up to the flag, a zero flag, then the trailer with its view list.
    std::string bytes = good.substr(0, 116) + i32(0) + i32(0) + i32(0) + i32(3) + std::string("ab\0", 3) + i32(0);
    // Offset 40 holds numDataPts. Reading 512 back shows the settings apply even without a
    // collection.
    bytes.replace(40, 4, i32(512));
    writeFile(path("flag0.wfm"), bytes);
    // This waveform must be gone afterwards: a document with no collection still replaces the
    // model's waveforms, leaving none.
    model.newWaveform();
    std::string list;
    ASSERT_EQ(model.readWfm(path("flag0.wfm"), list), WaveFileOk);
    EXPECT_EQ(model.waveformCount(), 0);
    EXPECT_EQ(list, "ab");
    EXPECT_EQ(model.settings()->numDataPts(), 512);
}

TEST_F(WaveFiles, FailedWritesAreReportedAndKeepThePreviousFile) {
    model.newWaveform()->resetSamples();
    EXPECT_EQ(model.writeWfm("", ""), WaveFileNoName);
    EXPECT_EQ(model.writeWfm(path("no/such/dir.wfm"), ""), WaveFileInvalid);
    std::filesystem::create_directory(dir_ / "taken.wfm");
    EXPECT_EQ(model.writeWfm(path("taken.wfm"), ""), WaveFileInvalid);

    // A write cut short by the file-size limit leaves the previous file whole.
    writeFile(path("keep.wfm"), "previous contents");
    const std::string target = path("keep.wfm");
    GTEST_FLAG_SET(death_test_style, "fast");
    // The child process alone gets the 64-byte file-size limit. Ignoring SIGXFSZ makes going over
    // the limit a write error instead of a kill. Exit code 0 reports that writeWfm returned
    // WaveFileInvalid and keep.wfm still holds its old text.
    EXPECT_EXIT(
        {
            signal(SIGXFSZ, SIG_IGN);
            struct rlimit lim {};
            lim.rlim_cur = lim.rlim_max = 64;
            setrlimit(RLIMIT_FSIZE, &lim);
            std::int32_t code = model.writeWfm(target, "");
            _exit(code == WaveFileInvalid && readFile(target) == "previous contents" ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    // The two entries are keep.wfm and the taken.wfm folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), {}), 2);  // no temporary left
}

// A document or the library kept as a link into another folder is written through the link,
// which stays a link, the file it names getting what a plain file gets; a FIFO in its place
// is refused and stays.
TEST_F(WaveFiles, ALinkIsWrittenThroughAndAFifoIsRefused) {
    model.newWaveform()->resetSamples();
    std::filesystem::copy_file("fixtures/alpha_beta.wlb", dir_ / "waveform.wlb");
    int count = -1;
    // The library is loaded first, so writeLibrary has its two entries to write.
    ASSERT_EQ(model.libraryNames(count).size(), 2u);
    // Both writers must follow the same rules; they differ only in the code for a refused target.
    const struct {
        const char* what;
        std::function<std::int32_t(const std::string& path)> write;
        std::int32_t refused;
    } writers[] = {
        {"a document", [&](const std::string& p) { return model.writeWfm(p, ""); }, WaveFileInvalid},
        {"the library", [&](const std::string& p) { return model.writeLibrary(model.library(), p); },
         WaveLibrarySaveFailed},
    };
    std::filesystem::create_directory(dir_ / "real");
    for (const auto& writer : writers) {
        SCOPED_TRACE(writer.what);
        // The plain write gives the reference bytes that a write through the link must put into
        // real/doc.
        ASSERT_EQ(writer.write(path("plain")), WaveOk);
        writeFile(dir_ / "real" / "doc", "OLD");
        // The target is relative, so it resolves from the link's own folder.
        std::filesystem::create_symlink("real/doc", dir_ / "link");
        ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0600), 0);
        EXPECT_EQ(writer.write(path("link")), WaveOk);
        EXPECT_TRUE(std::filesystem::is_symlink(dir_ / "link"));
        EXPECT_EQ(readFile(dir_ / "real" / "doc"), readFile(dir_ / "plain"));
        EXPECT_EQ(writer.write(path("fifo")), writer.refused);
        EXPECT_TRUE(std::filesystem::is_fifo(dir_ / "fifo"));
        // Nothing but the files made here, and no temporary.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), {}), 5);
        // real holds only doc, so nothing was written beside the link's target. The five entries
        // above are waveform.wlb, real, plain, link and fifo.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_ / "real"), {}), 1);
        // Removed so the next round can make them again; real/doc is simply overwritten.
        for (const char* made : {"plain", "link", "fifo"}) std::filesystem::remove(dir_ / made);
    }
}

TEST_F(WaveFiles, LibraryFixtureLoadsSortedAndWritesBackByteForByte) {
    std::filesystem::copy_file("fixtures/alpha_beta.wlb", dir_ / "waveform.wlb");
    int count = -1;
    // libraryNames loads waveform.wlb, reports the entry count through count and returns the names
    // in order. libraryPick indexes that order, and an index equal to the count gives
    // WaveLibraryNotFound.
    auto names = model.libraryNames(count);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(names, (std::vector<std::string>{"alpha", "beta"}));
    expectAlpha(*model.library().at(0));
    ASSERT_EQ(model.writeLibrary(model.library(), path("copy.wlb")), WaveOk);
    EXPECT_EQ(readFile(path("copy.wlb")), fixture("alpha_beta.wlb"));
    EXPECT_EQ(model.libraryPick(1), WaveOk);
    EXPECT_EQ(model.libraryWaveform()->name(), "beta");
    EXPECT_EQ(model.libraryPick(2), WaveLibraryNotFound);
}

TEST_F(WaveFiles, VersionTwoLibraryIsRewrittenWholeAsVersionThree) {
    std::filesystem::copy_file("fixtures/v2.wlb", dir_ / "waveform.wlb");
    Waveform w;
    w.setScreenLimits(0, 3, -1, 1);
    w.resetSamples();
    // Adding to a version-2 library rewrites the whole file. A separate model then finds the old
    // entries plus gamma, and the file opens with 3 followed by 1.
    ASSERT_EQ(model.libraryAdd(&w, "gamma"), WaveOk);
    WaveModel reader;
    WaveformList list;
    ASSERT_EQ(reader.readLibrary(list, path("waveform.wlb")), WaveOk);
    ASSERT_EQ(list.count(), 3);
    EXPECT_EQ(list.at(0)->name(), "alpha");
    EXPECT_EQ(list.at(1)->name(), "beta");
    EXPECT_EQ(list.at(2)->name(), "gamma");
    expectAlpha(*list.at(0));
    EXPECT_EQ(readFile(path("waveform.wlb")).substr(0, 8), i32(3) + i32(1));
}

TEST_F(WaveFiles, LibraryAddReplacesDeletesAndCleansUp) {
    int count = -1;
    EXPECT_TRUE(model.libraryNames(count).empty());
    EXPECT_EQ(count, 0);
    // With no library file yet, there is nothing to pick.
    EXPECT_EQ(model.libraryPick(0), WaveLibraryLoadFailed);

    Waveform w;
    w.setScreenLimits(0, 7, -1, 1);
    w.resetSamples();
    w.samples()->set(3, 0.25);
    w.setExpression("t*2");
    ASSERT_EQ(model.libraryAdd(&w, "SINE"), WaveOk);
    ASSERT_EQ(model.libraryAdd(&w, "abc"), WaveOk);
    w.samples()->set(3, 0.75);
    // Names match regardless of case, so "Sine" replaces the SINE entry, taking its new name and
    // its new sample 0.75.
    ASSERT_EQ(model.libraryAdd(&w, "Sine"), WaveOk);  // replaces SINE
    // The name is cut to 32 characters, as the listing below shows.
    ASSERT_EQ(model.libraryAdd(&w, std::string(40, 'n')), WaveOk);
    // The library is rewritten through wf670422.tmp, which must not remain afterwards.
    EXPECT_FALSE(std::filesystem::exists(dir_ / "wf670422.tmp"));

    WaveModel reader;
    reader.setLibraryDirectory(dir_.string());
    auto names = reader.libraryNames(count);
    // Sorted regardless of case, so "abc" comes before the n's, which come before "Sine".
    EXPECT_EQ(names, (std::vector<std::string>{"abc", std::string(32, 'n'), "Sine"}));
    const Waveform* sine = reader.libraryFind("sine");
    ASSERT_TRUE(sine);
    EXPECT_EQ(sine->samples()->at(3), 0.75);
    EXPECT_EQ(sine->expression(), "t*2");

    // Index 5 is past the three entries.
    EXPECT_EQ(reader.libraryDelete(5), WaveLibraryDeleteFailed);
    ASSERT_EQ(reader.libraryDelete(0), WaveOk);
    // A third model rereads the file to prove the deletion was saved.
    WaveModel third;
    third.setLibraryDirectory(dir_.string());
    EXPECT_EQ(third.libraryNames(count), (std::vector<std::string>{std::string(32, 'n'), "Sine"}));
}

TEST_F(WaveFiles, UnreadableLibraryIsNeverRewritten) {
    Waveform w;
    w.setScreenLimits(0, 3, -1, 1);
    w.resetSamples();
    std::string good = fixture("alpha_beta.wlb");
    struct Case {
        const char* what;
        std::string bytes;
        std::int32_t code;
    } cases[] = {
        {"damaged collection", good.substr(0, good.size() - 3), WaveLibraryLoadFailed},
        {"wrong version", i32(7) + good.substr(4), WaveLibraryVersion},
        {"header only", good.substr(0, 6), WaveLibraryLoadFailed},
    };
    // Each case uses a new model, so every add reads the damaged file itself. libraryAdd reports
    // WaveLibraryVersion for a wrong version number and WaveLibraryLoadFailed for other damage,
    // and never rewrites the file.
    for (const Case& c : cases) {
        writeFile(path("waveform.wlb"), c.bytes);
        WaveModel m;
        m.setLibraryDirectory(dir_.string());
        EXPECT_EQ(m.libraryAdd(&w, "new"), c.code) << c.what;
        EXPECT_EQ(readFile(path("waveform.wlb")), c.bytes) << c.what;
    }
    // An empty file holds nothing to lose: it gets the new entry.
    writeFile(path("waveform.wlb"), "");
    WaveModel m;
    m.setLibraryDirectory(dir_.string());
    EXPECT_EQ(m.libraryAdd(&w, "new"), WaveOk);
}

TEST_F(WaveFiles, TemporaryFileNeverFollowsALink) {
    writeFile(path("victim"), "precious");
    // A link planted at the temporary's name must not lead the write into victim. Afterwards
    // victim is untouched, and nothing, not even the link, remains at that name.
    std::filesystem::create_symlink(dir_ / "victim", dir_ / "wf670422.tmp");
    Waveform w;
    w.setScreenLimits(0, 3, -1, 1);
    w.resetSamples();
    EXPECT_EQ(model.libraryAdd(&w, "entry"), WaveOk);
    EXPECT_EQ(readFile(path("victim")), "precious");
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(dir_ / "wf670422.tmp")));
}

// What a document or a library holds is outside input: every waveform read from one has
// its equation marked as read from a file; a waveform made here, or a copy, has none.
TEST_F(WaveFiles, EquationsReadFromFilesAreMarkedAsOutsideInput) {
    std::string list;
    ASSERT_EQ(model.readWfm("fixtures/alpha_beta.wfm", list), WaveFileOk);
    ASSERT_EQ(model.waveformCount(), 2);
    for (int i = 0; i < model.waveformCount(); ++i)
        EXPECT_EQ(model.waveforms().at(i)->equationOrigin(), Waveform::EquationOrigin::File) << i;
    std::filesystem::copy_file("fixtures/alpha_beta.wlb", dir_ / "waveform.wlb");
    int count = -1;
    model.libraryNames(count);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(model.library().at(0)->equationOrigin(), Waveform::EquationOrigin::File);
    // A copy made with the copy constructor is Typed again, and so is a waveform made by
    // newWaveform.
    EXPECT_EQ(Waveform(*model.library().at(0)).equationOrigin(), Waveform::EquationOrigin::Typed);
    ASSERT_NE(model.newWaveform(), nullptr);
    EXPECT_EQ(model.waveforms().at(2)->equationOrigin(), Waveform::EquationOrigin::Typed);
}
