#include "recovery_folder.h"

#include "folder_names.h"
#include "recovery_lock.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSet>
#include <QStandardPaths>

namespace {

const QLatin1String suffix(".recovery");
const QLatin1String damagedSuffix(".damaged");
const QLatin1String lockSuffix(".recovery.lock");

} // namespace

QString recoveryFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + QLatin1String("/recovery");
}

QString newRecoveryPath(const QString &folder, const QString &prefix) {
    // The time first, so that names sort in the order the recordings began.
    return folder + QLatin1Char('/') + prefix +
           QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz")) % QLatin1Char('-') %
               QString::number(QCoreApplication::applicationPid()) % QLatin1Char('-') %
               QString::number(QRandomGenerator::global()->generate(), 16) % suffix;
}

bool removeRecoveryFile(const QString &path) {
    return QFile::remove(path) || !QFile::exists(path);
}

QString keepAsDamaged(const QString &path) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString damaged =
            path + (attempt == 0 ? QString() : QLatin1Char('-') + QString::number(attempt)) + damagedSuffix;
        if (!QFile::exists(damaged))
            return QFile::rename(path, damaged) ? damaged : QString();
    }
    return {};
}

QStringList recoveryFiles(const QString &folder, const QString &prefix) {
    QStringList paths;
    // Every kind of entry: what is not a file is named to the user rather than passed over in silence.
    QStringList names = folderNames(folder, QDir::AllEntries | QDir::System | QDir::Hidden, suffix);
    names.sort();
    for (const QString &name : std::as_const(names)) {
        if (name.startsWith(prefix))
            paths.append(folder + QLatin1Char('/') + name);
    }
    return paths;
}

void removeOrphanLocks(const QString &folder) {
    QSet<QString> locksInUse;
    for (const QString &path : recoveryFiles(folder))
        locksInUse.insert(RecoveryLock::pathFor(path));
    const QStringList names = folderNames(folder, QDir::Files | QDir::System | QDir::Hidden, lockSuffix);
    for (const QString &name : names) {
        const QString lockPath = folder + QLatin1Char('/') + name;
        if (locksInUse.contains(lockPath))
            continue;
        // Taking the lock makes sure no running program holds it; letting go removes it.
        RecoveryLock::take(lockPath.chopped(QLatin1String(".lock").size()));
    }
}
