// The showcase scene. Sections: small behaviours (spin, blob pulse, click counter, paint and
// drag) / the 3D set / the screen UI / the recipe.

#include "App/Scene/ShowcaseScene.h"

#include <cmath>
#include <string>

#include "App/Scene/Widgets.h"
#include "Platform/Engine/Engine.h"
#include "Platform/Haptics/Haptics.h"
#include "Platform/Input/Input.h"
#include "Platform/Paint/Paint.h"
#include "Platform/Physics/Physics.h"
#include "Platform/Render/Render.h"
#include "Platform/UI/UI.h"

namespace ff::app {

namespace {

// ---------------------------------------------------------------------------------------
// Small behaviours
// ---------------------------------------------------------------------------------------

class Spinner : public Component {
  public:
    explicit Spinner(Vector3 degreesPerSecond) : speed_(degreesPerSecond) {}

  protected:
    // Scaling by the frame time keeps the turn rate the same at any frame rate: 90 degrees per
    // second at 0.02 s per frame is 1.8 degrees a frame.
    void Update() override { transform().Rotate(speed_ * Time::DeltaTime()); }

  private:
    Vector3 speed_;
};

// Breathes a blend shape between 0 and 100.
class BlobPulse : public Component {
  protected:
    void Update() override {
        // The sine runs from -1 to 1, so the weight stays between 0 and 100 and passes 50 at its
        // midpoint; one breath takes 2π / 2.5, about 2.5 seconds. Shape 0 is the first one added
        // to the mesh.
        if (auto* r = GetComponent<MeshRenderer>())
            r->SetBlendShapeWeight(0, 50.0f + 50.0f * std::sin(Time::time() * 2.5f));
    }
};

// Counts presses of a button, shows the count on its label, and answers each press with a particle
// burst and a haptic tap. It lives apart from the button and label, so it reaches them through
// handles that it tests before use.
class ClickCounter : public Component {
  public:
    ClickCounter(Button* button, Text* label, ParticleBurst* burst)
        : button_(button), label_(label), burst_(burst) {}

  protected:
    void Start() override {
        // Writes the label from the counter at once, so the text agrees with clicks_ before the
        // first press.
        Refresh();
        if (Button* b = button_.Get())
            click_ = b->onClick().Subscribe([this] {
                // The count goes up before Refresh, so the first press shows "Clicks: 1".
                ++clicks_;
                Refresh();
                if (ParticleBurst* p = burst_.Get()) p->Play();
                Haptics::Play(HapticKind::MediumImpact);
            });
    }

  private:
    void Refresh() {
        if (Text* t = label_.Get()) t->SetText("Clicks: " + std::to_string(clicks_));
    }

    Handle<Button> button_;
    Handle<Text> label_;
    Handle<ParticleBurst> burst_;
    // Holds the subscription made in Start, whose callback uses this component's members.
    Connection click_;
    int clicks_ = 0;
};

// Paints the part where the first touch meets it and drags it with its rigid body; each new
// touch on the part takes the next colour.
class PaintAndDrag : public Component {
  public:
    PaintAndDrag(Camera* camera, TextMesh* status) : camera_(camera), status_(status) {}

  protected:
    // Runs one step of the gesture per frame: Grab may start it when the touch begins, then each
    // frame paints and steers the body until the touch ends. Only touch 0 is read, so further
    // fingers have no effect.
    void Update() override {
        Camera* cam = camera_.Get();
        auto* body = GetComponent<RigidBody>();
        if (!cam || !body || Input::TouchCount() == 0) return;
        Touch touch = Input::GetTouch(0);
        if (touch.phase == TouchPhase::Began) Grab(*cam, touch.position);
        // A touch that began on the UI, on another object or on nothing never sets grabbed_, so
        // its later movement is ignored even if it slides over the part.
        if (!grabbed_) return;
        if (touch.phase == TouchPhase::Ended || touch.phase == TouchPhase::Canceled) {
            grabbed_ = false;
            // Letting go keeps 30% of the speed, so the part glides a little instead of flying
            // off: 5 units per second becomes 1.5.
            body->SetVelocity(body->velocity() * 0.3f);
            return;
        }
        RaycastHit hit;
        // The ray is cast anew each frame because the part moves under the finger. When it misses
        // or hits something else, painting pauses but the drag below goes on.
        if (Physics::Raycast(cam->ScreenPointToRay(touch.position), hit) &&
            hit.gameObject == gameObject())
            if (auto* surface = GetComponent<PaintableSurface>())
                surface->PaintSphere(hit.point, 0.22f, color_);
        // Follow the finger on the plane the part was grabbed at, lifted a little.
        Vector3 target =
            cam->ScreenToWorldPoint({touch.position.x, touch.position.y, grabDepth_}) + grabOffset_;
        // The platform's top is at y 0 and the part's radius is 0.42, so a lying part held at 0.9
        // or higher clears the platform by at least 0.48.
        target.y = std::max(target.y, 0.9f);
        // Steers by velocity rather than setting the position, which leaves the movement to the
        // physics step. The speed shrinks with the gap: 0.5 units away gives 6 units per second,
        // 0.1 away gives 1.2.
        body->SetVelocity((target - transform().position()) * 12.0f);
    }

