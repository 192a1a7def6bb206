#pragma once
// PainterContext - the drawing context over a QPainter: the back end for
// widgets, images and printers. It keeps the window and viewport mapping and
// the selected pen and brush as a Windows device context would, and maps every
// point to device coordinates itself, so a played picture lands exactly where
// direct drawing with the same mapping would put it. Drawing is aliased, as
// the pictures are line art meant to match pixel for pixel; a polygon that
// lies within one pixel, or within one column or row of pixels, is set as the
// pixels it spans (such strips go out together, in order with the rest of the
// drawing, written straight into a plain image), so a picture of a million
// tiny cells paints in time with what it shows. The pen
// and brush reach the painter only when something is drawn with them.

#include <vector>

#include <QPoint>
#include <QPointF>
#include <QRgb>

#include "platform/gdi/DrawContext.h"
#include "platform/gdi/GdiObjectTable.h"

class QPainter;

namespace numora {

class PainterContext : public DrawContext {
public:
    explicit PainterContext(QPainter& painter);
    // Sets the pixels still waiting.
    ~PainterContext() override;
    PainterContext(const PainterContext&) = delete;
    PainterContext& operator=(const PainterContext&) = delete;

    void setMapMode(int mode) override;
    void setWindowOrg(int x, int y) override;
    void setWindowExt(int x, int y) override;
    void setViewportOrg(int x, int y) override;
    void setViewportExt(int x, int y) override;
    int createPen(uint32_t color, int width) override;
    int createBrush(uint32_t color) override;
    void selectObject(int index) override;
    void deleteObject(int index) override;
    void polyline(const GdiPoint* points, int count) override;
    bool polygon(const GdiPoint* points, int count) override;

    // The device point of a logical point under the current mapping.
    QPointF toDevice(double x, double y) const;

    // Raster operations of the following drawing, by their Windows numbers: 13 copies
    // the pen (the default), 7 exclusive-ors it with what lies under it (drawn twice,
    // a figure is gone), 6 inverts what lies under it. Others copy.
    enum RasterOp { ropNot = 6, ropXorPen = 7, ropCopyPen = 13 };
    void setRasterOp(int rop2);
    // The line style of the selected pen and of pens selected later: 0 solid, 2 dotted.
    enum PenStyle { penSolid = 0, penDot = 2 };
    void setPenStyle(int style);

private:
    void applyPen();
    void applyBrush();
    bool thinPen() const;
    void syncPen();
    void syncBrush();
    void flushPixels();

    QPainter& painter_;
    GdiObjectTable objects_;
    double windowOrgX_ = 0, windowOrgY_ = 0, windowExtX_ = 1, windowExtY_ = 1;
    double viewportOrgX_ = 0, viewportOrgY_ = 0, viewportExtX_ = 1, viewportExtY_ = 1;
    std::vector<QPointF> scratch_;
    int penStyle_ = penSolid;
    bool copying_ = true;  // the raster operation copies the pen
    // A pen or brush selected since the painter last took one.
    bool penWaiting_ = false, brushWaiting_ = false;
    // Polygons within one column or row of pixels waiting to be set, each as the strip
    // of pixels from its first to its last, in its pen's colour.
    struct Pixel {
        QPoint first, last;
        QRgb color;
    };
    std::vector<Pixel> pixels_;
};

}  // namespace numora
