// FftButterflies: the radix-2, 3, 4 and 5 butterflies of the Fourier passes,
// written once over the value type that holds the data: one complex number
// in a two-lane register, or two in a four-lane one. The type supplies +, −,
// a real scale (double * V) and minusI(V) = −i·z, each the same IEEE
// operation lane by lane, so every instantiation gives the same bits.
// The value types live in their files' anonymous namespaces, so each file
// (the four-lane one is compiled for other processors) has its own copies.
#pragma once

namespace fftbutterfly {

template <class V>
struct Radix2 {
    static constexpr int P = 2;
    void operator()(V* a) const {
        V t = a[0] - a[1];
        a[0] = a[0] + a[1];
        a[1] = t;
    }
};

template <class V>
struct Radix3 {
    static constexpr int P = 3;
    void operator()(V* a) const {
        constexpr double s3 = 0.86602540378443864676;  // sin(2π/3)
        V sum = a[1] + a[2];
        V t1 = a[0] - 0.5 * sum;
        V t2 = minusI(s3 * (a[1] - a[2]));
        a[0] = a[0] + sum;
        a[1] = t1 + t2;
        a[2] = t1 - t2;
    }
};

template <class V>
struct Radix4 {
    static constexpr int P = 4;
    void operator()(V* a) const {
        V t0 = a[0] + a[2], t1 = a[0] - a[2];
        V t2 = a[1] + a[3], t3 = minusI(a[1] - a[3]);
        a[0] = t0 + t2;
        a[2] = t0 - t2;
        a[1] = t1 + t3;
        a[3] = t1 - t3;
    }
};

template <class V>
struct Radix5 {
    static constexpr int P = 5;
    void operator()(V* a) const {
        constexpr double c1 = 0.30901699437494742410;   // cos(2π/5)
        constexpr double c2 = -0.80901699437494742410;  // cos(4π/5)
        constexpr double s1 = 0.95105651629515357212;   // sin(2π/5)
        constexpr double s2 = 0.58778525229247312917;   // sin(4π/5)
        V u1 = a[1] + a[4], u2 = a[2] + a[3];
        V v1 = a[1] - a[4], v2 = a[2] - a[3];
        V r1 = a[0] + c1 * u1 + c2 * u2;
        V r2 = a[0] + c2 * u1 + c1 * u2;
        V i1 = minusI(s1 * v1 + s2 * v2);
        V i2 = minusI(s2 * v1 - s1 * v2);
        a[0] = a[0] + (u1 + u2);
        a[1] = r1 + i1;
        a[4] = r1 - i1;
        a[2] = r2 + i2;
        a[3] = r2 - i2;
    }
};

}  // namespace fftbutterfly
