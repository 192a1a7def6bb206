// Boxes the engine raises while a typed line runs (a surface that would lie behind
// the camera) reach the user as the IDE's own message boxes, with their caption and
// icon; the line runs to its end without an error.
#include <gtest/gtest.h>

#include <string>

#include "tests/ide/IdeFixture.h"

using EngineBoxes = idetest::IdeFixture;

TEST_F(EngineBoxes, ASurfaceBehindTheCameraIsToldInAWarningBox) {
    type("x = -2:0.25:2; Z = exp(-(x'.^2*ones(1,17) + ones(17,1)*x.^2)); xv = 1:17;");
    ASSERT_TRUE(boxes.empty()) << boxes[0];
    struct Case {
        const char* line;
        const char* box;
    } cases[] = {
        {"mesh(Z, [0.3 135 40], [1 1 1], xv, xv)", "Part of surface is behind the camera.\n unable to plot. Sorry.\n"},
        {"fill3d(Z, [0.3 135 40], [1 1 1], xv, xv)", "Part of surface is behind the\ncamera. Unable to plot. Sorry."},
    };
    for (const Case& c : cases) {
        boxes.clear();
        captions.clear();
        icons.clear();
        type(c.line);
        ASSERT_EQ(boxes.size(), 1u) << c.line;
        EXPECT_EQ(boxes[0], c.box) << c.line;
        EXPECT_EQ(captions[0], "Debug Window") << c.line;
        EXPECT_EQ(icons[0], numora::VMessageBox::Icon::Warning) << c.line;
        EXPECT_FALSE(view.running());
    }
    // Once the view is sound the same surface draws with no box.
    boxes.clear();
    type("mesh(Z, [30 135 40], [1 1 1], xv, xv)");
    EXPECT_TRUE(boxes.empty()) << boxes[0];
}
