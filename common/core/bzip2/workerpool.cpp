// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/bzip2/workerpool.h"

namespace bzip2 {

unsigned WorkerPool::DefaultThreads() {
    unsigned n = std::thread::hardware_concurrency();
    // hardware_concurrency may report 0 when the count is unknown, so at least one thread is
    // started and submitted jobs still run.
    return n == 0 ? 1 : n;
}

WorkerPool::WorkerPool(unsigned threads) {
    if (threads == 0) {
        threads = DefaultThreads();
    }
    m_threads.reserve(threads);
    for (unsigned i = 0; i < threads; ++i) {
        m_threads.emplace_back([this] { Run(); });
    }
}

WorkerPool::~WorkerPool() {
    // Jobs not yet started are moved out under the lock and destroyed only when the destructor
    // returns, after every thread has joined, so their captured state is not released while the
    // mutex is held.
    std::deque<std::function<void()>> dropped;
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
        dropped.swap(m_queue);
    }
    m_wake.notify_all();
    for (std::thread& t : m_threads) {
        t.join();
    }
}

void WorkerPool::Submit(std::function<void()> job) {
    {
        std::lock_guard lock(m_mutex);
        m_queue.push_back(std::move(job));
    }
    m_wake.notify_one();
}

void WorkerPool::Run() {
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
            // Stopping wins over queued work. A running job is never interrupted, because the flag
            // is only checked between jobs.
            if (m_stopping) {
                return;
            }
            job = std::move(m_queue.front());
            m_queue.pop_front();
        }
        // The job runs without the lock, so other workers can take further jobs meanwhile.
        job();
    }
}

} // namespace bzip2
