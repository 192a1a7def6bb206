#pragma once
// GraphWindowFixture - a test main window as the host program's: titled
// "Numora " with an MDI area tagged as the client, so the driver opens its
// graph windows in it; and helpers that draw through a driver and read what
// a window shows.

#include <gtest/gtest.h>

#include <QImage>
#include <QMainWindow>
#include <QMdiArea>
#include <memory>

#include "engine/graphics/GraphDriver.h"
#include "engine/graphics/GraphWindow.h"
#include "engine/graphics/GraphWindowData.h"
#include "engine/graphics/QtGraphWindows.h"
#include "platform/views/WidgetIds.h"

class GraphWindowFixture : public ::testing::Test {
protected:
    void SetUp() override {
        main = std::make_unique<QMainWindow>();
        main->setWindowTitle("Numora ");
        area = new QMdiArea;
        area->setProperty("windowClass", "MDIClient");
        main->setCentralWidget(area);
        main->resize(840, 640);
        main->show();
    }
    void TearDown() override { main.reset(); }

    // Opens a new window (placement in 1/8000 of the MDI area) and starts its picture.
    int32_t open(GraphDriver& driver, double left = 0, double top = 0, double width = 4000, double height = 4000) {
        double x[9] = {0, 0, 0, left, top, width, height, 0, 0}, y[1] = {};
        driver.operation(graph::opSelectWindow, x, y);
        return static_cast<int32_t>(x[0]);
    }
    static void op(GraphDriver& d, int n, double x0 = 0, double y0 = 0) {
        double x[8] = {x0}, y[8] = {y0};
        d.operation(n, x, y);
    }
    // A picture with a filled triangle and a two-colour line.
    static void drawSample(GraphDriver& d) {
        op(d, graph::opSetColor, 5);
        double px[3] = {1, 14, 7.5}, py[3] = {1, 1, 9};
        d.operation(graph::opPolygon + 3, px, py);
        op(d, graph::opSetColor, 2);
        op(d, graph::opMove, 0, 0);
        op(d, graph::opDraw, 7.5, 9.5);
        op(d, graph::opSetColor, 4);
        op(d, graph::opDraw, 15, 0);
        op(d, graph::opEndPicture);
    }
    static GraphWindow* window(int32_t id) { return dynamic_cast<GraphWindow*>(numora::WidgetIds::widget(id)); }
    static QImage shown(int32_t id) {
        return window(id)->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
    static int countColor(const QImage& img, QColor c) {
        int n = 0;
        for (int yy = 0; yy < img.height(); ++yy)
            for (int xx = 0; xx < img.width(); ++xx)
                if (QColor(img.pixel(xx, yy)) == c) ++n;
        return n;
    }

    std::unique_ptr<QMainWindow> main;
    QMdiArea* area = nullptr;
    GraphDriver driver{QtGraphWindows::instance(), nullptr};
};
