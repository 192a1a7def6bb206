/*
 * Steps the window position diagonally, wrapping to a new column near the bottom edge and to the
 * left near the right edge.
 */
#include "waveform/CascadePosition.h"

void CascadePosition::next(int w, int h) {
    x_ += step;
    y_ += step;
    if (y_ <= h - margin) {
        if (x_ > w - margin) x_ = column_;
        return;
    }
    y_ = 0;
    column_ += step;
    // For example, with w = 100, a column at 60 steps to 79, which is past 60, so it restarts at
    // 0.
    if (column_ > w - margin) column_ = 0;
    x_ = column_;
}
