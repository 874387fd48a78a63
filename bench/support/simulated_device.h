#pragma once

#include <QFile>
#include <QHash>
#include <QProcess>
#include <QString>

#include <algorithm>

// The device simulator of the build, for benchmarks that feed the real windows through a pseudo-terminal. The
// benchmark defines SIM_PATH, the simulator's executable.

// The device: the simulator on a pseudo-terminal, paced like a 115200-baud line, logging every frame it sends.
class SimulatedDevice {
public:
    SimulatedDevice(int rate, const QString &logPath) {
        m_sim.setStandardErrorFile(QProcess::nullDevice());
        m_sim.start(QStringLiteral(SIM_PATH),
                    {QStringLiteral("--rate"), QString::number(rate), QStringLiteral("--baud"), QString::number(baud),
                     QStringLiteral("--pattern"), QStringLiteral("ramp"), QStringLiteral("--log"), logPath});
        if (m_sim.waitForStarted() && m_sim.waitForReadyRead(10000))
            m_path = QString::fromLocal8Bit(m_sim.readLine().trimmed());
    }
    ~SimulatedDevice() {
        m_sim.terminate();
        if (!m_sim.waitForFinished(5000))
            m_sim.kill();
    }
    QString path() const { return m_path; }

private:
    static constexpr int baud = 115200;
    QProcess m_sim;
    QString m_path;
};

// Device time -> distance of every frame logged so far, and the latest device time.
struct Log {
    QHash<qint32, qint32> frames;
    qint32 latest = 0;
};

inline Log readLog(const QString &logPath) {
    Log log;
    QFile file(logPath);
    if (!file.open(QIODevice::ReadOnly))
        return log;
    for (const QByteArray &line : file.readAll().split('\n')) {
        const qsizetype t = line.indexOf('T');
        if (!line.startsWith("YY") || t <= 2 || !line.endsWith('E'))
            continue;
        const qint32 time = line.mid(t + 1, line.size() - t - 2).toInt();
        log.frames.insert(time, line.mid(2, t - 2).toInt());
        log.latest = std::max(log.latest, time);
    }
    return log;
}