  private:
    // Starts a drag if the press lands on this part and not on the UI, and fixes the colour, depth
    // and offset that Update uses until release. On an early return no state changes, so a missed
    // press does not use up a colour.
    void Grab(Camera& cam, Vector2 screen) {
        if (EventSystem::Current().IsPointerOverUI(screen)) return;
        RaycastHit hit;
        if (!Physics::Raycast(cam.ScreenPointToRay(screen), hit) || hit.gameObject != gameObject())
            return;
        static const Color kPalette[] = {Color::FromHex(0xE84A5F), Color::FromHex(0x2A9D8F),
                                         Color::FromHex(0xF4A261), Color::FromHex(0x6C5CE7)};
        // Takes the colour with the old count and then adds one: strokes 1 to 4 use entries 0 to
        // 3, and the fifth gives 4 % 4 = 0, the first colour again.
        color_ = kPalette[strokes_++ % 4];
        grabbed_ = true;
        // The depth of the part's centre, not of the point hit, is kept for the whole drag;
        // ScreenToWorldPoint needs it to turn a flat touch position back into a point in the
        // scene.
        grabDepth_ = cam.WorldToScreenPoint(transform().position()).z;
        // Remembers how far the centre lies from the finger so the part does not jump to it. With
        // the centre at x 0.2 and the finger at x 0.5 the offset is -0.3, and a finger moved to
        // 1.0 asks for 0.7.
        grabOffset_ =
            transform().position() - cam.ScreenToWorldPoint({screen.x, screen.y, grabDepth_});
        if (TextMesh* s = status_.Get()) s->SetText("Strokes: " + std::to_string(strokes_));
    }

