#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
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

// A polygon within one device pixel sets that pixel in the pen's colour, as its outline
// would, and nothing around it; a polygon across pixels is filled and outlined as before.
TEST(PainterContext, APolygonWithinOnePixelSetsThatPixel) {
    struct Case {
        std::vector<GdiPoint> points;  // device units: the mapping is one to one
        int pixels;                    // pixels in the pen's colour
    } cases[] = {
        {{{10, 10}, {10, 10}, {10, 10}}, 1},
        {{{3, 7}, {3, 7}, {3, 7}, {3, 7}}, 1},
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
        EXPECT_EQ(img.pixel(c.points[0].x, c.points[0].y), qRgb(200, 0, 0)) << c.points.size();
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
