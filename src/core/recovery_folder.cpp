#include "recovery_folder.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QStandardPaths>

namespace {

const QLatin1String suffix(".recovery");

} // namespace

QString recoveryFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + QLatin1String("/recovery");
}

QString newRecoveryPath(const QString &folder) {
    // The time first, so that names sort in the order the recordings began.
    return folder + QLatin1Char('/') +
           QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz")) % QLatin1Char('-') %
               QString::number(QCoreApplication::applicationPid()) % QLatin1Char('-') %
               QString::number(QRandomGenerator::global()->generate(), 16) % suffix;
}

std::unique_ptr<QLockFile> lockRecoveryFile(const QString &path) {
    auto lock = std::make_unique<QLockFile>(path + QLatin1String(".lock"));
    // A recording may run for days: its lock must never count as stale while its program runs. A lock whose program
    // has ended is still taken over, by the process id it holds.
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0))
        return nullptr;
    return lock;
}

bool removeRecoveryFile(const QString &path) {
    return QFile::remove(path) || !QFile::exists(path);
}

std::vector<LeftRecording> leftRecordings(const QString &folder) {
    std::vector<LeftRecording> left;
    const QStringList names = QDir(folder).entryList({QLatin1Char('*') + suffix}, QDir::Files, QDir::Name);
    for (const QString &name : names) {
        const QString path = folder + QLatin1Char('/') + name;
        if (auto lock = lockRecoveryFile(path))
            left.push_back({path, std::move(lock)});
    }
    return left;
}
