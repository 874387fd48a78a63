#pragma once

#include <functional>

class QSerialPort;

// Received bytes that a port leaves with the system until it is asked for them are looked after here, on the port's
// own thread: whenever the system holds some, the port is let to fetch them and `fetch` runs, which takes what the port
// holds and says whether it took all of it. Nothing is done where the port's notifier fetches every byte as it
// arrives.
void fetchHeldBytes(QSerialPort &port, std::function<bool()> fetch);
