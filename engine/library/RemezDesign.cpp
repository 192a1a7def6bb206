/*
 * Designs the coefficients of a linear-phase filter by the Remez exchange. design checks the
 * parameters, then builds a one-shot RemezDesign whose 1-based vectors are sized from nfilt and
 * lgrid. buildGrid samples the bands and fills the desired response, weight and initial extremal
 * points; exchange moves those points until no point changes, the deviation stops rising, or
 * iterationLimit passes. computeCoefficients turns the final approximation into cosine
 * coefficients, and assembleResponse unfolds them into nfilt taps, so the four steps must run in
 * that order. jtype 1 gives a symmetric response, while jtype 2 and 3 give an antisymmetric one.
 */
#include "engine/library/RemezDesign.h"

#include <climits>
#include <cmath>
#include <new>

namespace {

// Computed once when the library is loaded.
const double pi = 4.0 * std::atan(1.0);
// Frequencies run from 0 to 0.5, so the cosine variable used throughout is cos(2 pi f).
const double pi2 = 2.0 * pi;

}  // namespace

// For jtype 2 the desired value grows with f: amplitude 1 at f = 0.25 gives 0.25.
double RemezDesign::desiredAt(double f, double fx, int jtype) { return jtype == 2 ? fx * f : fx; }

double RemezDesign::weightAt(double f, double fx, double bandWeight, int jtype) {
    // For jtype 2 the weight falls as 1/f; a band whose amplitude is below 0.0001 keeps its plain
    // weight.
    if (jtype == 2 && fx >= 0.0001) return bandWeight / f;
    return bandWeight;
}

int RemezDesign::checkParameters(const double* edges, int nbands, int64_t nfilt, int jtype, int lgrid) {
    if (nbands < 1 || lgrid < 1 || jtype < 1 || jtype > 3 || nfilt < 2) return badParameters;
    // The negated comparisons also refuse NaN.
    for (int k = 0; k < 2 * nbands; ++k) {
        if (!(edges[k] >= 0.0 && edges[k] <= 0.5)) return badParameters;
        if (k > 0 && !(edges[k] >= edges[k - 1])) return badParameters;
    }
    // The grid has lgrid points per cosine term plus slack. For example, lgrid 16 and nfilt 32
    // give 16 * (16 + 2) = 288.
    const int64_t gridSize = int64_t(lgrid) * (nfilt / 2 + 2);
    // Both limits stay under INT_MAX - 1 because the constructor works in int and sizes its
    // vectors to gridSize + 1.
    if (nfilt > INT_MAX - 1 || gridSize > INT_MAX - 1) return gridOverflow;
    return designed;
}

// neg_ is 0 only for jtype 1. nfcns_ counts the cosine terms: nfilt 31 gives 16 for jtype 1 and 15
// otherwise, and nfilt 32 gives 16. nz_ = nfcns_ + 1 extremal points are kept. delf_ gives each
// term lgrid steps across 0 .. 0.5, so 16 terms with lgrid 16 step by 0.5 / 256.
RemezDesign::RemezDesign(int nfilt, int nbands, int jtype, int lgrid) : nbands_(nbands), jtype_(jtype) {
    const int gridSize = lgrid * (nfilt / 2 + 2);
    neg_ = jtype == 1 ? 0 : 1;
    nodd_ = nfilt % 2;
    nfcns_ = nfilt / 2;
    if (nodd_ == 1 && neg_ == 0) nfcns_ += 1;
    nz_ = nfcns_ + 1;
    nzz_ = nfcns_ + 2;
    delf_ = 0.5 / (double(lgrid) * double(nfcns_));
    grid_.assign(size_t(gridSize) + 1, 0.0);
    des_.assign(size_t(gridSize) + 1, 0.0);
    wt_.assign(size_t(gridSize) + 1, 0.0);
    const size_t n = size_t(nfcns_) + 3;
    iext_.assign(n, 0);
    ad_.assign(n, 0.0);
    alpha_.assign(n, 0.0);
    x_.assign(n, 0.0);
    y_.assign(n, 0.0);
    a_.assign(n, 0.0);
    p_.assign(n, 0.0);
    q_.assign(n, 0.0);
}

