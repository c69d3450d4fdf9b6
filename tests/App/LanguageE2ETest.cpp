// The game in the player's language end to end: a German run shows German on the shop, the
// tutorial's hint, the fight and the win screen; a key that one language lacks comes from
// English, and so does every text of a build without the localization service. Each shipped
// language holds every text, with the same placeholders as the English.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "App/Autoplay.h"
#include "Languages.h"
#include "Platform/Engine/Engine.h"
#include "Platform/Window/Window.h"
#include "ProgramRun.h"

namespace {

namespace fs = std::filesystem;

std::string DataDir(const std::string& what) {
    return (fs::temp_directory_path() /
            ("figforge-lang-" + what + "-" + std::to_string(::getpid())))
        .string();
}

// The text of the named label, if the scene has it.
std::optional<std::string> LabelText(ff::Engine& engine, const std::string& name) {
    ff::GameObject* object = engine.scene().Find(name);
    ff::Text* text = object ? object->GetComponent<ff::Text>() : nullptr;
    if (!text) return std::nullopt;
    return text->text();
}

TEST(LanguageE2ETest, AGermanRunShowsGermanOnTheShopAHintTheFightAndTheWin) {
    ff::Directories::SetStreamingAssets(FF_TEST_CONTENT_DIR);
    const std::map<std::string, std::string> german = test_support::ShippedTexts("de");
    const std::map<std::string, std::string> english = test_support::ShippedTexts("en");
    // Each label as the player sees it, with the key of the words it should hold.
    const std::map<std::string, std::string> labels = {
        {"FightButton Label", "shop_fight"},
        {"InventoryButton Label", "shop_inventory"},
        {"SoundSwitchLabel", "settings_sound_on"},
        {"TutorialHolderText Text", "tutorial_TutorialHolderText"},
        {"PlayerTourInfoText", "fight_your_turn"},
        {"SuccessTitle", "end_victory"},
        {"SuccessPrizeLabel", "end_prize"},
    };
    const std::string dataDir = DataDir("de");
    fs::remove_all(dataDir);
    std::map<std::string, std::set<std::string>> seen;  // label -> texts it showed
    {
        test_support::ScopedLanguage language("de");
        ProgramRun run(dataDir, false, true);
        ff::Connection watch = run.engine().AddSystem(ff::FrameStage::Render, [&] {
            for (const auto& [name, key] : labels) {
                ff::GameObject* object = run.engine().scene().Find(name);
                if (object && object->activeInHierarchy())
                    if (auto text = LabelText(run.engine(), name)) seen[name].insert(*text);
            }
        });
        ff::Debug::SetStandardErrorEnabled(false);
        const std::string stuck = ff::app::RunAutoplay(run.engine(), {.levels = 1, .line = {}});
        ff::Debug::SetStandardErrorEnabled(true);
        ASSERT_EQ(stuck, "");
        watch.Disconnect();
    }
    fs::remove_all(dataDir);
    for (const auto& [name, key] : labels) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(german.count(key)) << key;
        EXPECT_NE(german.at(key), english.at(key)) << key << " is not translated";
        EXPECT_EQ(seen[name], std::set<std::string>{german.at(key)});
    }
}

// Three builds of the same screens: the shipped texts, German without one of its keys, and no
// localization service at all.
TEST(LanguageE2ETest, AKeyALanguageLacksAndABuildWithoutTheServiceShowEnglish) {
    ff::Directories::SetStreamingAssets(FF_TEST_CONTENT_DIR);
    const std::map<std::string, std::string> german = test_support::ShippedTexts("de");
    const std::map<std::string, std::string> english = test_support::ShippedTexts("en");
    const fs::path lacking = fs::path(DataDir("texts"));
    fs::remove_all(lacking);
    fs::create_directories(lacking);
    fs::copy_file(std::string(FF_TEST_CONTENT_DIR) + "/localization/en.json", lacking / "en.json");
    nlohmann::json partial(german);
    partial.erase("shop_inventory");
    std::ofstream(lacking / "de.json") << partial.dump();

    struct Case {
        const char* what;
        std::optional<std::string> directory;  // none: no localization service
        std::string inventory, fight;          // the two shop buttons' words
        std::string unsaved;                   // the band's while progress cannot be saved
    };
    for (const Case& c : {
             Case{"the shipped German", std::string(), german.at("shop_inventory"),
                  german.at("shop_fight"), german.at("unsaved_progress")},
             Case{"German lacking a key", lacking.string(), english.at("shop_inventory"),
                  german.at("shop_fight"), german.at("unsaved_progress")},
             Case{"no service", std::nullopt, english.at("shop_inventory"),
                  english.at("shop_fight"), english.at("unsaved_progress")},
         }) {
        SCOPED_TRACE(c.what);
        const std::string dataDir = DataDir("fallback");
        fs::remove_all(dataDir);
        std::optional<test_support::ScopedLanguage> language;
        if (c.directory) language.emplace("de", *c.directory);
        {
            ProgramRun run(dataDir);
            EXPECT_EQ(LabelText(run.engine(), "InventoryButton Label"), c.inventory);
            EXPECT_EQ(LabelText(run.engine(), "FightButton Label"), c.fight);
            EXPECT_EQ(ff::UnsavedProgressText(), c.unsaved);
        }
        fs::remove_all(dataDir);
    }
    fs::remove_all(lacking);
}

// A text a language forgot, or one that lost its number, would show English or no number.
TEST(LanguageE2ETest, EveryLanguageHasEveryTextWithItsPlaceholders) {
    const std::map<std::string, std::string> english = test_support::ShippedTexts("en");
    ASSERT_FALSE(english.empty());
    auto placeholders = [](const std::string& text) {
        std::multiset<std::string> found;
        for (size_t at = text.find('{'); at != std::string::npos; at = text.find('{', at + 1))
            found.insert(text.substr(at, 3));
        return found;
    };
    for (const char* code : test_support::kShippedLanguages) {
        SCOPED_TRACE(code);
        const std::map<std::string, std::string> texts = test_support::ShippedTexts(code);
        for (const auto& [key, words] : english) {
            auto it = texts.find(key);
            if (it == texts.end()) {
                ADD_FAILURE() << key << " is missing";
                continue;
            }
            EXPECT_FALSE(it->second.empty()) << key;
            EXPECT_EQ(placeholders(it->second), placeholders(words)) << key << ": " << it->second;
        }
        for (const auto& [key, words] : texts)
            EXPECT_TRUE(english.count(key)) << key << " has no English text";
    }
}

}  // namespace
