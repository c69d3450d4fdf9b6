/*
 * Checks rotations and matrices against hand-worked vectors and by round trips, where an operation
 * followed by its inverse must give back the input. Results are compared within a tolerance, as
 * float arithmetic is not exact.
 */
#include <gtest/gtest.h>

#include "Platform/Engine/Math.h"

namespace ff {
namespace {

void ExpectNear(Vector3 a, Vector3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST(MathTest, EulerRotatesLeftHandedAboutEachAxis) {
    struct Case {
        Vector3 euler, in, out;
    };
    // A quarter turn about y takes forward (0, 0, 1) to right (1, 0, 0); about x it takes forward
    // to down.
    for (const Case& c :
         {Case{{0, 90, 0}, {0, 0, 1}, {1, 0, 0}}, Case{{90, 0, 0}, {0, 0, 1}, {0, -1, 0}},
          Case{{0, 0, 90}, {1, 0, 0}, {0, 1, 0}}}) {
        SCOPED_TRACE(::testing::Message() << c.euler.x << "," << c.euler.y << "," << c.euler.z);
        ExpectNear(Quaternion::Euler(c.euler) * c.in, c.out);
    }
}

TEST(MathTest, EulerAnglesRoundTrip) {
    for (Vector3 e : {Vector3{10, 20, 30}, Vector3{-40, 170, 5}, Vector3{80, -90, 45}}) {
        Quaternion q = Quaternion::Euler(e);
        // Compares the rotations, not the angles, because different Euler triples can describe the
        // same rotation.
        Quaternion back = Quaternion::Euler(q.EulerAngles());
        EXPECT_LT(Quaternion::Angle(q, back), 0.01f);
    }
}

TEST(MathTest, LookAndFromToRotationsPointWhereAsked) {
    Vector3 dir = Vector3{1, 2, -3}.Normalized();
    ExpectNear(Quaternion::LookRotation(dir) * Vector3::Forward(), dir);
    ExpectNear(Quaternion::FromToRotation(Vector3::Up(), dir) * Vector3::Up(), dir);
    Quaternion a = Quaternion::Euler(0, 0, 0), b = Quaternion::Euler(0, 90, 0);
    // Halfway along a 90 degree turn is 45 degrees from the start.
    EXPECT_NEAR(Quaternion::Angle(a, Quaternion::Slerp(a, b, 0.5f)), 45, 0.01f);
}

TEST(MathTest, TrsInverseUndoesTheTransform) {
    Matrix4x4 m = Matrix4x4::TRS({1, -2, 3}, Quaternion::Euler(30, 60, 90), {2, 3, 4});
    Vector3 p{0.5f, 7, -1};
    ExpectNear(m.Inverse().MultiplyPoint3x4(m.MultiplyPoint3x4(p)), p);
    Matrix4x4 proj = Matrix4x4::Perspective(60, 0.5625f, 0.1f, 100);
    // A projection divides by depth, so this trip gets a wider tolerance, 0.001 instead of 0.0001.
    ExpectNear(proj.Inverse().MultiplyPoint(proj.MultiplyPoint({0.3f, -0.2f, 5})), {0.3f, -0.2f, 5},
               1e-3f);
}

}  // namespace
}  // namespace ff
