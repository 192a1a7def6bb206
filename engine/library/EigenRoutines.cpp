/*
 * Numerical kernels for eigenvalue problems on column-major nm-by-n storage, read with the 1-based
 * indices of Mat and CMat. A real matrix goes through balanc, then elmhes or orthes (eltran or
 * ortran form the transformation), then hqr for the values or hqr2 for the values with the Schur
 * form or vectors, and balbak undoes the balancing on the vectors. The complex path is the same
 * with cbal, corth, comqr or comqr2 and cbabk2. The generalized problem A x = λ B x runs qzhes,
 * qzit, qzval and qzvec inside rgg, and qzit leaves its B tolerance in b(n, 1) for the last two.
 * Balancing yields low and igh, which bound the rows and columns still coupled; outside them the
 * diagonal already holds eigenvalues, while allFinite, largestMagnitude, safeScaleExponent and
 * scaleByPowerOfTwo let callers reject non-finite input and rescale by a power of two.
 */
#include "engine/library/EigenRoutines.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace eigen {

namespace {

// Column-major storage seen with the 1-based (row, column) indices the routines are written in.
struct Mat {
    // p points at element (1, 1); nm is the distance between columns and may exceed the n rows in
    // use.
    double* p;
    int nm;
    // Example: with nm = 5, element (3, 2) is p[1 * 5 + 2] = p[7]; the ptrdiff_t product keeps
    // column offsets of large matrices from overflowing int.
    double& operator()(int i, int j) const { return p[static_cast<std::ptrdiff_t>(j - 1) * nm + (i - 1)]; }
};

// Read-only twin of Mat, for routines that read the reduced matrix while writing a transformation
// elsewhere.
struct CMat {
    const double* p;
    int nm;
    double operator()(int i, int j) const { return p[static_cast<std::ptrdiff_t>(j - 1) * nm + (i - 1)]; }
};

// The magnitude of a with the sign of b, where b = 0 counts as negative: this settles the order
// of equal-diagonal real pairs and the direction of reflections on exact zeros.
inline double signOf(double a, double b) { return b > 0.0 ? std::fabs(a) : -std::fabs(a); }

// Balancing multiplies by powers of this radix, which is itself a power of two, so away from
// overflow and underflow no mantissa bit changes.
constexpr double kRadix = 16.0;

// True when the row and column sums of a balancing step can be worked with; sums that overflowed
// or hold NaN would keep the radix loops running forever, so such a row is left unscaled.
inline bool usableSums(double c, double r) { return c != 0.0 && r != 0.0 && std::isfinite(c + r); }

}  // namespace

// Stops at the first NaN or infinity; n = 0 gives true.
bool allFinite(const double* v, int n) {
    for (int i = 0; i < n; ++i)
        if (!std::isfinite(v[i])) return false;
    return true;
}

// Only the leading n rows of each column are checked; padding rows n+1..nm are never read.
bool allFinite(const double* a, int nm, int n) {
    for (int j = 0; j < n; ++j) {
        const double* col = a + static_cast<std::ptrdiff_t>(j) * nm;
        for (int i = 0; i < n; ++i)
            if (!std::isfinite(col[i])) return false;
    }
    return true;
}

namespace {

// Exponents of the range the drivers scale into: sums of n^2 entries and products of two
// entries there stay far from overflow and underflow alike.
constexpr int kLargestSafeExponent = 449;    // largest below 2^450
constexpr int kSmallestSafeExponent = -450;  // largest at least 2^-450

}  // namespace

// A NaN entry is passed over, because std::max keeps its first argument when the comparison with
// NaN is false; an empty or all-zero block gives 0.
double largestMagnitude(const double* a, int nm, int n) {
    double largest = 0.0;
    for (int j = 0; j < n; ++j) {
        const double* col = a + static_cast<std::ptrdiff_t>(j) * nm;
        for (int i = 0; i < n; ++i) largest = std::max(largest, std::fabs(col[i]));
    }
    return largest;
}

// Gives the k that moves the binary exponent of largest into [-450, 449]. Example: for largest =
// 2^1000, ilogb gives 1000 and k = 449 - 1000 = -551; for 2^-600, k = -450 + 600 = 150. Zero, NaN
// and infinity give 0, so such input is never rescaled.
int safeScaleExponent(double largest) {
    if (!(largest > 0.0) || !std::isfinite(largest)) return 0;
    const int e = std::ilogb(largest);
    // After scaling, the largest entry sits exactly at the bound and every other entry at or below
    // it.
    if (e > kLargestSafeExponent) return kLargestSafeExponent - e;
    if (e < kSmallestSafeExponent) return kSmallestSafeExponent - e;
    return 0;
}

void scaleByPowerOfTwo(double* v, int n, int k) {
    // An unscaled matrix, the common case, costs no pass over the data.
    if (k == 0) return;
    // |k| is at most 624, so 2^k is a normal double and the product rounds as ldexp would.
    const double f = std::ldexp(1.0, k);
    for (int i = 0; i < n; ++i) v[i] *= f;
}

// Scales the n-by-n block column by column, so padding rows between n and nm keep their values.
void scaleByPowerOfTwo(double* a, int nm, int n, int k) {
    for (int j = 0; j < n; ++j) scaleByPowerOfTwo(a + static_cast<std::ptrdiff_t>(j) * nm, n, k);
}

// Proportional to |x|, hence 0 at x = 0; qzit uses epslon(1.0) as its relative tolerance when eps1
// is not positive.
double epslon(double x) { return std::fabs(x) * 2.220446049250313e-16; }

// Divides by the larger of |br| and |bi| first, so the ratio r lies in [-1, 1] and no |b|^2 is
// formed. Example: (1 + 0i) / (0 + 2i) takes the else branch with r = 0 and d = 2, giving cr = 0
// and ci = -0.5. The inputs are passed by value, so callers may name the same variables as
// outputs, as complexShift does.
void cdiv(double ar, double ai, double br, double bi, double& cr, double& ci) {
    if (std::fabs(bi) <= std::fabs(br)) {
        double r = bi / br;
        double d = br + bi * r;
        cr = (ar + ai * r) / d;
        ci = (ai - ar * r) / d;
    } else {
        double r = br / bi;
        double d = bi + br * r;
        cr = (ar * r + ai) / d;
        ci = (ai * r - ar) / d;
    }
}

// Forms sqrt(a^2 + b^2) without squaring a or b: p starts at max(|a|, |b|) and grows each pass
// while r, the squared ratio min/max, shrinks until 4 + r rounds to 4. Example: a = 3, b = 4
// starts with p = 4 and r = 0.5625, reaches about 4.986 after one pass and 5 after the next.
double pythag(double a, double b) {
    double fa = std::fabs(a), fb = std::fabs(b);
    // NaN or infinite operands end here: the iteration below would never reach t == 4.
    if (std::isnan(fa) || std::isnan(fb)) return fa + fb;
    double p = std::max(fa, fb);
    // With p = 0 both operands are 0, and the ratio below would be 0/0.
    if (p == 0.0 || std::isinf(p)) return p;
    double r = std::min(fa, fb) / p;
    r = r * r;
    for (;;) {
        double t = 4.0 + r;
        if (t == 4.0) break;
        double s = r / t;
        double u = 1.0 + 2.0 * s;
        p = u * p;
        r = (s / u) * (s / u) * r;
    }
    return p;
}

void csroot(double xr, double xi, double& yr, double& yi) {
    double tr = xr, ti = xi;
    double s = std::sqrt(0.5 * (pythag(tr, ti) + std::fabs(tr)));
    if (tr >= 0.0) yr = s;
    if (ti < 0.0) s = -s;
    if (tr <= 0.0) yi = s;
    if (tr < 0.0) yr = 0.5 * (ti / yi);
    if (tr > 0.0) yi = 0.5 * (ti / yr);
    if (std::isnan(tr)) yr = yi = tr;  // no branch above assigns for NaN input
}

// ---------------------------------------------------------------------------------------------
// Real general matrices
// ---------------------------------------------------------------------------------------------

void balanc(int nm, int n, double* ap, int& low, int& igh, double* scale) {
    // Balances a in two phases. First it permutes rows and columns so that rows whose off-diagonal
    // entries in the active block are all zero move to the bottom and such columns to the left,
    // each one exposing a diagonal eigenvalue. Then it scales rows k..l against their columns by
    // powers of kRadix until the off-diagonal row and column sums roughly agree. On return low = k
    // and igh = l. scale[j-1] holds the index swapped into position j for j outside low..igh, and
    // the scaling factor for j inside.
    Mat a{ap, nm};
    // Scaling column i by f and row i by 1/f turns c into c f and r into r / f; comparing c f^2
    // with r lets c move by kRadix^2 for each factor kRadix.
    const double b2 = kRadix * kRadix;
    // k and l are the first and last rows of the block still being balanced; they close in as
    // eigenvalues are isolated.
    int k = 1;
    int l = n;

    // Swap row/column j with m and record it; used to isolate eigenvalues.
    auto exchange = [&](int j, int m) {
        // Position m records which index j was moved there; balbak replays the interchanges from
        // these entries.
        scale[m - 1] = j;
        if (j == m) return;
        // The skipped parts lie in rows and columns already isolated, where both entries being
        // swapped are zero.
        for (int i = 1; i <= l; ++i) std::swap(a(i, j), a(i, m));
        for (int i = k; i <= n; ++i) std::swap(a(j, i), a(m, i));
    };

    // Rows isolating an eigenvalue are pushed down.
    bool found = true;
    // Rows are scanned from l upward; after each move l shrinks and the scan restarts, since the
    // move can isolate further rows.
    while (found && l >= 1) {
        found = false;
        for (int jj = 1; jj <= l; ++jj) {
            int j = l + 1 - jj;
            bool isolated = true;
            for (int i = 1; i <= l; ++i) {
                if (i != j && a(j, i) != 0.0) {
                    isolated = false;
                    break;
                }
            }
            if (!isolated) continue;
            exchange(j, l);
            // With l = 1 the permuted matrix is triangular and every eigenvalue is on the
            // diagonal; the return skips scaling, so low = igh = 1 and scale[0] holds an index,
            // not a factor.
            if (l == 1) {
                low = k;
                igh = l;
                return;
            }
            --l;
            found = true;
            break;
        }
    }
    // Columns isolating an eigenvalue are pushed left.
    found = true;
    // Columns whose off-diagonal entries in rows k..l are zero move to position k, which grows;
    // each success restarts the scan.
    while (found) {
        found = false;
        for (int j = k; j <= l; ++j) {
            bool isolated = true;
            for (int i = k; i <= l; ++i) {
                if (i != j && a(i, j) != 0.0) {
                    isolated = false;
                    break;
                }
            }
            if (!isolated) continue;
            exchange(j, k);
            ++k;
            found = true;
            break;
        }
    }
    // Balance the submatrix in rows k to l.
    for (int i = k; i <= l; ++i) scale[i - 1] = 1.0;
    // Rescaling one row changes the sums of the others, so passes repeat until one pass changes no
    // row.
    bool noconv = true;
    while (noconv) {
        noconv = false;
        for (int i = k; i <= l; ++i) {
            double c = 0.0, r = 0.0;
            for (int j = k; j <= l; ++j) {
                if (j == i) continue;
                c += std::fabs(a(j, i));
                r += std::fabs(a(i, j));
            }
            // A zero row or column sum cannot be balanced by any power of the radix.
            if (!usableSums(c, r)) continue;
            double g = r / kRadix;
            double f = 1.0;
            double s = c + r;
            // The two loops bring c, the column sum times f^2, into [r/kRadix, r kRadix). Example:
            // c = 1, r = 1000 gives f = 16 and c = 256; (256 + 1000)/16 = 78.5 is below 0.95 *
            // 1001, so the row is divided by 16 and the column multiplied by 16, leaving sums 16
            // and 62.5.
            while (c < g) {
                f *= kRadix;
                c *= b2;
            }
            g = r * kRadix;
            // If c overflowed to infinity in the loop above, the isfinite test ends this loop,
            // which would otherwise divide infinity forever.
            while (c >= g && std::isfinite(c)) {
                f /= kRadix;
                c /= b2;
            }
            // A factor is kept only when it cuts the combined sum below 95 % of its old value;
            // smaller gains are skipped, which lets the passes end.
            if ((c + r) / f >= 0.95 * s) continue;
            g = 1.0 / f;
            scale[i - 1] *= f;
            noconv = true;
            // Row i divided by f and column i multiplied by f is the similarity D^-1 A D, so the
            // eigenvalues are unchanged.
            for (int j = k; j <= n; ++j) a(i, j) *= g;
            for (int j = 1; j <= l; ++j) a(j, i) *= f;
        }
    }
    low = k;
    igh = l;
}

