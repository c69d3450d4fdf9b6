/*
 * Checks where rays meet a plane and on which side of it points lie, with planes built from a
 * normal and a point on them.
 */
#include <gtest/gtest.h>

#include "Platform/Engine/Plane.h"

namespace ff {
namespace {

TEST(PlaneTest, RayMeetsThePlaneInFrontAndMissesBehindOrAlongIt) {
    const Plane drag(Vector3{0, 0, 1}, Vector3{0, 0, 4});  // the vertical plane z = 4
    struct Case {
        const char* what;
        Ray ray;
        bool hits;
        Vector3 point;
    };
    const Case cases[] = {
        {"straight on", {{1, 2, 0}, {0, 0, 1}}, true, {1, 2, 4}},
        {"slanted, direction not unit length", {{0, 0, 0}, {0, 3, 3}}, true, {0, 4, 4}},
        {"from the far side", {{0, 0, 10}, {0, 0, -2}}, true, {0, 0, 4}},
        {"plane behind the origin", {{0, 0, 6}, {0, 0, 1}}, false, {}},
        {"parallel to the plane", {{0, 0, 0}, {1, 1, 0}}, false, {}},
    };
    for (const Case& c : cases) {
        // Starts at -1 so that a miss can be seen to write 0.
        float enter = -1;
        EXPECT_EQ(drag.Raycast(c.ray, enter), c.hits) << c.what;
        if (!c.hits) {
            EXPECT_EQ(enter, 0) << c.what;
            continue;
        }
        // Compares the point reached, not the raw value of enter, so rays with directions of other
        // lengths fit the same table.
        const Vector3 p = c.ray.GetPoint(enter);
        EXPECT_NEAR(p.x, c.point.x, 1e-4f) << c.what;
        EXPECT_NEAR(p.y, c.point.y, 1e-4f) << c.what;
        EXPECT_NEAR(p.z, c.point.z, 1e-4f) << c.what;
    }
}

TEST(PlaneTest, SignedDistanceIsPositiveOnTheNormalsSide) {
    // Only height counts for this plane, y = 1: a point at y = 3 gives 3 - 1 = 2, one at y = 0
    // gives -1.
    const Plane floor(Vector3{0, 2, 0}, Vector3{5, 1, -3});
    EXPECT_NEAR(floor.GetDistanceToPoint({0, 3, 0}), 2, 1e-5f);
    EXPECT_NEAR(floor.GetDistanceToPoint({9, 0, 9}), -1, 1e-5f);
}

}  // namespace
}  // namespace ff
