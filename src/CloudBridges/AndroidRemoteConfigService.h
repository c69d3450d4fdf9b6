#pragma once
// Remote configuration through the Java remote-config object.
//
// Initialize: getInstance, register an AndroidRemoteConfigListener, "initialize"(3600).
// FetchRemoteConfig: "fetch"; the Java side answers through the listener on its own thread.
// The listener reads the fetched list there ("getRemoteConfigs", "size", "get", fields "key"
// and "value") into a new table and hands it to the main thread, where the table is swapped
// and the events are raised. A list that repeats a key, or cannot be read, is a failed fetch:
// the old table stays and RemoteConfigLoadingFailed is raised, so a waiter always hears back.

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>

#include "CloudBridges/IRemoteConfigService.h"
#include "Core/CoreService.h"
#include "Platform/Android/JavaBridge.h"

namespace Orvane {

class AndroidRemoteConfigListener;

class AndroidRemoteConfigService final : public CoreService, public IRemoteConfigService {
  public:
    static constexpr int32_t MinimumFetchIntervalSeconds = 3600;

    AndroidRemoteConfigService();
    ~AndroidRemoteConfigService() override;

    ff::Event<>& RemoteConfigInitializedSuccessful() override { return initializedSuccessful_; }
    ff::Event<const RemoteConfigTable&>& RemoteConfigLoadingSucceeded() override {
        return loadingSucceeded_;
    }
    ff::Event<>& RemoteConfigLoadingFailed() override { return loadingFailed_; }

    bool IsRemoteConfigInitialized() const override { return initialized_; }
    bool IsRemoteConfigLoaded() const override { return !table_.empty(); }
    const RemoteConfigTable& RemoteConfig() const override { return table_; }

    void FetchRemoteConfig() override;

  protected:
    void OnInitialize() override;
    void OnDeinitialize() override;

  private:
    friend class AndroidRemoteConfigListener;

    // Main thread, posted by the listener.
    void OnInitializeSucceeded();
    void OnFetchSucceeded(RemoteConfigTable table);
    void OnFetchFailed();
    void LogStep(const char* step) const;

    std::shared_ptr<ff::android::JavaBridge> bridge_;
    ff::android::JavaObjectRef javaObject_;
    std::shared_ptr<AndroidRemoteConfigListener> listener_;
    bool initialized_ = false;
    RemoteConfigTable table_;
    ff::Event<> initializedSuccessful_;
    ff::Event<const RemoteConfigTable&> loadingSucceeded_;
    ff::Event<> loadingFailed_;
    std::shared_ptr<char> lifetime_ = std::make_shared<char>();  // for jobs posted to itself
};

// Called by the Java side on its own thread. Knows its service until it is detached; every
// answer reaches the service on the main thread, and none after the detach.
class AndroidRemoteConfigListener final
    : public ff::android::JavaProxy,
      public std::enable_shared_from_this<AndroidRemoteConfigListener> {
  public:
    AndroidRemoteConfigListener(AndroidRemoteConfigService* service,
                                std::shared_ptr<ff::android::JavaBridge> bridge,
                                ff::android::JavaObjectRef remoteConfig);

    ff::android::JavaValue Invoke(std::string_view method,
                                  const ff::android::JavaArgs& args) override;
    void Detach();  // main thread

  private:
    void OnFetchSucceeded();
    // Reads the fetched list into a table; null when it cannot be read or repeats a key.
    std::optional<RemoteConfigTable> ReadRemoteConfigs();
    template <class Work>
    void PostToService(Work work);

    std::atomic<AndroidRemoteConfigService*> service_;
    std::mutex mutex_;  // guards the two below, read on the Java thread
    std::shared_ptr<ff::android::JavaBridge> bridge_;
    ff::android::JavaObjectRef remoteConfig_;
};

}  // namespace Orvane
