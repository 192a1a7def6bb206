/*
 * Tests the 3D viewing transform. plotSetView3D takes a distance, azimuth and elevation with a
 * grid of heights and a ViewBox, and stores the eye, the centre, the rotation rows and the fitted
 * box in s.view3d. plotRotate3D, plotGridToPage and plotBehindCamera read that state, so every
 * test sets a view before calling them. Planes set through xy3dWn map window points to space
 * through plotPlaneToSpace, and plotDeviceOption reaches the device only when its flag bit is set.
 * BoxRecorder swaps the message box hook for its own lifetime so that refusals are recorded
 * instead of shown.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "FakeDevice.h"
#include "engine/graphics/plot/PlotView3D.h"
#include "platform/system/MessageBox.h"

using namespace plot;

namespace {

// Records the message boxes raised while it lives.
struct BoxRecorder {
    std::vector<std::string> texts;
    numora::MessageBoxSlot previous;
    // Installs the hook on construction and restores the previous one on destruction, so a
    // recorder declared in a test covers only the calls after it.
    BoxRecorder() { previous = numora::setMessageBoxHook(&BoxRecorder::hook, this); }
    ~BoxRecorder() { numora::setMessageBoxHook(previous); }
    // Returns OK so the caller goes on as if the box were dismissed.
    static int hook(void* context, const char* text, const char*, unsigned) {
        static_cast<BoxRecorder*>(context)->texts.push_back(text);
        return numora::mbResultOk;
    }
};

class View3DTest : public PlotOnFakeDevice {
protected:
    // A 3 by 3 grid of heights 0..2 over x 0..2, y 0..2, fitted into a 10 by 8 page rectangle.
    std::vector<double> z{0, 1, 2, 1, 1, 1, 2, 1, 0};
    // Width 10 and height 8 at origin (1, 1) make the page rectangle x 1..11 and y 1..9 that the
    // fit test checks against.
    ViewBox box() const {
        ViewBox b;
        b.xmin = 0, b.xmax = 2, b.ymin = 0, b.ymax = 2, b.zmin = 0, b.zmax = 2;
        b.width = 10, b.height = 8, b.x0 = 1, b.y0 = 1;
        return b;
    }
    // Passes the fixture's 3 by 3 heights with a leading dimension of 3, and returns
    // plotSetView3D's status.
    int view(double r, double az, double el, const ViewBox& b) {
        const double v[3] = {r, az, el};
        return plotSetView3D(s, z.data(), 3, 3, 3, b, v);
    }
};

}  // namespace

// For the case (6, 3, 2), the offset from the eye (11, 1, 1) is (-5, 2, 1). Depth is 5, a = 2 / 5
// = 0.4 and b = 1 / 5 = 0.2.
TEST_F(View3DTest, KnownPointsProjectThroughTheEyeRows) {
    // Eye on the +x axis of the centre (1, 1, 1), looking along -x: screen a is y, b is z,
    // both divided by the depth.
    ASSERT_EQ(view(10, 0, 0, box()), 0);
    const ViewState& v = s.view3d;
    EXPECT_NEAR(v.eye[0], 11, 1e-12);
    EXPECT_NEAR(v.eye[1], 1, 1e-12);
    EXPECT_NEAR(v.eye[2], 1, 1e-12);
    struct Case {
        double x, y, z;
        double a, b, depth;
    } cases[] = {
        {1, 1, 1, 0, 0, 10},       // the centre lies on the line of sight
        {1, 2, 1, 0.1, 0, 10},     // one unit to the side
        {1, 1, 3, 0, 0.2, 10},     // two units up
        {6, 3, 2, 0.4, 0.2, 5},    // nearer points spread further
        {-9, 1, -1, 0, -0.1, 20},  // behind the centre, below it
    };
    for (const Case& c : cases) {
        // The offset is taken from the eye before rotating, so r[2] comes out as the distance
        // along the line of sight.
        const double p[3] = {c.x - v.eye[0], c.y - v.eye[1], c.z - v.eye[2]};
        double r[3];
        plotRotate3D(s, p, r);
        EXPECT_NEAR(r[2], c.depth, 1e-12) << c.x << "," << c.y << "," << c.z;
        EXPECT_NEAR(r[0] / r[2], c.a, 1e-12) << c.x << "," << c.y << "," << c.z;
        EXPECT_NEAR(r[1] / r[2], c.b, 1e-12) << c.x << "," << c.y << "," << c.z;
    }
}

// Each case places the eye 4 units from the centre. An azimuth of 90 puts it on +y and 180 on -x,
// and ±90 of elevation places it straight above or below.
TEST_F(View3DTest, EyePlacementAndItsRows) {
    struct Case {
        const char* what;
        double az, el;
        double eye[3];  // relative to the centre, distance 4
        double A[3], B[3];
    } cases[] = {
        {"from +y", 90, 0, {0, 4, 0}, {-1, 0, 0}, {0, 0, 1}},
        {"from -x", 180, 0, {-4, 0, 0}, {0, -1, 0}, {0, 0, 1}},
        // Straight down: the fallback rows.
        {"from above", 0, 90, {0, 0, 4}, {1, 0, 0}, {0, 1, 0}},
        {"from below", 0, -90, {0, 0, -4}, {1, 0, 0}, {0, -1, 0}},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(view(4, c.az, c.el, box()), 0) << c.what;
        const ViewState& v = s.view3d;
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(v.eye[k] - v.centre[k], c.eye[k], 1e-4) << c.what << " eye " << k;
            EXPECT_NEAR(v.rowA[k], c.A[k], 1e-5) << c.what << " A " << k;
            EXPECT_NEAR(v.rowB[k], c.B[k], 1e-5) << c.what << " B " << k;
        }
        int status = -1;
        plotBehindCamera(s, 0.1, true, &status);
        EXPECT_EQ(status, 0) << c.what;
    }
}

// The fitted grid must lie inside the page rectangle, fill its width or height, and leave equal
// margins on both sides of the other direction.
TEST_F(View3DTest, TheFitPutsEveryPointInsideThePageRectangle) {
    // From below the box no frame points join the extent: the grid points alone fill it.
    ASSERT_EQ(view(20, 135, -40, box()), 0);
    int status = -1;
    plotBehindCamera(s, 0.1, false, &status);
    ASSERT_EQ(status, 0);
    double xlo = 1e9, xhi = -1e9, ylo = 1e9, yhi = -1e9;
    for (int gj = 1; gj <= 3; ++gj)
        for (int gi = 1; gi <= 3; ++gi) {
            double px = 0, py = 0;
            plotGridToPage(s, gi, gj, z[(gj - 1) * 3 + gi - 1], &px, &py);
            xlo = std::min(xlo, px), xhi = std::max(xhi, px), ylo = std::min(ylo, py), yhi = std::max(yhi, py);
        }
    EXPECT_GE(xlo, 1 - 1e-9);
    EXPECT_LE(xhi, 11 + 1e-9);
    EXPECT_GE(ylo, 1 - 1e-9);
    EXPECT_LE(yhi, 9 + 1e-9);
    // Centred: the picture fills one direction and has equal room on both sides of the other.
    const bool fillsWidth = std::fabs((xhi - xlo) - 10) < 1e-9, fillsHeight = std::fabs((yhi - ylo) - 8) < 1e-9;
    EXPECT_TRUE(fillsWidth || fillsHeight);
    EXPECT_NEAR(xlo - 1, 11 - xhi, 1e-9);
    EXPECT_NEAR(ylo - 1, 9 - yhi, 1e-9);
}

// Turning by 180 degrees must swap the near and far edges and negate both tick directions. The
// tick must be nonzero, or the negation test would pass trivially.
TEST_F(View3DTest, TurningTheAzimuthHalfRoundSwapsNearAndFar) {
    int status = -1;
    ASSERT_EQ(view(20, 30, 40, box()), 0);
    plotBehindCamera(s, 0.1, true, &status);
    ASSERT_EQ(status, 0);
    const ViewState a = s.view3d;
    ASSERT_EQ(view(20, 210, 40, box()), 0);
    plotBehindCamera(s, 0.1, true, &status);
    ASSERT_EQ(status, 0);
    const ViewState& b = s.view3d;
    EXPECT_EQ(a.nearX, b.farX);
    EXPECT_EQ(a.farX, b.nearX);
    EXPECT_EQ(a.nearY, b.farY);
    EXPECT_EQ(a.farY, b.nearY);
    EXPECT_DOUBLE_EQ(a.tickX, -b.tickX);
    EXPECT_DOUBLE_EQ(a.tickY, -b.tickY);
    EXPECT_NE(a.tickX, 0);
}

// Bad distances or angles are refused by plotSetView3D itself. An eye inside the box is accepted
// there, but plotBehindCamera then reports -1.
TEST_F(View3DTest, ViewsThatCannotBeDrawnAreRefusedNotDividedBy) {
    struct Case {
        const char* what;
        double r, az, el;
        int setStatus, behindStatus;  // behindStatus only when the view was set
    } cases[] = {
        {"an eye at the centre", 0, 135, 40, -1, 0},      {"a distance that is no number", NAN, 135, 40, -1, 0},
        {"an infinite azimuth", 10, INFINITY, 40, -1, 0}, {"an eye inside the box", 0.5, 135, 40, 0, -1},
        {"an eye well outside", 50, 135, 40, 0, 0},
    };
    for (const Case& c : cases) {
        const int set = view(c.r, c.az, c.el, box());
        EXPECT_EQ(set, c.setStatus) << c.what;
        if (set != 0) continue;
        // Presets 7 so the check shows that plotBehindCamera wrote the status.
        int status = 7;
        plotBehindCamera(s, 0.1, true, &status);
        EXPECT_EQ(status, c.behindStatus) << c.what;
    }
}

// A flat or single-valued range widens by 1% of its value: 3 → 2.97..3.03 and 5 → 4.95..5.05. A
// range at zero widens to -1..1.
TEST_F(View3DTest, DegenerateBoxesAreWidenedAndAspectFactorsStretchIt) {
    struct Case {
        const char* what;
        ViewBox in;
        double xmin, xmax, zmin, zmax;
    } cases[] = {
        {"flat heights", {0, 2, 0, 2, 3, 3, 0, 0, 10, 8, 0, 0}, 0, 2, 2.97, 3.03},
        {"flat at zero", {0, 2, 0, 2, 0, 0, 0, 0, 10, 8, 0, 0}, 0, 2, -1, 1},
        {"one x value", {5, 5, 0, 2, 0, 2, 0, 0, 10, 8, 0, 0}, 4.95, 5.05, 0, 2},
        {"aspect 1: a cube of the z range", {0, 1, 0, 1, 0, 100, 1, 1, 10, 8, 0, 0}, 0, 100, 0, 100},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(view(1000, 135, 40, c.in), 0) << c.what;
        const ViewBox& b = s.view3d.box;
        EXPECT_NEAR(b.xmin, c.xmin, 1e-12) << c.what;
        EXPECT_NEAR(b.xmax, c.xmax, 1e-12) << c.what;
        EXPECT_NEAR(b.zmin, c.zmin, 1e-12) << c.what;
        EXPECT_NEAR(b.zmax, c.zmax, 1e-12) << c.what;
        EXPECT_GT(s.view3d.dx, 0) << c.what;
    }
    // A span no double holds is refused.
    ViewBox wide = box();
    // The width of this span overflows a double, so plotSetView3D must return -1.
    wide.xmin = -1e308, wide.xmax = 1e308;
    EXPECT_EQ(view(10, 135, 40, wide), -1);
}

TEST_F(View3DTest, PlanesCarryTheirWindowOntoThreePoints) {
    ASSERT_EQ(view(20, 135, 40, box()), 0);
    const double P1[3] = {1, 2, 3}, P2[3] = {4, 2, 3}, P3[3] = {1, 2, 9};
    // Maps window (10, -1) to P1, (20, -1) to P2 and (10, 1) to P3. The point (15, 0) is then P1 +
    // ½(P2 − P1) + ½(P3 − P1) = (2.5, 2, 6).
    xy3dWn(s, P1, P2, P3, 10, 20, -1, 1);
    struct Case {
        double x, y, X, Y, Z;
    } cases[] = {{10, -1, 1, 2, 3}, {20, -1, 4, 2, 3}, {10, 1, 1, 2, 9}, {15, 0, 2.5, 2, 6}};
    for (const Case& c : cases) {
        double X = 0, Y = 0, Z = 0;
        plotPlaneToSpace(s, c.x, c.y, &X, &Y, &Z);
        EXPECT_NEAR(X, c.X, 1e-12);
        EXPECT_NEAR(Y, c.Y, 1e-12);
        EXPECT_NEAR(Z, c.Z, 1e-12);
    }
    // A window without width is refused with a message box and leaves the plane as it was.
    BoxRecorder boxes;
    const double Q[3] = {0, 0, 0};
    // x runs 5..5, so the window has no width.
    xy3dWn(s, Q, Q, Q, 5, 5, 0, 1);
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0], "Error, zero window size in xy3dWn.");
    double X = 0, Y = 0, Z = 0;
    plotPlaneToSpace(s, 20, -1, &X, &Y, &Z);
    // Still lands on P2, which shows that the refused call left the earlier plane in place.
    EXPECT_NEAR(X, 4, 1e-12);
}

TEST_F(View3DTest, TheDeviceExtensionGoesOnlyToDevicesThatTakeIt) {
    int status = 7;
    // Op 100 carries the option value in its x field.
    plotDeviceOption(s, 0.05, &status);
    EXPECT_EQ(status, 0);
    ASSERT_EQ(dev.ops.size(), 1u);
    EXPECT_EQ(dev.ops[0].op, 100);
    EXPECT_DOUBLE_EQ(dev.ops[0].x, 0.05);
    dev.ops.clear();
    // With bit 0x800 cleared the device does not take the extension, so the call returns -1 and
    // issues nothing.
    s.deviceFlags &= ~0x800;
    plotDeviceOption(s, 0.05, &status);
    EXPECT_EQ(status, -1);
    EXPECT_TRUE(dev.ops.empty());
}
