// The program's start by scene name, as `figforge --scene NAME` asks for it: a name it does not
// know is refused with the names it knows, and every name it lists is a scene it can start.

#include <gtest/gtest.h>

#include <sstream>

#include "App/Program.h"
#include "Platform/Engine/Engine.h"
#include "Platform/Storage/Directories.h"
#include "Platform/Storage/Settings.h"

namespace {

TEST(ProgramStartTest, AnUnknownSceneIsRefusedWithTheNamesOfTheScenes) {
    ff::Directories::SetStreamingAssets(FF_TEST_CONTENT_DIR);
    ff::Settings::UseBackend(ff::MakeMemorySettings());
    ff::SceneManager::Reset();
    ff::app::ProgramOptions options;
    options.startFramework = false;
    options.scene = "nosuch";
    std::string error;
    EXPECT_EQ(ff::app::Program::Start(options, error), nullptr);
    EXPECT_EQ(error,
              "no scene named 'nosuch'; the scenes are game, showcase, gallery, promo, empty");

    std::istringstream names(ff::app::SceneNamesText());
    int listed = 0;
    for (std::string name; std::getline(names >> std::ws, name, ',');) {
        ++listed;
        for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        EXPECT_TRUE(ff::SceneManager::HasScene(ff::app::ResolveSceneName(name))) << name;
    }
    EXPECT_EQ(listed, 5);
    ff::SceneManager::Reset();
    ff::Settings::UseBackend(nullptr);
}

}  // namespace
