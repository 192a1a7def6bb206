// Seeded random damage to valid document, library and clipboard archives: every case
// must end in a clean load or the reader's error code with nothing changed, and never in
// a crash or a sanitizer report.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "WaveTestSupport.h"
#include "waveform/DataPointList.h"
#include "waveform/QalixSession.h"
#include "waveform/Setup.h"
#include "waveform/WaveErrors.h"
#include "waveform/WaveModel.h"
#include "waveform/WaveUndoEntry.h"

using namespace wavetest;

namespace {

// Each of the three readers gets this many damaged inputs. The count must be large enough that
// both a clean load and a refusal occur, because each test ends by expecting some of each.
constexpr int casesPerReader = 2500;

// NUMORA_FUZZ_SEED=n runs the readers with other seeds than the fixed ones.
std::uint32_t seed(std::uint32_t fixed) {
    const char* env = std::getenv("NUMORA_FUZZ_SEED");
    // The value from the environment is added to each fixed seed, so the three tests still draw
    // different streams. Example: NUMORA_FUZZ_SEED=5 gives 20261219, 1219 and 82. A value with no
    // digits parses as 0 and leaves the fixed seed. Unsigned addition wraps instead of
    // overflowing.
    return env ? static_cast<std::uint32_t>(std::strtoul(env, nullptr, 10)) + fixed : fixed;
}

// Applies one to three random edits to a copy of the good bytes. Every choice comes from rng, so a
// given seed reproduces the same sequence of damaged inputs, and the "case k" in a failure message
// finds the one that failed.
std::string damage(const std::string& good, std::mt19937& rng) {
    static const std::int32_t interesting[] = {
        0, -1, 1, 2, 3, 4, 8, 10, 1000000, 0x7fffffff, static_cast<std::int32_t>(0x80000000u), -2, 0x01020300};
    std::string s = good;
    // Returns a uniform index in [0, n-1]. For n == 0 it returns 0 without building a
    // distribution, because a distribution with a minimum above its maximum is undefined.
    auto pick = [&](std::size_t n) { return n ? std::uniform_int_distribution<std::size_t>(0, n - 1)(rng) : 0; };
    int edits = 1 + static_cast<int>(pick(3));
    // The loop ends early once a cut leaves nothing, since every edit below indexes into s.
    for (int e = 0; e < edits && !s.empty(); ++e) {
        switch (pick(6)) {
        case 0:  // flip a bit
            // 1 << pick(8) flips one of bits 0 to 7 of a single byte.
            s[pick(s.size())] ^= static_cast<char>(1 << pick(8));
            break;
        case 1:  // a random byte
            s[pick(s.size())] = static_cast<char>(pick(256));
            break;
        case 2: {  // an interesting int32 anywhere
            std::int32_t v = interesting[pick(sizeof interesting / sizeof interesting[0])];
            std::size_t at = pick(s.size());
            // Writes the value little-endian, low byte first. Near the end only the bytes that fit
            // are written, so the length stays the same. Example: v = 1 at size - 2 writes 0x01
            // and 0x00 and drops the other two bytes.
            for (int i = 0; i < 4 && at + i < s.size(); ++i)
                s[at + i] = static_cast<char>((static_cast<std::uint32_t>(v) >> (8 * i)) & 0xFF);
            break;
        }
        case 3:  // cut short
            // pick(size) is below size, so the cut always removes at least one byte and may empty
            // the string.
            s.resize(pick(s.size()));
            break;
        case 4:  // bytes inserted
            // Inserts 1 to 8 copies of one byte. The position is below size, so the run always
            // lands before the last byte.
            s.insert(pick(s.size()), std::string(1 + pick(8), static_cast<char>(pick(256))));
            break;
        default: {  // a piece repeated
            std::size_t from = pick(s.size());
            // from is below size, so len is at least 1 and the substring stays inside s.
            std::size_t len = std::min<std::size_t>(1 + pick(64), s.size() - from);
            s.insert(pick(s.size()), s.substr(from, len));
            break;
        }
        }
    }
    return s;
}

class ReaderFuzz : public ::testing::Test {};

}  // namespace

