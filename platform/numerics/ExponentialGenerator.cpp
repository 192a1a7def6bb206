/*
 * Writes n successive draw() results to out, advancing the generator n times.
 */
#include "platform/numerics/ExponentialGenerator.h"

void ExponentialGenerator::fill(double* out, KitIndex n) {
    for (KitIndex i = 0; i < n; ++i) out[i] = draw();
}
