#include <mutex>
#include <utility>

#include "Platform/Android/DesktopJavaBridge.h"
#include "Platform/Android/JavaBridge.h"
#include "Platform/Engine/Engine.h"

namespace ff::android {
namespace {

struct Current {
    std::mutex mutex;
    std::shared_ptr<JavaBridge> bridge;
};

Current& TheCurrent() {
    static Current* current = new Current();  // Java threads may still ask during exit
    return *current;
}

}  // namespace

Connection Java::FollowEngineClock(Engine& engine) {
    return engine.AddSystem(FrameStage::SampleInput,
                            [] { Bridge()->AdvanceClock(Time::UnscaledDeltaTime()); });
}

std::shared_ptr<JavaBridge> Java::Bridge() {
    Current& current = TheCurrent();
    std::lock_guard lock(current.mutex);
    if (!current.bridge) current.bridge = std::make_shared<DesktopJavaBridge>();
    return current.bridge;
}

void Java::SetBridge(std::shared_ptr<JavaBridge> bridge) {
    std::shared_ptr<JavaBridge> old;
    {
        Current& current = TheCurrent();
        std::lock_guard lock(current.mutex);
        old = std::exchange(current.bridge, std::move(bridge));
    }
    // `old` goes here, outside the lock: the desktop bridge joins its thread, whose jobs may
    // ask for the bridge.
}

}  // namespace ff::android
