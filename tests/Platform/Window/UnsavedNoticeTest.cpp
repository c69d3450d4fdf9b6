// The notice that progress is not being saved: drawn over everything while the store holds
// values it could not write, and gone once it can write again.

#include <gtest/gtest.h>

#include <memory>

#include "Platform/Engine/Engine.h"
#include "Platform/Render/Renderer.h"
#include "Platform/Storage/Settings.h"
#include "Platform/Window/Window.h"

namespace ff {
namespace {

// An in-memory store whose file, it pretends, is full while `full` is set.
class FullDiskSettings final : public ISettingsBackend {
  public:
    explicit FullDiskSettings(bool* full) : full_(full) {}
    int GetInt(std::string_view key, int d) override { return memory_->GetInt(key, d); }
    void SetInt(std::string_view key, int v) override { memory_->SetInt(key, v); }
    float GetFloat(std::string_view key, float d) override { return memory_->GetFloat(key, d); }
    void SetFloat(std::string_view key, float v) override { memory_->SetFloat(key, v); }
    std::string GetString(std::string_view key, std::string_view d) override {
        return memory_->GetString(key, d);
    }
    void SetString(std::string_view key, std::string_view v) override {
        memory_->SetString(key, v);
    }
    bool HasKey(std::string_view key) override { return memory_->HasKey(key); }
    std::vector<std::string> Keys() override { return memory_->Keys(); }
    void DeleteKey(std::string_view key) override { memory_->DeleteKey(key); }
    void DeleteAll() override { memory_->DeleteAll(); }
    void BeginScope() override { memory_->BeginScope(); }
    void EndScope(bool commit) override { memory_->EndScope(commit); }
    bool HasUnsavedChanges() override { return *full_; }

  private:
    bool* full_;
    std::unique_ptr<ISettingsBackend> memory_ = MakeMemorySettings();
};

TEST(UnsavedNoticeTest, ShowsOnlyWhileTheStoreCannotSave) {
    Engine engine;
    auto renderer = Renderer::Install(engine);
    Connection notice = ShowUnsavedProgressNotice();
    bool full = false;
    Settings::UseBackend(std::make_unique<FullDiskSettings>(&full));

    auto overlayQuads = [&] {
        engine.Step();
        return renderer->lastFrame().overlay.vertices().size() / 4;
    };
    EXPECT_EQ(overlayQuads(), 0u);
    full = true;
    // The band and one quad per drawn letter of the message.
    EXPECT_GT(overlayQuads(), 20u);
    full = false;
    EXPECT_EQ(overlayQuads(), 0u);
    Settings::UseBackend(nullptr);
}

}  // namespace
}  // namespace ff
