// Camera conversions: screen, viewport and world points and rays must agree with each other
// and with the matrices the GPU draws with, or touches would pick what is not under them.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "Platform/Engine/Engine.h"
#include "Platform/Render/Camera.h"

namespace ff {
namespace {

// One row of the camera table. A row that leaves narrowestAspect out passes 0 to
// SetNarrowestAspect.
struct CameraCase {
    const char* name;
    Vector3 position;
    Vector3 euler;
    float fov;
    int width, height;
    float narrowestAspect = 0;
};

// The last row is the one whose screen is narrower than its framed shape: 1170 / 2532 is about
// 0.462, below 9 / 16 = 0.5625. There the drawn field of view differs from the set one, so a
// conversion that used the set one would disagree with the projection matrix.
const CameraCase kCameras[] = {
    {"origin", {0, 0, 0}, {0, 0, 0}, 60, 1080, 1920},
    {"tilted down", {0, 4, -8}, {25, 0, 0}, 50, 540, 960},
    {"turned and rolled", {3, -2, 5}, {-10, 135, 20}, 35, 800, 600},
    {"wide", {-1, 1, 1}, {5, -60, 0}, 100, 1920, 1080},
    {"tall phone framed for 9 by 16", {0, 4, -8}, {25, 0, 0}, 50, 1170, 2532, 9.0f / 16.0f},
};

// GoogleTest builds a new fixture for each test and table row, so the engine member exists before
// SetUp creates the camera object, and no camera carries over from one row to the next.
class CameraConversion : public ::testing::TestWithParam<CameraCase> {
  protected:
    void SetUp() override {
        const CameraCase& c = GetParam();
        Screen::SetSize(c.width, c.height);
        GameObject* o = GameObject::Create("Camera");
        o->transform().SetPosition(c.position);
        o->transform().SetEulerAngles(c.euler);
        camera = o->AddComponent<Camera>();
        camera->SetFieldOfView(c.fov);
        camera->SetNarrowestAspect(c.narrowestAspect);
    }
    // The screen size is set through a static call and outlives the fixture, so it goes back to
    // the size that later tests start from.
    void TearDown() override { Screen::SetSize(1080, 1920); }

    static void ExpectNear(Vector3 a, Vector3 b, float eps) {
        EXPECT_NEAR(a.x, b.x, eps);
        EXPECT_NEAR(a.y, b.y, eps);
        EXPECT_NEAR(a.z, b.z, eps);
    }

