#pragma once

#include <QObject>

#include <functional>

// Every window handler runs through this, so no exception ever travels through Qt's signal or event code: what a
// handler throws ends up in the error box.
void runGuarded(const std::function<void()> &handler) noexcept;

// Connects a signal to a parameterless handler member, run through the guard.
template <typename Sender, typename Signal, typename Receiver>
QMetaObject::Connection connectGuarded(Sender *sender, Signal signal, Receiver *receiver, void (Receiver::*handler)()) {
    return QObject::connect(sender, signal, receiver,
                            [receiver, handler] { runGuarded([&] { (receiver->*handler)(); }); });
}
