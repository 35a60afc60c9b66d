// SPDX-License-Identifier: MIT

#include "qt/piece_workers_p.h"

#include <algorithm>

namespace textdes {

// Runs jobs on a fixed set of threads; they may finish in any order but are waited for as started.
// start() queues a job with an unset flag, and work() runs it and sets that flag. waitOldest()
// blocks on the front flag, then drops it.
PieceWorkers::PieceWorkers(int threads)
{
    m_threads.reserve(static_cast<std::size_t>(threads));
    for (int i = 0; i < threads; ++i)
        m_threads.emplace_back([this] { work(); });
}

PieceWorkers::~PieceWorkers()
{
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_finished.wait(lock, [this] {
            return m_jobs.empty() && std::find(m_done.begin(), m_done.end(), false) == m_done.end();
        });
        m_ending = true;
    }
    m_queued.notify_all();
    for (std::thread& thread : m_threads)
        thread.join();
}

void PieceWorkers::start(std::function<void()> job)
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_jobs.push_back(std::move(job));
        m_done.push_back(false);
    }
    m_queued.notify_one();
}

void PieceWorkers::waitOldest()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // Needs a job started and not yet waited for: front() of an empty deque is undefined.
    m_finished.wait(lock, [this] { return m_done.front(); });
    m_done.pop_front();
    ++m_oldest;
}

void PieceWorkers::work()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_queued.wait(lock, [this] { return m_ending || !m_jobs.empty(); });
        if (m_jobs.empty())
            return;
        const std::function<void()> job = std::move(m_jobs.front());
        m_jobs.pop_front();
        // Counted under the lock that covers the pop, so numbers follow the starting order.
        const std::uint64_t number = m_nextToRun++;
        lock.unlock();
        job();
        lock.lock();
        // Dropped flags shift the index: with m_oldest at 3, job 5 is m_done[2].
        m_done[static_cast<std::size_t>(number - m_oldest)] = true;
        m_finished.notify_all();
    }
}

} // namespace textdes
