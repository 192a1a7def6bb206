#pragma once
// The nested busy state (WaveUtilities.h) for the lifetime of a scope, so an early return
// never leaves the wait cursor showing.

#include "waveform/WaveUtilities.h"

class BusyScope {
public:
    BusyScope() { beginBusy(); }
    ~BusyScope() { endBusy(); }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;
};
