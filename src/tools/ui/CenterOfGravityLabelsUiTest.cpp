// The two centre-of-gravity labels over the view: overlapping labels are pushed apart, outwards from
// the view's centre, and labels that stick out of the view come back in.

#include <gtest/gtest.h>

#include <QRectF>

#include <vector>

#include "tools/ui/CenterOfGravityLayer.h"

namespace qzr::tools {
namespace {

// The centre, from which overlapping labels are pushed outwards, lies at (400, 300).
const QRectF View(0, 0, 800, 600);

TEST(CenterOfGravityLabelsTest, OverlappingLabelsMoveApartAndEveryLabelEndsInTheView) {
    struct Case {
        const char* name;
        std::vector<QRectF> labels;
    };
    // The third pair spans x 300 to 500 and y 270 to 330, so its middle is the view's centre and
    // gives no outward direction. The fourth pair ends at x 900 and 920, beyond the right edge at
    // 800.
    const std::vector<Case> cases{
        {"the same place right of the centre", {{500, 250, 200, 60}, {500, 250, 200, 60}}},
        {"half covering, left above the centre", {{100, 100, 200, 60}, {150, 120, 200, 60}}},
        {"at the very centre", {{300, 270, 200, 60}, {300, 270, 200, 60}}},
        {"both sticking out at the right", {{700, 500, 200, 60}, {720, 520, 200, 60}}},
    };
    for (const Case& c : cases) {
        std::vector<QRectF> labels = c.labels;
        CenterOfGravityLayer::TidyLabels(labels, View);
        // Rectangles that only share an edge do not intersect for QRectF, so labels may end up
        // touching.
        EXPECT_FALSE(labels[0].intersects(labels[1])) << c.name;
        for (const QRectF& label : labels) {
            EXPECT_TRUE(View.contains(label)) << c.name;
            EXPECT_EQ(label.size(), c.labels.front().size()) << c.name;
        }
    }
}

TEST(CenterOfGravityLabelsTest, LabelsApartStayAndOneLargerThanTheViewIsLeft) {
    std::vector<QRectF> apart{{10, 10, 100, 40}, {600, 500, 100, 40}};
    const std::vector<QRectF> before = apart;
    CenterOfGravityLayer::TidyLabels(apart, View);
    EXPECT_EQ(apart, before);

    // At 900 wide it cannot fit into 800 at any position, so it must keep its place.
    std::vector<QRectF> large{{-50, -50, 900, 100}};
    CenterOfGravityLayer::TidyLabels(large, View);
    EXPECT_EQ(large.front(), QRectF(-50, -50, 900, 100));
}

}  // namespace
}  // namespace qzr::tools