TEST_F(ReaderFuzz, DamagedDocuments) {
    const std::string good = fixture("alpha_beta.wfm");
    TestEngine engine;
    WaveModel model;
    model.connectEngine(engine.handle(), "");
    std::string list;
    // A good baseline must be loaded first so that a refused read has state to be compared
    // against.
    ASSERT_EQ(model.readWfmBytes(good, "good", list), WaveFileOk);
    std::mt19937 rng(seed(20261214));
    int loaded = 0;
    for (int k = 0; k < casesPerReader; ++k) {
        const std::string bytes = damage(good, rng);
        // The model's state is captured before each read so that a refusal can be shown to change
        // nothing. The first waveform's address shows that the waveform was not replaced.
        const Waveform* first = model.waveforms().at(0);
        const int count = model.waveformCount();
        const std::int32_t points = model.settings()->numDataPts();
        const double frequency = model.settings()->frequency();
        std::int32_t code = model.readWfmBytes(bytes, "damaged", list);
        if (code == WaveFileOk) {
            ++loaded;
            // What the views and the undo history do first with a loaded waveform.
            for (int i = 0; i < model.waveformCount(); ++i) {
                Waveform* w = model.waveforms().at(i);
                WaveUndoEntry snapshot(*w, "New");
                Waveform copy(*w);
                w->computeScreenPoints();
                // Some of these arguments lie past the loaded samples. Only the absence of a crash
                // or sanitizer report is checked, not the results.
                w->selectRange(0, 1000, -5, 1000);
                w->selectionInfo();
                double value;
                std::int32_t index;
                w->xReadout(3, value, index);
                w->applyDrawnPoints(0, 2);
                w->setChanged(true, true);
                w->assignWhole(*snapshot.waveform());
            }
            // A clean load writes back and reads again.
            ASSERT_EQ(model.readWfmBytes(model.wfmBytes(list), "again", list), WaveFileOk) << "case " << k;
            ASSERT_EQ(model.readWfmBytes(good, "good", list), WaveFileOk);
            continue;
        }
        // Only a refusal as invalid is checked for an unchanged model; the out-of-memory code is
        // accepted without that check.
        ASSERT_TRUE(code == WaveFileInvalid || code == WaveFileNoMemory) << "case " << k << " code " << code;
        if (code == WaveFileInvalid) {
            ASSERT_EQ(model.waveformCount(), count) << "case " << k;
            ASSERT_EQ(model.waveforms().at(0), first) << "case " << k;
            ASSERT_EQ(model.settings()->numDataPts(), points) << "case " << k;
            ASSERT_EQ(model.settings()->frequency(), frequency) << "case " << k;
            ASSERT_EQ(model.fileName(), "good") << "case " << k;
        }
    }
    // Both outcomes are exercised.
    EXPECT_GT(loaded, 0);
    // If every case loaded, the damage would be too weak to reach the error paths.
    EXPECT_LT(loaded, casesPerReader);
}

TEST_F(ReaderFuzz, DamagedLibraries) {
    const std::string goods[] = {fixture("alpha_beta.wlb"), fixture("v2.wlb")};
    WaveModel model;
    std::mt19937 rng(seed(1214));
    int loaded = 0;
    for (int k = 0; k < casesPerReader; ++k) {
        WaveformList list;
        // A sentinel waveform sits in the list before the read. After a refusal, the list must
        // still hold exactly it, compared by address.
        auto sentinel = std::make_unique<Waveform>();
        const Waveform* kept = sentinel.get();
        list.add(std::move(sentinel));
        // k % 2 alternates between the two library fixtures.
        std::int32_t code = model.readLibraryBytes(list, damage(goods[k % 2], rng));
        if (code == WaveOk) {
            ++loaded;
            // Every name accepted from a damaged library is at most 32 characters long.
            for (int i = 0; i < list.count(); ++i) ASSERT_LE(list.at(i)->name().size(), 32u) << "case " << k;
            continue;
        }
        ASSERT_TRUE(code == WaveLibraryLoadFailed || code == WaveLibraryVersion) << "case " << k << " code " << code;
        ASSERT_EQ(list.count(), 1) << "case " << k;
        ASSERT_EQ(list.at(0), kept) << "case " << k;
    }
    EXPECT_GT(loaded, 0);
    EXPECT_LT(loaded, casesPerReader);
}

TEST_F(ReaderFuzz, DamagedClipboardArchives) {
    auto source = DataPointList::make(40);
    // Values run from -3 to 6.75 in steps of 0.25, so the second good archive comes from the
    // writer itself rather than from a file.
    for (int i = 0; i < 40; ++i) source->set(i, i * 0.25 - 3);
    const std::string goods[] = {fixture("clip.bin"), source->toClipboard()};
    std::mt19937 rng(seed(77));
    int loaded = 0;
    for (int k = 0; k < casesPerReader; ++k) {
        std::string bytes = damage(goods[k % 2], rng);
        auto list = DataPointList::fromClipboard(bytes);
        if (list) {
            ++loaded;
            // What loads is exactly what the bytes hold.
            ASSERT_LE(static_cast<std::size_t>(list->count()) * 8, bytes.size()) << "case " << k;
            // Writing the list again gives 26 bytes plus 8 per point. For the 40-point source that
            // is 346 bytes.
            ASSERT_EQ(list->toClipboard().size(), 26 + 8 * static_cast<std::size_t>(list->count())) << "case " << k;
        }
    }
    EXPECT_GT(loaded, 0);
    EXPECT_LT(loaded, casesPerReader);
}
