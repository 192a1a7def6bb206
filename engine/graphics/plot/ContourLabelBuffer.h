#pragma once
// ContourLabelBuffer - the run of contour points the labelled tracer has
// followed but not yet drawn. Points wait in a small ring so that, once a
// stretch of line is long and straight enough, it can be drawn as a chord with
// the level's label written along it instead of as the points themselves.

namespace plot {

struct ContourLabelBuffer {
    static constexpr int capacity = 64;
    static constexpr int textSize = 16;

    double x[capacity] = {}, y[capacity] = {};  // page points
    int head = 0;                               // the oldest point not yet drawn
    int count = 0;                              // points in the run
    double path = 0;                            // path length since the run began
    char text[textSize] = {};
    double size = 0.1;
    double spacing = 2.0;
    double straightness = 0.85;
    double labelLength = 0;  // the text's width and one character advance

    int at(int k) const { return (head + k) % capacity; }
    int tail() const { return at(count - 1); }
};

}  // namespace plot
