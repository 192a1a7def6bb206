// FftPlan: a prepared discrete Fourier transform of one length n ≥ 1, forward
// X[k] = Σ x[j]·e^(−2πi·jk/n) or inverse (e^(+2πi·jk/n)), neither scaled.
//
// The length is split into factors and transformed by a self-sorting
// (Stockham) mixed-radix algorithm: radix-4, 2, 3 and 5 butterflies written
// out, a generic butterfly for other small primes, and for a large prime
// factor p the p-point transforms go through Bluestein's chirp convolution on
// a power-of-two sub-plan. Every length therefore costs O(n log n). Twiddle
// factors are computed once per plan from exactly reduced angles. A plan is
// immutable once made, so one plan may serve several threads.
//
// The passes are compute-bound, so the fixed-radix ones run on vector
// registers: two lanes here, four in FftAvxStages where the processor has
// them, doing the scalar arithmetic's operations in its order so that results
// do not depend on which runs.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "platform/numerics/DComplex.h"
#include "platform/numerics/HugePageAllocator.h"

class FftPlan {
public:
    using Buffer = std::vector<DComplex, HugePageAllocator<DComplex>>;

    explicit FftPlan(KitIndex n);
    ~FftPlan();
    FftPlan(const FftPlan&) = delete;
    FftPlan& operator=(const FftPlan&) = delete;

    // Scratch buffers for execute; keeping one across calls spares the
    // allocations (a workspace serves one call at a time).
    struct Workspace {
        Buffer work;
        Buffer chirpA;
        Buffer chirpB;
    };

    KitIndex length() const { return n_; }
    // The memory the plan holds (tables and sub-plans), in bytes.
    std::size_t bytes() const { return bytes_; }
    // Transforms the n elements at in into out (in == out is allowed).
    void execute(const DComplex* in, DComplex* out, bool inverse, Workspace& ws) const;
    void execute(const DComplex* in, DComplex* out, bool inverse) const;

private:
    struct Stage;
    struct Bluestein;
    // Runs the forward stages on the data in a, using b as the other buffer
    // of the ping-pong; answers the buffer that holds the result.
    DComplex* forward(DComplex* a, DComplex* b, Workspace& ws) const {
        return stages_.empty() ? a : forward(a, b, a, ws);
    }
    // The same with the first stage reading src and writing a, the next
    // writing b, and so on alternately (src may be b); needs a stage.
    DComplex* forward(const DComplex* src, DComplex* a, DComplex* b, Workspace& ws) const;
    void runBluestein(const Stage& st, const DComplex* x, DComplex* y, Workspace& ws) const;

    KitIndex n_;
    std::size_t bytes_ = 0;
    std::vector<Stage> stages_;
};
