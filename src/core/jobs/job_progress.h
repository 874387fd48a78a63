#pragma once

#include <QtGlobal>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>

// A question a file job's work may have to ask its owner before it goes on.
enum class JobQuestion {
    // The target can be written but not replaced: writing it in place changes it before the file is complete.
    WriteInPlace,
};

// What the thread doing a file job's work shares with the thread watching it: how far the work is (units of the job's
// own, rows for example), a request to stop, and the answer to a question. The work reports and looks for a stop
// request at steps of a bounded size, so a stop waits for at most one step.
class JobProgress {
public:
    qint64 done() const { return m_done.load(std::memory_order_relaxed); }
    // What done() counts up to; 0 while it is not known. Work that can only estimate it sets it as it goes.
    qint64 total() const { return m_total.load(std::memory_order_relaxed); }
    void setTotal(qint64 total) { m_total.store(total, std::memory_order_relaxed); }
    // The work's reports: `done` units are finished, and the step is over. A test may hold the work at its steps.
    void setDone(qint64 done) {
        m_done.store(done, std::memory_order_relaxed);
        if (m_stepHook)
            m_stepHook();
    }

    void cancel() {
        m_cancelled.store(true, std::memory_order_relaxed);
        const std::lock_guard lock(m_mutex);
        m_answered.notify_all();
    }
    bool cancelled() const { return m_cancelled.load(std::memory_order_relaxed); }

    // Asks the owner and waits for its answer; a stop requested meanwhile answers no. Without an owner to ask (the work
    // run on its own), the answer is yes.
    bool ask(JobQuestion question) {
        if (!m_asker)
            return true;
        {
            const std::lock_guard lock(m_mutex);
            m_answer = Answer::Pending;
        }
        m_asker(question);
        std::unique_lock lock(m_mutex);
        m_answered.wait(lock, [this] { return m_answer != Answer::Pending || cancelled(); });
        return m_answer == Answer::Yes && !cancelled();
    }
    void answer(bool yes) {
        const std::lock_guard lock(m_mutex);
        m_answer = yes ? Answer::Yes : Answer::No;
        m_answered.notify_all();
    }

    // Set before the work starts: who is asked, from the work's thread, and what runs at each step. The asker may
    // answer() at once, before it returns.
    void setAsker(std::function<void(JobQuestion)> asker) { m_asker = std::move(asker); }
    void setStepHook(std::function<void()> hook) { m_stepHook = std::move(hook); }

private:
    enum class Answer { Pending, Yes, No };

    std::atomic<qint64> m_done{0};
    std::atomic<qint64> m_total{0};
    std::atomic<bool> m_cancelled{false};
    std::function<void(JobQuestion)> m_asker;
    std::function<void()> m_stepHook;
    std::mutex m_mutex;
    std::condition_variable m_answered;
    Answer m_answer = Answer::Pending;
};
