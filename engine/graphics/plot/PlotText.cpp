/*
 * Builds a stroke font once from the text outlines in glyphTexts and draws characters as pen moves
 * and lines in the 0..6 by -4..8 glyph grid, turned and scaled by the state's glyph unit and text
 * direction. plotText walks a string, resetting the current point to each character origin before
 * plotStrokeChar draws it and moves on by 8.5 grid units. Width helpers give the same measures in
 * page units; the markers are small polylines scaled about the current point. The formatters build
 * axis label text.
 */
#include "engine/graphics/plot/PlotText.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/graphics/plot/Plot2D.h"

namespace plot {

namespace {

// Stored in the x array where an outline has "U"; a glyph point never has this x, so
// plotStrokeChar can tell the two apart.
constexpr int penUp = -64;

// Glyph outlines on the 0..6 by -4..8 grid: "U" lifts the pen, "x,y" is a point. An outline
// that does not start with "U" is drawn from the character origin with the pen down.
// Lower-case letters stand 5 units high with ascenders to 8 and descenders to -3, so "mV"
// and "MV" read differently.
struct GlyphText {
    char code;
    const char* points;
};
// Looked up by linear search, and only while font() builds its one copy. A code missing from the
// table gets an empty outline.
const GlyphText glyphTexts[] = {
    {'!', "U 3,8 3,2 U 3,1 3,0"},
    {'"', "U 2,8 2,6 U 4,8 4,6"},
    {'#', "U 2,0 2,8 U 4,8 4,0 U 0,3 6,3 U 0,5 6,5"},
    {'$', "U 6,7 5,8 1,8 0,7 0,5 1,4 5,4 6,3 6,1 5,0 1,0 0,1 U 3,8 3,0"},
    {'%', "U 0,0 6,8 U 1,8 1,6 U 5,2 5,0"},
    {'&', "U 6,0 1,6 1,7 2,8 3,8 4,7 4,6 0,2 0,1 1,0 3,0 6,3"},
    {'\'', "U 3,8 3,6"},
    {'(', "U 4,8 2,6 2,2 4,0"},
    {')', "U 2,8 4,6 4,2 2,0"},
    {'*', "U 3,1 3,7 U 0,2 6,6 U 0,6 6,2"},
    {'+', "U 3,1 3,7 U 0,4 6,4"},
    {',', "U 3,1 3,0 2,-2"},
    {'-', "U 0,4 6,4"},
    {'.', "U 3,0 2,0 2,1 3,1 3,0"},
    {'/', "U 0,0 6,8"},
    {'0', "U 1,0 0,1 0,7 1,8 5,8 6,7 6,1 5,0 1,0"},
    {'1', "U 1,6 3,8 3,0 U 1,0 5,0"},
    {'2', "U 0,7 1,8 5,8 6,7 6,5 0,0 6,0"},
    {'3', "U 0,7 1,8 5,8 6,7 6,5 5,4 2,4 U 5,4 6,3 6,1 5,0 1,0 0,1"},
    {'4', "U 5,0 5,8 0,2 6,2"},
    {'5', "U 6,8 0,8 0,4 5,4 6,3 6,1 5,0 1,0 0,1"},
    {'6', "U 6,7 5,8 1,8 0,7 0,1 1,0 5,0 6,1 6,3 5,4 0,4"},
    {'7', "U 0,8 6,8 2,0"},
    {'8', "U 1,4 0,5 0,7 1,8 5,8 6,7 6,5 5,4 1,4 0,3 0,1 1,0 5,0 6,1 6,3 5,4"},
    {'9', "U 0,1 1,0 5,0 6,1 6,7 5,8 1,8 0,7 0,5 1,4 6,4"},
    {':', "U 3,1 3,2 U 3,5 3,6"},
    {';', "U 3,5 3,6 U 3,1 3,0 2,-2"},
    {'<', "U 6,8 0,4 6,0"},
    {'=', "U 0,5 6,5 U 0,3 6,3"},
    {'>', "U 0,8 6,4 0,0"},
    {'?', "U 0,7 1,8 5,8 6,7 6,6 3,3 3,2 U 3,1 3,0"},
    {'@', "U 4,3 2,3 2,5 4,5 4,2 5,2 6,3 6,7 5,8 1,8 0,7 0,1 1,0 5,0"},
    {'A', "0,6 2,8 4,8 6,6 6,0 U 0,3 6,3"},
    {'B', "0,8 5,8 6,7 6,5 5,4 0,4 U 5,4 6,3 6,1 5,0 0,0"},
    {'C', "U 6,7 5,8 1,8 0,7 0,1 1,0 5,0 6,1"},
    {'D', "0,8 4,8 6,6 6,2 4,0 0,0"},
    {'E', "U 6,0 0,0 0,8 6,8 U 3,4 0,4"},
    {'F', "0,8 6,8 U 0,4 4,4"},
    {'G', "U 6,7 5,8 1,8 0,7 0,1 1,0 5,0 6,1 6,4 3,4"},
    {'H', "0,8 U 0,4 6,4 U 6,8 6,0"},
    {'I', "U 1,8 5,8 U 3,8 3,0 U 1,0 5,0"},
    {'J', "U 0,2 0,1 1,0 4,0 5,1 5,8 U 3,8 6,8"},
    {'K', "0,8 U 6,8 0,2 U 2,4 6,0"},
    {'L', "U 0,8 0,0 6,0"},
    {'M', "0,8 3,5 6,8 6,0"},
    {'N', "0,8 6,0 6,8"},
    {'O', "U 1,0 0,1 0,7 1,8 5,8 6,7 6,1 5,0 1,0"},
    {'P', "0,8 5,8 6,7 6,5 5,4 0,4"},
    {'Q', "U 1,0 0,1 0,7 1,8 5,8 6,7 6,1 5,0 1,0 U 4,2 6,0"},
    {'R', "0,8 5,8 6,7 6,5 5,4 0,4 U 2,4 6,0"},
    {'S', "U 6,7 5,8 1,8 0,7 0,5 1,4 5,4 6,3 6,1 5,0 1,0 0,1"},
    {'T', "U 0,8 6,8 U 3,8 3,0"},
    {'U', "U 0,8 0,1 1,0 5,0 6,1 6,8"},
    {'V', "U 0,8 3,0 6,8"},
    {'W', "U 0,8 1,0 3,4 5,0 6,8"},
    {'X', "6,8 U 0,8 6,0"},
    {'Y', "U 0,8 3,4 6,8 U 3,4 3,0"},
    {'Z', "U 0,8 6,8 0,0 6,0"},
    {'[', "U 4,8 2,8 2,0 4,0"},
    {'\\', "U 0,8 6,0"},
    {']', "U 2,8 4,8 4,0 2,0"},
    {'^', "U 1,5 3,8 5,5"},
    {'_', "U 0,-1 6,-1"},
    {'`', "U 2,8 4,6"},
    {'a', "U 1,5 5,5 6,4 6,0 U 6,3 1,3 0,2 0,1 1,0 5,0 6,1"},
    {'b', "0,8 U 0,0 5,0 6,1 6,4 5,5 0,5"},
    {'c', "U 6,4 5,5 1,5 0,4 0,1 1,0 5,0 6,1"},
    {'d', "U 6,8 6,0 1,0 0,1 0,4 1,5 6,5"},
    {'e', "U 0,3 6,3 6,4 5,5 1,5 0,4 0,1 1,0 5,0"},
    {'f', "U 6,7 5,8 4,8 3,7 3,0 U 1,5 5,5"},
    {'g', "U 6,4 5,5 1,5 0,4 0,1 1,0 5,0 6,1 U 6,5 6,-2 5,-3 1,-3 0,-2"},
    {'h', "0,8 U 0,4 1,5 5,5 6,4 6,0"},
    {'i', "U 2,5 3,5 3,0 U 3,7 3,6"},
    {'j', "U 4,5 4,-2 3,-3 1,-3 0,-2 U 4,7 4,6"},
    {'k', "0,8 U 6,5 0,2 U 2,3 6,0"},
    {'l', "U 2,8 3,8 3,1 4,0 5,0"},
    {'m', "0,5 U 0,4 1,5 2,5 3,4 3,0 U 3,4 4,5 5,5 6,4 6,0"},
    {'n', "0,5 U 0,4 1,5 5,5 6,4 6,0"},
    {'o', "U 1,0 0,1 0,4 1,5 5,5 6,4 6,1 5,0 1,0"},
    {'p', "U 0,-3 0,5 5,5 6,4 6,1 5,0 0,0"},
    {'q', "U 6,-3 6,5 1,5 0,4 0,1 1,0 6,0"},
    {'r', "0,5 U 0,3 2,5 5,5 6,4"},
    {'s', "U 6,4 5,5 1,5 0,4 1,3 5,2 6,1 5,0 1,0 0,1"},
    {'t', "U 3,8 3,1 4,0 5,0 6,1 U 1,5 5,5"},
    {'u', "U 0,5 0,1 1,0 5,0 6,1 U 6,5 6,0"},
    {'v', "U 0,5 3,0 6,5"},
    {'w', "U 0,5 1,0 3,3 5,0 6,5"},
    {'x', "6,5 U 0,5 6,0"},
    {'y', "U 0,5 0,1 1,0 5,0 6,1 U 6,5 6,-2 5,-3 1,-3 0,-2"},
    {'z', "U 0,5 6,5 0,0 6,0"},
    {'{', "U 4,8 3,7 3,5 2,4 3,3 3,1 4,0"},
    {'|', "U 3,8 3,-2"},
    {'}', "U 2,8 3,7 3,5 4,4 3,3 3,1 2,0"},
    {'~', "U 0,4 2,5 4,3 6,4"},
    {127, "6,0 6,8 0,8 0,0"},
};

// The font as parallel coordinate arrays and the start of each character (codes 33 to 128).
struct Font {
    // Points of every glyph laid end to end; a pen lift is an x of penUp with y 0.
    std::vector<short> x, y;
    // start[c] to start[c + 1] is glyph c's run. start[128] closes the run of code 127, so
    // plotStrokeChar can always read code + 1.
    int start[129] = {};
};

// Appends one outline to the font's arrays.
void appendOutline(Font& f, const char* text) {
    const char* p = text;
    while (*p != '\0') {
        if (*p == ' ') {
            ++p;
        } else if (*p == 'U') {
            f.x.push_back(penUp);
            f.y.push_back(0);
            ++p;
        } else {
            char* end = nullptr;
            const long gx = std::strtol(p, &end, 10);
            // end + 1 skips the comma between x and y; after each number, p moves to the character
            // that ended it.
            const long gy = std::strtol(end + 1, &end, 10);
            f.x.push_back(static_cast<short>(gx));
            f.y.push_back(static_cast<short>(gy));
            p = end;
        }
    }
}

const char* outlineOf(int code) {
    for (const GlyphText& g : glyphTexts)
        if (g.code == code) return g.points;
    // A code with no entry adds nothing, so its run is empty and plotStrokeChar only advances.
    return "";
}

const Font& font() {
    // A static local, so the table is parsed on the first call only, and later calls share the
    // same font.
    static const Font f = [] {
        Font made;
        for (int code = 33; code <= 127; ++code) {
            made.start[code] = static_cast<int>(made.x.size());
            appendOutline(made, outlineOf(code));
        }
        made.start[128] = static_cast<int>(made.x.size());
        return made;
    }();
    return f;
}

// One marker: n points, at most 25, of a shape at unit size about the origin. plotMarker scales
// them by its size.
struct MarkerShape {
    int n;
    double x[25], y[25];
};

const MarkerShape markerShapes[12] = {
    {4, {0, -0.5, 0.5, 0}, {0.67, -0.33, -0.33, 0.67}},
    {5, {-0.5, -0.5, 0.5, 0.5, -0.5}, {0.5, -0.5, -0.5, 0.5, 0.5}},
    {5, {0, -0.4, 0, 0.4, 0}, {0.5, 0, -0.5, 0, 0.5}},
    {5, {-0.4, 0.4, -0.4, 0.4, -0.4}, {0.5, 0.5, -0.5, -0.5, 0.5}},
    {2, {-0.5, 0.5}, {0, 0}},
    {2, {0, 0}, {-0.5, 0.5}},
    {2, {-0.3535, 0.3535}, {-0.3535, 0.3535}},
    {2, {0.3535, -0.3535}, {-0.3535, 0.3535}},
    {4, {0, -0.5, 0.5, 0}, {-0.67, 0.33, 0.33, -0.67}},
    {25,
     {0.5,   0.48,  0.43,  0.35,  0.25,  0.13, 0,    -0.13, -0.25, -0.35, -0.43, -0.48, -0.5,
      -0.48, -0.43, -0.35, -0.25, -0.13, 0,    0.13, 0.25,  0.35,  0.43,  0.48,  0.5},
     {0,     0.13,  0.25,  0.35,  0.43,  0.48, 0.5,   0.48,  0.43,  0.35,  0.25,  0.13, 0,
      -0.13, -0.25, -0.35, -0.43, -0.48, -0.5, -0.48, -0.43, -0.35, -0.25, -0.13, 0}},
    {13,
     {0.5, 0.2, 0.2, -0.2, -0.2, -0.5, -0.5, -0.2, -0.2, 0.2, 0.2, 0.5, 0.5},
     {0.2, 0.2, 0.5, 0.5, 0.2, 0.2, -0.2, -0.2, -0.5, -0.5, -0.2, -0.2, 0.2}},
    {11,
     {0.4755, 0.147, 0, -0.147, -0.4755, -0.23775, -0.294, 0, 0.294, 0.147, 0.4755},
     {0.1545, 0.20225, 0.5, 0.20225, 0.1545, -0.07725, -0.4045, -0.25, -0.4755, -0.07725, 0.1545}},
};

}  // namespace

void plotSetTextSizeAngle(PlotState& s, double size, double degrees) {
    // The glyph grid spans 12 units from -4 to 8, so a size of 0.12 gives a unit of 0.01.
    s.glyphUnit = size / 12.0;
    // 0.01745329252 turns degrees to radians. Both values are stored for the negated angle, so
    // textSin is minus the sine of degrees.
    s.textCos = std::cos(-degrees * 0.01745329252);
    s.textSin = std::sin(-degrees * 0.01745329252);
}

// Turns grid point (gx, gy) by the stored direction about the character origin. At 90 degrees,
// textCos is 0 and textSin is -1, so (1, 0) lands one unit above the origin: the text runs upward.
void plotGlyphPoint(const PlotState& s, double gx, double gy, double* px, double* py) {
    const double u = s.glyphUnit;
    *px = s.originX + s.textSin * (u * gy) + s.textCos * (u * gx);
    *py = s.originY + s.textCos * (u * gy) - s.textSin * (u * gx);
}

// The caller must leave the current point at the character origin: an outline that does not begin
// with "U" draws its first line from there.
void plotStrokeChar(PlotState& s, int code) {
    double px = 0, py = 0;
    // Codes outside 33..127, including the space, draw nothing but still advance.
    if (code >= 33 && code <= 127) {
        const Font& f = font();
        bool lifted = false;
        for (int k = f.start[code]; k < f.start[code + 1]; ++k) {
            if (f.x[static_cast<size_t>(k)] == penUp) {
                lifted = true;
                continue;
            }
            plotGlyphPoint(s, f.x[static_cast<size_t>(k)], f.y[static_cast<size_t>(k)], &px, &py);
            if (lifted)
                plotMoveTo(s, px, py);
            else
                plotLineTo(s, px, py);
            lifted = false;
        }
    }
    // Leaves the pen on the baseline one advance along the text direction. plotText reads this
    // current point as the next origin.
    plotGlyphPoint(s, 8.5, 0, &px, &py);
    plotMoveTo(s, px, py);
}

void plotText(PlotState& s, const char* text) {
    // Text is always stroked with line style 1, and the caller's style comes back afterwards.
    const int style = s.lineStyle;
    plotSetLineStyle(s, 1);
    s.originX = s.currentX;
    s.originY = s.currentY;
    for (const char* p = text; p != nullptr && *p != '\0'; ++p) {
        // Puts the pen back on the origin, because a glyph without a leading "U" starts its first
        // line from the current point.
        s.currentX = s.originX;
        s.currentY = s.originY;
        // Through unsigned char, bytes above 127 stay positive, fall outside the font range and
        // only advance.
        plotStrokeChar(s, static_cast<unsigned char>(*p));
        s.originX = s.currentX;
        s.originY = s.currentY;
    }
    plotSetLineStyle(s, style);
}

// At angle 0 with width w and height h, A is (x + w, y) and B is (x + w, y + h). The turned text
// starts at B and runs back towards x, upside down, inside the same box.
void plotTextReversed(PlotState& s, const char* text) {
    const int n = text != nullptr ? static_cast<int>(std::strlen(text)) : 0;
    const double w = plotTextWidth(s, n), h = plotCharHeight(s);
    // The text direction in page units is (cos, -sin); upwards across it is (sin, cos).
    const double ax = s.currentX + w * s.textCos, ay = s.currentY - w * s.textSin;
    const double bx = ax + h * s.textSin, by = ay + h * s.textCos;
    plotMoveTo(s, bx, by);
    // Negating both values turns the direction by half a turn. They are negated again after
    // drawing to restore the caller's angle.
    s.textCos = -s.textCos;
    s.textSin = -s.textSin;
    plotText(s, text);
    // Leaves the pen where upright text would end, so text after it continues as usual.
    plotMoveTo(s, ax, ay);
    s.textCos = -s.textCos;
    s.textSin = -s.textSin;
}

double plotCharHeightUnits() { return 12.0; }
double plotCharAdvanceUnits() { return 8.5; }
double plotCharWidthUnits() { return 6.0; }
double plotCharHeight(const PlotState& s) { return 12.0 * s.glyphUnit; }

// Every character but the last adds a full advance; the last adds only its ink width. With 3
// characters and a unit of 0.01, the width is 2 * 0.085 + 0.06 = 0.23.
double plotTextWidth(const PlotState& s, int n) {
    return n > 0 ? (n - 1) * 8.5 * s.glyphUnit + plotCharInkWidth(s, 0) : 0;
}

double plotCharInkWidth(const PlotState& s, double height) {
    // A height of zero falls back to the current glyph unit.
    const double unit = height / 12 != 0 ? height / 12 : s.glyphUnit;
    return 6 * unit;
}

double plotCharAdvanceFor(const PlotState& s, double height) {
    const double unit = 12 * height != 0 ? 12 * height : s.glyphUnit;
    return 8.5 * unit;
}

// Counts full advances for every character, so it is wider than plotTextWidth by 2.5 units; a null
// string gives 0.
double plotTextAdvance(const PlotState& s, const char* text) {
    return text != nullptr ? static_cast<double>(std::strlen(text)) * 8.5 * s.glyphUnit : 0;
}

void plotMarker(PlotState& s, int marker, double size) {
    // An index outside 1..12 draws nothing and leaves the pen as it was.
    if (marker < 1 || marker > 12) return;
    const MarkerShape& m = markerShapes[marker - 1];
    const double cx = s.currentX, cy = s.currentY;
    plotMoveTo(s, cx + size * m.x[0], cy + size * m.y[0]);
    for (int i = 1; i < m.n; ++i) plotLineTo(s, cx + size * m.x[i], cy + size * m.y[i]);
    // Returns the pen to the centre, so the next line or marker starts from the marked point.
    plotMoveTo(s, cx, cy);
}

// snprintf cuts the text to fit the buffer.
void plotFormatInt(long value, char* buffer, size_t size) { std::snprintf(buffer, size, "%ld", value); }

// Writes mantissa times ten to the exponent. Exponents -2 to 2 are written out in full; outside
// that range only the mantissa's digits are written, and needsExponent is set to 1 so the caller
// can add the exponent.
void plotFormatScaled(long mantissa, int exponent, char* buffer, size_t size, int* needsExponent) {
    const int needs = exponent < -2 || exponent > 2 ? 1 : 0;
    if (needsExponent != nullptr) *needsExponent = needs;
    std::string text;
    if (mantissa < 0) text = "-";
    unsigned long magnitude =
        mantissa < 0 ? 0ul - static_cast<unsigned long>(mantissa) : static_cast<unsigned long>(mantissa);
    if (!needs && exponent > 0)
        for (int k = 0; k < exponent; ++k) magnitude *= 10;
    std::string digits = std::to_string(magnitude);
    // Examples: 25 with exponent -1 gives "2.5", 25 with -2 gives "0.25", and 5 with -2 gives
    // "0.05". A zero mantissa stays "0", and 3 with exponent 2 gives "300".
    if (!needs && exponent < 0 && magnitude != 0) {
        const size_t places = static_cast<size_t>(-exponent);
        if (digits.size() > places)
            digits.insert(digits.size() - places, ".");
        else
            digits = (digits.size() == places ? "0." : "0.0") + digits;
    }
    text += digits;
    std::snprintf(buffer, size, "%s", text.c_str());
}

// Exponents -4 to 4 come from the two tables, so -2 gives ".01". Any other exponent is written as
// "1E" plus the exponent, so 7 gives "1E7".
void plotLogLabel(int exponent, char* buffer, size_t size) {
    static const char* const positive[] = {"1", "10", "100", "1000", "10000"};
    static const char* const negative[] = {".1", ".01", ".001", ".0001"};
    if (exponent >= 0 && exponent <= 4)
        std::snprintf(buffer, size, "%s", positive[exponent]);
    else if (exponent >= -4 && exponent <= -1)
        std::snprintf(buffer, size, "%s", negative[-exponent - 1]);
    else
        std::snprintf(buffer, size, "1E%d", exponent);
}

}  // namespace plot
