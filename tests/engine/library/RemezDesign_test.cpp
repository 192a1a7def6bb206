// The Remez exchange design on plain arrays: impulse responses against SciPy's signal.remez
// (RemezReference.h, made by make_remez_reference.py beside it), the symmetry each filter type
// promises, the linearly interpolated target of a band, and parameters out of range refused
// before anything is written.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "RemezReference.h"
#include "engine/library/RemezDesign.h"

namespace {

constexpr double pi = 3.14159265358979323846;

// Largest magnitude in v, 0 for an empty vector; it sets the reference comparison's tolerance
// relative to each design's peak tap.
double maxAbs(const std::vector<double>& v) {
    double m = 0.0;
    for (double x : v) m = std::max(m, std::fabs(x));
    return m;
}

// The amplitude of a linear-phase response at frequency f (cycles per sample), the phase
// factor removed: symmetric responses give a cosine sum, antisymmetric a sine sum.
double amplitude(const std::vector<double>& h, double f, bool antisymmetric) {
    // The centre of symmetry in tap units, 15 for 31 taps and 1.5 for 4 taps, so t is zero at the
    // centre and the linear phase drops out of the sum.
    const double centre = double(h.size() - 1) / 2.0;
    double s = 0.0;
    for (size_t k = 0; k < h.size(); ++k) {
        const double t = 2.0 * pi * f * (double(k) - centre);
        s += antisymmetric ? h[k] * std::sin(-t) : h[k] * std::cos(t);
    }
    return s;
}

TEST(RemezDesign, MatchesTheReferenceDesigns) {
    for (const remez_reference::Case& c : remez_reference::cases()) {
        std::vector<double> h(size_t(c.taps), 0.0);
        // One weight per band, so the band count is the size of weights, while edges and desired
        // hold two values per band.
        const int status = RemezDesign::design(c.edges.data(), c.desired.data(), c.weights.data(), h.data(), c.taps,
                                               int(c.weights.size()), c.type, RemezDesign::gridDensity);
        EXPECT_EQ(status, RemezDesign::designed) << c.name;
        const double scale = maxAbs(c.h);
        // The tolerance follows the peak: a reference whose largest tap is 0.4 lets each tap
        // differ by at most 4e-13.
        for (size_t k = 0; k < h.size(); ++k) EXPECT_NEAR(h[k], c.h[k], 1e-12 * scale) << c.name << " tap " << k;
    }
}

TEST(RemezDesign, ResponsesAreSymmetricOrAntisymmetricByType) {
    for (const remez_reference::Case& c : remez_reference::cases()) {
        std::vector<double> h(size_t(c.taps), 0.0);
        // The status is not checked here; the first test already requires every reference case to
        // be designed.
        RemezDesign::design(c.edges.data(), c.desired.data(), c.weights.data(), h.data(), c.taps, int(c.weights.size()),
                            c.type, RemezDesign::gridDensity);
        const size_t n = h.size();
        for (size_t k = 0; k < n; ++k) {
            // Type 1 must give h[k] == h[n-1-k] exactly and types 2 and 3 h[k] == -h[n-1-k], so
            // mirrored taps have to come out bit-identical, not merely close.
            const double mirror = c.type == 1 ? h[n - 1 - k] : -h[n - 1 - k];
            EXPECT_EQ(h[k], mirror) << c.name << " tap " << k;
        }
        // In an antisymmetric odd-length response the middle tap equals its own negation, which
        // only 0 satisfies.
        if (c.type != 1 && n % 2 == 1) {
            EXPECT_EQ(h[n / 2], 0.0) << c.name;
        }
    }
}

TEST(RemezDesign, BandAmplitudeIsInterpolatedBetweenItsEdges) {
    // One band over the whole axis falling from 1 to 0: the target is 1 - 2f.
    const double edges[] = {0.0, 0.5};
    const double desired[] = {1.0, 0.0};
    const double weights[] = {1.0};
    std::vector<double> h(31, 0.0);
    ASSERT_EQ(RemezDesign::design(edges, desired, weights, h.data(), 31, 1, 1, RemezDesign::gridDensity),
              RemezDesign::designed);
    // At f = 0.25, for instance, the amplitude must lie within 0.01 of 0.5.
    for (double f : {0.0, 0.1, 0.2, 0.25, 0.3, 0.45})
        EXPECT_NEAR(amplitude(h, f, false), 1.0 - 2.0 * f, 1e-2) << "f=" << f;

    // A pass band rising from 0.5 to 1 beside a stop band: 0.5 + 2.5f over the pass band.
    const double edges2[] = {0.0, 0.2, 0.3, 0.5};
    // Desired values are given per edge: 0.5 at f = 0 and 1 at f = 0.2, so f = 0.1 expects 0.75;
    // the stop band from 0.3 to 0.5 is not measured.
    const double desired2[] = {0.5, 1.0, 0.0, 0.0};
    const double weights2[] = {1.0, 1.0};
    std::vector<double> g(41, 0.0);
    ASSERT_EQ(RemezDesign::design(edges2, desired2, weights2, g.data(), 41, 2, 1, RemezDesign::gridDensity),
              RemezDesign::designed);
    for (double f : {0.0, 0.05, 0.1, 0.15, 0.2}) EXPECT_NEAR(amplitude(g, f, false), 0.5 + 2.5 * f, 1e-2) << "f=" << f;
}

TEST(RemezDesign, ParametersOutOfRangeAreRefusedBeforeWriting) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Row {
        const char* what;
        std::vector<double> edges;
        int taps;
        int type;
        int lgrid;
        int status;
    };
    // Each row gives the status that both checkParameters and design must answer. At 16 grid
    // points per tap, as the 4-tap case below counts, 300000000 taps need 4.8e9 points, beyond the
    // 2147483647 an int holds.
    const std::vector<Row> rows = {
        {"one tap", {0.0, 0.2, 0.3, 0.5}, 1, 1, 16, RemezDesign::badParameters},
        {"type 0", {0.0, 0.2, 0.3, 0.5}, 11, 0, 16, RemezDesign::badParameters},
        {"type 4", {0.0, 0.2, 0.3, 0.5}, 11, 4, 16, RemezDesign::badParameters},
        {"no grid density", {0.0, 0.2, 0.3, 0.5}, 11, 1, 0, RemezDesign::badParameters},
        {"no bands", {}, 11, 1, 16, RemezDesign::badParameters},
        {"edge below 0", {-0.1, 0.2, 0.3, 0.5}, 11, 1, 16, RemezDesign::badParameters},
        {"edge above 0.5", {0.0, 0.2, 0.3, 0.6}, 11, 1, 16, RemezDesign::badParameters},
        {"edges descending", {0.0, 0.3, 0.2, 0.5}, 11, 1, 16, RemezDesign::badParameters},
        {"edge NaN", {0.0, nan, 0.3, 0.5}, 11, 1, 16, RemezDesign::badParameters},
        {"grid past the int range", {0.0, 0.2, 0.3, 0.5}, 300000000, 1, 16, RemezDesign::gridOverflow},
    };
    for (const Row& r : rows) {
        // Two edges per band, so the empty edge list of the no-bands row gives zero bands.
        const int nbands = int(r.edges.size() / 2);
        EXPECT_EQ(RemezDesign::checkParameters(r.edges.data(), nbands, r.taps, r.type, r.lgrid), r.status) << r.what;
        // Only the parameter check runs for the huge row, which keeps the test from allocating
        // 300000000 taps.
        if (r.taps > 64) continue;
        const std::vector<double> desired(r.edges.size(), 1.0), weights(size_t(nbands), 1.0);
        // The buffer starts filled with 9.0 so that any tap written before the refusal shows as a
        // change.
        std::vector<double> h(size_t(std::max(r.taps, 1)), 9.0);
        EXPECT_EQ(RemezDesign::design(r.edges.data(), desired.data(), weights.data(), h.data(), r.taps, nbands, r.type,
                                      r.lgrid),
                  r.status)
            << r.what;
        EXPECT_EQ(h, std::vector<double>(h.size(), 9.0)) << r.what;
    }
}

