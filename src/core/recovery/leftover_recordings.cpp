#include "leftover_recordings.h"

#include "recovery_folder.h"

#include <QFileInfo>

QStringList LeftoverRecordings::scan(const QString &folder) {
    removeOrphanLocks(folder);
    return recoveryFiles(folder);
}

LeftoverRecordings::Found LeftoverRecordings::read(const QString &path) {
    Found found;
    found.path = path;
    RecoveryLock::Attempt lock = RecoveryLock::take(path);
    if (!lock.lock) {
        found.heldElsewhere = lock.heldElsewhere;
        found.unreadable = QStringLiteral("its lock cannot be taken (%1)").arg(lock.error);
        return found;
    }
    found.lock = std::move(lock.lock);
    found.recording = readRecoveryFile(path, found.unreadable);
    return found;
}

LeftoverRecordings::Fate LeftoverRecordings::fateOnceRead(const Found &found) {
    // A running program writes it, or another one that started just now offers it.
    if (found.heldElsewhere)
        return Fate::PassOver;
    const RecoveredRecording &recording = found.recording;
    if (!found.unreadable.isEmpty() || recording.status == RecoveredRecording::Status::UnknownVersion)
        return Fate::Name;
    if (recording.sampleCount() > 0)
        return Fate::Offer;
    // A run that ended before its first sample was written whole leaves a header and nothing else.
    if (recording.status == RecoveredRecording::Status::Read && recording.damagedBytes == 0 && !recording.headerDamaged)
        return Fate::Remove;
    return Fate::RenameUnreadable;
}

LeftoverRecordings::Fate LeftoverRecordings::fateOnceSafe(const Found &found) {
    // What could not be read may still matter to someone who knows how to look.
    return found.recording.damaged() ? Fate::RenameDamaged : Fate::Remove;
}

void LeftoverRecordings::carryOut(Fate fate, const Found &found) {
    switch (fate) {
    case Fate::PassOver:
    case Fate::Offer:
        return;
    case Fate::Remove:
        removeRecoveryFile(found.path);
        return;
    case Fate::Name:
        name(found.path, found.unreadable.isEmpty() ? QStringLiteral("it was written by another version of the program")
                                                    : found.unreadable);
        return;
    case Fate::RenameUnreadable: {
        const QString kept = keepAsDamaged(found.path);
        name(found.path, kept.isEmpty() ? QStringLiteral("nothing in it could be read")
                                        : QStringLiteral("nothing in it could be read; it was renamed to %1, which is "
                                                         "not offered again")
                                              .arg(QFileInfo(kept).fileName()));
        return;
    }
    case Fate::RenameDamaged: {
        // A file that could not be renamed stays as it is, to be offered again.
        const QString kept = keepAsDamaged(found.path);
        if (!kept.isEmpty())
            name(found.path, QStringLiteral("it was damaged; it was renamed to %1, which is not offered again")
                                 .arg(QFileInfo(kept).fileName()));
        return;
    }
    }
}

void LeftoverRecordings::name(const QString &path, const QString &reason) {
    m_named.append(QFileInfo(path).fileName() + QLatin1String(": ") + reason + QLatin1Char('.'));
}
