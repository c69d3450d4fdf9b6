#include <exception>
#include <map>

#include "Platform/Android/JavaThread.h"
#include "Platform/Engine/Debug.h"

// The page has one thread: the Java side's jobs run on it, inside AdvanceClock, when the
// engine's clock reaches their due time. The order and timing are the desktop's (due time,
// then posting order; never inline at Post), so a seeded run answers in the same frames.

namespace ff::android {

struct JavaThread::Queue {
    using Jobs = std::multimap<double, std::function<void()>>;  // by due time on `now`

    std::string name;
    Jobs jobs;  // equal times keep their insertion order
    double now = 0;
    bool running = false;  // inside the loop that runs due jobs
    bool stopping = false;

    void RunDueJobs() {
        running = true;
        while (!stopping && !jobs.empty() && jobs.begin()->first <= now) {
            {
                auto job = std::move(jobs.begin()->second);
                jobs.erase(jobs.begin());
                try {
                    job();
                } catch (const std::exception& e) {
                    Debug::LogException(name + ": a job threw: " + e.what());
                }
            }  // the job's captures go here, before the next job: they may post
        }
        running = false;
    }
};

JavaThread::JavaThread(std::string name) : queue_(std::make_shared<Queue>()) {
    queue_->name = std::move(name);
}

JavaThread::~JavaThread() {
    Stop();
}

void JavaThread::Post(std::function<void()> job, std::chrono::milliseconds delay) {
    if (queue_->stopping) return;
    double due = queue_->now + std::chrono::duration<double>(delay).count();
    queue_->jobs.emplace(due, std::move(job));
}

void JavaThread::AdvanceClock(double seconds) {
    // Held here: the last owner may drop this object from a job.
    std::shared_ptr<Queue> held = queue_;
    if (seconds > 0) held->now += seconds;
    // From a job: the loop already running goes on with whatever became due.
    if (held->running || held->stopping) return;
    held->RunDueJobs();
}

double JavaThread::Now() const {
    return queue_->now;
}

void JavaThread::Stop() {
    Queue::Jobs dropped;
    queue_->stopping = true;
    dropped.swap(queue_->jobs);
    dropped.clear();  // a job's captures may post while they go; posts are dropped now
}

}  // namespace ff::android