// Applies balanc's work back to the m columns of z, eigenvectors of the balanced matrix: rows
// low..igh are multiplied by their factors, then the interchanges are undone. m = 0 leaves z
// untouched.
void balbak(int nm, int n, int low, int igh, const double* scale, int m, double* zp) {
    Mat z{zp, nm};
    if (m == 0) return;
    // When igh equals low, scale at that row may hold an index from balanc's early return rather
    // than a factor, so nothing is scaled.
    if (igh != low) {
        for (int i = low; i <= igh; ++i) {
            double s = scale[i - 1];
            for (int j = 1; j <= m; ++j) z(i, j) *= s;
        }
    }
    // Rows below low are visited from low - 1 down to 1 and rows above igh from igh + 1 up to n:
    // each phase of balanc is undone in the reverse of the order it recorded.
    for (int ii = 1; ii <= n; ++ii) {
        int i = ii;
        if (i >= low && i <= igh) continue;
        if (i < low) i = low - ii;
        // The row numbers stored as doubles convert back exactly.
        int k = static_cast<int>(scale[i - 1]);
        if (k == i) continue;
        for (int j = 1; j <= m; ++j) std::swap(z(i, j), z(k, j));
    }
}

// Reduces rows and columns low..igh to upper Hessenberg form by elementary similarity
// transformations: for each column m-1 the largest entry at or below row m is pivoted into row m
// (recorded in intv), and the entries below are eliminated with multipliers kept in their place
// for eltran.
void elmhes(int nm, int n, int low, int igh, double* ap, int32_t* intv) {
    Mat a{ap, nm};
    int la = igh - 1;
    int kp1 = low + 1;
    for (int m = kp1; m <= la; ++m) {
        int mm1 = m - 1;
        double x = 0.0;
        int i = m;
        // Partial pivoting: with the largest |entry| as pivot, every multiplier y / x is at most 1
        // in magnitude.
        for (int j = m; j <= igh; ++j) {
            if (std::fabs(a(j, mm1)) > std::fabs(x)) {
                x = a(j, mm1);
                i = j;
            }
        }
        intv[m - 1] = i;
        if (i != m) {
            // The row swap and the matching column swap together form a similarity, so the
            // eigenvalues are kept.
            for (int j = mm1; j <= n; ++j) std::swap(a(i, j), a(m, j));
            for (int j = 1; j <= igh; ++j) std::swap(a(j, i), a(j, m));
        }
        // A zero pivot means the column below is already zero; intv still records i, which is m
        // then.
        if (x == 0.0) continue;
        for (int r = m + 1; r <= igh; ++r) {
            double y = a(r, mm1);
            if (y == 0.0) continue;
            y /= x;
            // The multiplier replaces the entry it eliminated, in the position eltran reads it
            // from.
            a(r, mm1) = y;
            // Subtracting y times row m from row r and then adding y times column r to column m
            // applies the elementary matrix and its inverse.
            for (int j = m; j <= n; ++j) a(r, j) -= y * a(m, j);
            for (int j = 1; j <= igh; ++j) a(j, m) += y * a(j, r);
        }
    }
}

// Builds in z the product of elmhes's elementary transformations from the multipliers below a's
// subdiagonal and the pivots in intv; z starts as the identity and the steps are applied from the
// last column back to the first.
void eltran(int nm, int n, int low, int igh, const double* ap, const int32_t* intv, double* zp) {
    CMat a{ap, nm};
    Mat z{zp, nm};
    for (int j = 1; j <= n; ++j) {
        for (int i = 1; i <= n; ++i) z(i, j) = 0.0;
        z(j, j) = 1.0;
    }
    int kl = igh - low - 1;
    for (int mm = 1; mm <= kl; ++mm) {
        int mp = igh - mm;
        // Column mp takes the multipliers elmhes stored under column mp-1, in the rows below mp.
        for (int i = mp + 1; i <= igh; ++i) z(i, mp) = a(i, mp - 1);
        int i = intv[mp - 1];
        if (i == mp) continue;
        // Undoes the pivot interchange on the accumulated rows: row i's content moves to row mp,
        // and z(i, mp) becomes 1.
        for (int j = mp; j <= igh; ++j) {
            z(mp, j) = z(i, j);
            z(i, j) = 0.0;
        }
        z(i, mp) = 1.0;
    }
}

// Reduces rows and columns low..igh to upper Hessenberg form by Householder similarity
// transformations. For each column m-1 the vector u is built from the entries at or below row m,
// kept in ort, and I - u u'/h is applied from the left and the right. The tail of u stays below
// a's subdiagonal and its first entry in ort, which is what ortran reads.
void orthes(int nm, int n, int low, int igh, double* ap, double* ort, double tol) {
    Mat a{ap, nm};
    int la = igh - 1;
    int kp1 = low + 1;
    for (int m = kp1; m <= la; ++m) {
        int mp = m + igh;
        double h = 0.0;
        // h accumulates the squared norm of the column part from row m to igh, with i running from
        // igh down to m.
        for (int ii = m; ii <= igh; ++ii) {
            int i = mp - ii;
            ort[i - 1] = a(i, m - 1);
            h += ort[i - 1] * ort[i - 1];
        }
        // tol is an absolute bound on that squared norm. A column at or below it counts as
        // reduced: its subdiagonal becomes 0, and ortran skips the step because a(m, m-1) is 0.
        if (h <= tol) {
            a(m, m - 1) = 0.0;
            continue;
        }
        // g takes the opposite sign to ort[m-1], so ort[m-1] - g adds magnitudes instead of
        // cancelling; signOf counts ort[m-1] = 0 as negative, which gives g = +sqrt(h).
        double g = -signOf(std::sqrt(h), ort[m - 1]);
        // h becomes u'u / 2: with u = x - g e1 and g^2 = h, u'u = 2 (h - x1 g).
        h -= ort[m - 1] * g;
        ort[m - 1] -= g;
        // (I - u u'/h) A
        for (int j = m; j <= n; ++j) {
            double f = 0.0;
            for (int ii = m; ii <= igh; ++ii) {
                int i = mp - ii;
                f += ort[i - 1] * a(i, j);
            }
            f /= h;
            for (int i = m; i <= igh; ++i) a(i, j) -= f * ort[i - 1];
        }
        // (I - u u'/h) A (I - u u'/h)
        for (int i = 1; i <= igh; ++i) {
            double f = 0.0;
            for (int jj = m; jj <= igh; ++jj) {
                int j = mp - jj;
                f += ort[j - 1] * a(i, j);
            }
            f /= h;
            for (int j = m; j <= igh; ++j) a(i, j) -= f * ort[j - 1];
        }
        // The reduced column is (g, 0, ..., 0); only g is stored, and the rows below keep the tail
        // of u.
        a(m, m - 1) = g;
    }
}

// Forms orthes's orthogonal matrix in z: starting from the identity, the Householder steps are
// applied from the last back to the first, each u rebuilt from ort[mp-1] and the entries orthes
// left below a's subdiagonal. ort is overwritten in the rows below mp.
void ortran(int nm, int n, int low, int igh, const double* ap, double* ort, double* zp) {
    CMat a{ap, nm};
    Mat z{zp, nm};
    for (int j = 1; j <= n; ++j) {
        for (int i = 1; i <= n; ++i) z(i, j) = 0.0;
        z(j, j) = 1.0;
    }
    int kl = igh - low - 1;
    for (int mm = 1; mm <= kl; ++mm) {
        int mp = igh - mm;
        if (a(mp, mp - 1) == 0.0) continue;
        for (int i = mp + 1; i <= igh; ++i) ort[i - 1] = a(i, mp - 1);
        // The divisor is the negative of the h formed in orthes.
        double divisor = ort[mp - 1] * a(mp, mp - 1);
        for (int j = mp; j <= igh; ++j) {
            double g = 0.0;
            for (int i = mp; i <= igh; ++i) g += ort[i - 1] * z(i, j);
            // Dividing by -h makes the addition below the reflection z - u (u'z) / h.
            g /= divisor;
            for (int i = mp; i <= igh; ++i) z(i, j) += g * ort[i - 1];
        }
    }
}

namespace {

// Norm of the Hessenberg matrix; also stores the roots that balancing isolated.
double hessenbergNorm(Mat h, int n, int low, int igh, double* wr, double* wi) {
    // Adds |h(i, j)| over the Hessenberg part: row i runs from column i-1 (k lags i by one) to n.
    // Rows outside low..igh were isolated by balancing, so their diagonal entries are stored as
    // eigenvalues here.
    double norm = 0.0;
    int k = 1;
    for (int i = 1; i <= n; ++i) {
        for (int j = k; j <= n; ++j) norm += std::fabs(h(i, j));
        k = i;
        if (i < low || i > igh) {
            wr[i - 1] = h(i, i);
            wi[i - 1] = 0.0;
        }
    }
    return norm;
}

// A norm that overflowed would make every subdiagonal element negligible beside it, and the
// diagonal would be taken for the eigenvalues; no eigenvalue is found then (ierr = igh).
bool normUsable(double norm, int low, int igh, int& ierr) {
    // A block of at most one row needs no subdiagonal test, so any norm will do there.
    if (std::isfinite(norm) || igh <= low) return true;
    ierr = igh;
    return false;
}

// The row l of the lowest negligible subdiagonal element at or above en (low if none).
int smallSubdiagonal(Mat h, int low, int en, double norm) {
    // A subdiagonal entry counts as negligible when adding it to the sum of its two diagonal
    // neighbours changes nothing; a zero sum is replaced by the norm. Example: with diagonal 1 and
    // 2 and h(l, l-1) = 1e-17, 3 + 1e-17 == 3, so the block splits at l.
    for (int l = en; l > low; --l) {
        double s = std::fabs(h(l - 1, l - 1)) + std::fabs(h(l, l));
        if (s == 0.0) s = norm;
        double tst1 = s;
        double tst2 = tst1 + std::fabs(h(l, l - 1));
        if (tst2 == tst1) return l;
    }
    return low;
}

// Row m where the sweep starts, and the first column (p, q, r) of the double-shift polynomial
// there, divided by its 1-norm.
struct StepStart {
    int m;
    double p, q, r;
};

// Looks for two consecutive small subdiagonal elements (m from en-2 down to l) and gives the
// first column of the double-shift step there.
StepStart doubleStepStart(Mat h, int l, int en, double x, double y, double w) {
    // x, y and w describe the trailing 2-by-2 block (or the exceptional shift): the shifts are its
    // eigenvalues. At each m, (p, q, r) is the first column of (H - s1)(H - s2) restricted to rows
    // m..m+2, divided by s so that squaring it later cannot overflow.
    int enm2 = en - 2;
    StepStart st{l, 0.0, 0.0, 0.0};
    for (int m = enm2; m >= l; --m) {
        double zz = h(m, m);
        double r = x - zz;
        double s = y - zz;
        double p = (r * s - w) / h(m + 1, m) + h(m, m + 1);
        double q = h(m + 1, m + 1) - zz - r - s;
        r = h(m + 2, m + 1);
        s = std::fabs(p) + std::fabs(q) + std::fabs(r);
        st = {m, p / s, q / s, r / s};
        // The sweep can start no higher than l.
        if (m == l) break;
        double tst1 = std::fabs(st.p) * (std::fabs(h(m - 1, m - 1)) + std::fabs(zz) + std::fabs(h(m + 1, m + 1)));
        double tst2 = tst1 + std::fabs(h(m, m - 1)) * (std::fabs(st.q) + std::fabs(st.r));
        // If h(m, m-1) times the column's tail is negligible beside p and the neighbouring
        // diagonal, the sweep can start at m without spoiling the Hessenberg form above it.
        if (tst2 == tst1) break;
    }
    return st;
}

// One double-shift QR sweep on rows l..en starting at st.m. Rows are updated in columns k..jLast
// and columns in rows iFirst..; z, when given, accumulates the transformations in rows low..igh.
void doubleStep(Mat h, Mat* z, int low, int igh, int l, int en, int jLast, int iFirst, StepStart st) {
    const int m = st.m;
    const int na = en - 1;
    double p = st.p, q = st.q, r = st.r;
    // The sweep reads the second and third subdiagonals from row m+2 on as part of its bulge; they
    // are set to zero before it starts.
    for (int i = m + 2; i <= en; ++i) {
        h(i, i - 2) = 0.0;
        if (i != m + 2) h(i, i - 3) = 0.0;
    }
    // Chases the bulge from row m to na: each k uses a 3-row reflector (2-row at the last step,
    // where notlas is false) that clears the bulge below h(k, k-1).
    for (int k = m; k <= na; ++k) {
        bool notlas = k != na;
        double x = 0.0;
        if (k != m) {
            p = h(k, k - 1);
            q = h(k + 1, k - 1);
            r = notlas ? h(k + 2, k - 1) : 0.0;
            x = std::fabs(p) + std::fabs(q) + std::fabs(r);
            // A zero bulge column needs no reflector at this k.
            if (x == 0.0) continue;
            p /= x;
            q /= x;
            r /= x;
        }
        // s carries p's sign, so p + s adds magnitudes; the reflector maps (p, q, r) to (-s, 0,
        // 0), and -s times x becomes the new subdiagonal entry.
        double s = signOf(std::sqrt(p * p + q * q + r * r), p);
        if (k != m)
            h(k, k - 1) = -s * x;
        else if (l != m)
            h(k, k - 1) = -h(k, k - 1);
        p += s;
        // x, y and zz are the reflector's components divided by s, and q and r become ratios to p:
        // each update is then entry -= (entry · (1, q, r)) times (x, y, zz).
        x = p / s;
        double y = q / s;
        double zz = r / s;
        q /= p;
        r /= p;
        // Column updates stop at row k+3 or en; below that the Hessenberg matrix with its bulge is
        // zero.
        int jmax = std::min(en, k + 3);
        if (!notlas) {
            // jLast is en in hqr, where only the active block matters for the values, and n in
            // hqr2, which keeps the whole Schur form; iFirst is l or 1 for the same reason.
            for (int j = k; j <= jLast; ++j) {
                p = h(k, j) + q * h(k + 1, j);
                h(k, j) -= p * x;
                h(k + 1, j) -= p * y;
            }
            for (int i = iFirst; i <= jmax; ++i) {
                p = x * h(i, k) + y * h(i, k + 1);
                h(i, k) -= p;
                h(i, k + 1) -= p * q;
            }
            if (z) {
                Mat& zm = *z;
                for (int i = low; i <= igh; ++i) {
                    p = x * zm(i, k) + y * zm(i, k + 1);
                    zm(i, k) -= p;
                    zm(i, k + 1) -= p * q;
                }
            }
        } else {
            for (int j = k; j <= jLast; ++j) {
                p = h(k, j) + q * h(k + 1, j) + r * h(k + 2, j);
                h(k, j) -= p * x;
                h(k + 1, j) -= p * y;
                h(k + 2, j) -= p * zz;
            }
            for (int i = iFirst; i <= jmax; ++i) {
                p = x * h(i, k) + y * h(i, k + 1) + zz * h(i, k + 2);
                h(i, k) -= p;
                h(i, k + 1) -= p * q;
                h(i, k + 2) -= p * r;
            }
            if (z) {
                Mat& zm = *z;
                for (int i = low; i <= igh; ++i) {
                    p = x * zm(i, k) + y * zm(i, k + 1) + zz * zm(i, k + 2);
                    zm(i, k) -= p;
                    zm(i, k + 1) -= p * q;
                    zm(i, k + 2) -= p * r;
                }
            }
        }
    }
}

// The exceptional shift taken after 10 and 20 iterations on one eigenvalue.
void exceptionalShift(Mat h, int low, int en, double& t, double& x, double& y, double& w) {
    // Moves the current shift x into t and subtracts it from the diagonal of rows low..en, then
    // replaces x, y and w by values built from the last two subdiagonal magnitudes, so that the
    // next sweeps use a different shift.
    int na = en - 1;
    t += x;
    for (int i = low; i <= en; ++i) h(i, i) -= x;
    double s = std::fabs(h(en, na)) + std::fabs(h(na, en - 2));
    x = 0.75 * s;
    y = x;
    w = -0.4375 * s * s;
}

}  // namespace