// h must hold nfilt doubles. Allocation failure returns outOfMemory, and a parameter or grid
// failure returns before anything is written to h.
int RemezDesign::design(const double* edges, const double* desired, const double* weights, double* h, int nfilt,
                        int nbands, int jtype, int lgrid) {
    const int checked = checkParameters(edges, nbands, nfilt, jtype, lgrid);
    if (checked != designed) return checked;
    try {
        RemezDesign r(nfilt, nbands, jtype, lgrid);
        const int built = r.buildGrid(edges, desired, weights);
        if (built != designed) return built;
        const int status = r.exchange(edges);
        // The taps are written even after noConvergence or deviationStalled, and that status is
        // returned unless a tap is not finite.
        r.assembleResponse(h);
        for (int k = 0; k < nfilt; ++k)
            if (!std::isfinite(h[k])) return notFinite;
        return status;
    } catch (const std::bad_alloc&) {
        return outOfMemory;
    }
}

// Each band is sampled from its lower edge in steps of delf_, with the amplitude interpolated
// linearly between the band's two desired values. j counts grid points from 1.
int RemezDesign::buildGrid(const double* edges, const double* desired, const double* weights) {
    const int gridSize = int(grid_.size()) - 1;
    int j = 1;
    grid_[1] = edges[0];
    // An antisymmetric response is zero at f = 0, so the grid starts one step in.
    if (neg_ == 1 && edges[0] < delf_) grid_[1] = delf_;
    for (int band = 0; band < nbands_; ++band) {
        const double lo = edges[2 * band];
        const double hi = edges[2 * band + 1];
        const double dLo = desired[2 * band];
        const double dHi = desired[2 * band + 1];
        // A band narrower than 1e-8 uses s = 0, so every one of its points takes dLo.
        const double s = hi - lo > 1e-8 ? 1.0 / (hi - lo) : 0.0;
        // Band 0 starts from grid_[1] as set above; each later band overwrites the point that
        // followed the previous band with its own lower edge.
        if (band > 0) grid_[j] = lo;
        do {
            const double t = (grid_[j] - lo) * s;
            const double amplitude = dLo * (1.0 - t) + dHi * t;
            des_[j] = desiredAt(grid_[j], amplitude, jtype_);
            wt_[j] = weightAt(grid_[j], amplitude, weights[band], jtype_);
            ++j;
            // This returns before j can index past the gridSize + 1 entries.
            if (j > gridSize) return gridOverflow;
            grid_[j] = grid_[j - 1] + delf_;
        } while (grid_[j] <= hi);
        // The band's last point lies on its upper edge.
        grid_[j - 1] = hi;
        des_[j - 1] = desiredAt(hi, dHi, jtype_);
        wt_[j - 1] = weightAt(hi, dHi, weights[band], jtype_);
    }
    ngrid_ = j - 1;
    // These two cases have a response that is zero at f = 0.5.
    if (nodd_ == neg_ && grid_[ngrid_] > 0.5 - delf_) --ngrid_;
    if (ngrid_ < 1) return badParameters;

    // Each case is an approximation by a cosine sum times a fixed factor c.
    for (int k = 1; k <= ngrid_; ++k) {
        double c;
        if (neg_ == 0 && nodd_ == 1) continue;
        if (neg_ == 0)
            c = std::cos(pi * grid_[k]);
        else if (nodd_ == 0)
            c = std::sin(pi * grid_[k]);
        else
            c = std::sin(pi2 * grid_[k]);
        // Dividing the desired value by c and multiplying the weight by c keeps the weighted error
        // the same, because (P - D / c) W c = (c P - D) W.
        des_[k] = des_[k] / c;
        wt_[k] = wt_[k] * c;
    }

    // The starting extremal points are spread evenly. With ngrid_ 100 and nfcns_ 10, temp is 9.9,
    // giving points 1, 10, 20, 30, ... and a last point of 100.
    const double temp = double(ngrid_ - 1) / double(nfcns_);
    for (int k = 1; k <= nfcns_; ++k) iext_[size_t(k)] = int(double(k - 1) * temp) + 1;
    iext_[size_t(nfcns_) + 1] = ngrid_;
    return designed;
}

// This is the barycentric weight of point k among n. The product is taken in m interleaved passes,
// and every factor is doubled; a common scale on all ad cancels in dnum / dden and in
// interpolate's p / d.
double RemezDesign::lagrange(int k, int n, int m) const {
    double d = 1.0;
    const double q = x_[size_t(k)];
    for (int l = 1; l <= m; ++l)
        for (int j = l; j <= n; j += m)
            if (j != k) d = 2.0 * d * (q - x_[size_t(j)]);
    return 1.0 / d;
}

// Evaluates the current approximation at grid point k in barycentric form, using y_ at the n
// extremal cosines x_.
double RemezDesign::interpolate(int k, int n) const {
    const double xf = std::cos(pi2 * grid_[size_t(k)]);
    double p = 0.0, d = 0.0;
    for (int j = 1; j <= n; ++j) {
        const double c = ad_[size_t(j)] / (xf - x_[size_t(j)]);
        d = d + c;
        p = p + c * y_[size_t(j)];
    }
    return p / d;
}

