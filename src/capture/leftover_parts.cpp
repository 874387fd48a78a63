/*
 * Turns the recovery files left in a folder into measurement files. completeLeftParts() scans the
 * folder, reads each file and asks for its fate; the ones on offer go through writePart(), which
 * writes under a hidden name and then renames to a free one. A recovery file's final fate is
 * carried out only after its measurement file has its name, so a failure on the way leaves the
 * samples where they were.
 */
#include "leftover_parts.h"

#include "capture_options.h"
#include "console_status.h"
#include "exclusive_rename.h"
#include "export_file.h"
#include "figure_text.h"
#include "leftover_recordings.h"
#include "part_name.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

namespace {

// The default pattern's name for a part that began at `beganAtMs`, with "recovered" in place of its number.
QString recoveredName(const QString &folder, qint64 beganAtMs) {
    // partName() returns an absolute path based on the current folder, so only its file name is
    // kept and put into `folder`. The 0 passed as number stays unseen once the number's field is
    // replaced. A beginning of 0 or less means no known time, and the present one stands in.
    QString pattern = defaultPartPattern();
    pattern.replace(QStringLiteral("part%n"), QStringLiteral("recovered"));
    const QDateTime began = beganAtMs > 0 ? QDateTime::fromMSecsSinceEpoch(beganAtMs) : QDateTime::currentDateTime();
    return QDir(folder).filePath(QFileInfo(partName(pattern, began, 0)).fileName());
}

// Writes the part under a hidden name, then gives it the first free name; empty with `error` set on a failure.
QString writePart(const QString &folder, const RecoveredRecording &part, QString &error) {
    // In the same folder as the final name, so the last step is a plain rename. The random number
    // is padded to 16 hex digits: 255 gives 00000000000000ff.
    const QString hidden =
        QDir(folder).filePath(QStringLiteral(".distance-capture-%1.writing")
                                  .arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0')));
    // The part ended when its last samples were written.
    const ClockTime end = part.lastWrittenAtMs > 0
                              ? ClockTime::fromTime(QDateTime::fromMSecsSinceEpoch(part.lastWrittenAtMs).time())
                              : ClockTime::now();
    const ExportResult written =
        writeMeasurementFile(hidden, part.header.runStart, end, part.times(), part.distances());
    if (!written.ok()) {
        error = written.message;
        return {};
    }
    const QString name = recoveredName(folder, part.header.runStartedAtMs);
    // Suffix 1 stands for the plain name, then come -2, -3 and so on. A name that is taken leads
    // to the next one, while a refusal by the system ends the search.
    for (int suffix = 1; suffix <= 100000; ++suffix) {
        const QString candidate = suffix == 1 ? name : nameWithSuffix(name, suffix);
        const ExclusiveRename renamed = renameExclusively(hidden, candidate);
        if (renamed.outcome == ExclusiveRename::Outcome::Renamed)
            return candidate;
        if (renamed.outcome == ExclusiveRename::Outcome::Failed) {
            error = renamed.error;
            break;
        }
    }
    // Reached when no name could be given: the hidden copy goes, as the recovery file still holds
    // the samples.
    QFile::remove(hidden);
    return {};
}

} // namespace

int completeLeftParts(const QString &folder, const QString &prefix, ConsoleStatus &console) {
    LeftoverRecordings leftovers;
    int completed = 0;
    for (const QString &path : LeftoverRecordings::scan(folder, prefix)) {
        const LeftoverRecordings::Found found = LeftoverRecordings::read(path);
        const LeftoverRecordings::Fate fate = LeftoverRecordings::fateOnceRead(found);
        // Nothing is written for these; their fate is settled from the reading alone.
        if (fate != LeftoverRecordings::Fate::Offer) {
            leftovers.carryOut(fate, found);
            continue;
        }
        const QString shown = QDir::toNativeSeparators(path);
        QString error;
        const QString written = writePart(folder, found.recording, error);
        if (written.isEmpty()) {
            // The recovery file stays, to be completed by a later --recover.
            console.error(QStringLiteral("the left part %1 could not be completed: %2").arg(shown, error));
            continue;
        }
        ++completed;
        console.event(QStringLiteral("left part completed: %1 (%2 rows) from %3")
                          .arg(QDir::toNativeSeparators(written), groupedNumber(found.recording.sampleCount()), shown));
        // Has to follow writePart(): carried out earlier, it could let go of the samples' only
        // copy.
        leftovers.carryOut(LeftoverRecordings::fateOnceSafe(found), found);
    }
    // Told after the loop, when each file's fate has been carried out.
    for (const QString &named : leftovers.named())
        console.error(
            QStringLiteral("a left part in %1 was not completed: %2").arg(QDir::toNativeSeparators(folder), named));
    return completed;
}
