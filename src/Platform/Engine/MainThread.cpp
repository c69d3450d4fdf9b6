#include "Platform/Engine/MainThread.h"

#include <exception>
#include <mutex>
#include <string>
#include <vector>

#include "Platform/Engine/Debug.h"

namespace ff {
namespace {

struct Queue {
    std::mutex mutex;
    std::vector<MainThread::Job> pending;
    std::vector<MainThread::Job> running;  // reused between pumps: no allocation in steady state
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
    {
        std::lock_guard lock(q.mutex);
        if (q.pending.empty()) return 0;
        q.running.swap(q.pending);
    }
    int ran = 0;
    for (auto& job : q.running) {
        try {
            if (job) job();
        } catch (const std::exception& e) {
            Debug::LogException(std::string("main-thread job threw: ") + e.what());
        } catch (...) {
            Debug::LogException("main-thread job threw a non-standard exception");
        }
        ++ran;
    }
    q.running.clear();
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
