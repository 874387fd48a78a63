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
    for (;;) {
        const int error = createTemporary(temporaryPathBeside(m_target));
        if (error != WindowsError::FileExists && error != WindowsError::AlreadyExists)
            return error;
    }
}

int ReplacementFile::replaceTarget() {
    if (const int error = renameOverTarget())
        return error;
    m_temporary.clear();
    return 0;
}
