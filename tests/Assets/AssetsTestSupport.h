#pragma once
// Images made on the spot, and a fixture with a served folder, a fresh data folder and an
// assets service configured from a JSON node.

#include <stb/stb_image_write.h>

#include <nlohmann/json.hpp>

#include "Assets/AssetMetadata.h"
#include "Assets/Assets.h"
#include "Core/DownloadSettings.h"
#include "Core/FileDownloadRequest.h"
#include "Core/FrameworkConfig.h"
#include "Logger/LoggerTestSupport.h"
#include "Platform/Engine/MainThread.h"
#include "Platform/Net/NetTestSupport.h"
#include "Platform/Storage/Directories.h"

namespace Orvane::Assets::testing {

inline std::string PngBytes(int width, int height, uint8_t red = 200) {
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4, 0);
    for (size_t i = 0; i < pixels.size(); i += 4) {
        pixels[i] = red;
        pixels[i + 3] = 255;
    }
    std::string out;
    stbi_write_png_to_func(
        [](void* context, void* data, int size) {
            static_cast<std::string*>(context)->append(static_cast<char*>(data), size);
        },
        &out, width, height, 4, pixels.data(), width * 4);
    return out;
}

// A real 1x1 PNG whose header claims `width` x `height`: refused before decoding.
inline std::string OversizedPngBytes(uint32_t width, uint32_t height) {
    std::string png = PngBytes(1, 1);
    // IHDR data starts at byte 16: width then height, big-endian.
    for (int i = 0; i < 4; ++i) {
        png[16 + i] = static_cast<char>(width >> (24 - 8 * i));
        png[20 + i] = static_cast<char>(height >> (24 - 8 * i));
    }
    return png;
}

// A configuration node made from JSON built in the test.
inline std::shared_ptr<const ff::data::Document> Document(const nlohmann::json& node) {
    ff::data::Error error;
    auto document = ff::data::Parse(node.dump(), "test node", error);
    EXPECT_TRUE(document) << error.ToString();
    return document ? std::make_shared<const ff::data::Document>(std::move(*document)) : nullptr;
}

class AssetsFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(served.started);
        ff::Directories::Configure(data.path());
        ff::Directories::SetStreamingAssets(shipped.path());
        ff::MainThread::BindToCurrentThread();
        ff::MainThread::Pump();
        FrameworkConfig::SetNode(DownloadSettings::ConfigKey, nullptr);
    }
    void TearDown() override {
        if (impl && impl->IsInitialized()) impl->Deinitialize();
        Drain();
        FrameworkConfig::SetNode(AssetsConfigNode::ConfigKey, nullptr);
        ff::Directories::SetStreamingAssets("");
        FileDownloadRequest::SharedClient().CloseIdleConnections();
    }

    // Starts a fresh service over `node` (null = no node at all).
    void Start(const nlohmann::json* node) {
        if (impl && impl->IsInitialized()) impl->Deinitialize();
        FrameworkConfig::SetNode(AssetsConfigNode::ConfigKey, node ? Document(*node) : nullptr);
        impl = std::make_shared<AssetsService>();
        impl->Initialize();
        service = impl;
    }
    void Start(const nlohmann::json& node) { Start(&node); }

    // A node with the served folder as server and these resources.
    nlohmann::json Node(nlohmann::json resources = nlohmann::json::array()) const {
        return {{"timeout", 2000},
                {"temporaryResourcesRetention", 7},
                {"serverConfig", {{"url", served.Url("/files/")}}},
                {"resources", std::move(resources)}};
    }

    static nlohmann::json Resource(const std::string& id, const std::string& path,
                                   int version = 1) {
        return {{"identifier", id},
                {"defaultVariant", {{"serverRelativePath", path}, {"requiredVersion", version}}}};
    }

    // Pumps the main thread until `done` (or 10 s).
    template <class F>
    bool PumpUntil(F done) {
        return ff::testing::WaitFor([&] {
            ff::MainThread::Pump();
            return done();
        });
    }
    void Drain() {
        for (int i = 0; i < 50; ++i) {
            ff::MainThread::Pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    std::string Persistent(const std::string& relative = "") const {
        return ff::Directories::PersistentData() + (relative.empty() ? "" : "/" + relative);
    }
    std::vector<std::string> CachedFiles() const { return ff::testing::FilesUnder(Persistent()); }

    ff::testing::ServedFolder served;
    ff::testing::ScratchDir data;
    ff::testing::ScratchDir shipped;
    std::shared_ptr<AssetsService> impl;
    std::shared_ptr<IAssetsService> service;  // as callers reach it
};

}  // namespace Orvane::Assets::testing