// Finds all eigenvalues of the upper Hessenberg h by the double-shift QR iteration, working up
// from the bottom row en. When h(en, en-1) is negligible, one real root splits off; when h(en-1,
// en-2) is negligible, two roots split off, real or a conjugate pair. Otherwise a sweep runs on
// rows l..en. t holds the shifts already subtracted from the diagonal and is added back to each
// root.
void hqr(int nm, int n, int low, int igh, double* hp, double* wr, double* wi, int& ierr) {
    Mat h{hp, nm};
    ierr = 0;
    double norm = hessenbergNorm(h, n, low, igh, wr, wi);
    if (!normUsable(norm, low, igh, ierr)) return;
    int en = igh;
    double t = 0.0;
    // The budget of 30 n sweeps is shared by all eigenvalues. When it runs out, ierr = en, and
    // only roots en+1..n and the isolated ones have been stored.
    int itn = 30 * n;
    while (en >= low) {
        int its = 0;
        int na = en - 1;
        for (;;) {
            int l = smallSubdiagonal(h, low, en, norm);
            double x = h(en, en);
            if (l == en) {  // one root
                wr[en - 1] = x + t;
                wi[en - 1] = 0.0;
                en = na;
                break;
            }
            double y = h(na, na);
            double w = h(en, na) * h(na, en);
            if (l == na) {  // two roots
                // The block's eigenvalues are x + p ± sqrt(p^2 + w); with q = p^2 + w < 0 they are
                // a conjugate pair x + p ± i sqrt(-q).
                double p = (y - x) / 2.0;
                double q = p * p + w;
                double zz = std::sqrt(std::fabs(q));
                x += t;
                if (q >= 0.0) {
                    // zz = p + sign(p) sqrt(q) avoids cancellation, and the second root comes from
                    // the product of the roots, x - w / zz. Example: x = 1, y = 3, w = 0 gives p =
                    // 1, q = 1, zz = 2, and roots 3 and 1.
                    zz = p + signOf(zz, p);
                    wr[na - 1] = x + zz;
                    wr[en - 1] = wr[na - 1];
                    if (zz != 0.0) wr[en - 1] = x - w / zz;
                    wi[na - 1] = 0.0;
                    wi[en - 1] = 0.0;
                } else {
                    wr[na - 1] = x + p;
                    wr[en - 1] = x + p;
                    wi[na - 1] = zz;
                    wi[en - 1] = -zz;
                }
                en -= 2;
                break;
            }
            // Tested only when a sweep is needed, so deflations never use up the budget.
            if (itn == 0) {
                ierr = en;
                return;
            }
            if (its == 10 || its == 20) exceptionalShift(h, low, en, t, x, y, w);
            ++its;
            --itn;
            // hqr passes no z and updates only rows and columns l..en, since the values alone need
            // nothing outside the active block.
            doubleStep(h, nullptr, low, igh, l, en, en, l, doubleStepStart(h, l, en, x, y, w));
        }
    }
}

namespace {

// Back substitution of hqr2: eigenvectors of the quasi-triangular h, then multiplied by z.
void hqr2Vectors(Mat h, Mat z, int n, int low, int igh, const double* wr, const double* wi, double norm) {
    // Back substitution on the quasi-triangular Schur form, from the last column down. For a real
    // root p, column en solves (T - p I) x = 0 with x(en) = 1; for a complex pair, columns na and
    // en hold the real and imaginary parts. Rows of a 2-by-2 block are solved together: at the
    // lower row (wi < 0) its data is kept, and the upper row solves both. The vectors overwrite
    // h's upper triangle and are then multiplied by z.
    double p, q, r = 0.0, s = 0.0, t, w, x, y, zz = 0.0, ra, sa, vr, vi, tst1, tst2;
    for (int en = n; en >= 1; --en) {
        p = wr[en - 1];
        q = wi[en - 1];
        int na = en - 1;
        if (q == 0.0) {  // real vector
            int m = en;
            h(en, en) = 1.0;
            for (int i = en - 1; i >= 1; --i) {
                w = h(i, i) - p;
                r = 0.0;
                for (int j = m; j <= en; ++j) r += h(i, j) * h(j, en);
                if (wi[i - 1] < 0.0) {
                    zz = w;
                    s = r;
                    continue;
                }
                m = i;
                if (wi[i - 1] == 0.0) {
                    t = w;
                    // For a repeated root the zero divisor is replaced by a tiny multiple of norm,
                    // divided by 100 until norm + t no longer exceeds norm.
                    if (t == 0.0) {
                        tst1 = norm;
                        t = tst1;
                        do {
                            t = 0.01 * t;
                            tst2 = norm + t;
                        } while (tst2 > tst1);
                    }
                    h(i, en) = -r / t;
                } else {  // solve real equations
                    x = h(i, i + 1);
                    y = h(i + 1, i);
                    // For the pair wr ± i wi of the block at rows i, i+1, q = |λ - p|^2 is the
                    // determinant of that block minus p I.
                    q = (wr[i - 1] - p) * (wr[i - 1] - p) + wi[i - 1] * wi[i - 1];
                    t = (x * s - zz * r) / q;
                    h(i, en) = t;
                    // The second unknown comes from the equation with the larger coefficient, x or
                    // zz, so the division is by the larger number.
                    if (std::fabs(x) > std::fabs(zz))
                        h(i + 1, en) = (-r - w * t) / x;
                    else
                        h(i + 1, en) = (-s - y * t) / zz;
                }
                // overflow control
                t = std::fabs(h(i, en));
                // When 1/t is lost in t + 1/t, that is when t^2 is beyond about 2^53, the column
                // from row i to en is divided by t so that later steps do not overflow.
                if (t == 0.0) continue;
                tst1 = t;
                tst2 = tst1 + 1.0 / tst1;
                if (tst2 > tst1) continue;
                for (int j = i; j <= en; ++j) h(j, en) /= t;
            }
        } else if (q < 0.0) {  // complex vector, stored in columns na and en
            int m = na;
            // Last component chosen imaginary so that the eigenvector matrix is triangular.
            if (std::fabs(h(en, na)) > std::fabs(h(na, en))) {
                h(na, na) = q / h(en, na);
                h(na, en) = -(h(en, en) - p) / h(en, na);
            } else {
                cdiv(0.0, -h(na, en), h(na, na) - p, q, h(na, na), h(na, en));
            }
            h(en, na) = 0.0;
            h(en, en) = 1.0;
            for (int i = na - 1; i >= 1; --i) {
                w = h(i, i) - p;
                ra = 0.0;
                sa = 0.0;
                for (int j = m; j <= en; ++j) {
                    ra += h(i, j) * h(j, na);
                    sa += h(i, j) * h(j, en);
                }
                if (wi[i - 1] < 0.0) {
                    zz = w;
                    r = ra;
                    s = sa;
                    continue;
                }
                m = i;
                if (wi[i - 1] == 0.0) {
                    // A single row: cdiv divides -(ra + i sa) by w + i q.
                    cdiv(-ra, -sa, w, q, h(i, na), h(i, en));
                } else {  // solve complex equations
                    x = h(i, i + 1);
                    y = h(i + 1, i);
                    vr = (wr[i - 1] - p) * (wr[i - 1] - p) + wi[i - 1] * wi[i - 1] - q * q;
                    vi = (wr[i - 1] - p) * 2.0 * q;
                    // vr = vi = 0 marks a singular 2-by-2 system; vr is replaced by a tiny
                    // multiple of the block's size, found as for a zero t above.
                    if (vr == 0.0 && vi == 0.0) {
                        tst1 = norm * (std::fabs(w) + std::fabs(q) + std::fabs(x) + std::fabs(y) + std::fabs(zz));
                        vr = tst1;
                        do {
                            vr = 0.01 * vr;
                            tst2 = tst1 + vr;
                        } while (tst2 > tst1);
                    }
                    cdiv(x * r - zz * ra + q * sa, x * s - zz * sa - q * ra, vr, vi, h(i, na), h(i, en));
                    if (std::fabs(x) > std::fabs(zz) + std::fabs(q)) {
                        h(i + 1, na) = (-ra - w * h(i, na) + q * h(i, en)) / x;
                        h(i + 1, en) = (-sa - w * h(i, en) - q * h(i, na)) / x;
                    } else {
                        cdiv(-r - y * h(i, na), -s - y * h(i, en), zz, q, h(i + 1, na), h(i + 1, en));
                    }
                }
                // overflow control
                t = std::max(std::fabs(h(i, na)), std::fabs(h(i, en)));
                if (t == 0.0) continue;
                tst1 = t;
                tst2 = tst1 + 1.0 / tst1;
                if (tst2 > tst1) continue;
                for (int j = i; j <= en; ++j) {
                    h(j, na) /= t;
                    h(j, en) /= t;
                }
            }
        }
        // q > 0 (first of a complex pair) or NaN: handled with its partner.
    }
    // Vectors of isolated roots.
    for (int i = 1; i <= n; ++i) {
        if (i >= low && i <= igh) continue;
        // Rows isolated by balancing take no transformation: their vector entries are copied from
        // h as they stand.
        for (int j = i; j <= n; ++j) z(i, j) = h(i, j);
    }
    // Multiply by the transformation matrix to give vectors of the original matrix.
    for (int j = n; j >= low; --j) {
        // Column j becomes z's columns low..min(j, igh) times the entries of h's column j. Going
        // from n down works in place, because each column j' < j reads only z's columns up to j',
        // none of which has been overwritten yet.
        int m = std::min(j, igh);
        for (int i = low; i <= igh; ++i) {
            double acc = 0.0;
            for (int k = low; k <= m; ++k) acc += z(i, k) * h(k, j);
            z(i, j) = acc;
        }
    }
}

}  // namespace

