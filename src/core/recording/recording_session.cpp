#include "recording_session.h"

#include "recovery_writer.h"
#include "tick_timer.h"

#include <QDateTime>
#include <QThread>

RecordingSession::RecordingSession(const Setup &setup)
    : m_storeCapacity(setup.storeCapacity), m_startLine(setup.startLine), m_runStartedAtMs(setup.runStartedAtMs),
      m_thread(new QThread),
      m_recovery(std::make_unique<RecoveryWriter>(
          setup.recoveryFolder, RecoveryHeader{setup.runStart, setup.runStartedAtMs}, setup.recoveryPrefix)),
      m_state(setup.storeCapacity), m_beganAtMs(setup.runStartedAtMs), m_periodMs(setup.periodMs) {
    m_thread->setObjectName(QStringLiteral("RecordingSession"));
    m_state.setStartTime(setup.runStart);
    connect(m_recovery.get(), &RecoveryWriter::failed, this, &RecordingSession::recordingUnprotected,
            Qt::DirectConnection);
    // A recording that begins with its first sample is followed from then on.
    m_recoveryFollows = m_startLine == Setup::StartLine::Run;
    if (m_recoveryFollows)
        m_recovery->follow(m_state.samples());
    moveToThread(m_thread);
    m_thread->start();
    run([this] {
        Timer1 = new TickTimer(this);
        Timer1->setObjectName(QStringLiteral("Timer1"));
        Timer1->setInterval(m_periodMs.load(std::memory_order_relaxed));
        connect(Timer1, &TickTimer::timeout, this, &RecordingSession::Timer1Timer);
        publish();
    });
}

RecordingSession::~RecordingSession() {
    run([this] {
        if (m_source)
            m_source->setArrivalHandler({});
        delete Timer1;
        Timer1 = nullptr;
        // Whatever was posted for the thread goes with it; nothing of this object may run once it has ended.
        moveToThread(nullptr);
    });
    m_thread->quit();
    m_thread->wait();
    delete m_thread;
    // The recovery writer brings its files up to date as it goes.
    m_recovery.reset();
}

void RecordingSession::run(const std::function<void()> &command) {
    if (QThread::currentThread() == m_thread) {
        command();
        return;
    }
    QMetaObject::invokeMethod(this, command, Qt::BlockingQueuedConnection);
}

// --- Commands
// ---------------------------------------------------------------------------------------------------------

void RecordingSession::start() {
    run([this] {
        m_storedSinceStart = 0;
        resetRecording(RecordingView::Origin::Reset);
        startFresh();
        setRecording(true);
    });
}

void RecordingSession::stop() {
    run([this] {
        // Every frame that arrived before the stop is kept, also one still on its way to this thread.
        takeWaiting();
        setRecording(false);
    });
}

void RecordingSession::resume() {
    run([this] {
        if (m_recording)
            return;
        startFresh();
        setRecording(true);
    });
}

void RecordingSession::clear() {
    run([this] {
        m_state.PERIOD = "0";
        m_state.ODLEGLOSC = 0;
        {
            const std::lock_guard lock(m_published);
            m_readout.noteDistance(m_state.PERIOD);
        }
        resetRecording(RecordingView::Origin::Reset);
    });
}

void RecordingSession::setPeriod(int milliseconds) {
    m_periodMs.store(milliseconds, std::memory_order_relaxed);
    run([this, milliseconds] { Timer1->setInterval(milliseconds); });
}

void RecordingSession::setTaking(Taking taking) {
    run([this, taking] {
        const bool wasRecording = m_recording;
        setRecording(false);
        m_taking = taking;
        setRecording(wasRecording);
    });
}

void RecordingSession::attachSource(std::shared_ptr<ByteSource> source) {
    run([this, source = std::move(source)]() mutable {
        if (m_source)
            m_source->setArrivalHandler({});
        m_source = std::move(source);
        m_step.forget();
        // Taken again in the mode in force, with the new source.
        setRecording(m_recording);
    });
}

void RecordingSession::detachSource() {
    run([this] {
        if (m_source)
            m_source->setArrivalHandler({});
        m_source.reset();
        m_step.forget();
    });
}

void RecordingSession::deviceLost() {
    run([this] {
        m_state.countDeviceLoss();
        m_recovery->markGap(m_state.T1 + 1);
        auto gaps = std::make_shared<std::vector<qint32>>(*m_gapsBefore);
        if (gaps->empty() || gaps->back() != m_state.T1 + 1)
            gaps->push_back(m_state.T1 + 1);
        m_gapsBefore = std::move(gaps);
        publish();
    });
}

void RecordingSession::storeSamples(qint32 count, const std::function<std::pair<qint32, qint32>(qint32)> &sample) {
    run([&] {
        for (qint32 k = 0; k < count; ++k) {
            std::tie(m_state.CZAS, m_state.ODLEGLOSC) = sample(k);
            storeAccepted();
        }
        publish();
    });
}

