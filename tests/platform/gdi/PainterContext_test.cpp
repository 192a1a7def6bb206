#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <random>
#include <vector>

#include "platform/gdi/PainterContext.h"
#include "platform/gdi/WmfPlayer.h"
#include "platform/gdi/WmfRecorder.h"

using namespace numora;

namespace {

QImage blank(int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::white);
    return img;
}

}  // namespace

TEST(PainterContext, MapsWindowOntoViewport) {
    QImage img = blank(200, 100);
    QPainter painter(&img);
    PainterContext dc(painter);
    dc.setViewportOrg(0, 0);
    dc.setViewportExt(200, 100);
    dc.setWindowOrg(0, 5000);
    dc.setWindowExt(10000, -10000);
    struct Case {
        int x, y;
        double dx, dy;
    } cases[] = {{0, 5000, 0, 0}, {10000, -5000, 200, 100}, {5000, 0, 100, 50}, {2500, 2500, 50, 25}};
    for (const Case& c : cases) {
        const QPointF p = dc.toDevice(c.x, c.y);
        EXPECT_DOUBLE_EQ(p.x(), c.dx) << c.x;
        EXPECT_DOUBLE_EQ(p.y(), c.dy) << c.y;
    }
}

// A played picture draws the same pixels as the same calls made directly.
TEST(PainterContext, PlayedPictureMatchesDirectDrawing) {
    auto draw = [](DrawContext& dc) {
        dc.setMapMode(gdiMapAnisotropic);
        dc.setWindowOrg(0, 5000);
        dc.setWindowExt(10000, -10000);
        const int pen = dc.createPen(gdiRgb(0, 127, 0), 1);
        dc.selectObject(pen);
        const int brush = dc.createBrush(gdiRgb(255, 255, 32));
        dc.selectObject(brush);
        const GdiPoint tri[] = {{1000, -4000}, {9000, -4000}, {5000, 4000}};
        dc.polygon(tri, 3);
        const GdiPoint line[] = {{0, 0}, {2500, 4000}, {7500, -4000}, {10000, 0}};
        dc.polyline(line, 4);
        dc.deleteObject(pen);
        dc.deleteObject(brush);
    };
    QImage direct = blank(160, 120);
    {
        QPainter painter(&direct);
        PainterContext dc(painter);
        dc.setViewportExt(160, 120);
        draw(dc);
    }
    WmfRecorder rec;
    draw(rec);
    QImage played = blank(160, 120);
    {
        QPainter painter(&played);
        PainterContext dc(painter);
        dc.setViewportExt(160, 120);
        ASSERT_TRUE(WmfPlayer::play(rec.bytes(), dc));
    }
    EXPECT_EQ(direct, played);
    EXPECT_EQ(QColor(direct.pixel(80, 80)), QColor(255, 255, 32));  // inside the triangle
    EXPECT_EQ(QColor(direct.pixel(5, 5)), QColor(Qt::white));
}

// A polygon within one device pixel sets what the painter's fill and outline of it set: a
// polygon shrunk to a point sets nothing (no pixel middle inside it, no outline edge of any
// length); a polygon across pixels is filled and outlined as before.
TEST(PainterContext, APolygonWithinOnePixelSetsWhatThePainterSets) {
    struct Case {
        std::vector<GdiPoint> points;  // device units: the mapping is one to one
        int pixels;                    // pixels in the pen's colour
    } cases[] = {
        {{{10, 10}, {10, 10}, {10, 10}}, 0},
        {{{3, 7}, {3, 7}, {3, 7}, {3, 7}}, 0},
        {{{10, 10}, {14, 10}, {14, 14}, {10, 14}}, 25},
    };
    for (const Case& c : cases) {
        QImage img = blank(20, 20);
        {
            QPainter painter(&img);
            PainterContext dc(painter);
            const int pen = dc.createPen(gdiRgb(200, 0, 0), 1);
            dc.selectObject(pen);
            const int brush = dc.createBrush(gdiRgb(200, 0, 0));
            dc.selectObject(brush);
            dc.polygon(c.points.data(), static_cast<int>(c.points.size()));
        }
        int red = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) red += img.pixel(x, y) == qRgb(200, 0, 0);
        EXPECT_EQ(red, c.pixels) << c.points.size();
    }
}