// As hqr, but each sweep updates all rows and the columns to the right and is accumulated in z, so
// on exit h holds the real Schur form and z its vectors. Unless mode is 3, these then become
// eigenvectors.
void hqr2(int mode, int nm, int n, int low, int igh, double* hp, double* wr, double* wi, double* zp, int& ierr) {
    Mat h{hp, nm};
    Mat z{zp, nm};
    ierr = 0;
    double norm = hessenbergNorm(h, n, low, igh, wr, wi);
    if (!normUsable(norm, low, igh, ierr)) return;
    int en = igh;
    double t = 0.0;
    int itn = 30 * n;
    while (en >= low) {
        int its = 0;
        int na = en - 1;
        for (;;) {
            int l = smallSubdiagonal(h, low, en, norm);
            double x = h(en, en);
            if (l == en) {  // one root
                // The root goes back into h with its shift restored, so the Schur form's diagonal
                // holds the eigenvalues the back substitution reads.
                h(en, en) = x + t;
                wr[en - 1] = h(en, en);
                wi[en - 1] = 0.0;
                en = na;
                break;
            }
            double y = h(na, na);
            double w = h(en, na) * h(na, en);
            if (l == na) {  // two roots
                double p = (y - x) / 2.0;
                double q = p * p + w;
                double zz = std::sqrt(std::fabs(q));
                h(en, en) = x + t;
                x = h(en, en);
                h(na, na) = y + t;
                if (q >= 0.0) {  // real pair: rotate the block to triangular form
                    zz = p + signOf(zz, p);
                    wr[na - 1] = x + zz;
                    wr[en - 1] = wr[na - 1];
                    if (zz != 0.0) wr[en - 1] = x - w / zz;
                    wi[na - 1] = 0.0;
                    wi[en - 1] = 0.0;
                    // A real pair is split by a plane rotation (p, q), built from h(en, na) and
                    // zz, that makes the 2-by-2 block upper triangular. It is applied to rows na
                    // and en (columns na..n), to columns na and en (rows 1..en) and to z.
                    x = h(en, na);
                    double s = std::fabs(x) + std::fabs(zz);
                    p = x / s;
                    q = zz / s;
                    double r = std::sqrt(p * p + q * q);
                    p /= r;
                    q /= r;
                    for (int j = na; j <= n; ++j) {
                        zz = h(na, j);
                        h(na, j) = q * zz + p * h(en, j);
                        h(en, j) = q * h(en, j) - p * zz;
                    }
                    for (int i = 1; i <= en; ++i) {
                        zz = h(i, na);
                        h(i, na) = q * zz + p * h(i, en);
                        h(i, en) = q * h(i, en) - p * zz;
                    }
                    for (int i = low; i <= igh; ++i) {
                        zz = z(i, na);
                        z(i, na) = q * zz + p * z(i, en);
                        z(i, en) = q * z(i, en) - p * zz;
                    }
                } else {
                    wr[na - 1] = x + p;
                    wr[en - 1] = x + p;
                    wi[na - 1] = zz;
                    wi[en - 1] = -zz;
                }
                en -= 2;
                break;
            }
            if (itn == 0) {
                ierr = en;
                return;
            }
            if (its == 10 || its == 20) exceptionalShift(h, low, en, t, x, y, w);
            ++its;
            --itn;
            // Here each sweep covers columns to n and rows from 1 and is accumulated in z, so the
            // Schur form stays a similarity of the whole matrix.
            doubleStep(h, &z, low, igh, l, en, n, 1, doubleStepStart(h, l, en, x, y, w));
        }
    }
    if (mode == 3) return;  // the Schur form and vectors are the result
    // A zero norm means h is zero; the columns of z are then returned as the vectors.
    if (norm == 0.0) return;
    hqr2Vectors(h, z, n, low, igh, wr, wi, norm);
}

// ---------------------------------------------------------------------------------------------
// Complex general matrices
// ---------------------------------------------------------------------------------------------

void cbal(int nm, int n, double* arp, double* aip, int& low, int& igh, double* scale) {
    // Complex counterpart of balanc: the same permutation and radix scaling, with sums of |Re| +
    // |Im| and both parts swapped and scaled together. scale has the same layout, so cbabk2 can
    // apply balbak to each part.
    Mat ar{arp, nm};
    Mat ai{aip, nm};
    const double b2 = kRadix * kRadix;
    int k = 1;
    int l = n;

    auto exchange = [&](int j, int m) {
        scale[m - 1] = j;
        if (j == m) return;
        for (int i = 1; i <= l; ++i) {
            std::swap(ar(i, j), ar(i, m));
            std::swap(ai(i, j), ai(i, m));
        }
        for (int i = k; i <= n; ++i) {
            std::swap(ar(j, i), ar(m, i));
            std::swap(ai(j, i), ai(m, i));
        }
    };

    bool found = true;
    while (found && l >= 1) {
        found = false;
        for (int jj = 1; jj <= l; ++jj) {
            int j = l + 1 - jj;
            bool isolated = true;
            for (int i = 1; i <= l; ++i) {
                if (i != j && (ar(j, i) != 0.0 || ai(j, i) != 0.0)) {
                    isolated = false;
                    break;
                }
            }
            if (!isolated) continue;
            exchange(j, l);
            if (l == 1) {
                low = k;
                igh = l;
                return;
            }
            --l;
            found = true;
            break;
        }
    }
    found = true;
    while (found) {
        found = false;
        for (int j = k; j <= l; ++j) {
            bool isolated = true;
            for (int i = k; i <= l; ++i) {
                if (i != j && (ar(i, j) != 0.0 || ai(i, j) != 0.0)) {
                    isolated = false;
                    break;
                }
            }
            if (!isolated) continue;
            exchange(j, k);
            ++k;
            found = true;
            break;
        }
    }
    for (int i = k; i <= l; ++i) scale[i - 1] = 1.0;
    bool noconv = true;
    while (noconv) {
        noconv = false;
        for (int i = k; i <= l; ++i) {
            double c = 0.0, r = 0.0;
            for (int j = k; j <= l; ++j) {
                if (j == i) continue;
                c += std::fabs(ar(j, i)) + std::fabs(ai(j, i));
                r += std::fabs(ar(i, j)) + std::fabs(ai(i, j));
            }
            if (!usableSums(c, r)) continue;
            double g = r / kRadix;
            double f = 1.0;
            double s = c + r;
            while (c < g) {
                f *= kRadix;
                c *= b2;
            }
            g = r * kRadix;
            while (c >= g && std::isfinite(c)) {
                f /= kRadix;
                c /= b2;
            }
            if ((c + r) / f >= 0.95 * s) continue;
            g = 1.0 / f;
            scale[i - 1] *= f;
            noconv = true;
            for (int j = k; j <= n; ++j) {
                ar(i, j) *= g;
                ai(i, j) *= g;
            }
            for (int j = 1; j <= l; ++j) {
                ar(j, i) *= f;
                ai(j, i) *= f;
            }
        }
    }
    low = k;
    igh = l;
}

void cbabk2(int nm, int n, int low, int igh, const double* scale, int m, double* zrp, double* zip) {
    // Both parts undergo the same scaling and interchanges, each independently of the other.
    balbak(nm, n, low, igh, scale, m, zrp);
    balbak(nm, n, low, igh, scale, m, zip);
}

// Reduces rows and columns low..igh of a complex matrix to upper Hessenberg form by Householder
// steps. Each column below the diagonal is first divided by its 1-norm, scale, so h cannot
// overflow. u's first entry x1 is stretched by 1 + |x| / |x1| with its phase kept. That first
// entry is left in ortr and orti, and the tail stays below the subdiagonal, for comqr2.
void corth(int nm, int n, int low, int igh, double* arp, double* aip, double* ortr, double* orti) {
    Mat ar{arp, nm};
    Mat ai{aip, nm};
    int la = igh - 1;
    int kp1 = low + 1;
    for (int m = kp1; m <= la; ++m) {
        double h = 0.0;
        ortr[m - 1] = 0.0;
        orti[m - 1] = 0.0;
        double scale = 0.0;
        for (int i = m; i <= igh; ++i) scale += std::fabs(ar(i, m - 1)) + std::fabs(ai(i, m - 1));
        // A zero column needs no step; ortr and orti at m stay 0, which comqr2 reads as a skipped
        // step.
        if (scale == 0.0) continue;
        int mp = m + igh;
        for (int ii = m; ii <= igh; ++ii) {
            int i = mp - ii;
            ortr[i - 1] = ar(i, m - 1) / scale;
            orti[i - 1] = ai(i, m - 1) / scale;
            h += ortr[i - 1] * ortr[i - 1] + orti[i - 1] * orti[i - 1];
        }
        double g = std::sqrt(h);
        double f = pythag(ortr[m - 1], orti[m - 1]);
        // With x1 = 0 there is no phase to keep: u1 = g, and the new subdiagonal becomes -scale g
        // = -|x|. Otherwise it becomes -x1 |x| / |x1|, formed at the end from a(m, m-1) itself.
        if (f == 0.0) {
            ortr[m - 1] = g;
            ar(m, m - 1) = scale;
        } else {
            // h becomes u*u / 2 in scaled units, |x|^2 + |x1| |x|.
            h += f * g;
            g /= f;
            ortr[m - 1] *= 1.0 + g;
            orti[m - 1] *= 1.0 + g;
        }
        // (I - u u*/h) A
        for (int j = m; j <= n; ++j) {
            double fr = 0.0, fi = 0.0;
            for (int ii = m; ii <= igh; ++ii) {
                int i = mp - ii;
                fr += ortr[i - 1] * ar(i, j) + orti[i - 1] * ai(i, j);
                fi += ortr[i - 1] * ai(i, j) - orti[i - 1] * ar(i, j);
            }
            fr /= h;
            fi /= h;
            for (int i = m; i <= igh; ++i) {
                ar(i, j) += -fr * ortr[i - 1] + fi * orti[i - 1];
                ai(i, j) += -fr * orti[i - 1] - fi * ortr[i - 1];
            }
        }
        // (I - u u*/h) A (I - u u*/h)
        for (int i = 1; i <= igh; ++i) {
            double fr = 0.0, fi = 0.0;
            for (int jj = m; jj <= igh; ++jj) {
                int j = mp - jj;
                fr += ortr[j - 1] * ar(i, j) - orti[j - 1] * ai(i, j);
                fi += ortr[j - 1] * ai(i, j) + orti[j - 1] * ar(i, j);
            }
            fr /= h;
            fi /= h;
            for (int j = m; j <= igh; ++j) {
                ar(i, j) += -fr * ortr[j - 1] - fi * orti[j - 1];
                ai(i, j) += fr * orti[j - 1] - fi * ortr[j - 1];
            }
        }
        // ort returns to the matrix's own scale, matching the unscaled tail still below the
        // subdiagonal.
        ortr[m - 1] *= scale;
        orti[m - 1] *= scale;
        ar(m, m - 1) *= -g;
        ai(m, m - 1) *= -g;
    }
}