int RemezDesign::exchange(const double* edges) {
    const int nfcns = nfcns_, nz = nz_, nzz = nzz_;
    int* iext = iext_.data();
    double* x = x_.data();
    double* y = y_.data();
    double* ad = ad_.data();
    const double* des = des_.data();
    const double* wt = wt_.data();

    int status = designed;
    double devl = -1.0;
    double comp = 0.0, y1 = 0.0, ynz = 0.0;
    int nut = 0, l = 0, klow = 0;
    // Whether grid point l beats the best error so far in the current direction; when it does
    // it becomes the new best.
    auto improves = [&](int point) {
        const double err = (interpolate(point, nz) - des[point]) * wt[point];
        if (!(double(nut) * err - comp > 0.0)) return false;
        comp = double(nut) * err;
        return true;
    };

    for (int niter = 1;; ++niter) {
        if (niter > iterationLimit) {
            status = noConvergence;
            break;
        }
        // iext[nzz] = ngrid_ + 1 bounds the search past the last point.
        iext[nzz] = ngrid_ + 1;
        for (int j = 1; j <= nz; ++j) x[j] = std::cos(pi2 * grid_[size_t(iext[j])]);
        // jet is 1 up to 16 terms and 2 for 17 to 31 terms.
        const int jet = (nfcns - 1) / 15 + 1;
        for (int j = 1; j <= nz; ++j) ad[j] = lagrange(j, nz, jet);
        double dnum = 0.0, dden = 0.0;
        int k = 1;
        for (int j = 1; j <= nz; ++j) {
            const int g = iext[j];
            dnum = dnum + ad[j] * des[g];
            dden = dden + double(k) * ad[j] / wt[g];
            k = -k;
        }
        // dev is the levelled deviation of the alternation equations. nu is chosen so that dev
        // ends non-negative, and y then alternates around the desired values by dev / wt.
        double dev = dnum / dden;
        const int nu = dev > 0.0 ? -1 : 1;
        dev = -double(nu) * dev;
        k = nu;
        for (int j = 1; j <= nz; ++j) {
            const int g = iext[j];
            y[j] = des[g] + double(k) * dev / wt[g];
            k = -k;
        }
        // A zero weight, a band of no width or a design beyond double precision makes the
        // deviation NaN or infinite, which no comparison below would stop on.
        if (!std::isfinite(dev)) {
            status = notFinite;
            break;
        }
        // The first iteration compares against -1, so it always passes; after that the deviation
        // must rise.
        if (dev <= devl) {
            status = deviationStalled;
            break;
        }
        devl = dev;
        int jchnge = 0;
        int k1 = iext[1];
        int knz = iext[nz];
        klow = 0;
        nut = -nu;
        int j = 1;
        int kup = 0;

        // The search moves each extremal point to the largest error of its sign between its
        // neighbours, then looks below the first and above the last for a better one.
        auto climb = [&]() {
            ++l;
            while (l < kup && improves(l)) ++l;
            iext[j] = l - 1;
            klow = l - 1;
            ++j;
            ++jchnge;
        };
        auto descend = [&]() {
            --l;
            while (l > klow && improves(l)) --l;
            klow = iext[j];
            iext[j] = l + 1;
            ++j;
            ++jchnge;
        };

        int luck = 0;
        int nut1 = 0;
        bool newIteration = false;
        for (;;) {
            // Once every point has been visited, j equals nzz, and the last point's best error is
            // kept in ynz; the first point's best is kept in y1.
            if (j == nzz) ynz = comp;
            if (j < nzz) {
                kup = iext[j + 1];
                l = iext[j] + 1;
                nut = -nut;
                if (j == 2) y1 = comp;
                // comp starts at dev, so a point moves only to a grid point whose error exceeds
                // the levelled deviation.
                comp = dev;
                if (l < kup && improves(l)) {
                    climb();
                    continue;
                }
                // Nothing above the point improves, so the search turns downward toward klow.
                --l;
                bool descended = false, kept = false;
                for (;;) {
                    --l;
                    if (l <= klow) break;
                    if (improves(l)) {
                        descend();
                        descended = true;
                        break;
                    }
                    if (jchnge > 0) {
                        klow = iext[j];
                        ++j;
                        kept = true;
                        break;
                    }
                }
                if (descended || kept) continue;
                l = iext[j] + 1;
                if (jchnge > 0) {
                    // The point stays where it was.
                    iext[j] = l - 1;
                    klow = l - 1;
                    ++j;
                    ++jchnge;
                    continue;
                }
                for (;;) {
                    ++l;
                    if (l >= kup) {
                        klow = iext[j];
                        ++j;
                        break;
                    }
                    if (improves(l)) {
                        climb();
                        break;
                    }
                }
                continue;
            }
            if (j == nzz) {
                // Below the first extremal point.
                if (k1 > iext[1]) k1 = iext[1];
                if (knz < iext[nz]) knz = iext[nz];
                nut1 = nut;
                nut = -nu;
                // The 1.00001 factor demands a clear gain over the last point's best error before
                // a point below the first can take over.
                comp = ynz * 1.00001;
                luck = 1;
                kup = k1;
                bool found = false;
                for (l = 1; l < kup; ++l) {
                    if (improves(l)) {
                        found = true;
                        break;
                    }
                }
                if (found) {
                    j = nzz;
                    climb();
                    continue;
                }
                luck = 6;
            } else {
                // luck above 9 means a point beyond the last was found: every point shifts down
                // one, the first is dropped and the new point becomes the last.
                if (luck > 9) {
                    const int kn = iext[nzz];
                    for (int m = 1; m <= nfcns; ++m) iext[m] = iext[m + 1];
                    iext[nz] = kn;
                    newIteration = true;
                    break;
                }
                if (comp > y1) y1 = comp;
                k1 = iext[nzz];
            }
            // Above the last extremal point.
            klow = knz;
            nut = -nut1;
            comp = y1 * 1.00001;
            bool found = false;
            for (l = ngrid_; l > klow; --l) {
                if (improves(l)) {
                    found = true;
                    break;
                }
            }
            if (found) {
                j = nzz;
                luck += 10;
                descend();
                continue;
            }
            // When nothing was found below or above, another iteration runs only if some point
            // moved.
            if (luck == 6) {
                newIteration = jchnge > 0;
                break;
            }
            // A point was found below the first but none above the last: every point shifts up
            // one, the last is dropped, and k1 becomes the first.
            for (int m = 1; m <= nfcns; ++m) iext[nzz - m] = iext[nz - m];
            iext[1] = k1;
            newIteration = true;
            break;
        }
        if (!newIteration) break;
    }
    computeCoefficients(edges);
    return status;
}

