#pragma once
// Where the next waveform window goes: new windows step 19 pixels right and down from the
// top left; one that would come within 40 pixels of the bottom starts a new column 19
// pixels further right at the top, and a column that would start within 40 pixels of the
// right edge starts over at the left.

class CascadePosition {
public:
    static constexpr int step = 19;
    static constexpr int margin = 40;

    void reset() { x_ = y_ = column_ = 0; }
    // Advances within a client area of width w and height h.
    void next(int w, int h);
    int x() const { return x_; }
    int y() const { return y_; }
    int column() const { return column_; }

private:
    int x_ = 0, y_ = 0, column_ = 0;
};