namespace {

// Makes the subdiagonal of the complex Hessenberg matrix real. Columns are updated in rows
// rowFirst..; rows in columns i..colLast; z, when given, takes the same column scaling.
void realSubdiagonal(Mat hr, Mat hi, Mat* zr, Mat* zi, int low, int igh, int rowFirst, int colLast) {
    // Multiplies row i by conj(y) and column i by y, with y = h(i, i-1) / |h(i, i-1)|. This
    // unitary diagonal similarity leaves h(i, i-1) real and nonnegative. The column update reaches
    // row i+1, so the next subdiagonal takes on the phase and is made real in turn.
    for (int i = low + 1; i <= igh; ++i) {
        int ll = std::min(i + 1, igh);
        if (hi(i, i - 1) == 0.0) continue;
        double norm = pythag(hr(i, i - 1), hi(i, i - 1));
        double yr = hr(i, i - 1) / norm;
        double yi = hi(i, i - 1) / norm;
        hr(i, i - 1) = norm;
        hi(i, i - 1) = 0.0;
        for (int j = i; j <= colLast; ++j) {
            double si = yr * hi(i, j) - yi * hr(i, j);
            hr(i, j) = yr * hr(i, j) + yi * hi(i, j);
            hi(i, j) = si;
        }
        for (int j = rowFirst; j <= ll; ++j) {
            double si = yr * hi(j, i) + yi * hr(j, i);
            hr(j, i) = yr * hr(j, i) - yi * hi(j, i);
            hi(j, i) = si;
        }
        if (zr) {
            for (int j = low; j <= igh; ++j) {
                double si = yr * (*zi)(j, i) + yi * (*zr)(j, i);
                (*zr)(j, i) = yr * (*zr)(j, i) - yi * (*zi)(j, i);
                (*zi)(j, i) = si;
            }
        }
    }
}

// Tests only the real part of the subdiagonal. Unlike smallSubdiagonal, a zero diagonal sum is not
// replaced, so with a zero sum only an exactly zero entry splits.
int complexSmallSubdiagonal(Mat hr, Mat hi, int low, int en) {
    for (int l = en; l > low; --l) {
        double tst1 =
            std::fabs(hr(l - 1, l - 1)) + std::fabs(hi(l - 1, l - 1)) + std::fabs(hr(l, l)) + std::fabs(hi(l, l));
        double tst2 = tst1 + std::fabs(hr(l, l - 1));
        // A sum that overflowed makes every element look negligible: it decides nothing.
        if (tst2 == tst1 && std::isfinite(tst1)) return l;
    }
    return low;
}

// The shift for the next complex QR step on the active block ending at en.
void complexShift(Mat hr, Mat hi, int en, int its, double& sr, double& si) {
    // Ordinary shift: the eigenvalue of the trailing 2-by-2 block nearer h(en, en), computed as
    // h(en, en) - x / (y + zz) with y half the diagonal difference and zz = sqrt(y^2 + x). zz's
    // sign is chosen so that y + zz adds rather than cancels.
    int enm1 = en - 1;
    if (its == 10 || its == 20) {
        // Exceptional shift. A 2-by-2 active block has no element (en-1, en-2); it counts as 0.
        sr = std::fabs(hr(en, enm1)) + (en - 2 >= 1 ? std::fabs(hr(enm1, en - 2)) : 0.0);
        si = 0.0;
        return;
    }
    sr = hr(en, en);
    si = hi(en, en);
    double xr = hr(enm1, en) * hr(en, enm1);
    double xi = hi(enm1, en) * hr(en, enm1);
    // x = 0 means the block is triangular, and h(en, en) is itself the shift.
    if (xr == 0.0 && xi == 0.0) return;
    double yr = (hr(enm1, enm1) - sr) / 2.0;
    double yi = (hi(enm1, enm1) - si) / 2.0;
    double zzr = 0.0, zzi = 0.0;
    csroot(yr * yr - yi * yi + xr, 2.0 * yr * yi + xi, zzr, zzi);
    if (yr * zzr + yi * zzi < 0.0) {
        zzr = -zzr;
        zzi = -zzi;
    }
    cdiv(xr, xi, yr + zzr, yi + zzi, xr, xi);
    sr -= xr;
    si -= xi;
}

// The complex QR iteration shared by comqr (z null: rows l.., columns ..en) and comqr2 (rows
// 1.., columns ..n, transformations accumulated in z).
void complexQr(Mat hr, Mat hi, Mat* zr, Mat* zi, int n, int low, int igh, double* wr, double* wi, int& ierr) {
    // Shifted complex QR on a Hessenberg matrix with real subdiagonal. Each step subtracts the
    // shift, reduces to triangular form with plane rotations on rows i-1 and i, and then applies
    // them to the columns. Each rotation's cosine part is kept in wr and wi and its sine in hi(i,
    // i-1) until the column pass reads them; those entries of wr and wi lie below en, where no
    // root has been stored yet. tr and ti accumulate the shifts, which are added back to each
    // root.
    const bool full = zr != nullptr;
    int en = igh;
    double tr = 0.0, ti = 0.0;
    int itn = 30 * n;
    while (en >= low) {
        int its = 0;
        int enm1 = en - 1;
        for (;;) {
            int l = complexSmallSubdiagonal(hr, hi, low, en);
            if (l == en) {  // a root found
                hr(en, en) += tr;
                hi(en, en) += ti;
                wr[en - 1] = hr(en, en);
                wi[en - 1] = hi(en, en);
                en = enm1;
                break;
            }
            // As in hqr, the budget of 30 n steps is shared; ierr = en leaves roots en+1..n and
            // the isolated ones stored.
            if (itn == 0) {
                ierr = en;
                return;
            }
            double sr, si;
            complexShift(hr, hi, en, its, sr, si);
            for (int i = low; i <= en; ++i) {
                hr(i, i) -= sr;
                hi(i, i) -= si;
            }
            tr += sr;
            ti += si;
            ++its;
            --itn;
            // Reduce to triangle (rows).
            const int lp1 = l + 1;
            // comqr needs only the active columns up to en; comqr2 updates up to n so the
            // triangular form and z stay a similarity of the whole matrix.
            const int colLast = full ? n : en;
            for (int i = lp1; i <= en; ++i) {
                sr = hr(i, i - 1);
                hr(i, i - 1) = 0.0;
                // norm = |(h(i-1, i-1), sr)|, so the rotation's entries form a unit vector; it
                // clears h(i, i-1) and leaves a real positive diagonal.
                double norm = pythag(pythag(hr(i - 1, i - 1), hi(i - 1, i - 1)), sr);
                double xr = hr(i - 1, i - 1) / norm;
                wr[i - 2] = xr;
                double xi = hi(i - 1, i - 1) / norm;
                wi[i - 2] = xi;
                hr(i - 1, i - 1) = norm;
                hi(i - 1, i - 1) = 0.0;
                hi(i, i - 1) = sr / norm;
                for (int j = i; j <= colLast; ++j) {
                    double yr = hr(i - 1, j), yi = hi(i - 1, j);
                    double zzr = hr(i, j), zzi = hi(i, j);
                    hr(i - 1, j) = xr * yr + xi * yi + hi(i, i - 1) * zzr;
                    hi(i - 1, j) = xr * yi - xi * yr + hi(i, i - 1) * zzi;
                    hr(i, j) = xr * zzr - xi * zzi - hi(i, i - 1) * yr;
                    hi(i, j) = xr * zzi + xi * zzr - hi(i, i - 1) * yi;
                }
            }
            // After the row pass h(en, en) may be complex. Its phase (sr, si) is removed from row
            // en now and from column en after the column pass.
            si = hi(en, en);
            if (si != 0.0) {
                double norm = pythag(hr(en, en), si);
                sr = hr(en, en) / norm;
                si /= norm;
                hr(en, en) = norm;
                hi(en, en) = 0.0;
                if (full) {
                    for (int j = en + 1; j <= n; ++j) {
                        double yr = hr(en, j), yi = hi(en, j);
                        hr(en, j) = sr * yr + si * yi;
                        hi(en, j) = sr * yi - si * yr;
                    }
                }
            }
            // Inverse operation (columns).
            const int rowFirst = full ? 1 : l;
            for (int j = lp1; j <= en; ++j) {
                double xr = wr[j - 2], xi = wi[j - 2];
                for (int i = rowFirst; i <= j; ++i) {
                    double yr = hr(i, j - 1), yi = 0.0;
                    double zzr = hr(i, j), zzi = hi(i, j);
                    if (i != j) {
                        yi = hi(i, j - 1);
                        hi(i, j - 1) = xr * yi + xi * yr + hi(j, j - 1) * zzi;
                    }
                    hr(i, j - 1) = xr * yr - xi * yi + hi(j, j - 1) * zzr;
                    hr(i, j) = xr * zzr + xi * zzi - hi(j, j - 1) * yr;
                    hi(i, j) = xr * zzi - xi * zzr - hi(j, j - 1) * yi;
                }
                if (full) {
                    Mat& zrm = *zr;
                    Mat& zim = *zi;
                    for (int i = low; i <= igh; ++i) {
                        double yr = zrm(i, j - 1), yi = zim(i, j - 1);
                        double zzr = zrm(i, j), zzi = zim(i, j);
                        zrm(i, j - 1) = xr * yr - xi * yi + hi(j, j - 1) * zzr;
                        zim(i, j - 1) = xr * yi + xi * yr + hi(j, j - 1) * zzi;
                        zrm(i, j) = xr * zzr + xi * zzi - hi(j, j - 1) * yr;
                        zim(i, j) = xr * zzi - xi * zzr - hi(j, j - 1) * yi;
                    }
                }
            }
            // si = 0 means no phase was removed from h(en, en), so column en needs no update.
            if (si == 0.0) continue;
            for (int i = rowFirst; i <= en; ++i) {
                double yr = hr(i, en), yi = hi(i, en);
                hr(i, en) = sr * yr - si * yi;
                hi(i, en) = sr * yi + si * yr;
            }
            if (full) {
                for (int i = low; i <= igh; ++i) {
                    double yr = (*zr)(i, en), yi = (*zi)(i, en);
                    (*zr)(i, en) = sr * yr - si * yi;
                    (*zi)(i, en) = sr * yi + si * yr;
                }
            }
        }
    }
}

}  // namespace

// Eigenvalues only: makes the subdiagonal real, stores the roots that cbal isolated from the
// diagonal, and runs complexQr on rows low..igh.
void comqr(int nm, int n, int low, int igh, double* hrp, double* hip, double* wr, double* wi, int& ierr) {
    Mat hr{hrp, nm};
    Mat hi{hip, nm};
    ierr = 0;
    // With low equal to igh the block is one entry and has no subdiagonal.
    if (low != igh) realSubdiagonal(hr, hi, nullptr, nullptr, low, igh, low, igh);
    for (int i = 1; i <= n; ++i) {  // roots isolated by cbal
        if (i >= low && i <= igh) continue;
        wr[i - 1] = hr(i, i);
        wi[i - 1] = hi(i, i);
    }
    complexQr(hr, hi, nullptr, nullptr, n, low, igh, wr, wi, ierr);
}