// A polygon within one column or one row of device pixels sets the strip of pixels it
// spans in the pen's colour; written straight into the image or drawn through the painter
// (here made to draw by a clip that covers the image), the pixels are the same.
TEST(PainterContext, APolygonWithinOneColumnOrRowSetsItsStrip) {
    struct Case {
        std::vector<GdiPoint> points;  // device units: the mapping is one to one
        QRect strip;                   // the pixels in the pen's colour
    } cases[] = {
        {{{6, 3}, {6, 11}, {6, 8}}, QRect(6, 3, 1, 9)},
        {{{2, 15}, {9, 15}, {17, 15}, {4, 15}}, QRect(2, 15, 16, 1)},
        {{{12, -5}, {12, 40}, {12, 7}}, QRect(12, 0, 1, 20)},  // only the part inside the image
    };
    for (const bool clipped : {false, true}) {
        for (const Case& c : cases) {
            QImage img = blank(20, 20);
            {
                QPainter painter(&img);
                if (clipped) painter.setClipRect(QRect(0, 0, 20, 20));
                PainterContext dc(painter);
                const int pen = dc.createPen(gdiRgb(0, 0, 200), 1);
                dc.selectObject(pen);
                const int brush = dc.createBrush(gdiRgb(0, 0, 200));
                dc.selectObject(brush);
                dc.polygon(c.points.data(), static_cast<int>(c.points.size()));
            }
            for (int y = 0; y < img.height(); ++y)
                for (int x = 0; x < img.width(); ++x)
                    ASSERT_EQ(img.pixel(x, y) == qRgb(0, 0, 200), c.strip.contains(x, y))
                        << x << "," << y << " clipped " << clipped << " case " << c.strip.x();
        }
    }
}

// Strips of several colours keep the order they were drawn in: the later colour is on top
// where they cross, and a fill drawn after them covers them.
TEST(PainterContext, StripsKeepTheirDrawingOrder) {
    for (const bool clipped : {false, true}) {
        QImage img = blank(20, 20);
        {
            QPainter painter(&img);
            if (clipped) painter.setClipRect(QRect(0, 0, 20, 20));
            PainterContext dc(painter);
            auto colour = [&](uint32_t c) {
                dc.selectObject(dc.createPen(c, 1));
                dc.selectObject(dc.createBrush(c));
            };
            colour(gdiRgb(200, 0, 0));
            const GdiPoint column[] = {{5, 0}, {5, 19}, {5, 10}};
            dc.polygon(column, 3);
            colour(gdiRgb(0, 200, 0));
            const GdiPoint row[] = {{0, 8}, {19, 8}, {10, 8}};
            dc.polygon(row, 3);
            colour(gdiRgb(0, 0, 200));
            const GdiPoint square[] = {{12, 12}, {17, 12}, {17, 17}, {12, 17}};
            dc.polygon(square, 4);
            const GdiPoint over[] = {{14, 0}, {14, 19}, {14, 3}};
            colour(gdiRgb(200, 0, 0));
            dc.polygon(over, 3);
        }
        EXPECT_EQ(img.pixel(5, 8), qRgb(0, 200, 0)) << clipped;    // the row drawn after the column
        EXPECT_EQ(img.pixel(5, 2), qRgb(200, 0, 0)) << clipped;    // the column elsewhere
        EXPECT_EQ(img.pixel(12, 8), qRgb(0, 200, 0)) << clipped;   // the row
        EXPECT_EQ(img.pixel(15, 15), qRgb(0, 0, 200)) << clipped;  // the fill
        EXPECT_EQ(img.pixel(14, 15), qRgb(200, 0, 0)) << clipped;  // the strip drawn over the fill
    }
}

namespace {

// A polygon in logical units (a fraction of a device pixel), with its pen's and brush's colours.
struct Shape {
    std::vector<GdiPoint> points;
    uint32_t pen, brush;
};

// The shapes drawn in order through a context onto a plain image, where small ones are set
// straight into it, mapped so that `units` logical units are one pixel.
QImage throughContext(const std::vector<Shape>& shapes, int side, int units) {
    QImage img = blank(side, side);
    QPainter painter(&img);
    PainterContext dc(painter);
    dc.setWindowExt(units * side, units * side);
    dc.setViewportExt(side, side);
    for (const Shape& s : shapes) {
        const int pen = dc.createPen(s.pen, 1), brush = dc.createBrush(s.brush);
        dc.selectObject(pen);
        dc.selectObject(brush);
        dc.polygon(s.points.data(), static_cast<int>(s.points.size()));
        dc.deleteObject(pen);
        dc.deleteObject(brush);
    }
    painter.end();
    return img;
}

// The same shapes filled and outlined by the painter itself, with a one-pixel pen.
QImage byThePainter(const std::vector<Shape>& shapes, int side, int units) {
    QImage img = blank(side, side);
    QPainter painter(&img);
    for (const Shape& s : shapes) {
        std::vector<QPointF> device;
        for (const GdiPoint& p : s.points)
            device.emplace_back(p.x * double(side) / (units * side), p.y * double(side) / (units * side));
        painter.setPen(QPen(QColor(gdiRed(s.pen), gdiGreen(s.pen), gdiBlue(s.pen)), 0));
        painter.setBrush(QColor(gdiRed(s.brush), gdiGreen(s.brush), gdiBlue(s.brush)));
        painter.drawPolygon(device.data(), static_cast<int>(device.size()), Qt::OddEvenFill);
    }
    painter.end();
    return img;
}

int differingPixels(const QImage& a, const QImage& b) {
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) n += a.pixel(x, y) != b.pixel(x, y);
    return n;
}

}  // namespace

