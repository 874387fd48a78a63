#pragma once

#include <QString>

#include <exception>

// A command that cannot do its job throws this; the windows' handler guard shows its message in the error box.
class CommandError : public std::exception {
public:
    explicit CommandError(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}
    const QString &message() const noexcept { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

// Ends a command quietly: the guard drops it without a message.
class SilentAbort : public std::exception {
public:
    const char *what() const noexcept override { return "silent abort"; }
};
