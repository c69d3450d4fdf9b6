#pragma once
// A fresh framework core per test with in-memory settings, a recording consent service, and a
// recording fake of the Java side.

#include <gtest/gtest.h>

#include <thread>

#include "CloudBridges/CloudBridges.h"
#include "Consent/RecordingConsentService.h"
#include "Core/Core.h"
#include "Platform/Android/BridgeTestUtil.h"
#include "Platform/Android/RecordingJavaBridge.h"
#include "Platform/Engine/MainThread.h"
#include "Platform/Storage/Settings.h"

namespace Orvane::test {

using ff::android::JavaArgs;
using ff::android::JavaValue;

class CloudBridgesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ff::MainThread::BindToCurrentThread();
        ff::MainThread::Pump();
        Core::ShutDown(true);
        ff::Settings::UseBackend(ff::MakeMemorySettings());
        consent = std::make_shared<RecordingConsentService>();
        Core::RegisterService(consent);
    }
    void TearDown() override {
        Core::ShutDown(true);
        ff::MainThread::Pump();
        ff::Settings::UseBackend(nullptr);
    }

    // Runs `work` on a thread of its own, as the Java side calls its listeners.
    static void OnJavaThread(const std::function<void()>& work) { std::thread(work).join(); }

    // The listener the service registered with "setListener".
    std::shared_ptr<ff::android::JavaProxy> RegisteredListener() {
        auto calls = java.bridge->CallsOf("setListener");
        if (calls.empty() || calls.back().args.size() != 1) return nullptr;
        auto* proxy = std::get_if<ff::android::JavaProxyRef>(&calls.back().args[0]);
        return proxy ? *proxy : nullptr;
    }

    // Operation names of the recorded calls of `kind` on `className`, in order.
    std::vector<std::string> Members(const std::string& kind, std::string_view className) {
        std::vector<std::string> out;
        for (auto& call : java.bridge->Calls())
            if (call.kind == kind && call.className == className) out.push_back(call.member);
        return out;
    }

    ff::test::EngineLogCapture log;
    ff::test::ScopedFakeJava java;
    std::shared_ptr<RecordingConsentService> consent;
};

}  // namespace Orvane::test