RecordingSession::SaveInput RecordingSession::beginSave() {
    SaveInput input;
    run([&] {
        m_state.setSaveTime(ClockTime::now());
        input = {m_state.snapshot(), m_state.startTime(), m_state.saveTime()};
        // The recording's recovery file stays until this save has made its samples safe, whatever the recording
        // does meanwhile.
        m_recovery->saveStarted(input.samples.block);
        publish();
    });
    return input;
}

void RecordingSession::saveEnded(const std::shared_ptr<const SampleBlock> &samples, qint32 rows, bool saved) {
    run([&] {
        m_recovery->saveEnded(samples, rows, saved);
        // Samples stored since the save began, or a new recording with samples, are still unsaved.
        if (saved && samples == m_state.samples() && rows == m_state.T1)
            m_unsaved = false;
        publish();
    });
}

bool RecordingSession::adopt(MeasurementReadJob::Outcome &opened, const SampleSnapshot &replaced,
                             bool discardReplaced) {
    bool adopted = false;
    run([&] {
        if (m_state.samples() != replaced.block || m_state.T1 != replaced.count)
            return;
        adopted = true;
        MeasurementReadResult &read = opened.read;
        if (discardReplaced)
            m_recovery->discard();
        // The file is their safe place: no recovery file is written for them, until samples are recorded onto them.
        m_recovery->follow(nullptr);
        m_recoveryFollows = false;
        m_state.adopt(std::move(read.samples), read.start, opened.integrity);
        m_unsaved = false;
        ++m_number;
        m_origin = RecordingView::Origin::Opened;
        m_gapsBefore = std::make_shared<std::vector<qint32>>();
        // The readout shows the last sample, as if it had just arrived.
        m_state.CZAS = m_state.TIME[m_state.T1];
        m_state.ODLEGLOSC = m_state.PERIODARRAY[m_state.T1];
        m_state.PERIOD = QByteArray::number(m_state.ODLEGLOSC);
        m_state.TIME1 = QByteArray::number(m_state.CZAS);
        m_state.splitDeviceTime();
        {
            const std::lock_guard lock(m_published);
            m_readout.noteRead(m_state, true);
        }
        publish();
    });
    return adopted;
}

void RecordingSession::discardRecording() {
    run([this] { m_recovery->discard(); });
}

void RecordingSession::setPartRows(qint32 rows) {
    run([this, rows] { m_partRows = rows; });
}

void RecordingSession::nextPart() {
    run([this] { endPart(); });
}

void RecordingSession::setSampleLimit(qint64 samples) {
    run([this, samples] { m_sampleLimit = samples; });
}

// --- Published
// ---------------------------------------------------------------------------------------------------------

RecordingView RecordingSession::view() const {
    RecordingView view;
    {
        const std::lock_guard lock(m_published);
        view = m_view;
        // Counted under the lock: a loss of the device is published before any sample after it, so the view holds
        // every gap among its samples.
        view.T1 = view.XX = view.block->published();
    }
    view.TIME = SampleArray(view.block->times(0, 0).data());
    view.PERIODARRAY = SampleArray(view.block->distances(0, 0).data());
    return view;
}

LiveReadout::Texts RecordingSession::takeReadout() {
    const std::lock_guard lock(m_published);
    return m_readout.take();
}

bool RecordingSession::isRecording() const {
    const std::lock_guard lock(m_published);
    return m_view.recording;
}

bool RecordingSession::hasUnsavedSamples() const {
    const std::lock_guard lock(m_published);
    return m_view.unsaved;
}

void RecordingSession::pollForTesting() {
    run([this] {
        // The timer ticks only while the recording runs.
        if (m_recording)
            Timer1Timer();
    });
}

void RecordingSession::setTickObserverForTesting(std::function<void()> observer) {
    run([&] { m_tickObserver = std::move(observer); });
}

// --- The engine's thread ---------------------------------------------------------------------------------------------

void RecordingSession::Timer1Timer() {
    m_ticks.fetch_add(1, std::memory_order_relaxed);
    if (m_source && m_source->waiting() > 0)
        takeChunk(m_source->take());
    if (m_tickObserver)
        m_tickObserver();
}

void RecordingSession::takeWaiting() {
    m_arrivalPending.store(false, std::memory_order_release);
    if (!m_recording || m_taking != Taking::EveryFrame || !m_source || m_source->waiting() == 0)
        return;
    takeChunk(m_source->take());
}