    Handle<Camera> camera_;
    Handle<TextMesh> status_;
    bool grabbed_ = false;
    float grabDepth_ = 0;
    Vector3 grabOffset_;
    Color color_;
    // Serves both as the number shown and as the index of the next colour.
    int strokes_ = 0;
};

// ---------------------------------------------------------------------------------------
// The 3D set
// ---------------------------------------------------------------------------------------

GameObject* AddShape(const char* name, std::shared_ptr<Mesh> mesh, Color color, Vector3 position,
                     GameObject* parent = nullptr) {
    GameObject* o = GameObject::Create(name, parent);
    o->transform().SetLocalPosition(position);
    o->AddComponent<MeshRenderer>(std::move(mesh), Material::CreateLit(color, name));
    return o;
}

// A toy figure composed of primitives in one mesh, coloured per part.
std::shared_ptr<Mesh> FigureMesh(Color body, Color limbs, Color head) {
    // Each primitive is made once and placed by a matrix, so both arms share one mesh and both
    // legs another. The figure stands on its origin with the head's top at 1.85 + 0.28 = 2.13;
    // changing these sizes also calls for a change to the collider and label height in BuildSet.
    auto capsule = Mesh::CreateCapsule(0.32f, 1.1f);
    auto sphere = Mesh::CreateSphere(0.28f);
    auto limb = Mesh::CreateCylinder(0.09f, 0.7f, 16);
    auto leg = Mesh::CreateCapsule(0.12f, 0.75f, 16, 4);
    auto at = [](Vector3 p, Vector3 euler = {}) {
        return Matrix4x4::TRS(p, Quaternion::Euler(euler), Vector3::One());
    };
    return Mesh::Combine({{capsule, at({0, 1.05f, 0}), body},
                          {sphere, at({0, 1.85f, 0}), head},
                          {limb, at({-0.43f, 1.1f, 0}, {0, 0, -20}), limbs},
                          {limb, at({0.43f, 1.1f, 0}, {0, 0, 20}), limbs},
                          {leg, at({-0.15f, 0.38f, 0}), limbs},
                          {leg, at({0.15f, 0.38f, 0}), limbs}},
                         "Figure");
}

void AddLabel(GameObject* parent, const std::string& text, Vector3 position, Color color) {
    GameObject* label = GameObject::Create("Label", parent);
    label->transform().SetLocalPosition(position);
    auto* t = label->AddComponent<TextMesh>();
    t->SetText(text);
    t->SetColor(color);
    t->SetCharacterSize(0.28f);
}

// Builds everything in the 3D world and returns the camera. The camera comes first because
// PaintAndDrag is given a pointer to it.
Camera* BuildSet() {
    GameObject* camObject = GameObject::Create("Main Camera");
    camObject->SetTag("MainCamera");
    camObject->transform().SetPosition({0, 4.2f, -8.6f});
    camObject->transform().LookAt({0, 1.1f, 0});
    auto* camera = camObject->AddComponent<Camera>();
    camera->SetFieldOfView(50);
    camera->SetBackgroundColor(Color::FromHex(0x1D2B45));

    GameObject* platform = AddShape("Platform", Mesh::CreateCylinder(3.2f, 0.3f, 48),
                                    Color::FromHex(0x8D99AE), {0, -0.15f, 0});
    // The collider is a square as wide as the disc's diameter, 2 * 3.2 = 6.4, so its corners reach
    // past the visible edge: a part at x 3, z 3 is still carried although it is 4.24 from the
    // centre.
    platform->AddComponent<BoxCollider>(BoxColliderDef{.size = {6.4f, 0.3f, 6.4f}});
    // Slightly wider than the platform and sunk below its top, so it shows as a dark edge; it has
    // no collider.
    AddShape("Rim", Mesh::CreateCylinder(3.35f, 0.12f, 48), Color::FromHex(0x2B2D42),
             {0, -0.3f, 0});

    struct FigureSpec {
        const char* name;
        float x;
        Color body, limbs, head;
        int power;
    };
    const FigureSpec figures[] = {
        {"Knight", -1.45f, Color::FromHex(0x4361EE), Color::FromHex(0xADB5BD),
         Color::FromHex(0xFFD6A5), 120},
        {"Ranger", 0.0f, Color::FromHex(0x2A9D8F), Color::FromHex(0x6D4C41),
         Color::FromHex(0xFFCBA4), 95},
        {"Brute", 1.45f, Color::FromHex(0xE63946), Color::FromHex(0x343A40),
         Color::FromHex(0xC9ADA7), 150},
    };
    for (const FigureSpec& f : figures) {
        GameObject* figure =
            AddShape(f.name, FigureMesh(f.body, f.limbs, f.head), Color::White(), {f.x, 0, 1.2f});
        // Half a turn about the vertical axis points the figure's local +z toward the camera,
        // which stands at negative z.
        figure->transform().SetLocalEulerAngles({0, 180, 0});
        figure->GetComponent<MeshRenderer>()->material().SetFloat("_RimMin", 0.55f);
        figure->AddComponent<CapsuleCollider>(
            CapsuleColliderDef{.radius = 0.4f, .height = 2.2f, .center = {0, 1.1f, 0}});
        AddLabel(figure, std::to_string(f.power), {0, 2.45f, 0}, Color::FromHex(0xFFE66D));
    }

    // The part the mouse paints and drags.
    auto partMesh = Mesh::CreateCapsule(0.42f, 1.3f, 48, 16);
    // Starts 0.7 - 0.42 = 0.28 above the platform's top. The quarter turn below lays the capsule
    // along the x axis.
    GameObject* part = AddShape("Paintable Part", partMesh, Color::White(), {0.2f, 0.7f, -1.6f});
    part->transform().SetLocalEulerAngles({0, 0, 90});
    part->GetComponent<MeshRenderer>()->FillVertexColors(Color::FromHex(0xF1FAEE));
    part->AddComponent<PaintableSurface>();
    // Uses the mesh's own radius and height, so the ray's hit points lie on the surface that is
    // painted. Change both together.
    part->AddComponent<CapsuleCollider>(CapsuleColliderDef{.radius = 0.42f, .height = 1.3f});
    // With rotation frozen the part stays lying flat however it is dragged or bumped.
    part->AddComponent<RigidBody>(RigidBodyDef{
        .mass = 1.0f, .drag = 0.2f, .constraints = RigidBodyConstraints::FreezeRotation});
    // A separate object and not a child of the part, so the text stays in place while the part is
    // dragged.
    GameObject* status = GameObject::Create("Status");
    status->transform().SetPosition({0.2f, 0.3f, -2.6f});
    auto* statusText = status->AddComponent<TextMesh>();
    statusText->SetText("Drag me, I take paint");
    statusText->SetCharacterSize(0.2f);
    part->AddComponent<PaintAndDrag>(camera, statusText);

    // A blob with a squash shape, breathing.
    auto blob = Mesh::CreateSphere(0.35f, 32, 20);
    std::vector<Vector3> squash;
    // These are offsets from the resting vertices, not positions. At full weight a side vertex at
    // x 0.35 moves out by 0.1225 to 0.4725, and the top at y 0.35 comes down by 0.14 to 0.21.
    for (const Vector3& v : blob->vertices())
        squash.push_back({v.x * 0.35f, -v.y * 0.4f, v.z * 0.35f});
    // This must stay the first shape on the mesh, since BlobPulse drives index 0.
    blob->AddBlendShape({"Squash", squash, {}});
    GameObject* blobObject =
        AddShape("Blob", blob, Color::FromHex(0xB5179E), {-1.5f, 0.35f, -1.9f});
    blobObject->AddComponent<BlobPulse>();

    // A gem on the front layer: drawn over the figure that stands before it.
    GameObject* gem = AddShape("Front Gem", Mesh::CreateBox({0.35f, 0.35f, 0.35f}),
                               Color::FromHex(0xFFD60A), {1.45f, 1.3f, 2.4f});
    // The gem is at z 2.4, behind the Brute at z 1.2 as seen from the camera, so its layer is what
    // keeps it visible.
    gem->SetLayer(Layers::FrontRender0);
    gem->AddComponent<Spinner>(Vector3{40, 90, 0});

    // A guide line from the part to the middle figure, and the effect the button plays.
    auto* line = GameObject::Create("Guide Line")->AddComponent<LineRenderer>();
    // Runs just above the platform's top to the Ranger's feet. The points are fixed, so the line
    // does not follow the part when it is dragged.
    line->SetPositions({{0.2f, 0.05f, -1.6f}, {0, 0.05f, 0.2f}, {0, 0.05f, 1.2f}});
    line->SetWidth(0.08f, 0.02f);
    line->SetColors(Color::FromHex(0xFFE66D), Color{1, 1, 1, 0.3f});
    return camera;
}

// ---------------------------------------------------------------------------------------
// The screen UI
// ---------------------------------------------------------------------------------------

Text* AddText(GameObject* parent, const char* name, const std::string& text, float size,
              Color color) {
    GameObject* o = GameObject::Create(name, parent);
    // The height allows 1.3 times the font size for a line, about 99 units for the 76-unit title.
    o->AddComponent<RectTransform>()->SetSizeDelta({0, size * 1.3f});
    auto* t = o->AddComponent<Text>();
    t->SetText(text);
    t->SetFontSize(size);
    t->SetColor(color);
    return t;
}

void BuildUI(Scene& scene, ParticleBurst* burst) {
    GameObject* canvasObject = MakeCanvas(scene);

    RectTransform* header =
        MakeRect(scene, "Header", canvasObject, {0.5f, 1}, {0, -40}, {960, 300});
    // With the pivot on the top edge, the header stays 40 units below the canvas top and grows
    // downward when the layout fits its height to the texts.
    header->SetPivot({0.5f, 1});
    header->gameObject()->AddComponent<Image>()->SetColor({0.05f, 0.07f, 0.12f, 0.72f});
    auto* layout = header->gameObject()->AddComponent<VerticalLayout>();
    layout->padding = {40, 40, 36, 36};
    layout->spacing = 12;
    layout->controlChildHeight = true;
    layout->fitHeightToContent = true;
    AddText(header->gameObject(), "Title", "Figure Forge Showcase", 76, Color::White());
    AddText(header->gameObject(), "Hint", "Drag the white part to paint it. Tap the button.", 40,
            Color::FromHex(0xCAD2E0));

    Button* button = MakeButton(scene, "Click Button", canvasObject, "Clicks: 0",
                                {.anchor = {0.5f, 0},
                                 .position = {0, 180},
                                 .size = {620, 150},
                                 .color = Color::FromHex(0xFF8C42),
                                 .labelColor = Color::White(),
                                 .fontSize = 64,
                                 .labelName = "Label"});
    // Finds the label by the name given as labelName above; the two strings must stay the same.
    Text* label = button->gameObject()->FindChild("Label")->GetComponent<Text>();
    canvasObject->AddComponent<ClickCounter>(button, label, burst);
}

}  // namespace

// ---------------------------------------------------------------------------------------
// The recipe
// ---------------------------------------------------------------------------------------

void BuildShowcaseScene(Scene& scene) {
    // The returned camera is not needed here, since BuildSet has already passed it to the part.
    BuildSet();
    // The burst is made before the UI because the click counter takes a pointer to it. With
    // playOnEnable off it waits for the first click.
    GameObject* sparkle = GameObject::Create("Click Sparkle");
    sparkle->transform().SetPosition({0, 2.6f, 0.2f});
    auto* burst = sparkle->AddComponent<ParticleBurst>(
        ParticleBurstSettings{.count = 60, .startSpeed = 3.0f, .playOnEnable = false});
    burst->SetStartColor(Color::FromHex(0xFFD60A));
    BuildUI(scene, burst);
}

void RegisterShowcaseScene() {
    SceneManager::RegisterScene(kShowcaseSceneName, BuildShowcaseScene);
}

}  // namespace ff::app