// Samples the approximation at nfcns equally spaced frequencies (j - 1) / (2 nfcns - 1) and takes
// a cosine transform to get alpha. When the bands do not cover 0 .. 0.5, it converts the
// mapped-variable polynomial back to one in cos(2 pi f).
void RemezDesign::computeCoefficients(const double* edges) {
    const int nfcns = nfcns_, nz = nz_, nzz = nzz_;
    double* x = x_.data();
    double* a = a_.data();
    double* alpha = alpha_.data();
    double* p = p_.data();
    double* q = q_.data();

    const double cn = double(2 * nfcns - 1);
    const double delf = 1.0 / cn;
    // A sentinel below every cosine stops the search for the nearest extremal point.
    x[nzz] = -2.0;
    // A sample within 1e-6 of an extremal cosine reuses y_ there instead of interpolating, where x
    // - x_j would be near zero.
    const double fsh = 1e-06;
    const double gtemp = grid_[1];
    // When the bands leave out part of 0 .. 0.5, the approximation is sampled over the covered
    // span only and re-expanded below for the mapped variable.
    const bool wholeBand = (edges[0] == 0.0 && edges[2 * nbands_ - 1] == 0.5) || nfcns <= 3;
    double aa = 0.0, bb = 0.0;
    if (!wholeBand) {
        const double dtemp = std::cos(pi2 * grid_[1]);
        const double dnum = std::cos(pi2 * grid_[size_t(ngrid_)]);
        aa = 2.0 / (dtemp - dnum);
        bb = -(dtemp + dnum) / (dtemp - dnum);
    }
    int l = 1;
    for (int j = 1; j <= nfcns; ++j) {
        double ft = double(j - 1) * delf;
        double xt = std::cos(pi2 * ft);
        if (!wholeBand) {
            xt = (xt - bb) / aa;
            ft = std::acos(xt) / pi2;
        }
        double xe = x[l];
        while (xt <= xe && xe - xt >= fsh) {
            ++l;
            xe = x[l];
        }
        if (std::fabs(xe - xt) < fsh) {
            a[j] = y_[size_t(l)];
        } else {
            // interpolate reads only grid_[1], so that slot is borrowed for the sample frequency
            // and restored after the loop.
            grid_[1] = ft;
            a[j] = interpolate(1, nz);
        }
        // l steps back one, so the next, smaller cosine restarts its search from the last match.
        if (l > 1) --l;
    }
    grid_[1] = gtemp;

    const double dden = pi2 / cn;
    for (int j = 1; j <= nfcns; ++j) {
        double dtemp = 0.0;
        const double dnum = double(j - 1) * dden;
        for (int k = 1; k <= nfcns - 1; ++k) dtemp = dtemp + a[k + 1] * std::cos(dnum * double(k));
        alpha[j] = 2.0 * dtemp + a[1];
    }
    for (int j = 2; j <= nfcns; ++j) alpha[j] = 2.0 * alpha[j] / cn;
    alpha[1] = alpha[1] / cn;

    if (!wholeBand) {
        // nfcns is above 3 here, because nfcns <= 3 forces wholeBand, so alpha[nfcns - 2] is at
        // least alpha[1].
        const int nm1 = nfcns - 1;
        p[1] = 2.0 * alpha[nfcns] * bb + alpha[nm1];
        p[2] = 2.0 * aa * alpha[nfcns];
        q[1] = alpha[nfcns - 2] - alpha[nfcns];
        for (int j = 2; j <= nm1; ++j) {
            if (j >= nm1) {
                aa = 0.5 * aa;
                bb = 0.5 * bb;
            }
            p[j + 1] = 0.0;
            for (int k = 1; k <= j; ++k) {
                a[k] = p[k];
                p[k] = 2.0 * bb * a[k];
            }
            p[2] = p[2] + a[1] * 2.0 * aa;
            for (int k = 1; k <= j - 1; ++k) p[k] = p[k] + q[k] + aa * a[k + 1];
            for (int k = 3; k <= j + 1; ++k) p[k] = p[k] + aa * a[k - 1];
            if (j != nm1) {
                for (int k = 1; k <= j; ++k) q[k] = -a[k];
                q[1] = q[1] + alpha[nfcns - 1 - j];
            }
        }
        for (int j = 1; j <= nfcns; ++j) alpha[j] = p[j];
    }
    // Entries nfcns + 1 and nfcns + 2, which assembleResponse can read for a short filter, are set
    // to zero.
    if (nfcns <= 3) {
        alpha[nfcns + 1] = 0.0;
        alpha[nfcns + 2] = 0.0;
    }
}

