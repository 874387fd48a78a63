/*
 * Drives AcquisitionStep with sequences of reads and checks the three results of a take: whether a
 * sample was cut out, which bytes are kept for the next read, and whether the read was rejected.
 * Kept bytes link one take to the next, so the order of reads matters and each test function
 * starts with a new step. The tests also cover the two ways of breaking that link between reads,
 * forget and startFresh.
 */
#include "acquisition_step.h"

#include <QTest>

namespace {

// What one read yields: "distance/time" as cut out, or empty when nothing was accepted.
QByteArray sample(bool accepted, const FrameFields &fields) {
    // The fields are looked at only after an accepted take, so values left in the reused structure
    // by an earlier read cannot pass for a new sample.
    return accepted ? fields.PERIOD + '/' + fields.TIME1 : QByteArray();
}

} // namespace

class AcquisitionStepTest : public QObject {
    Q_OBJECT
private slots:
    void joinsFramesAcrossReads_data();
    void joinsFramesAcrossReads();
    void forgetsBytesOfEarlierConnection();
    void startsFreshAfterADiscard_data();
    void startsFreshAfterADiscard();
    void tellsReadsWhoseBytesAreLost_data();
    void tellsReadsWhoseBytesAreLost();
};

void AcquisitionStepTest::joinsFramesAcrossReads_data() {
    QTest::addColumn<QByteArrayList>("reads");
    QTest::addColumn<QByteArrayList>("samples");
    QTest::addColumn<QByteArray>("keptAtEnd");

    const QByteArray frame = "YY123T4567E";
    // Cuts from 1 to 10 split the 11-byte frame at every inner position, so neither read is empty.
    // The first cut leaves a lone Y, which must be kept although it is not yet a whole frame
    // start.
    for (qsizetype cut = 1; cut < frame.size(); ++cut) {
        QTest::addRow("split after %s", frame.first(cut).constData())
            << QByteArrayList{frame.first(cut), frame.sliced(cut)} << QByteArrayList{"", "123/4567"} << QByteArray();
    }
    QTest::newRow("over three reads") << QByteArrayList{"YY1", "23T45", "67E"} << QByteArrayList{"", "", "123/4567"}
                                      << QByteArray();
    // The second read ends the first frame and begins another: "YY124T4" is kept and "600E"
    // completes it to 124/4600.
    QTest::newRow("next frame begins in the same read") << QByteArrayList{"YY123T45", "67EYY124T4", "600E"}
                                                        << QByteArrayList{"", "123/4567", "124/4600"} << QByteArray();
    // The length 12 is given because the literal contains a zero byte, at which a QByteArray built
    // from the bare literal would end.
    QTest::newRow("noise between frames")
        << QByteArrayList{"\r\nYY123T4", QByteArray("567E\0\xff\r\nYY12", 12), "4T4600E\r\n"}
        << QByteArrayList{"", "123/4567", "124/4600"} << QByteArray();
    // At most one sample a read, the first whole frame; a frame begun at the read's end is still kept.
    QTest::newRow("two whole frames and a begun one") << QByteArrayList{"YY123T4567EYY124T4600EYY12", "5T4700E"}
                                                      << QByteArrayList{"123/4567", "125/4700"} << QByteArray();
    // The next read starts with "Y1", not "YY", so it does not count as a restart and the kept Y
    // is joined to it.
    QTest::newRow("final lone Y") << QByteArrayList{"YY123T4567EY", "Y124T4600E"}
                                  << QByteArrayList{"123/4567", "124/4600"} << QByteArray();
    QTest::newRow("frame left unfinished")
        << QByteArrayList{"YY123T4567EYY124T46"} << QByteArrayList{"123/4567"} << QByteArray("YY124T46");
    // The device started over: the kept bytes would never end.
    QTest::newRow("read beginning with YY drops the kept bytes")
        << QByteArrayList{"YY123T45", "YY124T4600E"} << QByteArrayList{"", "124/4600"} << QByteArray();
    QTest::newRow("tail without its head is not a frame")
        << QByteArrayList{"3T4567E", "YY124T4600E"} << QByteArrayList{"", "124/4600"} << QByteArray();
    // Two Y bytes and keptLimit - 2 digits make exactly the longest beginning that may be kept.
    const QByteArray longest = "YY" + QByteArray(AcquisitionStep::keptLimit - 2, '1');
    QTest::newRow("begun frame of 512 bytes is kept") << QByteArrayList{longest} << QByteArrayList{""} << longest;
    // One byte more and nothing is kept. The second read then opens with the tail of the dropped
    // frame, and no sample is expected from it although a whole frame follows.
    QTest::newRow("begun frame beyond 512 bytes is dropped")
        << QByteArrayList{longest + '1', "T4567EYY124T4600E"} << QByteArrayList{"", ""} << QByteArray();
    // The limit holds for the joined bytes, not for a single read: 512 kept bytes and one more
    // make 513, so all are dropped and the later tail completes nothing.
    QTest::newRow("kept bytes grow beyond 512")
        << QByteArrayList{longest, "1", "T4567E"} << QByteArrayList{"", "", ""} << QByteArray();
}

void AcquisitionStepTest::joinsFramesAcrossReads() {
    QFETCH(QByteArrayList, reads);
    QFETCH(QByteArrayList, samples);

    AcquisitionStep step;
    QByteArray chunk;
    FrameFields fields;
    for (qsizetype i = 0; i < reads.size(); ++i) {
        // Has to be read before take, which replaces the kept bytes. A read that begins with "YY"
        // discards them, so nothing is expected in front of it.
        const QByteArray kept = reads[i].startsWith("YY") ? QByteArray() : step.kept();
        const bool accepted = step.take(reads[i], chunk, fields);
        // The chunk is exactly what the frame rules saw: the kept bytes, then the read.
        QCOMPARE(chunk, kept + reads[i]);
        QCOMPARE(sample(accepted, fields), samples[i]);
    }
    QTEST(step.kept(), "keptAtEnd");
}

