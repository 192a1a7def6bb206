#pragma once
// ViewSet - the windows of one waveform's family: slot 0 the time (editing) view, slot 1
// the real part, 2 the imaginary part, 3 the amplitude and 4 the phase view; empty slots
// are null. The application view owns the windows; a slot forgets a window that is gone.

#include <QPointer>
#include <array>

class WaveEditView;

class ViewSet {
public:
    static constexpr int slotCount = 5;
    enum Slot { time = 0, realPart = 1, imaginaryPart = 2, amplitude = 3, phase = 4 };

    WaveEditView* view(int slot) const { return slot >= 0 && slot < slotCount ? views_[slot].data() : nullptr; }
    void setView(int slot, WaveEditView* v) {
        if (slot >= 0 && slot < slotCount) views_[slot] = v;
    }
    // The first slot holding view, or -1.
    int slotOf(const WaveEditView* v) const {
        for (int i = 0; i < slotCount; ++i)
            if (v != nullptr && views_[i] == v) return i;
        return -1;
    }

private:
    std::array<QPointer<WaveEditView>, slotCount> views_;
};
