// framework_config.json and the nodes the services read from it: any bytes must load or be
// refused, and every node that loads must read or be refused without a fault.
#include <memory>
#include <string>

#include "ApplicationMetadata/ApplicationMetadataConfigNode.h"
#include "Assets/AssetsConfig.h"
#include "Consent/ConsentConfigNode.h"
#include "Core/FrameworkConfig.h"
#include "Core/FrameworkLoggerConfigLoader.h"
#include "FuzzSupport.h"
#include "PrivacyPolicySystemPopup/PrivacyPolicyViewConfigNode.h"

namespace {

template <typename Node>
void ReadFieldNode() {
    auto document = Orvane::FrameworkConfig::GetNode(Node::ConfigKey);
    if (!document) return;
    ff::data::Reader reader(*document);
    Node node;
    Node::Read(reader.Root(), node);
    (void)reader.Message();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Quiet();
    Orvane::FrameworkConfig::Clear();
    auto result = Orvane::FrameworkConfig::LoadText(fuzz::Text(data, size), "fuzz");
    if (!result.ok) {
        if (result.error.empty()) __builtin_trap();
        return 0;
    }
    ReadFieldNode<Orvane::ConsentConfigNode>();
    ReadFieldNode<Orvane::ApplicationMetadataConfigNode>();
    ReadFieldNode<Orvane::PrivacyPolicyViewConfigNode>();
    if (auto assets =
            Orvane::FrameworkConfig::GetNode(Orvane::Assets::AssetsConfigNode::ConfigKey)) {
        std::string error;
        (void)Orvane::Assets::AssetsConfigNode::Read(*assets, error);
    }
    auto logger = Orvane::FrameworkConfig::GetNode(Orvane::FrameworkLoggerConfigLoader::ConfigKey);
    (void)Orvane::FrameworkLoggerConfigLoader::ParseNode(logger.get());
    return 0;
}
