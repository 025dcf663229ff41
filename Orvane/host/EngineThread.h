// The one thread that owns every control of orvane-host and runs the calls
// to them: the engine behind the controls is single-threaded.  Between
// calls it runs its idle task whenever the interval has passed on the
// injectable clock.
//
// The calls of one conversation run in the order they arrive; the
// conversations share the thread by the time their calls take.  Each queue
// keeps the engine time its calls have used, and the thread always runs
// the call of the queue that has used least, so that a conversation whose
// calls are long (or many at once) takes its share and no more: a short
// call (a blank question, a reply already made) waits at most for the call
// under way and a few short ones.  A queue that falls idle keeps its
// account; one that comes back after a pause starts no further back than a
// little before the others, so that a pause earns no bank of time.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <type_traits>

namespace quibo::orvane {

class EngineThread {
public:
    // What a queue that comes back may be behind the least-used waiting
    // queue, in engine microseconds.
    static constexpr std::int64_t RETURN_CREDIT_MICROS = 2000;

    EngineThread(std::function<void()> idleTask, int idleIntervalMillis);
    // Runs the jobs already queued, then stops.
    ~EngineThread();
    EngineThread(const EngineThread&) = delete;
    EngineThread& operator=(const EngineThread&) = delete;

    // Runs `job` on the engine thread after the jobs of `queue` queued
    // before it, and waits for its result.  A job is one call of a control,
    // which answers within its own time-out.
    template <typename Job>
    std::invoke_result_t<Job> run(Job job, const std::string& queue = {})
    {
        std::packaged_task<std::invoke_result_t<Job>()> task(std::move(job));
        auto result = task.get_future();
        post([&task] { task(); }, queue);
        return result.get();
    }
    // Queues `job` behind the jobs of `queue` and returns at once.
    void post(std::function<void()> job, const std::string& queue = {});
    // Forgets the account of a queue that will not come back (a released
    // control); its waiting jobs still run.
    void forget(const std::string& queue);

private:
    struct Queue {
        std::deque<std::function<void()>> jobs;
        std::int64_t usedMicros = 0;
        bool forgotten = false;
    };
    void loop();
    // The queue whose job runs next (the least used of those with jobs);
    // end() when none waits.  Under the lock.
    std::map<std::string, Queue>::iterator nextQueue();

    std::function<void()> m_idleTask;
    int m_idleIntervalMillis;
    std::mutex m_mutex;
    std::map<std::string, Queue> m_queues;
    // The account of the least-used queue at the last pick: never goes back.
    std::int64_t m_virtualNow = 0;
    bool m_stopping = false;
    int m_wakeUp;  // an eventfd: a job arrived or the thread is to stop
    std::thread m_thread;
};

}  // namespace quibo::orvane
