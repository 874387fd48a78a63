/*
 * Works out where the lock of a recovery file lies and ties its handle to an object: take has
 * takeFile open and lock the file, and the destructor passes the handle to release.
 */
#include "recovery_lock.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFileInfo>
#include <QSysInfo>

namespace {

// The longest name most file systems take, in bytes of its UTF-8 form (Windows counts UTF-16 units, never more).
constexpr qsizetype maxNameBytes = 255;
const QLatin1String lockSuffix(".lock");

} // namespace

RecoveryLock::Attempt RecoveryLock::take(const QString &recoveryPath) {
    Attempt attempt;
    const QString path = pathFor(recoveryPath);
    const qintptr handle = takeFile(path, attempt);
    if (handle != -1)
        attempt.lock.reset(new RecoveryLock(path, handle));
    return attempt;
}

// A name of 250 bytes still takes the suffix (250 + 5 = 255). From 251 on, a hash of the name
// alone is used, so that each program asking about the same file arrives at the same lock.
QString RecoveryLock::pathFor(const QString &recoveryPath) {
    const QFileInfo file(recoveryPath);
    if (file.fileName().toUtf8().size() + lockSuffix.size() <= maxNameBytes)
        return recoveryPath + lockSuffix;
    const QByteArray digest =
        QCryptographicHash::hash(file.fileName().toUtf8(), QCryptographicHash::Sha256).toHex().left(32);
    return file.path() + QLatin1Char('/') + QLatin1String(digest) + QLatin1String(".long-name") + lockSuffix;
}

QByteArray RecoveryLock::ownerText() {
    return QByteArray::number(QCoreApplication::applicationPid()) + '\n' +
           QCoreApplication::applicationName().toUtf8() + '\n' + QSysInfo::machineHostName().toUtf8() + '\n';
}

RecoveryLock::~RecoveryLock() {
    release(m_path, m_handle);
}
