#pragma once

#include <QObject>
#include <QTest>
#include <QTimer>

// Lets a timer of the given period fire `turns` times. A check that something does NOT happen watches this many turns
// of the event loop, so a busy machine watches as closely as an idle one, where a fixed wait would watch less.
[[nodiscard]] inline bool passTimerTurns(int periodMs, int turns) {
    int passed = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&passed] { ++passed; });
    timer.start(periodMs);
    return QTest::qWaitFor([&] { return passed >= turns; }, 60000);
}
