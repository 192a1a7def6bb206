#pragma once
// HeightGrid - the one rule by which a matrix of heights becomes a grid: the
// column index runs along x and the row index along y, so Z(r, c) is the
// height at x = x(c), y = y(r), and the default grid coordinates are
// x = 1 .. columns and y = 1 .. rows. The commands keep their matrices
// column-major; the plotting library's tracers want x as the fast index.
// HeightGrid makes that layout once (z[j * ld + i], i along x, j along y) so
// no command has to know which storage index is which.

#include <vector>

class HeightGrid {
public:
    // Points a grid may hold; beyond that the grid is refused.
    static constexpr long long maxPoints = 100000000;

    // Takes a column-major matrix. False, leaving the grid empty, when the matrix has fewer
    // than 2 rows or columns, more points than maxPoints, or no memory can be had.
    bool assign(const double* values, int rows, int cols);

    const double* data() const { return z_.data(); }
    int ld() const { return nx_; }
    int nx() const { return nx_; }  // points along x: the matrix's columns
    int ny() const { return ny_; }  // points along y: the matrix's rows

private:
    std::vector<double> z_;
    int nx_ = 0, ny_ = 0;
};
