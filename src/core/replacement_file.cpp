#include "replacement_file.h"

#include "export_error.h"

#include <QFileInfo>
#include <QRandomGenerator>

namespace {

QString temporaryPathBeside(const QString &target) {
    // Same folder as the target, so that putting it in the target's place is a rename and never a copy.
    return QFileInfo(target).absolutePath() + QLatin1Char('/') +
           QStringLiteral(".export-%1.tmp").arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
}

} // namespace

ReplacementFile::~ReplacementFile() {
    closeHandle();
    if (!m_temporary.isEmpty())
        removeFile(m_temporary);
}

int ReplacementFile::open(const QString &target) {
    if (const int error = checkTarget(target))
        return error;
    if (m_inPlace)
        return openInPlace();
    for (;;) {
        const int error = createTemporary(temporaryPathBeside(m_target));
        if (error == WindowsError::AccessDenied && m_replacing) {
            // The folder refuses new files while the file itself may be written (a shared folder where users may
            // change the files but not add any, for one). No temporary file can be made, so the file is written in
            // place: the only way to save there at all, at the price that a failure part way leaves it cut short
            // instead of as it was.
            m_inPlace = true;
            return openInPlace();
        }
        if (error != WindowsError::FileExists && error != WindowsError::AlreadyExists)
            return error;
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
