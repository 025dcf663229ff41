#include "Orvane/host/EngineThread.h"

#include "platform/Clock.h"

#include <ctime>
#include <poll.h>
#include <stdexcept>
#include <sys/eventfd.h>
#include <unistd.h>

namespace quibo::orvane {
namespace {

// <chrono> cannot be read under the engine's execution character set.
std::int64_t steadyMicros()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

}  // namespace

EngineThread::EngineThread(std::function<void()> idleTask, int idleIntervalMillis)
    : m_idleTask(std::move(idleTask)), m_idleIntervalMillis(idleIntervalMillis), m_wakeUp(eventfd(0, EFD_CLOEXEC))
{
    if (m_wakeUp < 0) {
        throw std::runtime_error("no eventfd for the engine thread");
    }
    m_thread = std::thread([this] { loop(); });
}

EngineThread::~EngineThread()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = write(m_wakeUp, &one, sizeof one);
    m_thread.join();
    close(m_wakeUp);
}

void EngineThread::post(std::function<void()> job, const std::string& queue)
{
    {
        std::lock_guard lock(m_mutex);
        Queue& q = m_queues[queue];
        if (q.jobs.empty()) {
            // Idle time is no credit: a queue starts its turn no further
            // back than a little before the others.
            q.usedMicros = std::max(q.usedMicros, m_virtualNow - RETURN_CREDIT_MICROS);
        }
        q.forgotten = false;
        q.jobs.push_back(std::move(job));
    }
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = write(m_wakeUp, &one, sizeof one);
}

void EngineThread::forget(const std::string& queue)
{
    std::lock_guard lock(m_mutex);
    const auto found = m_queues.find(queue);
    if (found == m_queues.end()) {
        return;
    }
    if (found->second.jobs.empty()) {
        m_queues.erase(found);
    } else {
        found->second.forgotten = true;
    }
}

std::map<std::string, EngineThread::Queue>::iterator EngineThread::nextQueue()
{
    auto least = m_queues.end();
    for (auto it = m_queues.begin(); it != m_queues.end();) {
        // An idle account at or below the floor says no more than a missing
        // one does; dropping it keeps the table to the queues in use.
        if (it->second.jobs.empty() && it->second.usedMicros <= m_virtualNow - RETURN_CREDIT_MICROS) {
            it = m_queues.erase(it);
            continue;
        }
        if (!it->second.jobs.empty() && (least == m_queues.end() || it->second.usedMicros < least->second.usedMicros)) {
            least = it;
        }
        ++it;
    }
    if (least != m_queues.end()) {
        m_virtualNow = std::max(m_virtualNow, least->second.usedMicros);
    }
    return least;
}

void EngineThread::loop()
{
    std::int64_t lastIdle = platform::clock().elapsedMillis();
    for (;;) {
        // Before each job, so that a job that lets the interval pass is
        // followed by the idle task, even when more jobs wait.
        const std::int64_t now = platform::clock().elapsedMillis();
        if (now - lastIdle >= m_idleIntervalMillis) {
            m_idleTask();
            lastIdle = now;
        }
        std::function<void()> job;
        std::string queue;
        {
            std::lock_guard lock(m_mutex);
            const auto next = nextQueue();
            if (next != m_queues.end()) {
                job = std::move(next->second.jobs.front());
                next->second.jobs.pop_front();
                queue = next->first;
            } else if (m_stopping) {
                return;
            }
        }
        if (job) {
            // Engine time is what the job costs, whatever the injectable
            // clock says.
            const std::int64_t begun = steadyMicros();
            job();
            const std::int64_t used = steadyMicros() - begun;
            std::lock_guard lock(m_mutex);
            if (const auto found = m_queues.find(queue); found != m_queues.end()) {
                found->second.usedMicros += std::max<std::int64_t>(1, used);
                if (found->second.jobs.empty() && found->second.forgotten) {
                    m_queues.erase(found);
                }
            }
            continue;
        }
        // A job posted since the queue was seen empty has written the
        // eventfd, which ends the wait at once.
        pollfd wakeUp{m_wakeUp, POLLIN, 0};
        if (poll(&wakeUp, 1, static_cast<int>(lastIdle + m_idleIntervalMillis - now)) > 0) {
            std::uint64_t count;
            [[maybe_unused]] const ssize_t read_ = read(m_wakeUp, &count, sizeof count);
        }
    }
}

}  // namespace quibo::orvane