// Symmetric types mirror the half response, without repeating the centre tap for odd lengths.
// Antisymmetric types mirror it negated, with a zero centre tap for odd lengths. For example,
// nfilt 5 with jtype 1 gives h1 h2 h3 h2 h1, and nfilt 5 with jtype 3 gives h1 h2 0 -h2 -h1.
void RemezDesign::assembleResponse(double* out) const {
    const int nfcns = nfcns_, nz = nz_;
    const double* alpha = alpha_.data();
    // h[1 .. nfcns] is the first half of the response; h[0] is unused.
    std::vector<double> h(size_t(nfcns) + 3, 0.0);
    if (neg_ == 0 && nodd_ == 1) {
        for (int j = 1; j <= nfcns - 1; ++j) h[size_t(j)] = 0.5 * alpha[nz - j];
        h[size_t(nfcns)] = alpha[1];
    } else if (neg_ == 0) {
        h[1] = 0.25 * alpha[nfcns];
        for (int j = 2; j <= nfcns - 1; ++j) h[size_t(j)] = 0.25 * (alpha[nz - j] + alpha[nfcns + 2 - j]);
        h[size_t(nfcns)] = 0.5 * alpha[1] + 0.25 * alpha[2];
    } else if (nodd_ == 1) {
        h[1] = 0.25 * alpha[nfcns];
        h[2] = 0.25 * alpha[nfcns - 1];
        for (int j = 3; j <= nfcns - 1; ++j) h[size_t(j)] = 0.25 * (alpha[nz - j] - alpha[nfcns + 3 - j]);
        h[size_t(nfcns)] = 0.5 * alpha[1] - 0.25 * alpha[3];
        h[size_t(nz)] = 0.0;
    } else {
        h[1] = 0.25 * alpha[nfcns];
        for (int j = 2; j <= nfcns - 1; ++j) h[size_t(j)] = 0.25 * (alpha[nz - j] - alpha[nfcns + 2 - j]);
        h[size_t(nfcns)] = 0.5 * alpha[1] - 0.25 * alpha[2];
    }
    int pos = 0;
    for (int j = 1; j <= nfcns; ++j) out[pos++] = h[size_t(j)];
    if (neg_ == 1 && nodd_ == 1) out[pos++] = 0.0;
    if (neg_ == 0)
        for (int j = nfcns - nodd_; j >= 1; --j) out[pos++] = h[size_t(j)];
    else
        for (int j = nfcns; j >= 1; --j) out[pos++] = -h[size_t(j)];
}
