/*
 * Holds the palette as a vector of packed GDI colours: setDefault fills twelve fixed entries, set
 * replaces them all from caller triples, and colorOf maps any index onto an entry.
 */
#include "engine/graphics/GraphPalette.h"

#include "engine/graphics/GraphNumbers.h"
#include "platform/gdi/DrawContext.h"

void GraphPalette::setDefault() {
    static const int rgb[12][3] = {{127, 0, 127}, {0, 0, 0},     {255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 32},
                                   {0, 255, 255}, {255, 0, 255}, {127, 0, 0}, {0, 127, 0}, {0, 0, 127}, {127, 127, 0}};
    colors_.clear();
    for (const auto& c : rgb) colors_.push_back(numora::gdiRgb(c[0], c[1], c[2]));
}

void GraphPalette::set(int n, const double* triples) {
    colors_.clear();
    if (n <= 0 || triples == nullptr) return;
    for (int i = 0; i < n; ++i) {
        const int r = graph::clampToInt32(triples[3 * i]) & 0xFF;
        const int g = graph::clampToInt32(triples[3 * i + 1]) & 0xFF;
        const int b = graph::clampToInt32(triples[3 * i + 2]) & 0xFF;
        colors_.push_back(numora::gdiRgb(r, g, b));
    }
}

uint32_t GraphPalette::colorOf(int32_t index) const {
    if (colors_.empty()) return 0;
    // C++ remainder keeps the sign of the index: with twelve colours, 14 gives entry 2, while -3
    // gives -3 and is pinned to entry 0.
    const int32_t entry = index % count();
    return colors_[entry < 0 ? 0 : entry];
}
