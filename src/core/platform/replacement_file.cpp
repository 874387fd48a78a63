#include "replacement_file.h"

#include "export_error.h"
#include "folder_names.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>

namespace {

const QLatin1String temporaryPrefix(".export-");
const QLatin1String temporarySuffix(".tmp");
constexpr qsizetype temporaryDigits = 8;

QString temporaryPathBeside(const QString &target) {
    // Same folder as the target, so that putting it in the target's place is a rename and never a copy.
    return QFileInfo(target).absolutePath() + QLatin1Char('/') + temporaryPrefix +
           QStringLiteral("%1").arg(QRandomGenerator::global()->generate(), temporaryDigits, 16, QLatin1Char('0')) +
           temporarySuffix;
}

} // namespace

bool ReplacementFile::isTemporaryName(const QString &name) {
    if (name.size() != temporaryPrefix.size() + temporaryDigits + temporarySuffix.size() ||
        !name.startsWith(temporaryPrefix) || !name.endsWith(temporarySuffix))
        return false;
    const QStringView digits = QStringView(name).sliced(temporaryPrefix.size(), temporaryDigits);
    return std::all_of(digits.begin(), digits.end(), [](QChar c) {
        return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f'));
    });
}

ReplacementFile::~ReplacementFile() {
    closeHandle();
    if (!m_temporary.isEmpty())
        removeFile(m_temporary);
}

int ReplacementFile::open(const QString &target, const std::function<bool()> &mayWriteInPlace) {
    if (const int error = checkTarget(target))
        return error;
    if (!m_inPlace) {
        removeAbandonedTemporaries();
        for (;;) {
            const int error = createTemporary(temporaryPathBeside(m_target));
            if (error == WindowsError::AccessDenied && m_replacing) {
                // The folder refuses new files while the file itself may be written (a shared folder where users may
                // change the files but not add any, for one). No temporary file can be made, so the only way to save
                // there at all is to write the file in place, at the price that a failure part way leaves it cut short
                // instead of as it was.
                m_inPlace = true;
                break;
            }
            // A name another save took meanwhile is tried again with another.
            if (error != WindowsError::FileExists && error != WindowsError::AlreadyExists)
                return error;
        }
    }
    if (!mayWriteInPlace())
        return declined;
    const int error = openInPlace();
    m_targetOpened = error == 0;
    return error;
}

void ReplacementFile::removeAbandonedTemporaries() const {
    const QDir folder = QFileInfo(m_target).absoluteDir();
    const QStringList names = folderNames(folder.path(), QDir::Files | QDir::Hidden | QDir::System, temporarySuffix);
    for (const QString &name : names) {
        if (isTemporaryName(name))
            removeIfAbandoned(folder.filePath(name));
    }
}

int ReplacementFile::replaceTarget() {
    if (m_inPlace)
        return 0;
    if (const int error = renameOverTarget())
        return error;
    m_temporary.clear();
    return 0;
}
