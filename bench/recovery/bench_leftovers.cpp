// Many recordings left behind: the start-up offer over 1,000 and 1,100 recovery files, each answered with Cancel.
// Prints the time from the start of the offer to its first question, the time until every file was offered, and the
// file descriptors the process had open before and at most during the offer. Runs offscreen. Prints numbers; never
// fails.
#include "modal_driver.h"
#include "recovery_folder.h"
#include "recovery_format.h"
#include "recovery_offer.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

int openDescriptors() {
    return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size());
}

void leave(int files) {
    QDir(recoveryFolder()).removeRecursively();
    QDir().mkpath(recoveryFolder());
    const std::vector<qint32> times{1000, 1100, 1200}, distances{10, 11, 12};
    const QByteArray bytes =
        encodeRecoveryHeader({{8, 0, 0, 0}, 1'765'955'000'000}) + encodeRecoverySamples(1, times, distances, 0);
    for (int i = 0; i < files; ++i) {
        QFile file(recoveryFolder() +
                   QStringLiteral("/20261201-080000-000-1-%1.recovery").arg(i, 4, 10, QLatin1Char('0')));
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
    }
}

void offer(int files) {
    leave(files);
    QWidget window;
    window.show();
    const int before = openDescriptors();
    int peak = before;
    QTimer sampler;
    QObject::connect(&sampler, &QTimer::timeout, [&] { peak = std::max(peak, openDescriptors()); });
    sampler.start(1);
    QElapsedTimer clock;
    qint64 firstQuestionMs = -1;
    int questions = 0;
    ModalDriver driver([&](QWidget *modal) {
        if (firstQuestionMs < 0)
            firstQuestionMs = clock.elapsed();
        peak = std::max(peak, openDescriptors());
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            ++questions;
            box->button(QMessageBox::Cancel)->click();
        }
        return true;
    });
    LeftRecordingsOffer offer(recoveryFolder(), &window);
    QSignalSpy finished(&offer, &LeftRecordingsOffer::finished);
    clock.start();
    offer.start();
    finished.wait(600000);
    std::printf("leftovers=%d questions=%d first_question_ms=%lld all_offered_s=%.1f descriptors_before=%d "
                "descriptors_peak=%d\n",
                files, questions, static_cast<long long>(firstQuestionMs), double(clock.elapsed()) / 1000, before,
                peak);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char *argv[]) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    offer(1000);
    offer(1100);
    QDir(recoveryFolder()).removeRecursively();
    return 0;
}
