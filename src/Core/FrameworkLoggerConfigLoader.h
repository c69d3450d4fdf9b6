#pragma once
// The logger configuration of the framework configuration's "logger" node, swapped in when
// the configuration changes. Registered with the logger by the framework core.
//
//   "logger": {
//     "output": "EngineLog",                    or "Console"
//     "typeFilter": ["Warning", "Error"],       severities, "All", "None", or a mask number
//     "disableBuiltInOutput": true,
//     "autogenerateCategories": true,
//     "categories": [{"category": "Orvane.CrossPromotion", "logTypeFilter": ["Error"],
//                     "minimumPriority": 2}]
//   }
//
// No node: no configuration (the built-in one stays). A field of the wrong kind is logged
// with its place in the file and its path, and its default is used.

#include <memory>
#include <mutex>

#include "Logger/LoggerConfig.h"
#include "Platform/Data/Json.h"

namespace Orvane {

class FrameworkLoggerConfigLoader final : public LoggerOutputConfigLoaderBase {
  public:
    static constexpr const char* ConfigKey = "logger";

    FrameworkLoggerConfigLoader();

    bool AutogenerateCategories() const override;
    LoggerConfigPtr Load() override;

    // The configuration a node describes; null node = none. `autogenerateCategories`, when
    // given, receives the node's flag (true when absent).
    static std::shared_ptr<OutputConfig> ParseNode(const ff::data::Document* node,
                                                   bool* autogenerateCategories = nullptr);

  private:
    void OnFrameworkConfigChanged();

    mutable std::mutex mutex_;
    std::shared_ptr<const ff::data::Document> node_;  // the node current_ was made from
    LoggerConfigPtr current_;
    bool autogenerateCategories_ = true;
    bool loaded_ = false;
    ff::Connection configChanged_;
};

}  // namespace Orvane
