// RemezDesign - equiripple linear-phase FIR design by the Remez exchange, the numerical core
// of the _remez built-in, on plain arrays so that it runs and is tested without an engine.
//
// The design follows the published Parks-McClellan program: a dense frequency grid over the
// bands, the Remez exchange of extremal frequencies with Lagrange interpolation in barycentric
// form, and the coefficients by an inverse discrete Fourier transform of the best
// approximation; the full impulse response is assembled from its half. The desired amplitude
// is interpolated linearly across each band between its lower- and upper-edge values. Every
// working array is sized from the filter length, after the parameters have been checked, and
// the exchange arrays are indexed from 1 as the method is written (element 0 unused).
//
// Filter types: 1 multiple pass/stop bands (symmetric impulse response), 2 differentiator and
// 3 Hilbert transformer (both antisymmetric).
#pragma once

#include <cstdint>
#include <vector>

class RemezDesign {
public:
    enum Status : int {
        designed = 0,
        badParameters = 1,
        gridOverflow = 2,
        deviationStalled = 3,  // the exchange stopped because the deviation did not grow
        noConvergence = 4,     // the iteration limit was reached; the coefficients are kept
        notFinite = 5,         // the deviation or a tap came out NaN or infinite
        outOfMemory = -1,      // the working arrays could not be had
    };
    static constexpr int gridDensity = 16;
    static constexpr int iterationLimit = 25;

    // The parameter checks, before any storage is sized: badParameters for no bands, a grid
    // density below 1, a type outside 1-3, fewer than two taps, or edges outside 0-0.5 or
    // descending; gridOverflow when the grid size lgrid·(nfilt div 2 + 2) leaves the int range.
    static int checkParameters(const double* edges, int nbands, int64_t nfilt, int jtype, int lgrid);

    // Designs an nfilt-tap filter for nbands bands: edges and desired hold 2·nbands values,
    // weights nbands (all 0-based). Fills h[0 .. nfilt-1] and answers the status; with
    // badParameters, gridOverflow or outOfMemory h is not written. A design whose taps are
    // not all finite answers notFinite whatever the exchange ended with.
    static int design(const double* edges, const double* desired, const double* weights, double* h, int nfilt,
                      int nbands, int jtype, int lgrid);

    // The desired value at grid frequency f for the band's amplitude fx: fx, or fx·f for a
    // differentiator.
    static double desiredAt(double f, double fx, int jtype);
    // The error weight at grid frequency f: the band's weight, divided by f for a
    // differentiator band whose amplitude is not (nearly) zero.
    static double weightAt(double f, double fx, double bandWeight, int jtype);

private:
    RemezDesign(int nfilt, int nbands, int jtype, int lgrid);

    int buildGrid(const double* edges, const double* desired, const double* weights);
    int exchange(const double* edges);
    void computeCoefficients(const double* edges);
    void assembleResponse(double* h) const;
    // The Lagrange coefficient of point k: 1 / prod 2·(x[k] - x[j]) over every m-th point.
    double lagrange(int k, int n, int m) const;
    // The barycentric interpolation of the current extremal values at grid point k.
    double interpolate(int k, int n) const;

    int nbands_, jtype_;
    int nfcns_, nodd_, neg_, nz_, nzz_;
    int ngrid_ = 0;
    double delf_;
    std::vector<double> grid_, des_, wt_;
    std::vector<int> iext_;
    std::vector<double> ad_, alpha_, x_, y_, a_, p_, q_;
};
