#pragma once
// ThreadNotifyRecord - what travels with a notification: four variants (the
// event's arguments in order, empty where the event has fewer). Texts travel
// as text variants (a missing text is a null text), numbers as 32-bit integers.

#include <QVariant>
#include <array>

namespace numox {

struct ThreadNotifyRecord {
    std::array<QVariant, 4> slot;
};

}  // namespace numox