// Polygons less than two pixels across one way, which go straight into a plain image, land
// on exactly the pixels the painter's fill and outline of them set: a cell between pixel
// middles sets none, one around a middle that pixel, a sliver its column or row, however
// it lies across the pixels; a brush unlike the pen fills what the outline leaves.
TEST(PainterContext, SmallPolygonsLandWhereThePaintersFillPutsThem) {
    const uint32_t red = gdiRgb(200, 0, 0), green = gdiRgb(0, 150, 0), blue = gdiRgb(0, 0, 220);
    struct Case {
        const char* what;
        Shape shape;
    } cases[] = {
        {"a cell between pixel middles", {{{165, 165}, {171, 166}, {170, 171}, {164, 170}}, red, red}},
        {"a cell around a pixel middle", {{{162, 163}, {174, 161}, {173, 173}, {163, 174}}, red, red}},
        {"a slanted sliver down a column", {{{170, 40}, {175, 40}, {181, 200}, {176, 200}}, green, green}},
        {"a sliver along a row ending mid-pixel", {{{40, 172}, {230, 170}, {231, 178}, {41, 181}}, blue, blue}},
        {"a band across rows and columns", {{{50, 50}, {240, 150}, {240, 170}, {50, 70}}, red, red}},
        {"a pen unlike the brush", {{{60, 200}, {250, 205}, {150, 228}}, blue, green}},
        {"a closed outline", {{{90, 90}, {95, 250}, {110, 250}, {90, 90}}, green, green}},
        {"two points, there and back", {{{300, 40}, {306, 200}}, red, red}},
        {"a point", {{{200, 200}, {200, 200}, {200, 200}}, blue, blue}},
        {"a pixel's corner on a middle", {{{152, 152}, {168, 152}, {168, 168}}, green, green}},
    };
    for (const Case& c : cases) {
        const std::vector<Shape> one{c.shape};
        const QImage ours = throughContext(one, 24, 16), painters = byThePainter(one, 24, 16);
        EXPECT_EQ(differingPixels(ours, painters), 0) << c.what;
    }
    // Thousands of them in a row, overlapping, in several colours, at points on sixteenths of
    // a pixel (corners and middles of pixels among them) and at points anywhere within one.
    const uint32_t colours[] = {red, green, blue, gdiRgb(127, 0, 127), gdiRgb(0, 255, 255), gdiRgb(127, 127, 0)};
    for (const int units : {16, 17, 53}) {
        std::mt19937 random(20240531 + units);
        std::uniform_int_distribution<int> at(3 * units, 150 * units), small(0, 2 * units - 1), large(0, 12 * units),
            corners(3, 6), pick(0, 5);
        std::vector<Shape> many;
        for (int k = 0; k < 12000; ++k) {
            const int x = at(random), y = at(random), n = corners(random);
            // Narrow one way; the other way anything up to twelve pixels.
            const bool tall = k % 2 == 0;
            const int w = tall ? small(random) : large(random), h = tall ? large(random) : small(random);
            Shape s{{}, colours[pick(random)], 0};
            s.brush = k % 7 == 0 ? colours[pick(random)] : s.pen;
            std::uniform_int_distribution<int> across(0, w), down(0, h);
            for (int i = 0; i < n; ++i) s.points.push_back(GdiPoint{x + across(random), y + down(random)});
            many.push_back(s);
        }
        EXPECT_EQ(differingPixels(throughContext(many, 170, units), byThePainter(many, 170, units)), 0) << units;
    }
}

// A line within one pixel (the point of a number in a small window) shows as the painter's
// point at its middle, where stepping it would set nothing (closed) or two pixels (across a
// pixel edge); a longer line is the painter's line.
TEST(PainterContext, ALineWithinOnePixelIsThePaintersPoint) {
    struct Case {
        const char* what;
        std::vector<GdiPoint> points;  // sixteenths of a pixel
        int pixels;                    // inked pixels
        QPoint at;                     // one of them
    } cases[] = {
        {"a closed square inside a pixel", {{168, 168}, {176, 168}, {176, 176}, {168, 176}, {168, 168}}, 1, {11, 11}},
        {"a closed square across a pixel corner",
         {{156, 156}, {164, 156}, {164, 164}, {156, 164}, {156, 156}},
         1,
         {10, 10}},
        {"a short line across a pixel edge", {{170, 155}, {170, 165}}, 1, {11, 10}},
        {"a line three pixels long, with the painter's square ends", {{80, 80}, {128, 80}}, 4, {8, 5}},
    };
    for (const Case& c : cases) {
        QImage img = blank(20, 20);
        {
            QPainter painter(&img);
            PainterContext dc(painter);
            dc.setWindowExt(320, 320);
            dc.setViewportExt(20, 20);
            dc.selectObject(dc.createPen(gdiRgb(0, 0, 0), 1));
            dc.polyline(c.points.data(), static_cast<int>(c.points.size()));
        }
        int inked = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) inked += img.pixel(x, y) != qRgb(255, 255, 255);
        EXPECT_EQ(inked, c.pixels) << c.what;
        EXPECT_EQ(img.pixel(c.at), qRgb(0, 0, 0)) << c.what;
    }
}
