/*
 * Turns the loaded phase table into scene objects and into the phase list of the GamePlayManager.
 * The steps depend on one another: BuildAnchorsAndProps creates objects and registers their names,
 * FillPhases resolves the table's names against that register, and ArrangeStartingPhase puts the
 * scene into the state of the first phase. Names that cannot be resolved are collected as faults
 * in the content, and one such fault empties the phase list.
 */
#include "App/Scene/PhaseTableContent.h"

#include "Game/Flow/GamePlayManager.h"
#include "Platform/Render/Render.h"

namespace ff::app {
namespace {

// Any other word, "box" included, gives a box, so an unknown shape raises no fault here.
std::shared_ptr<Mesh> MeshFor(const std::string& shape) {
    if (shape == "sphere") return Mesh::CreateSphere();
    if (shape == "capsule") return Mesh::CreateCapsule();
    if (shape == "cylinder") return Mesh::CreateCylinder();
    return Mesh::CreateBox();
}

// Looks a name up for `where` (a field path of the table); a miss is a fault.
GameObject* Resolve(const SceneNames& names, const std::string& name, const std::string& where,
                    GameContent& content) {
    auto it = names.find(name);
    if (it != names.end()) return it->second;
    AddFault(content, where + ": no scene object named \"" + name +
                          "\"; add it to \"props\" or fix the name");
    return nullptr;
}

}  // namespace

std::optional<PhaseTableDescription> LoadPhaseTable(GameContent& content) {
    return LoadContentFile(content, kPhaseTableFile, "phase table",
                           [](const std::string& text, const std::string& path,
                              std::string& error) { return ParsePhaseTable(text, path, error); });
}

// Must run before FillPhases, which can only find objects already in `names`. Props are registered
// after anchors, so a prop with the same name as an anchor takes over the entry.
PhaseTableObjects BuildAnchorsAndProps(Scene& scene, const PhaseTableDescription& table,
                                       SceneNames& names) {
    PhaseTableObjects objects;
    objects.anchors = scene.CreateObject("Camera Anchors");
    for (const AnchorDescription& a : table.anchors) {
        GameObject* anchor = scene.CreateObject(a.name, objects.anchors);
        anchor->transform().SetPositionAndRotation(a.position, Quaternion::Euler(a.eulerAngles));
        names[a.name] = anchor;
    }
    objects.props = scene.CreateObject("Props");
    for (const PropDescription& p : table.props) {
        GameObject* prop = scene.CreateObject(p.name, objects.props);
        prop->transform().SetPositionAndRotation(p.position, Quaternion::Euler(p.eulerAngles));
        prop->transform().SetLocalScale(p.scale);
        prop->AddComponent<MeshRenderer>(MeshFor(p.shape), Material::CreateLit(p.color, p.name));
        prop->SetActive(p.active);
        names[p.name] = prop;
    }
    return objects;
}

bool FillPhases(const PhaseTableDescription& table, const GameStages& stages,
                const SceneNames& names, GamePlayManager& game, GameContent& content) {
    // Only faults added from here on count. With 2 faults already present, ending at 2 is a
    // success and ending at 3 a failure.
    const size_t faultsBefore = content.faults.size();
    // The loop goes on after a miss, so one run reports all unresolved names of the table. Each
    // message carries the place, such as phases[2].sceneObjects for the third phase.
    for (size_t i = 0; i < table.phases.size(); ++i) {
        const PhaseDescription& d = table.phases[i];
        const std::string where =
            std::string(kPhaseTableFile) + ": phases[" + std::to_string(i) + "]";
        GamePhaseStruct phase;
        phase.Name = d.name;
        for (const PhaseObjectDescription& o : d.sceneObjects)
            if (GameObject* object = Resolve(names, o.object, where + ".sceneObjects", content))
                phase.SceneObjects.push_back({object, o.beforeCameraMovement});
        for (const std::string& name : d.hideObjects)
            if (GameObject* object = Resolve(names, name, where + ".hideObjects", content))
                phase.WillBeHidedObjects.push_back(object);
        phase.SetActiveSceneObjectBeforeCameramMovement =
            d.setActiveSceneObjectBeforeCameraMovement;
        // An empty anchor or stage name is allowed and leaves the reference unset; only a name
        // that is given and not found is a fault.
        if (!d.cameraAnchor.empty())
            phase.CameraPos = Resolve(names, d.cameraAnchor, where + ".cameraAnchor", content);
        phase.CameraFov = d.cameraFov;
        phase.InitializeBeforeCameraMovement = d.initializeBeforeCameraMovement;
        if (!d.stage.empty()) {
            phase.StageGameplayManager = stages.Find(d.stage);
            if (!phase.StageGameplayManager)
                AddFault(content, where + ": \"stage\" \"" + d.stage +
                                      "\" is not a stage of the game; see GameStages.cpp");
        }
        phase.ShowMainCurrencyGroup = d.showMainCurrencyGroup;
        phase.Delay = d.delay;
        game.GamePhases.push_back(std::move(phase));
    }
    game.CurrentGamePhaseNo = table.startPhase;
    if (content.faults.size() == faultsBefore) return true;
    // A partly resolved list is never left behind: on failure the caller finds no phases at all.
    game.GamePhases.clear();
    return false;
}

// Call this only after FillPhases has returned true, since the start number is used as an index
// into the phase list.
void ArrangeStartingPhase(GamePlayManager& game, Camera& camera) {
    const int start = game.CurrentGamePhaseNo;
    // Hiding comes first and showing second. An object listed by both phase 0 and phase 3 is
    // switched off in this loop and on again below when phase 0 starts; the reverse order would
    // leave it hidden.
    for (int i = 0; i < static_cast<int>(game.GamePhases.size()); ++i)
        if (i != start)
            for (const SceneObject& s : game.GamePhases[i].SceneObjects)
                if (s.Object) s.Object->SetActive(false);
    const GamePhaseStruct& phase = game.GamePhases[start];
    for (const SceneObject& s : phase.SceneObjects)
        if (s.Object) s.Object->SetActive(true);
    // Without an anchor the camera stays where it is, but the field of view is still applied.
    if (GameObject* anchor = phase.CameraPos.Get())
        camera.transform().SetPositionAndRotation(anchor->transform().position(),
                                                  anchor->transform().rotation());
    for (Camera* c : camera.GetComponentsInChildren<Camera>(true))
        c->SetFieldOfView(phase.CameraFov);
}

}  // namespace ff::app
