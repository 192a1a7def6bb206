#pragma once
// AutoType - the type codes of the variants that containers and controls pass
// to each other. A control checks its arguments against these numbers (a
// by-reference array of doubles is 0x6005), so the codes are the system's own
// and are kept beside the QVariant that carries each value: AutoVariant::typeOf
// reads them from the value, the array flag and the reference flag combine
// with the element code as they do in the system.

#include <cstdint>

namespace numora {

struct AutoType {
    enum : uint16_t {
        Empty = 0,
        Null = 1,
        Int32 = 3,
        Double = 5,
        Text = 8,
        Bool = 11,
        Variant = 12,  // a value of any kind: the element type of mixed arrays
        Array = 0x2000,
        ByRef = 0x4000,
    };
    // The element or scalar code without the array and reference flags.
    static constexpr uint16_t base(uint16_t type) { return type & 0x0FFF; }
};

}  // namespace numora
