// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace bzip2 {

// A fixed set of threads that run submitted jobs in submission order. Destroying
// the pool drops the jobs that have not started and waits for the running ones.
class WorkerPool {
public:
    // `threads` 0 means one per hardware thread.
    explicit WorkerPool(unsigned threads);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    void Submit(std::function<void()> job);
    unsigned Size() const { return static_cast<unsigned>(m_threads.size()); }

    static unsigned DefaultThreads();

private:
    void Run();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_queue;
    bool m_stopping = false;
    std::vector<std::thread> m_threads;
};

} // namespace bzip2
