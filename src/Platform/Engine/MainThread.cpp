#include "Platform/Engine/MainThread.h"

#include <exception>
#include <mutex>
#include <string>
#include <vector>

#include "Platform/Engine/Debug.h"
#include "Platform/Engine/StackTrace.h"

namespace ff {
namespace {

struct Queue {
    std::mutex mutex;
    std::vector<MainThread::Job> pending;
    std::vector<MainThread::Job> running;  // reused between pumps: no allocation in steady state
    // Main thread only: the batch being run, and the next job of it.
    size_t next = 0;
    bool pumping = false;
    std::thread::id mainId = std::this_thread::get_id();
};

Queue& TheQueue() {
    static Queue* queue = new Queue();  // outlives worker threads that post during exit
    return *queue;
}

}  // namespace

void MainThread::Post(Job job) {
    Queue& q = TheQueue();
    std::lock_guard lock(q.mutex);
    q.pending.push_back(std::move(job));
}

int MainThread::Pump() {
    Queue& q = TheQueue();
    // A job that pumps again goes on with the batch that runs: every job runs once, in order.
    const bool outermost = !q.pumping;
    if (outermost) {
        std::lock_guard lock(q.mutex);
        if (q.pending.empty()) return 0;
        q.running.swap(q.pending);
        q.next = 0;
        q.pumping = true;
    }
    int ran = 0;
    // Posts go to `pending`, so `running` does not move while its jobs run.
    while (q.next < q.running.size()) {
        MainThread::Job& job = q.running[q.next++];
        if (job) internal::CallGuarded("A main-thread job", job);
        ++ran;
    }
    if (outermost) {
        ran = static_cast<int>(q.running.size());  // nested pumps ran some of them
        q.running.clear();
        q.pumping = false;
    }
    return ran;
}

size_t MainThread::PendingCount() {
    Queue& q = TheQueue();
    std::lock_guard lock(q.mutex);
    return q.pending.size();
}

bool MainThread::IsMainThread() {
    return std::this_thread::get_id() == Id();
}

void MainThread::BindToCurrentThread() {
    Queue& q = TheQueue();
    std::lock_guard lock(q.mutex);
    q.mainId = std::this_thread::get_id();
}

std::thread::id MainThread::Id() {
    Queue& q = TheQueue();
    std::lock_guard lock(q.mutex);
    return q.mainId;
}

}  // namespace ff
