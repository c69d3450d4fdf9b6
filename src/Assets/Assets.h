#pragma once
// The remote-assets module: the service and what its operations hand back.
//
//   auto assets = Orvane::Core::GetService<Orvane::Assets::IAssetsService>();
//   assets->LoadTexture("logo", {}, [](auto request) { use(request->LoadedTexture); });

#include "Assets/AssetBundle.h"
#include "Assets/AssetRequest.h"
#include "Assets/AssetsService.h"
#include "Assets/IAssetsService.h"
#include "Assets/TextureLoader.h"
