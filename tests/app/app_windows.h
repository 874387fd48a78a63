#pragma once

#include "recording_session.h"
#include "recovery_folder.h"
#include "recovery_format.h"
#include "tform1.h"
#include "tform2.h"
#include "tform3.h"

#include <QDir>
#include <QStandardPaths>

// Recovery files of tests go to Qt's test folder for this test program, emptied before each set of windows, so that
// no test finds what another left behind and nothing lands among the user's own.
struct TestRecoveryFolder {
    TestRecoveryFolder() {
        QStandardPaths::setTestModeEnabled(true);
        QDir(recoveryFolder()).removeRecursively();
    }
};

// The one recovery file in the test's folder, read as the program reads it; not Read when there is none, or several.
inline RecoveredRecording readOnlyRecoveryFile() {
    const QStringList files = recoveryFiles(recoveryFolder());
    QString error;
    return files.size() == 1 ? readRecoveryFile(files.front(), error) : RecoveredRecording{};
}

// The program's three windows, created in start-up order and reachable through their globals like in the program.
struct AppWindows : TestRecoveryFolder {
    explicit AppWindows(qint32 storeCapacity = SampleBlock::storeCapacity) : form1(nullptr, storeCapacity) {
        Form1 = &form1;
        Form2 = &form2;
        Form3 = &form3;
        connectWindows(form1, form2);
    }
    ~AppWindows() {
        Form1 = nullptr;
        Form2 = nullptr;
        Form3 = nullptr;
    }
    AppWindows(const AppWindows &) = delete;
    AppWindows &operator=(const AppWindows &) = delete;

    TForm1 form1;
    TForm2 form2;
    TForm3 form3;

    template <typename T> T *in1(const char *name) const { return form1.findChild<T *>(QLatin1String(name)); }
    // The recording engine's polling timer runs.
    bool recording() { return form1.session().isRecording(); }
};

