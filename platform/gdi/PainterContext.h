#pragma once
// PainterContext - the drawing context over a QPainter: the back end for
// widgets, images and printers. It keeps the window and viewport mapping and
// the selected pen and brush as a Windows device context would, and maps every
// point to device coordinates itself, so a played picture lands exactly where
// direct drawing with the same mapping would put it. Drawing is aliased, as
// the pictures are line art meant to match pixel for pixel. On a plain image
// (nothing between a point and its pixel: no transform or clip, plain
// copying), a polygon less than two pixels across one way is written straight
// into the image, on exactly the pixels the painter's fill and outline of it
// would set (AliasedPolygon), so a picture of a million tiny cells paints in
// time with what it shows. A line that lies within one pixel (the point of a
// number in a small window) shows as the painter's point at its middle, never
// as nothing or as two pixels. Everything else goes to the painter at once, so
// nothing waits once a call returns. The pen and brush reach the painter only
// when something is drawn with them. A context may be told to leave every
// polygon to the painter, which is what the direct path is measured against.

#include <vector>

#include <QPointF>

#include "platform/gdi/AliasedPolygon.h"
#include "platform/gdi/DrawContext.h"
#include "platform/gdi/GdiObjectTable.h"

class QImage;
class QPainter;

namespace numora {

class PainterContext : public DrawContext {
public:
    // Where small polygons go: straight into a plain image when they can, or always
    // through the painter.
    enum SmallPolygons { smallSetDirectly, smallByPainter };
    // The painter's transform and clip are taken as they are when the context is made.
    explicit PainterContext(QPainter& painter, SmallPolygons small = smallSetDirectly);
    // Leaves the last pen and brush selected with a painter still active.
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
    // The device points' bounds.
    struct Box {
        double left = 0, top = 0, right = 0, bottom = 0;
    };
    // The points in device coordinates, into scratch_.
    Box mapPoints(const GdiPoint* points, int count);
    // The plain image the painter draws on, or null when pixels cannot be set directly.
    QImage* plainImage() const;
    bool setPixels(const QPointF* points, int count, const Box& box);

    QPainter& painter_;
    GdiObjectTable objects_;
    double windowOrgX_ = 0, windowOrgY_ = 0, windowExtX_ = 1, windowExtY_ = 1;
    double viewportOrgX_ = 0, viewportOrgY_ = 0, viewportExtX_ = 1, viewportExtY_ = 1;
    std::vector<QPointF> scratch_;
    int penStyle_ = penSolid;
    bool copying_ = true;  // the raster operation copies the pen
    // A pen or brush selected since the painter last took one.
    bool penWaiting_ = false, brushWaiting_ = false;
    bool direct_ = true;       // small polygons may be set straight into the image
    QImage* image_ = nullptr;  // where small polygons are set directly, if anywhere
    AliasedPolygon small_;
};

}  // namespace numora
