#pragma once
// Two tools for building figure models by hand; the game never runs them. Each acts when its
// trigger flag is set (checked every frame, as an editor redraw would), then clears the flag.
//   ChangeMeshesTo     gives mesh holders new meshes: by list order, by name, or by the name
//                      followed by " (Fixed Seams)".
//   AnimationPosBaker  copies one pose's bone placements onto another pose.

#include <memory>
#include <vector>

#include "Game/Crafting/FigurePose.h"
#include "Platform/Engine/Engine.h"
#include "Platform/Render/Mesh.h"
#include "Platform/Render/MeshRenderer.h"

class ChangeMeshesTo : public ff::Component {
  public:
    enum class ProcessTypes {
        ByFixedSeemsName = 0,  // the mesh named "<holder's object name> (Fixed Seams)"
        ByName = 1,            // the mesh named like the holder's object
        ByOrder = 2,           // Meshes[i] to MeshFilters[i]
    };

    std::vector<ff::Handle<ff::MeshRenderer>> MeshFilters;
    std::vector<std::shared_ptr<ff::Mesh>> Meshes;
    ProcessTypes ProcessType = ProcessTypes::ByFixedSeemsName;
    bool Invoke_ChangeMeshesFunction = false;

    // Only indices below both list lengths; holders without a match keep their mesh.
    void ChangeMeshesByOrder();
    void ChangeMeshesByName();
    void ChangeMeshesByFixedSeemsName();

  protected:
    void Update() override;

  private:
    void ChangeByName(const std::string& suffix);
};

class AnimationPosBaker : public ff::Component {
  public:
    bool DoBake = false;
    ff::Handle<FigurePose> BakeTarget;
    ff::Handle<FigurePose> ApplyTarget;

    // Copies local position, rotation and scale of each bone of BakeTarget to the bone of
    // ApplyTarget at the same index; a longer list keeps its extra bones as they are.
    void Bake();

  protected:
    void Update() override;
};
