#pragma once
// Public header of Platform/Render: cameras, meshes and materials, renderers of meshes, lines,
// particle bursts and scene text, textures, fonts, screen overlays and the renderer itself.

#include "Platform/Render/Camera.h"
#include "Platform/Render/DrawList2D.h"
#include "Platform/Render/Font.h"
#include "Platform/Render/LineRenderer.h"
#include "Platform/Render/Material.h"
#include "Platform/Render/Mesh.h"
#include "Platform/Render/MeshRenderer.h"
#include "Platform/Render/ParticleBurst.h"
#include "Platform/Render/Renderer.h"
#include "Platform/Render/TextMesh.h"
#include "Platform/Render/Texture.h"
