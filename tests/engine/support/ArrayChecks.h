// Helpers for tests that drive DoubleArray and ComplexArray directly: an
// owning handle that releases through the array's own release, arrays built
// from elements written row by row (as a matrix is read), and shape-and-element
// checks of results. Elements are compared exactly unless a tolerance is given.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/ComplexArray.h"
#include "engine/core/DoubleArray.h"
#include "engine/core/NumericArray.h"

namespace array_checks {

struct Releaser {
    void operator()(NumericArray* a) const { NumericArray::release(a); }
};
using Arr = std::unique_ptr<NumericArray, Releaser>;

inline Arr realArray(int r, int c, std::initializer_list<double> rowWise) {
    DoubleArray* a = DoubleArray::create(r, c);
    auto it = rowWise.begin();
    for (int i = 0; i < r; ++i)
        for (int j = 0; j < c; ++j) a->setElement(i, j, *it++);
    return Arr(a);
}

inline Arr complexArray(int r, int c, std::initializer_list<DComplex> rowWise) {
    ComplexArray* a = ComplexArray::create(r, c);
    auto it = rowWise.begin();
    for (int i = 0; i < r; ++i)
        for (int j = 0; j < c; ++j, ++it) a->setComplexElement(i, j, it->real(), it->imag());
    return Arr(a);
}

// Shape and elements (row by row) of a real result; an expected NaN matches a NaN.
inline void expectReal(const NumericArray* a, int r, int c, std::initializer_list<double> rowWise, double tol = 0) {
    ASSERT_NE(a, nullptr);
    ASSERT_EQ(a->isReal(), 1);
    ASSERT_EQ(a->rows(), r);
    ASSERT_EQ(a->cols(), c);
    auto it = rowWise.begin();
    for (int i = 0; i < r; ++i)
        for (int j = 0; j < c; ++j, ++it) {
            if (std::isnan(*it))
                EXPECT_TRUE(std::isnan(a->realAt(i, j))) << "(" << i << "," << j << ")";
            else if (tol == 0)
                EXPECT_EQ(a->realAt(i, j), *it) << "(" << i << "," << j << ")";
            else
                EXPECT_NEAR(a->realAt(i, j), *it, tol) << "(" << i << "," << j << ")";
        }
}

// Shape and elements (row by row) of a complex result, both parts within tol.
inline void expectComplex(const NumericArray* a, int r, int c, std::initializer_list<DComplex> rowWise,
                          double tol = 0) {
    ASSERT_NE(a, nullptr);
    ASSERT_EQ(a->isComplex(), 1);
    ASSERT_EQ(a->rows(), r);
    ASSERT_EQ(a->cols(), c);
    auto it = rowWise.begin();
    for (int i = 0; i < r; ++i)
        for (int j = 0; j < c; ++j, ++it) {
            EXPECT_NEAR(a->realAt(i, j), it->real(), tol) << "(" << i << "," << j << ")";
            EXPECT_NEAR(a->imagAt(i, j), it->imag(), tol) << "(" << i << "," << j << ")";
        }
}

// The sort steps written out as plainly as possible (recursive, first key as pivot) over
// keys (a real element, or a complex one's modulus), carrying the positions: the order of
// equal keys must come out the same.
inline void referenceQuickSort(std::vector<double>& key, std::vector<double>& index, int lo, int hi) {
    if (lo >= hi) return;
    const double pivot = key[lo];
    int i = lo - 1, j = hi + 1, p;
    for (;;) {
        do --j;
        while (key[j] > pivot);
        do ++i;
        while (key[i] < pivot);
        if (j <= i) {
            p = j;
            break;
        }
        std::swap(key[i], key[j]);
        std::swap(index[i], index[j]);
    }
    referenceQuickSort(key, index, lo, p);
    referenceQuickSort(key, index, p + 1, hi);
}

}  // namespace array_checks
