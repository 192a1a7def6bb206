#pragma once
// GraphPalette - the colours pens and brushes are made from. A colour index c
// selects entry c modulo the colour count; the default palette holds twelve
// entries. Each engine keeps its own, as it keeps its own plotting state.

#include <cstdint>
#include <vector>

class GraphPalette {
public:
    GraphPalette() { setDefault(); }
    void setDefault();
    // n colours from consecutive (red, green, blue) values, each truncated and cut to its low byte.
    void set(int n, const double* triples);
    void clear() { colors_.clear(); }
    int count() const { return static_cast<int>(colors_.size()); }
    // The colour of a colour index (as 0x00BBGGRR). A negative remainder or an
    // empty palette gives black's place, entry 0, or black.
    uint32_t colorOf(int32_t index) const;

private:
    std::vector<uint32_t> colors_;
};
