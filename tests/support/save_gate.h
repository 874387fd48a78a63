#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

// Holds the file jobs it is given to at the end of their first step until opened, so a test can look at a save part
// way without guessing how long one takes. Its hook may outlive it, open and passing every step through, because the
// thread that runs it may still be running.
class SaveGate {
public:
    SaveGate() : m_state(std::make_shared<State>()) {}
    ~SaveGate() { open(); }
    SaveGate(const SaveGate &) = delete;
    SaveGate &operator=(const SaveGate &) = delete;

    // For a job's (or a window's) step hook.
    std::function<void()> hook() const {
        return [state = m_state] {
            state->reached = true;
            std::unique_lock lock(state->mutex);
            state->opened.wait(lock, [&] { return state->open; });
        };
    }
    // True once a job waits at the gate (or passed it).
    bool reached() const { return m_state->reached; }
    void open() {
        {
            std::lock_guard lock(m_state->mutex);
            m_state->open = true;
        }
        m_state->opened.notify_all();
    }

private:
    struct State {
        std::atomic<bool> reached{false};
        std::mutex mutex;
        std::condition_variable opened;
        bool open = false;
    };
    std::shared_ptr<State> m_state;
};
