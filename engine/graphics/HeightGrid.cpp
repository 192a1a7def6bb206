/*
 * Copies a column-major height matrix into a buffer that runs along x first, and refuses grids
 * that are too small, too large or cannot be allocated.
 */
#include "engine/graphics/HeightGrid.h"

#include <cstddef>
#include <new>

bool HeightGrid::assign(const double* values, int rows, int cols) {
    z_.clear();
    nx_ = ny_ = 0;
    if (values == nullptr || rows < 2 || cols < 2) return false;
    const long long points = static_cast<long long>(rows) * static_cast<long long>(cols);
    if (points > maxPoints) return false;
    try {
        z_.resize(static_cast<size_t>(points));
    } catch (const std::bad_alloc&) {
        return false;
    }
    const size_t r = static_cast<size_t>(rows), c = static_cast<size_t>(cols);
    // Row j, column i of the input lies at i*rows+j. With 3 rows, row 1 column 2 is read from
    // values[7] and lands in z_[cols+2].
    for (size_t j = 0; j < r; ++j)
        for (size_t i = 0; i < c; ++i) z_[j * c + i] = values[i * r + j];
    nx_ = cols;
    ny_ = rows;
    return true;
}