TEST(RemezDesign, MoreGridPointsThanTheGridHoldsIsAnOverflow) {
    // 70 bands of zero width take a grid point each, more than the 64 of a 4-tap grid.
    std::vector<double> edges, desired, weights;
    for (int k = 0; k < 70; ++k) {
        // Frequencies step by 0.007 from 0.007 to 0.49, so every edge lies inside 0..0.5 in
        // ascending order and each band has width zero.
        const double f = 0.007 * (k + 1);
        edges.insert(edges.end(), {f, f});
        desired.insert(desired.end(), {1.0, 1.0});
        weights.push_back(1.0);
    }
    std::vector<double> h(4, 9.0);
    EXPECT_EQ(
        RemezDesign::design(edges.data(), desired.data(), weights.data(), h.data(), 4, 70, 1, RemezDesign::gridDensity),
        RemezDesign::gridOverflow);
    EXPECT_EQ(h, std::vector<double>(4, 9.0));
}

TEST(RemezDesign, RandomBandLayoutsStayInBoundsAndKeepTheirSymmetry) {
    // Short designs over random band layouts, touching and zero-width bands included: every
    // one ends with a status, and a written response has its type's symmetry.
    uint64_t seed = 2024;
    auto uniform = [&seed] {
        // A fixed seed makes the 1500 trials the same on every run, so a failing trial number can
        // be replayed.
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        // The top 53 bits of the state divided by 2^53 give a double in [0, 1).
        return double(seed >> 11) / 9007199254740992.0;
    };
    for (int trial = 0; trial < 1500; ++trial) {
        // This and the next two lines give 1 to 4 bands, 2 to 31 taps and types 1 to 3.
        const int nbands = 1 + int(uniform() * 4);
        const int taps = 2 + int(uniform() * 30);
        const int type = 1 + int(uniform() * 3);
        std::vector<double> edges(2 * size_t(nbands));
        // About 10 % of edges are exactly 0 and about 9 % exactly 0.5, so after sorting, repeated
        // edges give touching and zero-width bands at the ends of the axis.
        for (double& e : edges) e = uniform() < 0.1 ? 0.0 : (uniform() < 0.1 ? 0.5 : 0.5 * uniform());
        std::sort(edges.begin(), edges.end());
        // A fifth of the layouts also get a zero-width first band.
        if (uniform() < 0.2) edges[1] = edges[0];
        std::vector<double> desired(edges.size()), weights(static_cast<size_t>(nbands));
        for (double& d : desired) d = uniform() < 0.5 ? 0.0 : 1.0;
        for (double& w : weights) w = 0.5 + uniform();
        std::vector<double> h(size_t(taps), 9.0);
        const int status = RemezDesign::design(edges.data(), desired.data(), weights.data(), h.data(), taps, nbands,
                                               type, RemezDesign::gridDensity);
        ASSERT_GE(status, RemezDesign::designed) << "trial " << trial;
        ASSERT_LE(status, RemezDesign::notFinite) << "trial " << trial;
        // Refused layouts are not checked further; whatever their taps hold is ignored.
        if (status == RemezDesign::badParameters || status == RemezDesign::gridOverflow) continue;
        const size_t n = h.size();
        // A design answered without a failure has only finite taps.
        if (status == RemezDesign::designed || status == RemezDesign::noConvergence) {
            for (size_t k = 0; k < n; ++k) {
                ASSERT_TRUE(std::isfinite(h[k])) << "trial " << trial << " tap " << k;
            }
        }
        for (size_t k = 0; k < n; ++k) {
            const double mirror = type == 1 ? h[n - 1 - k] : -h[n - 1 - k];
            // NaN taps are skipped because NaN never compares equal to its mirror; infinite taps
            // must still be mirrored.
            if (!std::isnan(h[k])) {
                ASSERT_EQ(h[k], mirror) << "trial " << trial << " tap " << k;
            }
        }
    }
}

}  // namespace
