#pragma once

#include <QFile>
#include <QString>
#include <QtGlobal>

#include <sys/stat.h>
#include <unistd.h>

// Permission bits do not bind root, so a run as root does the protected part as an unprivileged user, in a folder
// handed over to that user; other users need no change.
class UnprivilegedUser {
public:
    explicit UnprivilegedUser(const QString &folder) {
        if (geteuid() != 0) {
            m_active = true;
            return;
        }
        constexpr uid_t nobody = 65534;
        m_groupDropped = chown(QFile::encodeName(folder).constData(), nobody, nobody) == 0 && setegid(nobody) == 0;
        m_userDropped = m_groupDropped && seteuid(nobody) == 0;
        m_active = m_userDropped;
    }
    ~UnprivilegedUser() {
        if ((m_userDropped && seteuid(0) != 0) || (m_groupDropped && setegid(0) != 0))
            qFatal("cannot return to the root user");
    }
    Q_DISABLE_COPY_MOVE(UnprivilegedUser)

    bool active() const { return m_active; }

private:
    bool m_active = false;
    bool m_groupDropped = false;
    bool m_userDropped = false;
};
