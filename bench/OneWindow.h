#pragma once
// OneWindow - the graph windows of a benchmark: one window (handle 1) that keeps
// the last picture it is given, so drawing is timed without a desktop.

#include <cstdint>
#include <vector>

#include "engine/graphics/GraphWindowService.h"

class OneWindow : public GraphWindowService {
public:
    numora::WmfPicture picture;
    bool isLiveWindow(int32_t w) override { return w == 1; }
    bool hasRecord(int32_t w) override { return w == 1; }
    void clearWindow(int32_t) override { picture = numora::WmfPicture(); }
    bool adoptHostWindow(int32_t) override { return false; }
    void clearDrag() override {}
    int32_t createMdiChild(double, double, double, double) override { return 1; }
    bool beginPicture(int32_t w, numora::WmfPicture* first) override {
        *first = numora::WmfPicture();
        return w == 1;
    }
    numora::DrawContext* screenContext(int32_t) override { return nullptr; }
    void endPicture(int32_t, numora::WmfPicture p) override { picture = std::move(p); }
    void abandonPicture(int32_t) override {}
    bool waitInput(int32_t, GraphInput*) override { return false; }
};