    Engine engine;
    // Set in SetUp and not deleted here; the component belongs to its GameObject.
    Camera* camera = nullptr;
};

TEST_P(CameraConversion, ScreenPointsRoundTripThroughWorld) {
    const CameraCase& c = GetParam();
    // x and y are pixels and z is the depth ahead of the camera. The points take in two opposite
    // corners, where an error in aspect or field of view shows most, and the exact centre.
    const Vector3 screens[] = {{0, 0, 1},
                               {static_cast<float>(c.width), static_cast<float>(c.height), 10},
                               {c.width * 0.25f, c.height * 0.8f, 3.5f},
                               {c.width * 0.5f, c.height * 0.5f, 250}};
    for (Vector3 s : screens) {
        Vector3 world = camera->ScreenToWorldPoint(s);
        // The tolerance grows with depth because float error does: 0.001 at depth 1, but 0.25 at
        // depth 250.
        ExpectNear(camera->WorldToScreenPoint(world), s, 1e-3f * std::max(1.0f, s.z));
    }
}

TEST_P(CameraConversion, WorldPointsRoundTripThroughScreen) {
    const Vector3 offsets[] = {{0.3f, -0.2f, 2}, {-1.5f, 1, 7}, {0.01f, 0.02f, 0.5f}};
    for (Vector3 local : offsets) {
        // The offsets are in the camera's own axes, so local.z is the depth that the screen point
        // must report. That is not the distance to the camera: {-1.5, 1, 7} is about 7.23 away but
        // has depth 7.
        Vector3 world = camera->transform().position() + camera->transform().rotation() * local;
        Vector3 screen = camera->WorldToScreenPoint(world);
        EXPECT_NEAR(screen.z, local.z, 1e-4f);
        ExpectNear(camera->ScreenToWorldPoint(screen), world, 1e-3f);
    }
}

TEST_P(CameraConversion, RayThroughScreenPointPassesItsWorldPoints) {
    const CameraCase& c = GetParam();
    Vector2 screen{c.width * 0.7f, c.height * 0.35f};
    Ray ray = camera->ScreenPointToRay(screen);
    ExpectNear(ray.origin, camera->transform().position(), 1e-5f);
    EXPECT_NEAR(ray.direction.Length(), 1.0f, 1e-5f);
    for (float depth : {0.5f, 4.0f, 40.0f}) {
        Vector3 world = camera->ScreenToWorldPoint({screen.x, screen.y, depth});
        // The direction has unit length, so the dot product is the distance along the ray to the
        // point nearest `world`. GetPoint(along) equals `world` only if that point lies on the
        // ray. Away from the screen centre this distance is larger than the depth.
        float along = Vector3::Dot(world - ray.origin, ray.direction);
        ExpectNear(ray.GetPoint(along), world, 1e-3f * depth);
    }
}

TEST_P(CameraConversion, ScreenPointsMatchTheDrawingMatrices) {
    // What the GPU draws at a pixel must be what the conversions say is there.
    const CameraCase& c = GetParam();
    // The view matrix stands on the right because it applies first: world to camera, then camera
    // to clip space.
    Matrix4x4 viewProj = camera->projectionMatrix() * camera->worldToCameraMatrix();
    Vector3 world = camera->ScreenToWorldPoint({c.width * 0.2f, c.height * 0.9f, 6});
    Vector3 ndc = viewProj.MultiplyPoint(world);
    // Normalised coordinates run from -1 to 1 across the screen. A point at 0.2 of the width has
    // ndc.x = -0.6, and (-0.6 + 1) * 0.5 gives 0.2 back.
    EXPECT_NEAR((ndc.x + 1) * 0.5f * c.width, c.width * 0.2f, 0.05f);
    EXPECT_NEAR((ndc.y + 1) * 0.5f * c.height, c.height * 0.9f, 0.05f);
    EXPECT_GT(ndc.z, -1.0f);
    EXPECT_LT(ndc.z, 1.0f);
}

INSTANTIATE_TEST_SUITE_P(Cameras, CameraConversion, ::testing::ValuesIn(kCameras),
                         [](const auto& tested) {
                             std::string n = tested.param.name;
                             // GoogleTest parameter names may hold only letters, digits and
                             // underscores, so "tilted down" becomes "tilted_down".
                             std::replace(n.begin(), n.end(), ' ', '_');
                             return n;
                         });

TEST(CameraTest, RightUpAndForwardLandWhereTheyShould) {
    Engine engine;
    Screen::SetSize(1000, 2000);
    auto* cam = GameObject::Create("Camera")->AddComponent<Camera>();
    Vector3 centre = cam->WorldToScreenPoint({0, 0, 5});
    EXPECT_NEAR(centre.x, 500, 1e-3f);
    EXPECT_NEAR(centre.y, 1000, 1e-3f);
    EXPECT_GT(cam->WorldToScreenPoint({1, 0, 5}).x, 500);   // +x is to the right
    EXPECT_GT(cam->WorldToScreenPoint({0, 1, 5}).y, 1000);  // +y is up (bottom-left origin)
    EXPECT_LT(cam->WorldToScreenPoint({0, 0, -5}).z, 0);    // behind the camera
    Screen::SetSize(1080, 1920);
}

TEST(CameraTest, MainPrefersTheTaggedCameraAndAllAreOrderedByDepth) {
    Engine engine;
    auto* first = GameObject::Create("A")->AddComponent<Camera>();
    GameObject* taggedObject = GameObject::Create("B");
    taggedObject->SetTag("MainCamera");
    auto* tagged = taggedObject->AddComponent<Camera>();
    auto* child = GameObject::Create("Front", taggedObject)->AddComponent<Camera>();
    tagged->SetDepth(1);
    child->SetDepth(2);
    first->SetDepth(-1);
    // The tag must win over both ends of the depth order: `first` has the lowest depth, -1, and
    // `child` the highest, 2.
    EXPECT_EQ(Camera::main(), tagged);
    EXPECT_EQ(Camera::AllCameras(), (std::vector<Camera*>{first, tagged, child}));

    taggedObject->SetActive(false);  // takes its child camera with it
    EXPECT_EQ(Camera::main(), first);
    EXPECT_EQ(Camera::AllCameras(), (std::vector<Camera*>{first}));
}

TEST(CameraTest, RejectsClipPlanesThatCannotProject) {
    Engine engine;
    Debug::SetStandardErrorEnabled(false);
    auto* cam = GameObject::Create("Camera")->AddComponent<Camera>();
    // Each bad pair is refused as a whole. The far value 10 of the first call must not stick
    // either, so both planes are still at their defaults below.
    cam->SetClipPlanes(0.0f, 10.0f);
    cam->SetClipPlanes(5.0f, 2.0f);
    Debug::SetStandardErrorEnabled(true);
    EXPECT_FLOAT_EQ(cam->nearClipPlane(), 0.3f);
    EXPECT_FLOAT_EQ(cam->farClipPlane(), 1000.0f);
    // Unlike bad clip planes, a field of view out of range is clamped. At 180 degrees the half
    // angle would be 90, where the tangent has no finite value.
    cam->SetFieldOfView(500);
    EXPECT_FLOAT_EQ(cam->fieldOfView(), 179.0f);
}

// A view framed for 9:16 keeps the framed width on a taller screen, and is left alone on a
// screen at least as wide.
TEST(CameraTest, AViewFramedForAShapeKeepsItsWidthOnNarrowerScreens) {
    struct Case {
        int width, height;
        float drawnFov;  // 0 = the set field of view
    };
    const float framed = 9.0f / 16.0f;
    const float fov = 40;
    const float tanHalf = std::tan(fov * kDeg2Rad * 0.5f);
    // The framed width is kept when tan(drawn / 2) * aspect equals tanHalf * framed. For 1170 x
    // 2532 the tangent grows from about 0.364 to 0.443, so 40 degrees become about 47.8.
    const Case cases[] = {
        {1080, 1920, 0},
        {1920, 1080, 0},
        {1170, 2532, 2 * std::atan(tanHalf * framed / (1170.0f / 2532.0f)) / kDeg2Rad},
        {720, 1600, 2 * std::atan(tanHalf * framed / (720.0f / 1600.0f)) / kDeg2Rad},
    };
    Engine engine;
    Camera* camera = GameObject::Create("Camera")->AddComponent<Camera>();
    camera->SetFieldOfView(fov);
    camera->SetNarrowestAspect(framed);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        // The camera is set up once, before the loop, so the drawn field of view has to follow the
        // screen size without another call to the camera.
        Screen::SetSize(c.width, c.height);
        EXPECT_NEAR(camera->drawnFieldOfView(), c.drawnFov > 0 ? c.drawnFov : fov, 1e-3f);
        EXPECT_FLOAT_EQ(camera->fieldOfView(), fov);  // what the game set and tweens stays
        // The edge of the framed width, ten units ahead, lies on the screen's edge or inside.
        const float halfWidth = 10 * tanHalf * framed;
        const Vector3 edge = camera->WorldToViewportPoint({halfWidth, 0, 10});
        // Cross-multiplied integers compare the shapes without rounding. 1080 x 1920 gives 17280
        // on both sides and so counts as exactly framed, with the edge at 1. On 1920 x 1080 the
        // edge falls at about 0.66.
        if (c.width * 16 <= c.height * 9) {
            EXPECT_NEAR(edge.x, 1.0f, 1e-4f);
        } else {
            EXPECT_LT(edge.x, 1.0f);
        }
    }
    Screen::SetSize(1080, 1920);
}

}  // namespace
}  // namespace ff
