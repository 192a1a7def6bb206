// FftAvxStages: the radix-2, 3, 4 and 5 passes of FftPlan on four-lane
// registers, two neighbouring sequences at once, for processors that have
// them. This file alone is compiled for those processors (FftPlan asks the
// processor before calling it), so it shares no inline code with the rest of
// the program. Each lane does the same IEEE operations in the same order as
// FftPlan's own passes (no fused multiply-add), so results are identical bit
// for bit whichever runs.
#pragma once

#include <cstddef>

// One pass of the self-sorting transform of FftPlan (s interleaved sequences
// of length radix·m, twiddle rows of radix − 1 at tw) on complex numbers
// stored as pairs of doubles. Answers false, doing nothing, when the build has
// no such code.
bool fftAvxStage(int radix, std::ptrdiff_t m, std::ptrdiff_t s, const double* tw, const double* x, double* y);