void RecordingSession::takeChunk(QByteArray read) {
    const bool firstAccepted = m_step.take(std::move(read), m_state.ODCZYT, m_state);
    bool taken = firstAccepted;
    if (firstAccepted) {
        m_state.splitDeviceTime();
        storeAccepted();
    }
    // The frames after the first: a device slower than the period loses none to a late poll or to bytes handed over
    // in packets, and one faster than the period is still thinned to a sample a period, by its own clock.
    bool anyFrame = firstAccepted;
    const bool everyFrame = m_taking == Taking::EveryFrame;
    const qint64 periodMs = m_periodMs.load(std::memory_order_relaxed);
    // The later frames are found from the first frame's end, which is read before the first of them is stored.
    AcquisitionStep::forEachLaterFrame(m_state.ODCZYT, m_state, [&](const FrameFields &frame) {
        anyFrame = true;
        if (!everyFrame && m_state.T1 > 0) {
            const qint32 lastMs = m_state.TIME[m_state.T1];
            // A clock that ran back restarted: its frame begins a new stretch and is kept.
            if (frame.CZAS >= lastMs && qint64(frame.CZAS) - lastMs < periodMs)
                return;
        }
        static_cast<FrameFields &>(m_state) = frame;
        m_state.splitDeviceTime();
        storeAccepted();
        taken = true;
    });
    if (!anyFrame && m_step.rejected())
        m_state.countRejectedRead();
    {
        const std::lock_guard lock(m_published);
        m_readout.noteRead(m_state, taken);
    }
    publish();
}

bool RecordingSession::storeAccepted() {
    if (m_sampleLimit > 0 && m_storedSinceStart >= m_sampleLimit)
        return false;
    if (m_partRows > 0 && m_state.T1 >= m_partRows)
        endPart();
    if (m_state.T1 == 0 && m_startLine == Setup::StartLine::FirstSample) {
        m_beganAtMs = QDateTime::currentMSecsSinceEpoch();
        m_state.setRecordingStart(ClockTime::fromTime(QDateTime::fromMSecsSinceEpoch(m_beganAtMs).time()));
    }
    if (m_state.appendSample() == RecordingState::Append::Stored) {
        // Samples recorded onto an opened file's, or the first of a recording that begins with it, are in no file
        // yet: the recovery file takes all of the recording, with its own start line.
        if (!m_recoveryFollows) {
            m_recovery->follow(m_state.samples(), RecoveryHeader{m_state.startTime(), m_beganAtMs});
            m_recoveryFollows = true;
        }
        m_unsaved = true;
        if (++m_storedSinceStart == m_sampleLimit) {
            endPart();
            setRecording(false);
            emit limitReached();
        }
        return true;
    }
    if (m_state.takeFullNotice())
        emit storeFull(m_storeCapacity);
    return false;
}

void RecordingSession::endPart() {
    if (m_state.T1 == 0)
        return;
    const SaveInput part{m_state.snapshot(), m_state.startTime(), ClockTime::now()};
    // Registered before the recording is replaced, so that its recovery file waits for this save.
    m_recovery->saveStarted(part.samples.block);
    emit partEnded(part, m_beganAtMs);
    resetRecording(RecordingView::Origin::Reset);
}

void RecordingSession::resetRecording(RecordingView::Origin origin) {
    m_state.reset();
    // A part begins when the engine is ready for its first sample, until that sample says when it did.
    if (m_startLine == Setup::StartLine::FirstSample)
        m_beganAtMs = QDateTime::currentMSecsSinceEpoch();
    m_recoveryFollows = m_startLine == Setup::StartLine::Run;
    m_recovery->follow(m_recoveryFollows ? m_state.samples() : nullptr);
    m_unsaved = false;
    ++m_number;
    m_origin = origin;
    m_gapsBefore = std::make_shared<std::vector<qint32>>();
    publish();
}

void RecordingSession::startFresh() {
    m_step.startFresh(m_source && m_source->discard());
}

void RecordingSession::setRecording(bool on) {
    m_recording = on;
    if (on && m_taking == Taking::Polled)
        Timer1->start();
    else
        Timer1->stop();
    if (m_source) {
        if (on && m_taking == Taking::EveryFrame) {
            m_source->setArrivalHandler([this] {
                if (!m_arrivalPending.exchange(true, std::memory_order_acq_rel))
                    QMetaObject::invokeMethod(this, &RecordingSession::takeWaiting, Qt::QueuedConnection);
            });
            // What arrived before the handler was set is taken now.
            takeWaiting();
        } else {
            m_source->setArrivalHandler({});
        }
    }
    publish();
}

void RecordingSession::publish() {
    {
        const std::lock_guard lock(m_published);
        m_view.block = m_state.samples();
        m_view.number = m_number;
        m_view.origin = m_origin;
        m_view.start = m_state.startTime();
        m_view.beganAtMs = m_beganAtMs;
        m_view.saveTime = m_state.saveTime();
        m_view.integrity = m_state.integrity().figures();
        m_view.gapsBefore = m_gapsBefore;
        m_view.recording = m_recording;
        m_view.unsaved = m_unsaved;
    }
    noteChange();
}

void RecordingSession::noteChange() {
    if (!m_changeTold.exchange(true, std::memory_order_acq_rel))
        emit changed();
}
