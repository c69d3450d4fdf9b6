#include "Platform/Android/JavaThread.h"

#include <pthread.h>

#include <condition_variable>
#include <exception>
#include <map>
#include <mutex>

#include "Platform/Engine/Debug.h"

namespace ff::android {

struct JavaThread::Queue {
    using Clock = std::chrono::steady_clock;
    using Jobs = std::multimap<Clock::time_point, std::function<void()>>;

    std::string name;
    std::mutex mutex;
    std::condition_variable wake;
    Jobs jobs;  // equal times keep their insertion order
    bool stopping = false;

    void Run() {
        pthread_setname_np(pthread_self(), name.substr(0, 15).c_str());
        std::unique_lock lock(mutex);
        while (!stopping) {
            if (jobs.empty()) {
                wake.wait(lock);
                continue;
            }
            auto due = jobs.begin()->first;
            if (Clock::now() < due) {
                wake.wait_until(lock, due);
                continue;
            }
            {
                auto job = std::move(jobs.begin()->second);
                jobs.erase(jobs.begin());
                lock.unlock();
                try {
                    job();
                } catch (const std::exception& e) {
                    Debug::LogException(name + ": a job threw: " + e.what());
                }
            }  // the job's captures go before the lock is taken again: they may post
            lock.lock();
        }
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
    // Notified under the lock: once it is released the job may run and let go of this object.
    std::lock_guard lock(queue_->mutex);
    if (queue_->stopping) return;
    queue_->jobs.emplace(Queue::Clock::now() + delay, std::move(job));
    queue_->wake.notify_all();
}

void JavaThread::Stop() {
    Queue::Jobs dropped;
    {
        std::lock_guard lock(queue_->mutex);
        queue_->stopping = true;
        dropped.swap(queue_->jobs);
    }
    queue_->wake.notify_all();
    dropped.clear();  // outside the lock: a job's captures may post while they go
    if (!thread_.joinable()) return;
    if (IsCurrent())
        thread_.detach();
    else
        thread_.join();
}

}  // namespace ff::android
