/*
 * Fills out[0..n) in order, one draw() per element.
 */
#include "platform/numerics/UniformGenerator.h"

void UniformGenerator::fill(double* out, KitIndex n) {
    for (KitIndex i = 0; i < n; ++i) out[i] = draw();
}
