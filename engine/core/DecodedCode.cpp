/*
 * Builds a code array's decoded forms, one byte per word taken from the form table. Words past the
 * end get NotARow padding, and a null word array gives padding only.
 */
#include "engine/core/DecodedCode.h"

#include <new>

std::unique_ptr<DecodedCode> DecodedCode::make(const MachineContainr& code, const uint8_t (&formTable)[256]) {
    std::unique_ptr<DecodedCode> d(new (std::nothrow) DecodedCode);
    if (d == nullptr) return nullptr;
    const int32_t n = code.words() != nullptr ? code.capacity() : 0;
    const int32_t* w = code.words();
    try {
        d->formTable = formTable;
        d->forms.assign(size_t(n) + MachineContainr::padding, uint8_t(NotARow));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    // A word outside 0-255 has no row, so it reads as NotARow instead of indexing past the table.
    for (int32_t i = 0; i < n; ++i) d->forms[size_t(i)] = uint32_t(w[i]) < 256 ? formTable[w[i]] : uint8_t(NotARow);
    return d;
}