void AcquisitionStepTest::forgetsBytesOfEarlierConnection() {
    AcquisitionStep step;
    QByteArray chunk;
    FrameFields fields;
    QVERIFY(!step.take("YY123T45", chunk, fields));
    QCOMPARE(step.kept(), QByteArray("YY123T45"));
    // Without this call, "67E" would complete the kept bytes to a sample of 123/4567 from two
    // different connections.
    step.forget();
    QVERIFY(!step.take("67E", chunk, fields));
    QCOMPARE(chunk, QByteArray("67E"));
    QVERIFY(step.take("YY124T4600E", chunk, fields));
    QCOMPARE(sample(true, fields), QByteArray("124/4600"));
}

void AcquisitionStepTest::startsFreshAfterADiscard_data() {
    QTest::addColumn<QByteArrayList>("before");
    QTest::addColumn<bool>("discarded");
    QTest::addColumn<QByteArrayList>("reads");
    QTest::addColumn<QByteArrayList>("samples");
    QTest::addColumn<QList<bool>>("rejected");

    QTest::newRow("tail of a discarded frame, then a frame")
        << QByteArrayList{} << true << QByteArrayList{"67E", "YY124T4600E"} << QByteArrayList{"", "124/4600"}
        << QList<bool>{false, false};
    // After a discard, the leading tail does not cost the frame behind it: the same read still
    // yields 124/4600.
    QTest::newRow("tail and a frame in one read") << QByteArrayList{} << true << QByteArrayList{"67E\r\nYY124T4600E"}
                                                  << QByteArrayList{"124/4600"} << QList<bool>{false};
    QTest::newRow("tail ends in the first Y of the next frame")
        << QByteArrayList{} << true << QByteArrayList{"67E\r\nY", "Y124T4600E"} << QByteArrayList{"", "124/4600"}
        << QList<bool>{false, false};
    // Nothing is reported as discarded here, yet the step still holds "YY123T45" when it starts
    // fresh. Its tail "67E" is therefore expected, and must be neither joined to a sample nor
    // rejected.
    QTest::newRow("frame begun before the discard, finished after it")
        << QByteArrayList{"YY123T45"} << false << QByteArrayList{"67E", "YY124T4600E"} << QByteArrayList{"", "124/4600"}
        << QList<bool>{false, false};
    // The counterpart to the rows above: with no discard and no begun frame to explain it, a tail
    // without its head is rejected.
    QTest::newRow("nothing discarded, nothing begun: reads judged as ever")
        << QByteArrayList{} << false << QByteArrayList{"3T4567E", "YY124T4600E"} << QByteArrayList{"", "124/4600"}
        << QList<bool>{true, false};
}

void AcquisitionStepTest::startsFreshAfterADiscard() {
    QFETCH(QByteArrayList, before);
    QFETCH(bool, discarded);
    QFETCH(QByteArrayList, reads);

    AcquisitionStep step;
    QByteArray chunk;
    FrameFields fields;
    for (const QByteArray &read : before)
        step.take(read, chunk, fields);
    step.startFresh(discarded);
    QByteArrayList samples;
    QList<bool> rejected;
    for (const QByteArray &read : reads) {
        // sample takes the fields by reference and runs after take has returned, so it sees what
        // this read filled in, whatever the order in which the arguments are evaluated.
        samples.append(sample(step.take(read, chunk, fields), fields));
        rejected.append(step.rejected());
    }
    QTEST(samples, "samples");
    QTEST(rejected, "rejected");
}

void AcquisitionStepTest::tellsReadsWhoseBytesAreLost_data() {
    QTest::addColumn<QByteArrayList>("reads");
    QTest::addColumn<QList<bool>>("rejected");

    // A line end on its own carries no measurement, so it yields no sample but is not rejected
    // either.
    QTest::newRow("frame, then its line end alone")
        << QByteArrayList{"YY123T4567E", "\r\n"} << QList<bool>{false, false};
    // No sample is not the same as rejected: the first two pieces yield nothing yet, but their
    // bytes are kept, so nothing is lost.
    QTest::newRow("frame arriving in pieces")
        << QByteArrayList{"YY1", "23T45", "67E"} << QList<bool>{false, false, false};
    QTest::newRow("distance too short") << QByteArrayList{"YY5T4567E\r\n"} << QList<bool>{true};
    QTest::newRow("tail without its head") << QByteArrayList{"3T4567E", "YY124T4600E"} << QList<bool>{true, false};
    QTest::newRow("noise") << QByteArrayList{QByteArray("\0\xff#", 3)} << QList<bool>{true};
    // Two Y bytes plus keptLimit digits are two bytes over the limit, so the beginning is given up
    // and the read counts as lost.
    QTest::newRow("begun frame too long")
        << QByteArrayList{"YY" + QByteArray(AcquisitionStep::keptLimit, '1')} << QList<bool>{true};
}

void AcquisitionStepTest::tellsReadsWhoseBytesAreLost() {
    QFETCH(QByteArrayList, reads);
    QFETCH(QList<bool>, rejected);

    AcquisitionStep step;
    QByteArray chunk;
    FrameFields fields;
    QList<bool> actual;
    for (const QByteArray &read : reads) {
        step.take(read, chunk, fields);
        // The flag describes the latest take, so it is collected after each read; in the row with
        // a headless tail it goes from true back to false.
        actual.append(step.rejected());
    }
    QCOMPARE(actual, rejected);
}

QTEST_GUILESS_MAIN(AcquisitionStepTest)
#include "tst_acquisition_step.moc"
