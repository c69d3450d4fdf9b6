#include "Platform/Android/EngineTimer.h"

#include <memory>

#include "Platform/Engine/Engine.h"

namespace ff::android {
namespace {

// Re-queues itself once per pump until the engine's clock reaches `due`. The due time is
// fixed on the main thread at the first pump, so a post from another thread counts from the
// frame that sees it, not from the moment the thread happened to run.
void Poll(std::shared_ptr<std::function<void()>> job, double seconds, double due) {
    MainThread::Post([job, seconds, due] {
        if (!Engine::HasCurrent()) return Poll(job, seconds, due);
        double now = Time::RealtimeSinceStartup();
        if (due < 0) return Poll(job, seconds, now + seconds);
        if (now + 1e-9 < due) return Poll(job, seconds, due);
        (*job)();
    });
}

}  // namespace

void EngineTimer::After(double seconds, std::function<void()> job) {
    if (!job) return;
    Poll(std::make_shared<std::function<void()>>(std::move(job)), seconds < 0 ? 0 : seconds, -1);
}

}  // namespace ff::android
