/*
 * Drives the surface commands mesh, fill3d and surcnt through a real engine host whose plot state
 * is redirected to a recording FakeDevice. The tests cover argument forms, the orientation of the
 * grid, default eyes and style words, floor contours, awkward data and the behind-the-camera
 * refusal. SetUp installs a message-box hook that records texts instead of showing them, and
 * TearDown puts the previous hook back. run() clears the device log, the boxes and the host error
 * before each evaluation, so each check sees one command's output, and expectSoundPicture is the
 * check every test shares.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/graphics/GraphCommands.h"
#include "engine/graphics/GraphicsModule.h"
#include "engine/graphics/plot/PlotView3D.h"
#include "engine/support/EngineHost.h"
#include "platform/system/MessageBox.h"
#include "plot/FakeDevice.h"

namespace {

// The surface commands of an engine drawing on the recording device, with the message
// boxes they raise recorded.
class SurfaceCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The fixture itself is the hook's context, so the static hook can reach boxes; the hook
        // it replaces is kept for TearDown.
        previous = numora::setMessageBoxHook(&SurfaceCommandsTest::hook, this);
        ps = GraphicsModule::plotOf(host.engine());
        ASSERT_NE(ps, nullptr);
        // From here on the engine's plotting goes through the fake driver into dev, and
        // deviceOpened is cleared together with the driver swap.
        ps->driver = plot::FakeDevice::driver;
        ps->driverContext = &dev;
        ps->deviceOpened = false;
    }
    void TearDown() override { numora::setMessageBoxHook(previous); }
    // Answering mbResultOk lets the command go on as if OK were pressed; the title and flags are
    // ignored.
    static int hook(void* context, const char* text, const char*, unsigned) {
        static_cast<SurfaceCommandsTest*>(context)->boxes.push_back(text);
        return numora::mbResultOk;
    }

    // Clearing before, not after, leaves the last command's ops, boxes and error readable by the
    // test.
    int run(const std::string& text) {
        dev.ops.clear();
        boxes.clear();
        host.clearError();
        return host.evaluate(text);
    }
    // Values are column-major: for 3 rows and 4 columns, element (r, c) sits at index c * 3 + r.
    // An ASSERT here only leaves this helper, so the calling test goes on.
    void setMatrix(const char* name, int rows, int cols, const std::vector<double>& columnMajor) {
        ASSERT_EQ(host.setReal(name, rows, cols, columnMajor), 0);
    }
    // Looked up on each call, so after run() it is the slot the last command used.
    const GraphSlot& slot() {
        const GraphCommands* c = GraphicsModule::commandsOf(host.engine());
        return c->slot(c->currentSlot());
    }
    int count(int op) const {
        int n = 0;
        for (const plot::Issued& i : dev.ops) n += i.op == op;
        return n;
    }
    // Fills are any op above opPolygon: Plot2D's tests show a three-point fill issued as opPolygon
    // + 3, so the op carries the vertex count.
    int polygons() const {
        int n = 0;
        for (const plot::Issued& i : dev.ops) n += i.op > plot::opPolygon;
        return n;
    }
    // Every point issued is a number, and lines stay on the device page.
    void expectSoundPicture(const std::string& what) {
        for (const plot::Issued& i : dev.ops) {
            EXPECT_TRUE(std::isfinite(i.x) && std::isfinite(i.y)) << what << " op " << i.op;
            // Only moves and draws are bounded; 15 and 10 are the fake device's page size, with
            // 0.01 of slack for rounding.
            if (i.op == plot::opMove || i.op == plot::opDraw) {
                EXPECT_TRUE(i.x >= -0.01 && i.x <= 15.01 && i.y >= -0.01 && i.y <= 10.01)
                    << what << " at " << i.x << "," << i.y;
            }
        }
        // Whatever happened, the projecting routines are not left installed.
        EXPECT_EQ(ps->moveTo, &plot::plotDefaultMoveTo) << what;
        EXPECT_EQ(ps->lineTo, &plot::plotDefaultLineTo) << what;
        EXPECT_EQ(ps->view3d.fill, nullptr) << what;
    }

    EngineHost host;
    plot::FakeDevice dev;
    plot::PlotState* ps = nullptr;
    std::vector<std::string> boxes;
    numora::MessageBoxSlot previous;
};

}  // namespace

TEST_F(SurfaceCommandsTest, ArgumentForms) {
    // Z is 3 by 4 and column-major, so its columns are 0 1 0, 1 2 1, 0 1 0 and 1 2 1.
    setMatrix("Z", 3, 4, {0, 1, 0, 1, 2, 1, 0, 1, 0, 1, 2, 1});
    struct Case {
        const char* text;
        const char* error;  // null: runs
        bool draws = true;
    } cases[] = {
        {"mesh()", "Too few input arguments (min nargin=1) "},
        {"fill3d(Z,Z,Z,Z,Z,Z)", "Too many input arguments (max nargin=5) "},
        {"mesh([1 2 3 4 5])", "Data type - expecting real array "},
        {"mesh([1;2;3])", "Data type - expecting real array "},
        {"mesh('ab')", "Data type - expecting real array "},
        {"mesh(Z, [30 135], [1 1 1], 1:4, 1:3)", "Data type - expecting real array "},
        {"mesh(Z, [30 135 40], [1 1 1], 'abcd', 1:3)", "Data type - expecting real array "},
        {"surcnt('a', Z)", "Data type - expecting real array "},
        {"mesh(Z)", nullptr},
        {"fill3d(Z)", nullptr},
        {"surcnt(544, Z)", nullptr},
        {"mesh(Z, [30 135 40], [1 1 1], 1:4, 1:3)", nullptr},
        {"fill3d(Z, [30 135 40], [1 1 2], [0 10], [5 6])", nullptr},
        // Two to four arguments draw the chosen slot's data again; in Normal mode that is
        // the next slot of the rotation, which holds none yet.
        {"mesh(1, 2)", nullptr, false},
        {"fill3d(1, 2, 3, 4)", nullptr, false},
    };
    for (const Case& c : cases) {
        const int rc = run(c.text);
        if (c.error != nullptr) {
            EXPECT_NE(rc, 0) << c.text;
            EXPECT_NE(host.errorText().find(c.error), std::string::npos) << c.text << ": " << host.errorText();
            // A refused call strokes no line and fills no polygon.
            EXPECT_EQ(count(plot::opDraw) + polygons(), 0) << c.text;
        } else {
            EXPECT_EQ(rc, 0) << c.text << ": " << host.errorText();
            // Comparing as booleans lets the cases that draw nothing (draws = false) be checked in
            // the same loop.
            EXPECT_EQ(count(plot::opDraw) > 0, c.draws) << c.text;
            expectSoundPicture(c.text);
        }
    }
    // surcnt without arguments does nothing at all.
    EXPECT_EQ(run("surcnt()"), 0);
    // Not even the device is opened or asked for its description.
    EXPECT_TRUE(dev.ops.empty());
}

// Each height is 10 * row + column counted from 1, so row 2, column 3 holds 23; the loop stores it
// at index c * rows + r.
TEST_F(SurfaceCommandsTest, XRunsAlongColumnsAndYAlongRowsForEveryCommand) {
    // Three rows, five columns, every height different.
    const int rows = 3, cols = 5;
    std::vector<double> z(rows * cols);
    for (int c = 0; c < cols; ++c)
        for (int r = 0; r < rows; ++r) z[static_cast<size_t>(c * rows + r)] = 10 * (r + 1) + (c + 1);
    setMatrix("Z", rows, cols, z);
    // The last form gives the x and y vectors 1:5 and 1:3 itself, with an eye whose first element
    // is 400.
    for (const char* text : {"mesh(Z)", "fill3d(Z)", "surcnt(1024, Z)", "mesh(Z, [400 135 40], [1 1 1], 1:5, 1:3)"}) {
        ASSERT_EQ(run(text), 0) << text << ": " << host.errorText();
        const plot::ViewState& v = ps->view3d;
        // The grid's x count is the column count and its y count the row count.
        EXPECT_EQ(v.nx, cols) << text;
        EXPECT_EQ(v.ny, rows) << text;
        for (int gj = 1; gj <= rows; ++gj)
            for (int gi = 1; gi <= cols; ++gi)
                EXPECT_EQ(plot::plotGridHeight(*ps, gi, gj), 10 * gj + gi) << text << " at " << gi << "," << gj;
        EXPECT_EQ(slot().xmin, 1) << text;
        EXPECT_EQ(slot().xmax, cols) << text;
        EXPECT_EQ(slot().ymin, 1) << text;
        EXPECT_EQ(slot().ymax, rows) << text;
    }
}

TEST_F(SurfaceCommandsTest, DefaultViewsAndStyleWords) {
    // The heights of this 2 by 3 grid run from 0 to 2.
    setMatrix("Z", 2, 3, {0, 1, 2, 1, 0, 1});
    struct Case {
        const char* text;
        double eye[3];
        bool anyDrawn;
        double floor;  // the box's lowest height
    } cases[] = {
        {"mesh(Z)", {16, 135, 40}, true, 0},
        {"fill3d(Z)", {16, 135, 40}, true, 0},
        {"surcnt(0, Z)", {16, 200, 25}, false, 0},
        // 0x20 alone draws nothing: no part of the surface itself is asked for.
        {"surcnt(32, Z)", {16, 200, 25}, false, 0},
        // 0x220: the floor goes down by half the height range and a half.
        {"surcnt(544, Z)", {16, 200, 25}, true, -1.5},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(run(c.text), 0) << c.text << ": " << host.errorText();
        // mesh and fill3d default to the eye 16, 135, 40 and surcnt to 16, 200, 25, even when
        // nothing is drawn.
        for (int k = 0; k < 3; ++k) EXPECT_DOUBLE_EQ(slot().eye[k], c.eye[k]) << c.text;
        EXPECT_EQ(count(plot::opDraw) + polygons() > 0, c.anyDrawn) << c.text;
        // The box floor is checked only when something was drawn; with heights 0 to 2 the 544 case
        // gives 0 - (2 / 2 + 0.5) = -1.5.
        if (c.anyDrawn) {
            EXPECT_DOUBLE_EQ(ps->view3d.box.zmin, c.floor) << c.text;
        }
        expectSoundPicture(c.text);
    }
    // fill3d fills the surface in bands, far cells first, with its frame.
    ASSERT_EQ(run("fill3d(Z)"), 0);
    EXPECT_GE(polygons(), 2);
}

// Bit 0x40 adds the levels' contour lines on the floor to what the other bits draw.
TEST_F(SurfaceCommandsTest, FloorContoursAddLinesOnTheFloor) {
    // A 4 by 5 grid with heights from 0 to 4, so the floor has levels to contour.
    setMatrix("Z", 4, 5, {0, 1, 2, 1, 1, 2, 3, 2, 2, 3, 4, 3, 1, 2, 3, 2, 0, 1, 2, 1});
    ASSERT_EQ(run("surcnt(512, Z)"), 0) << host.errorText();
    const int without = count(plot::opDraw);
    expectSoundPicture("surcnt(512, Z)");
    // 576 is 512 with bit 0x40 added, so the same picture should gain floor lines.
    ASSERT_EQ(run("surcnt(576, Z)"), 0) << host.errorText();
    EXPECT_GT(count(plot::opDraw), without);
    expectSoundPicture("surcnt(576, Z)");
}

// Every data set goes through all four commands. Only one-row or one-column grids are refused,
// with the data type message; NaN, infinities, flat, huge and negative data must run. The
// sound-picture check runs either way.
TEST_F(SurfaceCommandsTest, RobustnessOfEveryCommandOnAwkwardData) {
    const double nan = NAN, inf = INFINITY;
    struct Data {
        const char* what;
        int rows, cols;
        std::vector<double> z;
        bool refused;  // an argument error is the sound answer
    } data[] = {
        {"a NaN inside", 3, 3, {1, 2, 1, 2, nan, 2, 1, 2, 1}, false},
        {"+Inf inside", 3, 3, {1, 2, 1, 2, inf, 2, 1, 2, 1}, false},
        {"-Inf inside", 3, 3, {1, 2, 1, 2, -inf, 2, 1, 2, 1}, false},
        {"all NaN", 2, 2, {nan, nan, nan, nan}, false},
        {"flat at zero", 3, 3, std::vector<double>(9, 0.0), false},
        {"flat at five", 3, 4, std::vector<double>(12, 5.0), false},
        {"holes of -1e30", 3, 3, {1, -1e30, 1, 2, 3, 2, -1e30, 2, 1}, false},
        {"magnitudes of 1e15", 3, 3, {1e15, 2e15, 1e15, 2e15, 3e15, 2e15, 1e15, 2e15, 1e15}, false},
        {"both signs of 1e15", 2, 3, {-1e15, 1e15, 1e15, -1e15, 0, 1}, false},
        {"magnitudes of 1e300", 2, 2, {1e300, -1e300, 0, 1}, false},
        {"negative heights", 2, 3, {-1, -2, -3, -1, -2, -3}, false},
        {"a 2 by 2 grid", 2, 2, {0, 1, 1, 0}, false},
        {"a 1 by 5 grid", 1, 5, {1, 2, 3, 2, 1}, true},
        {"a 5 by 1 grid", 5, 1, {1, 2, 3, 2, 1}, true},
    };
    for (const Data& d : data) {
        setMatrix("Z", d.rows, d.cols, d.z);
        // The last form also passes Z where the x and y vectors go, with an eye whose first
        // element is 0.
        for (const char* command : {"mesh(Z)", "fill3d(Z)", "surcnt(4019, Z)", "mesh(Z, [0 135 40], [1 1 0], Z, Z)"}) {
            const std::string what = std::string(d.what) + ", " + command;
            const int rc = run(command);
            if (d.refused) {
                EXPECT_NE(rc, 0) << what;
                EXPECT_NE(host.errorText().find("Data type - expecting real array "), std::string::npos) << what;
            } else {
                EXPECT_EQ(rc, 0) << what << ": " << host.errorText();
            }
            expectSoundPicture(what);
        }
    }
}

TEST_F(SurfaceCommandsTest, AnEyeWithoutDistanceIsRefusedWithAMessageBox) {
    setMatrix("Z", 2, 2, {1, 2, 3, 4});
    struct Case {
        const char* text;
        const char* box;
    } cases[] = {
        {"mesh(Z, [0 135 40], [1 1 1], 1:2, 1:2)", "Part of surface is behind the camera.\n unable to plot. Sorry.\n"},
        {"fill3d(Z, [0 135 40], [1 1 1], 1:2, 1:2)", "Part of surface is behind the\ncamera. Unable to plot. Sorry."},
        {"mesh(Z, [0.1 135 40], [1 1 1], 1:2, 1:2)",
         "Part of surface is behind the camera.\n unable to plot. Sorry.\n"},
    };
    for (const Case& c : cases) {
        // The refusal is a message box, not an error, so the command still returns 0.
        ASSERT_EQ(run(c.text), 0) << c.text;
        ASSERT_EQ(boxes.size(), 1u) << c.text;
        // mesh and fill3d word the box differently; an eye element of 0.1 is refused with the same
        // text as 0.
        EXPECT_EQ(boxes[0], c.box);
        // Nothing is stroked or filled once the box is raised.
        EXPECT_EQ(count(plot::opDraw) + polygons(), 0) << c.text;
        expectSoundPicture(c.text);
    }
}
