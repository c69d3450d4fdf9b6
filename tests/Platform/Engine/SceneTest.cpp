/*
 * Checks prefabs and scenes, both of which are built by a recipe, a function that creates objects
 * and sets their fields. The tests count how often a recipe runs and look at what exists before
 * and after a load. LoadSceneNow builds at once, while LoadScene waits for the end of the frame,
 * so its effect shows only after a Step.
 */
#include "EngineFixture.h"

namespace ff::testing {
namespace {

struct Power : Component {
    int value = 0;
    void Awake() override { awake = true; }
    bool awake = false;
};

// A class-wide registration, as game singletons keep them.
struct Manager : Component {
    // Shared by all managers, so the newest to wake takes the place of the one before. As a handle
    // it can tell that its target is gone, which a raw pointer could not.
    static inline Handle<Manager> Instance;
    void Awake() override { Instance = this; }
};

class SceneTest : public EngineTest {};

TEST_F(SceneTest, PrefabPrototypeIsInactiveAndCopiesAreIndependent) {
    int builds = 0;
    Prefab prefab("Figure", [&](GameObject& root) {
        ++builds;
        root.AddComponent<Power>()->value = 40;
        GameObject::Create("Head", &root);
    });
    GameObject* prototype = prefab.Prototype();
    ASSERT_NE(prototype, nullptr);
    EXPECT_FALSE(prototype->activeInHierarchy());
    EXPECT_EQ(prefab.PrototypeComponent<Power>()->value, 40);
    EXPECT_FALSE(prefab.PrototypeComponent<Power>()->awake) << "a prototype never wakes";

    GameObject* one = prefab.Instantiate(nullptr, {1, 2, 3}, Quaternion::Identity());
    GameObject* two = prefab.Instantiate();
    // Changing one copy must leave both the other copy and the prototype at 40.
    one->GetComponent<Power>()->value = 99;
    EXPECT_EQ(two->GetComponent<Power>()->value, 40);
    EXPECT_EQ(prefab.PrototypeComponent<Power>()->value, 40);
    EXPECT_TRUE(one->GetComponent<Power>()->awake);
    EXPECT_NE(one->FindChild("Head"), two->FindChild("Head"));
    EXPECT_EQ(one->transform().position(), (Vector3{1, 2, 3}));
    // Once for the prototype and once for each of two copies: an instance comes from running the
    // recipe again, not from cloning the prototype.
    EXPECT_EQ(builds, 3);
}

TEST_F(SceneTest, LoadSceneRebuildsAtEndOfFrameAndKeepsPersistentObjects) {
    int built = 0;
    SceneManager::RegisterScene("GameScene", [&](Scene&) {
        ++built;
        GameObject::Create("Manager")->AddComponent<Manager>();
        GameObject::Create("Level");
    });
    ASSERT_TRUE(SceneManager::LoadSceneNow("GameScene"));
    GameObject* keeper = GameObject::Create("Keeper");
    keeper->DontDestroyOnLoad();
    // A copy of the handle, so it stays with the old manager when the reload puts a new one in
    // Instance.
    Handle<Manager> first = Manager::Instance;
    Handle<GameObject> level = scene().Find("Level");
    ASSERT_TRUE(first.IsValid());

    SceneManager::LoadScene("GameScene");
    EXPECT_TRUE(level.IsValid()) << "the old scene lives until the end of the frame";
    engine().Step();
    EXPECT_EQ(built, 2);
    EXPECT_FALSE(level.IsValid());
    EXPECT_FALSE(first.IsValid());
    EXPECT_TRUE(Manager::Instance.IsValid()) << "the rebuilt scene registered again";
    EXPECT_NE(scene().Find("Level"), nullptr);
    EXPECT_EQ(scene().Find("Keeper"), keeper);
    EXPECT_EQ(SceneManager::ActiveSceneName(), "GameScene");
}

TEST_F(SceneTest, UnknownSceneIsLoggedAndNothingChanges) {
    std::vector<std::string> errors;
    auto c =
        Debug::SubscribeLogMessages([&](const std::string& msg, const std::string&, LogType type) {
            if (type == LogType::Error) errors.push_back(msg);
        });
    GameObject::Create("Stays");
    SceneManager::LoadScene("Nowhere");
    engine().Step();
    EXPECT_NE(scene().Find("Stays"), nullptr);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("Nowhere"), std::string::npos);
}

// AddComponent can call Awake at once, before the caller has set any field. While a scene is built
// it is held back, so Awake sees 5; 0 would mean it ran too early and -1 that it did not run.
TEST_F(SceneTest, BuildDefersAwakeUntilTheRecipeSetFields) {
    int seenInAwake = -1;
    struct Reader : Component {
        int* seen;
        int value = 0;
        explicit Reader(int* s) : seen(s) {}
        void Awake() override { *seen = value; }
    };
    SceneManager::RegisterScene("S", [&](Scene&) {
        auto* r = GameObject::Create("R")->AddComponent<Reader>(&seenInAwake);
        r->value = 5;
    });
    SceneManager::LoadSceneNow("S");
    EXPECT_EQ(seenInAwake, 5);
}

}  // namespace
}  // namespace ff::testing
