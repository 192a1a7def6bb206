#pragma once
// FakeDevice - a recording device for the plotting library: it answers the
// device description of the window driver (15 by 10 page units, 12 colours)
// and keeps every operation with its first x and y, so tests read back what a
// routine drew.

#include <vector>

#include <gtest/gtest.h>

#include "engine/graphics/plot/Plot2D.h"

namespace plot {

struct Issued {
    int op;
    double x, y;
};

// A device like the window driver: 15 by 10 page units, 12 colours.
struct FakeDevice {
    std::vector<Issued> ops;
    double deviceId = 902;
    double colors = 12;
    int flags = 0xD55;
    double inputCode = 0, inputX = 0, inputY = 0;

    static void driver(void* context, int op, double* x, double* y) {
        auto* d = static_cast<FakeDevice*>(context);
        d->ops.push_back({op, x[0], y[0]});
        if (op == opOpen) {
            x[0] = 0;
        } else if (op == opDeviceInfo) {
            const double info[8] = {d->deviceId, 15, 10, 10000.0 / 15, 1000, d->colors, double(d->flags), 1};
            for (int i = 0; i < 8; ++i) x[i] = info[i];
        } else if (op == opGetInput) {
            x[0] = d->inputCode, x[1] = d->inputX, x[2] = d->inputY;
        }
    }
    // Moves and draws only.
    std::vector<Issued> strokes() const {
        std::vector<Issued> out;
        for (const Issued& i : ops)
            if (i.op == opMove || i.op == opDraw) out.push_back(i);
        return out;
    }
};

// A plotting state opened on a fresh recording device, with its opening operations
// cleared, so each test sees only what it draws.
class PlotOnFakeDevice : public ::testing::Test {
protected:
    void SetUp() override {
        s.driver = FakeDevice::driver;
        s.driverContext = &dev;
        int status = -1;
        plotInit(s, 7, &status);
        ASSERT_EQ(status, 0);
        dev.ops.clear();
    }
    void expectStrokes(const std::vector<Issued>& expected, const char* what, double tolerance) {
        const std::vector<Issued> got = dev.strokes();
        ASSERT_EQ(got.size(), expected.size()) << what;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].op, expected[i].op) << what << " #" << i;
            EXPECT_NEAR(got[i].x, expected[i].x, tolerance) << what << " #" << i;
            EXPECT_NEAR(got[i].y, expected[i].y, tolerance) << what << " #" << i;
        }
    }
    FakeDevice dev;
    PlotState s;
};

}  // namespace plot
