#include "Platform/Android/JavaThread.h"

#include <pthread.h>

#include <condition_variable>
#include <exception>
#include <map>
#include <mutex>

#include "Platform/Engine/Debug.h"

namespace ff::android {

struct JavaThread::Queue {
    using Jobs = std::multimap<double, std::function<void()>>;  // by due time on `now`

    std::string name;
    mutable std::mutex mutex;
    std::condition_variable wake;  // the thread: a job may be due
    std::condition_variable idle;  // AdvanceClock: nothing due is left
    Jobs jobs;                     // equal times keep their insertion order
    double now = 0;                // the clock, seconds; moved by AdvanceClock only
    int advancing = 0;             // jobs run only inside AdvanceClock, so never early
    bool running = false;          // a job is running right now
    bool stopping = false;

    bool HasDueJob() const { return !jobs.empty() && jobs.begin()->first <= now; }
    bool IsSettled() const { return !running && (stopping || !HasDueJob()); }

    void Run() {
        pthread_setname_np(pthread_self(), name.substr(0, 15).c_str());
        std::unique_lock lock(mutex);
        while (!stopping) {
            if (advancing == 0 || !HasDueJob()) {
                idle.notify_all();
                wake.wait(lock);
                continue;
            }
            {
                auto job = std::move(jobs.begin()->second);
                jobs.erase(jobs.begin());
                running = true;
                lock.unlock();
                try {
                    job();
                } catch (const std::exception& e) {
                    Debug::LogException(name + ": a job threw: " + e.what());
                }
            }  // the job's captures go before the lock is taken again: they may post
            lock.lock();
            running = false;
        }
        idle.notify_all();
    }
};

JavaThread::JavaThread(std::string name) : queue_(std::make_shared<Queue>()) {
    queue_->name = std::move(name);
    thread_ = std::thread([queue = queue_] { queue->Run(); });
}

JavaThread::~JavaThread() {
    Stop();
}

void JavaThread::Post(std::function<void()> job, std::chrono::milliseconds delay) {
    std::lock_guard lock(queue_->mutex);
    if (queue_->stopping) return;
    double due = queue_->now + std::chrono::duration<double>(delay).count();
    queue_->jobs.emplace(due, std::move(job));
}

void JavaThread::AdvanceClock(double seconds) {
    // Held here: the last owner may drop this object from the job we wait for.
    std::shared_ptr<Queue> held = queue_;
    Queue& queue = *held;
    std::unique_lock lock(queue.mutex);
    if (seconds > 0) queue.now += seconds;
    // From a job: the advance that runs it goes on with whatever became due.
    if (IsCurrent() || queue.IsSettled()) return;
    ++queue.advancing;
    queue.wake.notify_all();
    queue.idle.wait(lock, [&] { return queue.IsSettled(); });
    --queue.advancing;
}

double JavaThread::Now() const {
    std::lock_guard lock(queue_->mutex);
    return queue_->now;
}

void JavaThread::Stop() {
    Queue::Jobs dropped;
    {
        std::lock_guard lock(queue_->mutex);
        queue_->stopping = true;
        dropped.swap(queue_->jobs);
    }
    queue_->wake.notify_all();
    queue_->idle.notify_all();
    dropped.clear();  // outside the lock: a job's captures may post while they go
    if (!thread_.joinable()) return;
    if (IsCurrent())
        thread_.detach();
    else
        thread_.join();
}

}  // namespace ff::android
