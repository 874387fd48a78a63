#pragma once

#include "export_file.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

// Holds every save at the end of its first block until opened, so a test can look at a save part way without
// guessing how long one takes. Create it while no save runs. Its hook stays installed after it is gone, open and
// passing every block through, because the thread it would be taken from may still be running it.
class SaveGate {
public:
    SaveGate() : m_state(std::make_shared<State>()) {
        setExportBlockHookForTesting([state = m_state] {
            state->reached = true;
            std::unique_lock lock(state->mutex);
            state->opened.wait(lock, [&] { return state->open; });
        });
    }
    ~SaveGate() { open(); }
    SaveGate(const SaveGate &) = delete;
    SaveGate &operator=(const SaveGate &) = delete;

    // True once a save waits at the gate (or passed it).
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
