// SPDX-License-Identifier: MIT

#pragma once

// A few threads of their own that run jobs, waited for in the order they
// were started: the pieces of a file decryption, deciphered apart and
// written in order.

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace textdes {

class PieceWorkers {
public:
    // Starts `threads` threads, 1 or more.
    explicit PieceWorkers(int threads);
    // Waits for every job started, then for the threads to end: none is
    // left running once the workers are gone.
    ~PieceWorkers();
    PieceWorkers(const PieceWorkers&) = delete;
    PieceWorkers& operator=(const PieceWorkers&) = delete;

    void start(std::function<void()> job);
    // Until the oldest job not yet waited for has run.
    void waitOldest();
    // The jobs started and not yet waited for.
    std::size_t waiting() const { return m_done.size(); }

private:
    void work();

    std::mutex m_mutex;
    std::condition_variable m_queued;   // a job to run, or the end
    std::condition_variable m_finished; // a job has run
    std::deque<std::function<void()>> m_jobs;
    std::deque<bool> m_done;       // each job not waited for, in the order started
    std::uint64_t m_oldest = 0;    // the number of m_done's first job
    std::uint64_t m_nextToRun = 0; // the number of m_jobs' first
    bool m_ending = false;
    std::vector<std::thread> m_threads;
};

} // namespace textdes
