/*
 * Checks that HeightGrid::assign takes a column-major rows-by-cols matrix and exposes it with nx
 * as the column count, ny as the row count and ld equal to nx, so element (j, i) sits at data()[j
 * * ld() + i]. It also checks that shapes below two points either way, null data, negative sizes
 * and oversized sizes are refused, leaving the grid empty.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/graphics/HeightGrid.h"

// Columns run along x: the grid's fast index is the matrix's column, whatever its shape.
TEST(HeightGrid, ColumnsRunAlongX) {
    struct Case {
        int rows, cols;
    } cases[] = {{2, 3}, {3, 2}, {2, 2}, {4, 7}};
    for (const Case& c : cases) {
        // Column-major Z(r, c) = 10 r + c.
        std::vector<double> m(static_cast<size_t>(c.rows * c.cols));
        for (int col = 0; col < c.cols; ++col)
            for (int row = 0; row < c.rows; ++row) m[static_cast<size_t>(col * c.rows + row)] = 10 * row + col;
        HeightGrid g;
        ASSERT_TRUE(g.assign(m.data(), c.rows, c.cols));
        EXPECT_EQ(g.nx(), c.cols);
        EXPECT_EQ(g.ny(), c.rows);
        EXPECT_EQ(g.ld(), c.cols);
        for (int j = 0; j < g.ny(); ++j)
            for (int i = 0; i < g.nx(); ++i) EXPECT_EQ(g.data()[j * g.ld() + i], 10 * j + i) << c.rows << "x" << c.cols;
    }
}

TEST(HeightGrid, RefusesGridsWithoutTwoPointsEachWay) {
    const std::vector<double> m(8, 1.0);
    struct Case {
        const double* data;
        int rows, cols;
    } cases[] = {{m.data(), 1, 8}, {m.data(), 8, 1},   {m.data(), 0, 0},
                 {nullptr, 2, 2},  {m.data(), -2, -4}, {m.data(), 1 << 16, 1 << 16}};
    for (const Case& c : cases) {
        HeightGrid g;
        EXPECT_FALSE(g.assign(c.data, c.rows, c.cols)) << c.rows << "x" << c.cols;
        EXPECT_EQ(g.nx(), 0);
        EXPECT_EQ(g.ny(), 0);
    }
}
