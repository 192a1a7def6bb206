/*
 * Tests the WaveformStack undo history. push stores a snapshot of the whole waveform with a label.
 * undo and redo return a snapshot, or null, and the caller applies it with assignWhole. Pushing
 * after an undo drops the entries that could have been redone. The stack keeps the last twelve
 * entries, and a null label reads back as an empty string.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "waveform/WaveformStack.h"

namespace {

std::unique_ptr<Waveform> block(int n) {
    auto w = std::make_unique<Waveform>();
    // Screen limits from 0 to n - 1, followed by resetSamples, give n samples, so block(16) has
    // 16.
    w->setScreenLimits(0, n - 1, -100.0, 100.0);
    w->resetSamples();
    return w;
}

std::vector<double> samplesOf(const Waveform& w) {
    std::vector<double> out;
    for (int i = 0; i < w.sampleCount(); ++i) out.push_back(w.samples()->at(i));
    return out;
}

}  // namespace

TEST(UndoHistory, EditsZoomedAndNotUndoAndRedoWhole) {
    auto w = block(16);
    WaveformStack history;
    history.push(*w, "New");
    // states[i] holds the samples at entry i, so the k-th undo must restore states[2 - k].
    std::vector<std::vector<double>> states{samplesOf(*w)};

    w->samples()->set(2, 5.0);
    history.push(*w, "Draw");
    states.push_back(samplesOf(*w));

    // Zoomed in on samples 4 ... 9, an edit there is still snapshotted with all 16.
    w->zoomTo(4, 9, 100.0, -100.0);
    w->setZoomed(true);
    w->samples()->set(6, -7.0);
    w->samples()->set(15, 1.0);  // outside the zoomed view
    history.push(*w, "Paste");
    states.push_back(samplesOf(*w));

    w->samples()->set(0, 9.0);
    history.push(*w, "Clear");
    states.push_back(samplesOf(*w));

    ASSERT_EQ(history.count(), 4);
    const char* labels[] = {"Clear", "Paste", "Draw"};
    for (int k = 0; k < 3; ++k) {
        ASSERT_TRUE(history.canUndo());
        EXPECT_STREQ(history.undoLabel(), labels[k]);
        const Waveform* snap = history.undo();
        ASSERT_TRUE(snap);
        w->assignWhole(*snap);
        // Example: with entries New, Draw, Paste and Clear at current 3, the first undo is
        // labelled "Clear" and returns the Paste snapshot, states[2].
        EXPECT_EQ(samplesOf(*w), states[static_cast<std::size_t>(2 - k)]) << "undo " << k;
        EXPECT_EQ(w->sampleCount(), 16);
    }
    EXPECT_FALSE(history.canUndo());
    EXPECT_EQ(history.undoLabel(), nullptr);
    EXPECT_STREQ(history.redoLabel(), "Draw");

    const Waveform* again = history.redo();
    ASSERT_TRUE(again);
    w->assignWhole(*again);
    EXPECT_EQ(samplesOf(*w), states[1]);
    again = history.redo();
    w->assignWhole(*again);
    EXPECT_EQ(samplesOf(*w), states[2]);
    // The snapshot also holds the zoom flag and the view range 4 to 9, so redo restores them.
    EXPECT_TRUE(w->zoomed());
    EXPECT_EQ(w->viewRange().first, 4);
    EXPECT_EQ(w->viewRange().last, 9);
}

TEST(UndoHistory, EdgeCases) {
    auto w = block(8);
    WaveformStack h;
    // An empty stack reports current 0. A single entry has nothing before or after it, so undo and
    // redo return null.
    EXPECT_EQ(h.current(), 0);
    h.push(*w, "New");
    EXPECT_EQ(h.count(), 1);
    EXPECT_EQ(h.current(), 0);
    EXPECT_FALSE(h.canUndo());
    EXPECT_FALSE(h.canRedo());
    EXPECT_EQ(h.undo(), nullptr);
    EXPECT_EQ(h.redo(), nullptr);

    // Push A, B, C; undo twice; push D: A, D with nothing to redo.
    WaveformStack abc;
    for (const char* l : {"A", "B", "C"}) {
        // Sample 0 takes the character code of each label, so a restored snapshot shows which push
        // it came from.
        w->samples()->set(0, l[0]);
        abc.push(*w, l);
    }
    abc.undo();
    const Waveform* a = abc.undo();
    EXPECT_EQ(abc.current(), 0);
    EXPECT_EQ(a->samples()->at(0), 'A');
    // Pushing D at entry A drops B and C.
    abc.push(*w, "D");
    EXPECT_EQ(abc.count(), 2);
    EXPECT_EQ(abc.current(), 1);
    EXPECT_FALSE(abc.canRedo());
    EXPECT_STREQ(abc.undoLabel(), "D");

    // Thirteen pushes keep the last twelve.
    WaveformStack full;
    for (int i = 0; i < 13; ++i) {
        w->samples()->set(0, i);
        full.push(*w, std::to_string(i).c_str());
    }
    // The oldest entry, "0", was dropped. Eleven undos reach entry "1", a twelfth finds nothing,
    // and redo would restore "2".
    EXPECT_EQ(full.count(), 12);
    EXPECT_EQ(full.current(), 11);
    for (int i = 0; i < 11; ++i) full.undo();
    EXPECT_EQ(full.undo(), nullptr);
    EXPECT_STREQ(full.redoLabel(), "2");

    WaveformStack labels;
    labels.push(*w, "New");
    // A null label is stored as an empty string.
    labels.push(*w, nullptr);
    EXPECT_STREQ(labels.undoLabel(), "");
}