// Eigenvalues of the complex Hessenberg matrix and, unless mode is 3, its eigenvectors. It forms
// corth's unitary transformation in z, makes the subdiagonal real, and iterates with z
// accumulated. Then it back-substitutes in the triangular form and multiplies by z. Mode 3 stops
// after the iteration, leaving the Schur form in hr, hi and its vectors in z. ortr and orti are
// overwritten.
void comqr2(int mode, int nm, int n, int low, int igh, double* ortr, double* orti, double* hrp, double* hip, double* wr,
            double* wi, double* zrp, double* zip, int& ierr) {
    Mat hr{hrp, nm};
    Mat hi{hip, nm};
    Mat zr{zrp, nm};
    Mat zi{zip, nm};
    ierr = 0;
    for (int j = 1; j <= n; ++j) {
        for (int i = 1; i <= n; ++i) {
            zr(i, j) = 0.0;
            zi(i, j) = 0.0;
        }
        zr(j, j) = 1.0;
    }
    // Form the accumulated transformations from what corth left.
    int iend = igh - low - 1;
    // Steps run from i = igh-1 back to low+1. iend <= 0 means a block of at most two rows, which
    // corth did not reduce.
    for (int i = igh - 1; iend > 0 && i >= low + 1; --i) {
        if (ortr[i - 1] == 0.0 && orti[i - 1] == 0.0) continue;
        // A zero subdiagonal would make the divisor below 0, so the step is skipped.
        if (hr(i, i - 1) == 0.0 && hi(i, i - 1) == 0.0) continue;
        // The norm below is the negative of the h formed in corth.
        double norm = hr(i, i - 1) * ortr[i - 1] + hi(i, i - 1) * orti[i - 1];
        for (int k = i + 1; k <= igh; ++k) {
            ortr[k - 1] = hr(k, i - 1);
            orti[k - 1] = hi(k, i - 1);
        }
        for (int j = i; j <= igh; ++j) {
            double sr = 0.0, si = 0.0;
            for (int k = i; k <= igh; ++k) {
                sr += ortr[k - 1] * zr(k, j) + orti[k - 1] * zi(k, j);
                si += ortr[k - 1] * zi(k, j) - orti[k - 1] * zr(k, j);
            }
            sr /= norm;
            si /= norm;
            for (int k = i; k <= igh; ++k) {
                zr(k, j) += sr * ortr[k - 1] - si * orti[k - 1];
                zi(k, j) += sr * orti[k - 1] + si * ortr[k - 1];
            }
        }
    }
    // iend >= 0 means at least two rows, so there is a subdiagonal to make real.
    if (iend >= 0) realSubdiagonal(hr, hi, &zr, &zi, low, igh, 1, n);
    for (int i = 1; i <= n; ++i) {  // roots isolated by cbal
        if (i >= low && i <= igh) continue;
        wr[i - 1] = hr(i, i);
        wi[i - 1] = hi(i, i);
    }
    complexQr(hr, hi, &zr, &zi, n, low, igh, wr, wi, ierr);
    if (ierr != 0 || mode == 3) return;

    // All roots found: back substitution for the vectors of the triangular form.
    double norm = 0.0;
    for (int i = 1; i <= n; ++i)
        for (int j = i; j <= n; ++j) norm = std::max(norm, std::fabs(hr(i, j)) + std::fabs(hi(i, j)));
    // With n = 1 or a zero triangle, z already holds the vectors.
    if (n == 1 || norm == 0.0) return;
    for (int en = n; en >= 2; --en) {
        double xr = wr[en - 1], xi = wi[en - 1];
        hr(en, en) = 1.0;
        hi(en, en) = 0.0;
        for (int i = en - 1; i >= 1; --i) {
            double zzr = 0.0, zzi = 0.0;
            for (int j = i + 1; j <= en; ++j) {
                zzr += hr(i, j) * hr(j, en) - hi(i, j) * hi(j, en);
                zzi += hr(i, j) * hi(j, en) + hi(i, j) * hr(j, en);
            }
            double yr = xr - wr[i - 1];
            double yi = xi - wi[i - 1];
            // Equal roots: the zero divisor is replaced by a value negligible beside norm, divided
            // by 100 until norm + yr no longer exceeds norm.
            if (yr == 0.0 && yi == 0.0) {
                double tst1 = norm;
                yr = tst1;
                double tst2;
                do {
                    yr = 0.01 * yr;
                    tst2 = norm + yr;
                } while (tst2 > tst1);
            }
            cdiv(zzr, zzi, yr, yi, hr(i, en), hi(i, en));
            // overflow control
            double tr = std::fabs(hr(i, en)) + std::fabs(hi(i, en));
            // The same guard as in the real back substitution, with |Re| + |Im| as the size of the
            // entry.
            if (tr == 0.0) continue;
            double tst1 = tr;
            double tst2 = tst1 + 1.0 / tst1;
            if (tst2 > tst1) continue;
            for (int j = i; j <= en; ++j) {
                hr(j, en) /= tr;
                hi(j, en) /= tr;
            }
        }
    }
    // Vectors of isolated roots.
    for (int i = 1; i <= n - 1; ++i) {
        // Rows isolated by cbal take their entries right of the diagonal from the triangle; their
        // diagonal entry in z keeps the 1 set at the start, since no transformation reaches those
        // rows.
        if (i >= low && i <= igh) continue;
        for (int j = i + 1; j <= n; ++j) {
            zr(i, j) = hr(i, j);
            zi(i, j) = hi(i, j);
        }
    }
    // Multiply by the transformation matrix to give vectors of the original matrix.
    for (int j = n; j >= low + 1; --j) {
        // The loop stops at low + 1, so column low of z stands as it is.
        int m = std::min(j, igh);
        for (int i = low; i <= igh; ++i) {
            double zzr = 0.0, zzi = 0.0;
            for (int k = low; k <= m; ++k) {
                zzr += zr(i, k) * hr(k, j) - zi(i, k) * hi(k, j);
                zzi += zr(i, k) * hi(k, j) + zi(i, k) * hr(k, j);
            }
            zr(i, j) = zzr;
            zi(i, j) = zzi;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// The generalized problem (QZ)
// ---------------------------------------------------------------------------------------------

namespace {

// A Householder reflection of order 2 or 3 in the form the QZ routines apply it:
// x + t v with t = x1 + u2 x2 (+ u3 x3).
struct Reflector {
    // For the scaled input u the reflector is v = -(u + r e1) / r, and u2 = v2/v1, u3 = v3/v1.
    // Then t = x1 + u2 x2 + u3 x3 equals (v · x) / v1, and x + t v is the reflection of x.
    double u2, u3, v1, v2, v3;
};

// Dividing by s, a 1-norm of the pair, keeps the squares from overflowing. Example: a1 = 3, a2 =
// 4, s = 7 gives r = 5/7, v1 = -1.6, v2 = -0.8 and u2 = 0.5; on (3, 4), t = 5 and the result is
// (-5, 0).
Reflector reflector2(double a1, double a2, double s) {
    double u1 = a1 / s;
    double u2 = a2 / s;
    double r = signOf(std::sqrt(u1 * u1 + u2 * u2), u1);
    double v1 = -(u1 + r) / r;
    double v2 = -u2 / r;
    return {v2 / v1, 0.0, v1, v2, 0.0};
}

// The order-3 reflector, which clears x2 and x3 in the same way.
Reflector reflector3(double a1, double a2, double a3, double s) {
    double u1 = a1 / s;
    double u2 = a2 / s;
    double u3 = a3 / s;
    double r = signOf(std::sqrt(u1 * u1 + u2 * u2 + u3 * u3), u1);
    double v1 = -(u1 + r) / r;
    double v2 = -u2 / r;
    double v3 = -u3 / r;
    return {v2 / v1, v3 / v1, v1, v2, v3};
}

// Applies a 2-reflector to rows r1, r2 of m over columns j1..j2.
inline void rows2(Mat m, const Reflector& f, int r1, int r2, int j1, int j2) {
    // Left application: in each column j, the pair of entries in rows r1 and r2 is reflected.
    for (int j = j1; j <= j2; ++j) {
        double t = m(r1, j) + f.u2 * m(r2, j);
        m(r1, j) += t * f.v1;
        m(r2, j) += t * f.v2;
    }
}

// Applies a 2-reflector to columns c1, c2 of m over rows i1..i2.
inline void cols2(Mat m, const Reflector& f, int c1, int c2, int i1, int i2) {
    for (int i = i1; i <= i2; ++i) {
        double t = m(i, c1) + f.u2 * m(i, c2);
        m(i, c1) += t * f.v1;
        m(i, c2) += t * f.v2;
    }
}

// Order-3 versions of rows2 and cols2.
inline void rows3(Mat m, const Reflector& f, int r1, int r2, int r3, int j1, int j2) {
    for (int j = j1; j <= j2; ++j) {
        double t = m(r1, j) + f.u2 * m(r2, j) + f.u3 * m(r3, j);
        m(r1, j) += t * f.v1;
        m(r2, j) += t * f.v2;
        m(r3, j) += t * f.v3;
    }
}

inline void cols3(Mat m, const Reflector& f, int c1, int c2, int c3, int i1, int i2) {
    for (int i = i1; i <= i2; ++i) {
        double t = m(i, c1) + f.u2 * m(i, c2) + f.u3 * m(i, c3);
        m(i, c1) += t * f.v1;
        m(i, c2) += t * f.v2;
        m(i, c3) += t * f.v3;
    }
}

}  // namespace

// First stage of the QZ method for A x = λ B x. It reduces b to upper triangular form by
// Householder reflections from the left, applied to a as well. It then reduces a to upper
// Hessenberg form by 2-by-2 reflections: a left one on rows of a and b, then a right one on
// columns that restores b's triangle. The right ones are accumulated in z when matz is set.
void qzhes(int nm, int n, double* ap, double* bp, bool matz, double* zp) {
    Mat a{ap, nm};
    Mat b{bp, nm};
    Mat z{zp, nm};
    // z starts as the identity only when vectors are wanted; otherwise it is never written.
    if (matz) {
        for (int j = 1; j <= n; ++j) {
            for (int i = 1; i <= n; ++i) z(i, j) = 0.0;
            z(j, j) = 1.0;
        }
    }
    if (n <= 1) return;
    const int nm1 = n - 1;
    // Reduce b to upper triangular form.
    for (int l = 1; l <= nm1; ++l) {
        int l1 = l + 1;
        double s = 0.0;
        for (int i = l1; i <= n; ++i) s += std::fabs(b(i, l));
        // A column already zero below the diagonal needs no reflection.
        if (s == 0.0) continue;
        s += std::fabs(b(l, l));
        double r = 0.0;
        for (int i = l; i <= n; ++i) {
            b(i, l) /= s;
            r += b(i, l) * b(i, l);
        }
        r = signOf(std::sqrt(r), b(l, l));
        b(l, l) += r;
        // rho = r (b(l, l) + r) in units of s, half the squared norm of the Householder vector,
        // which is held in column l of b.
        double rho = r * b(l, l);
        for (int j = l1; j <= n; ++j) {
            double t = 0.0;
            for (int i = l; i <= n; ++i) t += b(i, l) * b(i, j);
            t = -t / rho;
            for (int i = l; i <= n; ++i) b(i, j) += t * b(i, l);
        }
        for (int j = 1; j <= n; ++j) {
            double t = 0.0;
            for (int i = l; i <= n; ++i) t += b(i, l) * a(i, j);
            t = -t / rho;
            for (int i = l; i <= n; ++i) a(i, j) += t * b(i, l);
        }
        // The reflected column is (-s r, 0, ..., 0), since r was the norm in units of s.
        b(l, l) = -s * r;
        for (int i = l1; i <= n; ++i) b(i, l) = 0.0;
    }
    // Reduce a to upper Hessenberg form while keeping b triangular.
    if (n == 2) return;
    for (int k = 1; k <= n - 2; ++k) {
        // Within column k, rows are taken in pairs from the bottom: clearing a(l+1, k) with a left
        // reflection fills b(l+1, l), and a right reflection on columns l and l+1 clears it again.
        for (int l = n - 1; l >= k + 1; --l) {
            int l1 = l + 1;
            // zero a(l+1, k)
            double s = std::fabs(a(l, k)) + std::fabs(a(l1, k));
            if (s == 0.0) continue;
            Reflector f = reflector2(a(l, k), a(l1, k), s);
            rows2(a, f, l, l1, k, n);
            a(l1, k) = 0.0;
            // b is updated from column l on, since its rows l and l+1 are zero to the left of l.
            rows2(b, f, l, l1, l, n);
            // zero b(l+1, l)
            s = std::fabs(b(l1, l1)) + std::fabs(b(l1, l));
            if (s == 0.0) continue;
            f = reflector2(b(l1, l1), b(l1, l), s);
            cols2(b, f, l1, l, 1, l1);
            b(l1, l) = 0.0;
            cols2(a, f, l1, l, 1, n);
            if (matz) cols2(z, f, l1, l, 1, n);
        }
    }
}

// QZ iteration. It reduces a to quasi-triangular form (1-by-1 and 2-by-2 diagonal blocks) while b
// stays upper triangular. Single- or double-shift sweeps run on the unreduced block l..en, which
// deflates from the bottom as subdiagonal entries of a fall to epsa. Negligible diagonal entries
// of b at the top of the block are pushed out of it. Without matz, only the rows and columns of
// the active block are updated.
void qzit(int nm, int n, double* ap, double* bp, double eps1, bool matz, double* zp, int& ierr) {
    Mat a{ap, nm};
    Mat b{bp, nm};
    Mat z{zp, nm};
    int i, j, k, l = 1, en, k1, k2, ld = 1, ll, l1, na = 0, ish, itn, its = 0, km1, lm1 = 0, enm2 = 0, lor1, enorn;
    double r, s, t, a1 = 0, a2 = 0, a3 = 0, ep, sh = 0, a11, a12, a21, a22, a33 = 0, a34 = 0, a43 = 0, a44 = 0, b11,
                    b12, b22 = 0, b33, b34 = 0, b44, epsa, epsb, anorm, bnorm;
    bool notlas;
    Reflector f;

    ierr = 0;
    anorm = 0.0;
    bnorm = 0.0;
    for (i = 1; i <= n; ++i) {
        // anorm and bnorm are the largest row sums of the Hessenberg a and the triangular b; a
        // zero norm becomes 1, so the tolerances stay positive.
        double ani = i != 1 ? std::fabs(a(i, i - 1)) : 0.0;
        double bni = 0.0;
        for (j = i; j <= n; ++j) {
            ani += std::fabs(a(i, j));
            bni += std::fabs(b(i, j));
        }
        anorm = std::max(anorm, ani);
        bnorm = std::max(bnorm, bni);
    }
    if (anorm == 0.0) anorm = 1.0;
    if (bnorm == 0.0) bnorm = 1.0;
    ep = eps1;
    if (!(ep > 0.0)) ep = epslon(1.0);
    // Entries of a below epsa, and diagonal entries of b below epsb, count as zero.
    epsa = ep * anorm;
    epsb = ep * bnorm;
    // Norms that overflowed would make every element negligible beside them.
    en = n;
    if (!std::isfinite(anorm) || !std::isfinite(bnorm)) goto L1000;
    // Reduce a to quasi-triangular form while keeping b triangular.
    lor1 = 1;
    // Row operations reach column enorn and column operations start at row lor1: n and 1 with
    // vectors, en and ld without.
    enorn = n;
    en = n;
    itn = 30 * n;

L60:  // begin QZ step
    // At most a 2-by-2 block is left, which qzval finishes.
    if (en <= 2) goto L1001;
    if (!matz) enorn = en;
    its = 0;
    na = en - 1;
    enm2 = na - 1;
L70:
    // ish is 2 for a double shift and 1 for a single; each pass starts as double until the shift
    // test picks one. The scan below goes up from en for a negligible a(l, l-1), with l = 1 as the
    // top.
    ish = 2;
    // Check for convergence or reducibility, l = en down to 1.
    for (ll = 1; ll <= en; ++ll) {
        lm1 = en - ll;
        l = lm1 + 1;
        if (l == 1) goto L95;
        if (std::fabs(a(l, lm1)) <= epsa) goto L90;
    }
L90:
    a(l, lm1) = 0.0;
    // If the split leaves one or two rows at the bottom, en moves above them; otherwise the block
    // l..en is iterated.
    if (l < na) goto L95;
    en = lm1;  // 1-by-1 or 2-by-2 block isolated
    goto L60;
L95:  // check for small top of b
    ld = l;
L100:
    l1 = l + 1;
    b11 = b(l, l);
    // A negligible b(l, l) is set to zero, and a left reflection on rows l and l+1 clears a(l+1,
    // l). Row l then splits off with b(l, l) = 0, and the active block starts at l + 1.
    if (std::fabs(b11) > epsb) goto L120;
    b(l, l) = 0.0;
    s = std::fabs(a(l, l)) + std::fabs(a(l1, l));
    f = reflector2(a(l, l), a(l1, l), s);
    rows2(a, f, l, l1, l, enorn);
    rows2(b, f, l, l1, l, enorn);
    if (l != 1) a(l, lm1) = -a(l, lm1);
    lm1 = l;
    l = l1;
    goto L90;
L120:
    a11 = a(l, l) / b11;
    a21 = a(l1, l) / b11;
    // Reached again from the single-shift search below, with sh already set.
    if (ish == 1) goto L140;
    // Iteration strategy.
    if (itn == 0) goto L1000;
    // At the tenth sweep on a block the ad hoc shift of L155 is used instead.
    if (its == 10) goto L155;
    // Determine type of shift.
    b22 = b(l1, l1);
    // Tiny diagonal entries of b are raised to epsb, so the shift computation never divides by
    // zero.
    if (std::fabs(b22) < epsb) b22 = epsb;
    b33 = b(na, na);
    if (std::fabs(b33) < epsb) b33 = epsb;
    b44 = b(en, en);
    if (std::fabs(b44) < epsb) b44 = epsb;
    a33 = a(na, na) / b33;
    a34 = a(na, en) / b44;
    a43 = a(en, na) / b33;
    a44 = a(en, en) / b44;
    b34 = b(na, en) / b44;
    t = 0.5 * (a43 * b34 - a33 - a44);
    r = t * t + a34 * a43 - a33 * a44;
    // r < 0 means the trailing 2-by-2 pencil has complex eigenvalues and needs a double shift;
    // otherwise both are real, and the one nearer a44 becomes a single shift.
    if (r < 0.0) goto L150;
    // Single shift: zeroth column of a.
    ish = 1;
    r = std::sqrt(r);
    sh = -t + r;
    s = -t - r;
    if (std::fabs(s - a44) < std::fabs(sh - a44)) sh = s;
    // Look for two consecutive small subdiagonal elements of a, l = en-2 down to ld.
    for (ll = ld; ll <= enm2; ++ll) {
        l = enm2 + ld - ll;
        if (l == ld) goto L140;
        lm1 = l - 1;
        l1 = l + 1;
        t = a(l, l);
        if (std::fabs(b(l, l)) > epsb) t -= sh * b(l, l);
        // If a(l, l-1) is negligible beside the shifted diagonal over a(l+1, l), the sweep can
        // start at l; control goes back to L100 to check b(l, l) there.
        if (std::fabs(a(l, lm1)) <= std::fabs(t / a(l1, l)) * epsa) goto L100;
    }
L140:
    a1 = a11 - sh;
    a2 = a21;
    if (l != ld) a(l, lm1) = -a(l, lm1);
    goto L160;
L150:  // double shift: zeroth column of a
    a12 = a(l, l1) / b22;
    a22 = a(l1, l1) / b22;
    b12 = b(l, l1) / b22;
    // a1, a2 and a3 are the first column of the double-shift polynomial in rows l..l+2, built from
    // the trailing 2-by-2 block's data.
    a1 = ((a33 - a11) * (a44 - a11) - a34 * a43 + a43 * b34 * a11) / a21 + a12 - a11 * b12;
    a2 = (a22 - a11) - a21 * b12 - (a33 - a11) - (a44 - a11) + a43 * b34;
    a3 = a(l1 + 1, l1) / b22;
    goto L160;
L155:  // ad hoc shift
    a1 = 0.0;
    a2 = 1.0;
    a3 = 1.1605;
L160:
    ++its;
    --itn;
    // Without vectors the column operations start at ld, the top of the block being iterated.
    if (!matz) lor1 = ld;
    for (k = l; k <= na; ++k) {
        // A double shift uses 3-row reflectors except at the last step na; a single shift uses
        // 2-row ones throughout.
        notlas = k != na && ish == 2;
        k1 = k + 1;
        k2 = k + 2;
        km1 = std::max(k - 1, l);
        ll = std::min(en, k1 + ish);
        if (!notlas) {
            // zero a(k+1, k-1)
            if (k != l) {
                a1 = a(k, km1);
                a2 = a(k1, km1);
            }
            s = std::fabs(a1) + std::fabs(a2);
            // Both entries zero: the sweep stops here and the convergence scan restarts.
            if (s == 0.0) goto L70;
            f = reflector2(a1, a2, s);
            rows2(a, f, k, k1, km1, enorn);
            rows2(b, f, k, k1, km1, enorn);
            if (k != l) a(k1, km1) = 0.0;
        } else {
            // zero a(k+1, k-1) and a(k+2, k-1)
            if (k != l) {
                a1 = a(k, km1);
                a2 = a(k1, km1);
                a3 = a(k2, km1);
            }
            s = std::fabs(a1) + std::fabs(a2) + std::fabs(a3);
            if (s == 0.0) continue;
            f = reflector3(a1, a2, a3, s);
            rows3(a, f, k, k1, k2, km1, enorn);
            rows3(b, f, k, k1, k2, km1, enorn);
            if (k != l) {
                a(k1, km1) = 0.0;
                a(k2, km1) = 0.0;
            }
            // zero b(k+2, k+1) and b(k+2, k)
            s = std::fabs(b(k2, k2)) + std::fabs(b(k2, k1)) + std::fabs(b(k2, k));
            // The left reflection filled row k+2 of b below its diagonal; a 3-column reflection
            // from the right, built from that row, clears b(k+2, k) and b(k+2, k+1).
            if (s != 0.0) {
                f = reflector3(b(k2, k2), b(k2, k1), b(k2, k), s);
                cols3(a, f, k2, k1, k, lor1, ll);
                cols3(b, f, k2, k1, k, lor1, ll);
                b(k2, k) = 0.0;
                b(k2, k1) = 0.0;
                if (matz) cols3(z, f, k2, k1, k, 1, n);
            }
        }
        // zero b(k+1, k)
        s = std::fabs(b(k1, k1)) + std::fabs(b(k1, k));
        // b(k+1, k) is then cleared by a 2-column reflection, applied to a and, with vectors, to z
        // as well.
        if (s == 0.0) continue;
        f = reflector2(b(k1, k1), b(k1, k), s);
        cols2(a, f, k1, k, lor1, ll);
        cols2(b, f, k1, k, lor1, ll);
        b(k1, k) = 0.0;
        if (matz) cols2(z, f, k1, k, 1, n);
    }
    goto L70;

// Also reached when a norm is not finite; en is n then, so ierr = n.
L1000:  // the iteration budget is spent
    ierr = en;
L1001:  // keep epsb for qzval and qzvec
    // b is upper triangular, so for n > 1 b(n, 1) lies below it and can carry epsb to qzval and
    // qzvec.
    if (n > 1) b(n, 1) = epsb;
}

// Finishes the generalized eigenvalues of the quasi-triangular pencil. A 1-by-1 block gives alfr =
// a(en, en) and beta = |b(en, en)|, with the sign of b moved onto alfr. A 2-by-2 block is split by
// real reflections when its two roots are real. For a complex pair, alfr, alfi and beta come from
// the diagonal that complex unitary transformations would produce, without applying them.
void qzval(int nm, int n, double* ap, double* bp, double* alfr, double* alfi, double* beta, bool matz, double* zp) {
    Mat a{ap, nm};
    Mat b{bp, nm};
    Mat z{zp, nm};
    int i, j, en, na, isw;
    double c, d, e, r, s, t, an = 0, a1, a2, bn = 0, cq, cz, di, dr, ei, ti, tr, a1i, a11 = 0, a12 = 0, a2i, a21 = 0,
                             a22 = 0, b11 = 0, b12 = 0, b22 = 0, sqi, sqr, ssi, ssr, szi, szr, a11i, a11r, a12i, a12r,
                             a22i, a22r, epsb;
    Reflector f;

    // epsb is read back from where qzit left it.
    epsb = b(n, 1);
    isw = 1;
    // Eigenvalues of the quasi-triangular matrices, en = n down to 1.
    for (en = n; en >= 1; --en) {
        na = en - 1;
        if (isw == 2) goto L505;
        if (en == 1) goto L410;
        // A nonzero a(en, na) marks the bottom row of a 2-by-2 block.
        if (a(en, na) != 0.0) goto L420;
    L410:  // 1-by-1 block, one real root
        alfr[en - 1] = a(en, en);
        // beta is kept nonnegative; the sign of b(en, en) moves onto alfr, so alfr/beta is
        // unchanged.
        if (b(en, en) < 0.0) alfr[en - 1] = -alfr[en - 1];
        beta[en - 1] = std::fabs(b(en, en));
        alfi[en - 1] = 0.0;
        continue;
    L420:  // 2-by-2 block
        // If b(na, na) is negligible, the block is split by a row reflection built from column na
        // of a, at L455.
        if (std::fabs(b(na, na)) <= epsb) goto L455;
        // If b(en, en) is negligible, a column reflection from row en of a clears a(en, na) with
        // no root computed first; bn = 0 records this case.
        if (std::fabs(b(en, en)) > epsb) goto L430;
        a1 = a(en, en);
        a2 = a(en, na);
        bn = 0.0;
        goto L435;
    L430:
        an = std::fabs(a(na, na)) + std::fabs(a(na, en)) + std::fabs(a(en, na)) + std::fabs(a(en, en));
        bn = std::fabs(b(na, na)) + std::fabs(b(na, en)) + std::fabs(b(en, en));
        // The block of a and the triangle of b are divided by their 1-norms an and bn, so the
        // quadratic below works on numbers of order one; the roots found are scaled back by an/bn.
        a11 = a(na, na) / an;
        a12 = a(na, en) / an;
        a21 = a(en, na) / an;
        a22 = a(en, en) / an;
        b11 = b(na, na) / bn;
        b12 = b(na, en) / bn;
        b22 = b(en, en) / bn;
        e = a11 / b11;
        ei = a22 / b22;
        s = a21 / (b11 * b22);
        t = (a22 - e * b22) / b22;
        // e becomes the diagonal ratio of smaller magnitude, and t the other ratio minus e.
        if (std::fabs(e) > std::fabs(ei)) {
            e = ei;
            t = (a11 - e * b11) / b11;
        }
        c = 0.5 * (t - s * b12);
        d = c * c + s * (a12 - e * b12);
        if (d < 0.0) goto L480;
        // Two real roots: zero both a(en, na) and b(en, na).
        e += c + signOf(std::sqrt(d), c);
        // e is now one root, the one where c and sqrt(d) have the same sign. a - e b is singular
        // there, and its row of larger magnitude gives the reflection that splits the block.
        a11 -= e * b11;
        a12 -= e * b12;
        a22 -= e * b22;
        if (std::fabs(a11) + std::fabs(a12) < std::fabs(a21) + std::fabs(a22)) {
            a1 = a22;
            a2 = a21;
        } else {
            a1 = a12;
            a2 = a11;
        }
    L435:  // choose and apply real z
        s = std::fabs(a1) + std::fabs(a2);
        f = reflector2(a1, a2, s);
        cols2(a, f, en, na, 1, en);
        cols2(b, f, en, na, 1, en);
        if (matz) cols2(z, f, en, na, 1, n);
        // bn = 0 came from the negligible b(en, en) branch; after the column reflection only the
        // zeroing at L475 remains.
        if (bn == 0.0) goto L475;
        // The row reflection is built from a's column na when an < |e| bn, and from b's otherwise.
        if (an < std::fabs(e) * bn) goto L455;
        a1 = b(na, na);
        a2 = b(en, na);
        goto L460;
    L455:
        a1 = a(na, na);
        a2 = a(en, na);
    L460:  // choose and apply real q
        s = std::fabs(a1) + std::fabs(a2);
        if (s == 0.0) goto L475;
        f = reflector2(a1, a2, s);
        rows2(a, f, na, en, na, n);
        rows2(b, f, na, en, na, n);
    L475:
        a(en, na) = 0.0;
        b(en, na) = 0.0;
        alfr[na - 1] = a(na, na);
        alfr[en - 1] = a(en, en);
        if (b(na, na) < 0.0) alfr[na - 1] = -alfr[na - 1];
        if (b(en, en) < 0.0) alfr[en - 1] = -alfr[en - 1];
        beta[na - 1] = std::fabs(b(na, na));
        beta[en - 1] = std::fabs(b(en, en));
        alfi[en - 1] = 0.0;
        alfi[na - 1] = 0.0;
        goto L505;
    L480:  // two complex roots
        // Complex roots e + c ± i sqrt(-d): a - (e + i ei) b is singular, and its larger row gives
        // the direction of the complex z.
        e += c;
        ei = std::sqrt(-d);
        a11r = a11 - e * b11;
        a11i = ei * b11;
        a12r = a12 - e * b12;
        a12i = ei * b12;
        a22r = a22 - e * b22;
        a22i = ei * b22;
        if (std::fabs(a11r) + std::fabs(a11i) + std::fabs(a12r) + std::fabs(a12i) <
            std::fabs(a21) + std::fabs(a22r) + std::fabs(a22i)) {
            a1 = a22r;
            a1i = a22i;
            a2 = -a21;
            a2i = 0.0;
        } else {
            a1 = a12r;
            a1i = a12i;
            a2 = -a11r;
            a2i = -a11i;
        }
        // choose complex z
        cz = std::sqrt(a1 * a1 + a1i * a1i);
        if (cz != 0.0) {
            szr = (a1 * a2 + a1i * a2i) / cz;
            szi = (a1 * a2i - a1i * a2) / cz;
            r = std::sqrt(cz * cz + szr * szr + szi * szi);
            cz /= r;
            szr /= r;
            szi /= r;
        } else {
            szr = 1.0;
            szi = 0.0;
        }
        // The direction of q comes from a z or from b z, whichever is larger relative to the
        // root's size.
        if (an < (std::fabs(e) + ei) * bn) {
            a1 = cz * a11 + szr * a12;
            a1i = szi * a12;
            a2 = cz * a21 + szr * a22;
            a2i = szi * a22;
        } else {
            a1 = cz * b11 + szr * b12;
            a1i = szi * b12;
            a2 = szr * b22;
            a2i = szi * b22;
        }
        // choose complex q
        cq = std::sqrt(a1 * a1 + a1i * a1i);
        if (cq != 0.0) {
            sqr = (a1 * a2 + a1i * a2i) / cq;
            sqi = (a1 * a2i - a1i * a2) / cq;
            r = std::sqrt(cq * cq + sqr * sqr + sqi * sqi);
            cq /= r;
            sqr /= r;
            sqi /= r;
        } else {
            sqr = 1.0;
            sqi = 0.0;
        }
        // Diagonal elements that would result if the transformations were applied.
        ssr = sqr * szr + sqi * szi;
        ssi = sqr * szi - sqi * szr;
        // For i = 1 and 2, (tr, ti) and (dr, di) are the diagonal entries of a and b at rows na
        // and en that the complex transformations would give.
        for (i = 1; i <= 2; ++i) {
            if (i == 1) {
                tr = cq * cz * a11 + cq * szr * a12 + sqr * cz * a21 + ssr * a22;
                ti = cq * szi * a12 - sqi * cz * a21 + ssi * a22;
                dr = cq * cz * b11 + cq * szr * b12 + ssr * b22;
                di = cq * szi * b12 + ssi * b22;
            } else {
                tr = ssr * a11 - sqr * cz * a12 - cq * szr * a21 + cq * cz * a22;
                ti = -ssi * a11 - sqi * cz * a12 + cq * szi * a21;
                dr = ssr * b11 - sqr * cz * b12 + cq * cz * b22;
                di = -ssi * b11 - sqi * cz * b12;
            }
            t = ti * dr - tr * di;
            // The root with negative t, and so negative imaginary part, goes to row en; the other
            // goes to na.
            j = t < 0.0 ? en : na;
            r = std::sqrt(dr * dr + di * di);
            beta[j - 1] = bn * r;
            // alfr + i alfi = an (tr + i ti) conj(dr + i di) / r and beta = bn r, so alpha/beta
            // equals (an/bn) (tr + i ti) / (dr + i di) with beta real and nonnegative.
            alfr[j - 1] = an * (tr * dr + ti * di) / r;
            alfi[j - 1] = an * t / r;
        }
    L505:
        // A 1-by-1 block continues past here, leaving isw at 1. A 2-by-2 block sets it to 2, so
        // the next row, its upper half, is skipped and isw goes back to 1.
        isw = 3 - isw;
    }
    // With n = 2 the block at rows 1 and 2 sets b(2, 1) to 0, so epsb is stored again for qzvec.
    b(n, 1) = epsb;
}

// Eigenvectors of the quasi-triangular pencil, found by back substitution in (beta a - alpha b) x
// = 0 and stored in b's upper triangle from column n down; they are then multiplied by z and
// normalized. A complex pair takes columns na (real part) and en (imaginary part). Rows of a
// 2-by-2 block of a (a(i, i-1) nonzero) are solved together, and isw marks the lower row of such a
// block.
void qzvec(int nm, int n, double* ap, double* bp, const double* alfr, const double* alfi, const double* beta,
           double* zp) {
    Mat a{ap, nm};
    Mat b{bp, nm};
    Mat z{zp, nm};
    int i, j, k, m, en, ii, na, isw, enm2;
    double d, q, r = 0, s = 0, t, w, x = 0, y = 0, di, dr, ra, rr, sa, ti, tr, t1 = 0, t2 = 0, w1, x1 = 0, zz = 0,
                 z1 = 0, alfm, almi, almr, betm, epsb;

    epsb = b(n, 1);
    isw = 1;
    for (en = n; en >= 1; --en) {
        na = en - 1;
        if (isw == 2) goto L795;
        if (alfi[en - 1] != 0.0) goto L710;
        // real vector
        m = en;
        b(en, en) = 1.0;
        if (na == 0) continue;
        alfm = alfr[m - 1];
        betm = beta[m - 1];
        for (ii = 1; ii <= na; ++ii) {
            i = en - ii;
            // w is the diagonal of beta a - alpha b at row i, and r that row times the part of the
            // vector found so far, rows m..en.
            w = betm * a(i, i) - alfm * b(i, i);
            r = 0.0;
            for (j = m; j <= en; ++j) r += (betm * a(i, j) - alfm * b(i, j)) * b(j, en);
            if (i == 1 || isw == 2) goto L630;
            // A nonzero a(i, i-1) makes row i the lower row of a 2-by-2 block: its w and r are
            // kept in zz and s, and the pair is solved at the next row up.
            if (betm * a(i, i - 1) == 0.0) goto L630;
            zz = w;
            s = r;
            goto L690;
        L630:
            m = i;
            if (isw == 2) goto L640;
            // real 1-by-1 block
            t = w;
            // A zero diagonal, from a repeated eigenvalue, is replaced by epsb so the division is
            // defined.
            if (w == 0.0) t = epsb;
            b(i, en) = -r / t;
            continue;
        L640:  // real 2-by-2 block
            x = betm * a(i, i + 1) - alfm * b(i, i + 1);
            y = betm * a(i + 1, i);
            // q is the determinant of the 2-by-2 system in rows i and i+1; the second unknown
            // comes from the equation with the larger coefficient, x or zz.
            q = w * zz - x * y;
            t = (x * s - zz * r) / q;
            b(i, en) = t;
            if (std::fabs(x) > std::fabs(zz))
                b(i + 1, en) = (-r - w * t) / x;
            else
                b(i + 1, en) = (-s - y * t) / zz;
        L690:
            isw = 3 - isw;
        }
        continue;
    L710:  // complex vector
        m = na;
        almr = alfr[m - 1];
        almi = alfi[m - 1];
        betm = beta[m - 1];
        // Last component chosen imaginary so that the eigenvector matrix is triangular.
        y = betm * a(en, na);
        b(na, na) = -almi * b(en, en) / y;
        b(na, en) = (almr * b(en, en) - betm * a(en, en)) / y;
        b(en, na) = 0.0;
        b(en, en) = 1.0;
        enm2 = na - 1;
        for (ii = 1; ii <= enm2; ++ii) {
            i = na - ii;
            w = betm * a(i, i) - almr * b(i, i);
            w1 = -almi * b(i, i);
            ra = 0.0;
            sa = 0.0;
            for (j = m; j <= en; ++j) {
                x = betm * a(i, j) - almr * b(i, j);
                x1 = -almi * b(i, j);
                ra += x * b(j, na) - x1 * b(j, en);
                sa += x * b(j, en) + x1 * b(j, na);
            }
            if (i == 1 || isw == 2) goto L770;
            if (betm * a(i, i - 1) == 0.0) goto L770;
            zz = w;
            z1 = w1;
            r = ra;
            s = sa;
            // As in the real case, the lower row of a block is kept in zz, z1, r and s, and isw =
            // 2 tells the next row to solve both.
            isw = 2;
            continue;
        L770:
            m = i;
            if (isw == 2) goto L780;
            // complex 1-by-1 block
            tr = -ra;
            ti = -sa;
        L773:
            dr = w;
            di = w1;
        L775:  // complex division (t1, t2) = (tr, ti) / (dr, di)
            // Divides by the larger of |dr| and |di|, as cdiv does, so the intermediate products
            // stay bounded.
            if (std::fabs(di) > std::fabs(dr)) {
                rr = dr / di;
                d = dr * rr + di;
                t1 = (tr * rr + ti) / d;
                t2 = (ti * rr - tr) / d;
            } else {
                rr = di / dr;
                d = dr + di * rr;
                t1 = (tr + ti * rr) / d;
                t2 = (ti - tr * rr) / d;
            }
            // With isw = 1 the quotient is a single row's entry. Coming from L780 with isw = 2, it
            // is the lower unknown at row i+1, and the upper one is found afterwards by the same
            // division or directly through y.
            if (isw == 1) goto L787;
            goto L782;
        L780:  // complex 2-by-2 block
            x = betm * a(i, i + 1) - almr * b(i, i + 1);
            x1 = -almi * b(i, i + 1);
            y = betm * a(i + 1, i);
            tr = y * ra - w * r + w1 * s;
            ti = y * sa - w * s - w1 * r;
            dr = w * zz - w1 * z1 - x * y;
            di = w * z1 + w1 * zz - x1 * y;
            // A singular 2-by-2 system gets epsb as its determinant.
            if (dr == 0.0 && di == 0.0) dr = epsb;
            goto L775;
        L782:
            b(i + 1, na) = t1;
            b(i + 1, en) = t2;
            isw = 1;
            if (std::fabs(y) > std::fabs(w) + std::fabs(w1)) {
                t1 = (-r - zz * b(i + 1, na) + z1 * b(i + 1, en)) / y;
                t2 = (-s - zz * b(i + 1, en) - z1 * b(i + 1, na)) / y;
                goto L787;
            }
            tr = -ra - x * b(i + 1, na) + x1 * b(i + 1, en);
            ti = -sa - x * b(i + 1, en) - x1 * b(i + 1, na);
            goto L773;
        L787:
            b(i, na) = t1;
            b(i, en) = t2;
        }
    L795:
        isw = 3 - isw;
    }
    // Transform to the original coordinate system, j = n down to 1.
    for (j = n; j >= 1; --j) {
        // Columns are formed from n down: column j uses z's columns 1..j only, none of which has
        // been overwritten yet.
        for (i = 1; i <= n; ++i) {
            double acc = 0.0;
            for (k = 1; k <= j; ++k) acc += z(i, k) * b(k, j);
            z(i, j) = acc;
        }
    }
    // Normalize so that the modulus of the largest component of each vector is 1.
    for (j = 1; j <= n; ++j) {
        // Each real vector is divided by its largest |entry|, and each complex pair by the largest
        // modulus of its entries. The first column of a pair flips isw, so the pair is normalized
        // one step later, when both columns are in place.
        d = 0.0;
        if (isw == 2) {
            for (i = 1; i <= n; ++i) {
                r = std::fabs(z(i, j - 1)) + std::fabs(z(i, j));
                if (r != 0.0) {
                    // The modulus is (|u| + |v|) sqrt(a^2 + b^2), with a and b the parts divided
                    // by that sum, so no large number is squared.
                    double u = z(i, j - 1) / r, v = z(i, j) / r;
                    r *= std::sqrt(u * u + v * v);
                }
                if (r > d) d = r;
            }
            for (i = 1; i <= n; ++i) {
                z(i, j - 1) /= d;
                z(i, j) /= d;
            }
            isw = 3 - isw;
        } else if (alfi[j - 1] != 0.0) {
            isw = 3 - isw;
        } else {
            for (i = 1; i <= n; ++i) d = std::max(d, std::fabs(z(i, j)));
            for (i = 1; i <= n; ++i) z(i, j) /= d;
        }
    }
}

// Solves A x = λ B x. It rejects nm < n and non-finite input, and scales a and b into the exponent
// range of safeScaleExponent. It then runs qzhes, qzit and qzval, and qzvec as well when matz is
// set and no error occurred, and finally scales alfr, alfi and beta back. Eigenvalue j is (alfr +
// i alfi) / beta at j, and beta may be 0.
void rgg(int nm, int n, double* a, double* b, double* alfr, double* alfi, double* beta, int matz, double* z,
         int& ierr) {
    ierr = 0;
    if (n > nm) {
        ierr = 10 * n;
        return;
    }
    if (!allFinite(a, nm, n) || !allFinite(b, nm, n)) {
        ierr = kNonFinite;
        return;
    }
    // A and B are scaled each on its own, as the drivers scale their matrix: the numerators
    // alpha scale with A, the denominators beta with B, and the vectors with neither.
    const int ka = safeScaleExponent(largestMagnitude(a, nm, n));
    const int kb = safeScaleExponent(largestMagnitude(b, nm, n));
    scaleByPowerOfTwo(a, nm, n, ka);
    scaleByPowerOfTwo(b, nm, n, kb);
    bool tf = matz != 0;
    qzhes(nm, n, a, b, tf, z);
    // eps1 = 0 makes qzit fall back to epslon(1.0) as its tolerance.
    qzit(nm, n, a, b, 0.0, tf, z, ierr);
    qzval(nm, n, a, b, alfr, alfi, beta, tf, z);
    // Overflow inside the iteration can end it with NaN that no convergence test catches.
    if (ierr == 0 && !(allFinite(alfr, n) && allFinite(alfi, n) && allFinite(beta, n))) ierr = kNonFinite;
    // Vectors are formed only on success; otherwise, with matz set, z holds the transformations
    // qzhes and qzit accumulated.
    if (tf && ierr == 0) qzvec(nm, n, a, b, alfr, alfi, beta, z);
    // Unscaling runs whatever ierr says, so the values that were produced come back at the inputs'
    // own scale.
    scaleByPowerOfTwo(alfr, n, -ka);
    scaleByPowerOfTwo(alfi, n, -ka);
    scaleByPowerOfTwo(beta, n, -kb);
    // Values beyond the double range cannot be given.
    if (ierr == 0 && !(allFinite(alfr, n) && allFinite(alfi, n) && allFinite(beta, n))) ierr = kNonFinite;
}

}  // namespace eigen
