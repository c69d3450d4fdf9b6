/*
 * Shows one stored figure on a shelf place and gives access to its dead mark. The mark is not kept
 * in the holder: IsDead and SetIsDead go to FigureInventoryManager under the holder's ID, so ID
 * has to be set first. Initialize builds the figure from its template, reads the mark and sets the
 * label, panels and materials to match. A tap reaches SelectThisFigureHolder, which passes the
 * holder to the OnSelected callback.
 */
#include "Game/Battle/InventoryFigureHolder.h"

#include "Game/Battle/Figure.h"
#include "Game/Battle/FigureInventoryManager.h"
#include "Platform/Render/MeshRenderer.h"

// Without an inventory manager the figure counts as living.
bool InventoryFigureHolder::IsDead() const {
    FigureInventoryManager* inventory = FigureInventoryManager::Instance();
    return inventory && inventory->GetFigureIsDeadStatus(ID);
}

void InventoryFigureHolder::SetIsDead(bool dead) {
    if (FigureInventoryManager* inventory = FigureInventoryManager::Instance())
        inventory->SaveFigureIsDeadStatus(ID, dead);
}

// May run again on the same holder, as a repair does. It creates a new figure each time and does
// not remove the previous one, so the caller must destroy that first.
bool InventoryFigureHolder::Initialize(const std::string& figureID,
                                       const std::string& figureTemplateID, int figurePower) {
    ID = figureID;
    FigureTemplateID = figureTemplateID;
    FigurePower = figurePower;
    FigureInventoryManager* inventory = FigureInventoryManager::Instance();
    ff::PrefabRef figureTemplate =
        inventory ? inventory->FindFigureTemplate(figureTemplateID) : nullptr;
    if (!figureTemplate) {
        ff::Debug::LogWarning("InventoryFigureHolder: no fighter template for kind \"" +
                              figureTemplateID + "\"; " + figureID + " is not shown");
        return false;
    }
    ff::GameObject* object = figureTemplate->Instantiate(gameObject());
    ::Figure* figure = object ? object->GetComponent<::Figure>() : nullptr;
    if (!figure) {
        // The copy already exists at this point, so it is destroyed here rather than left under
        // the holder.
        if (object) ff::Destroy(object);
        ff::Debug::LogWarning("InventoryFigureHolder: the template of \"" + figureTemplateID +
                              "\" is not a figure; " + figureID + " is not shown");
        return false;
    }
    Figure = figure;
    // Read from the record, so a change of the mark must be saved before Initialize is called.
    const bool dead = IsDead();
    ff::GameObject* point = FigureSpawnPos ? FigureSpawnPos.Get() : gameObject();
    figure->InitalizeAsInventoryView(figureID, true, figurePower, dead, point->transform());
    if (PowerText) {
        PowerText->SetText(std::to_string(figurePower));
        PowerText->gameObject()->SetActive(!dead);
    }
    if (DeadInfoPanel) DeadInfoPanel->SetActive(dead);
    if (BrokenGroupObject) BrokenGroupObject->SetActive(dead);
    if (dead) ApplyDeadLook(*figure);  // living figures keep their own look
    return true;
}

// Changes this figure's objects in place and has no way back; a living look comes from building a
// new figure.
void InventoryFigureHolder::ApplyDeadLook(::Figure& figure) {
    for (ff::MeshRenderer* renderer : figure.GetComponentsInChildren<ff::MeshRenderer>(true)) {
        ff::GameObject* object = renderer->gameObject();
        const std::string& name = object->name();
        if (name.find("Whites") != std::string::npos || name.find("Blacks") != std::string::npos)
            object->SetActive(false);
        // The two platform pieces keep their own material, so only the figure turns see-through.
        // Without a TransparentMat the materials stay as they are.
        if (name != "FigurePlatform" && name != "HexagonPlatform" && TransparentMat)
            renderer->SetSharedMaterial(TransparentMat);
    }
}

void InventoryFigureHolder::SelectThisFigureHolder() {
    if (OnSelected) OnSelected(*this);
}
