// Runs the recovery file's reader on files that a crash, a bad disk or a hostile hand could leave: raw bytes behind a
// good header, and records whose fields are arbitrary but whose CRCs are right, so that the checks behind the CRC and
// the search for good records behind damage are reached. The sanitizers catch memory faults, the checks below results
// that break the reader's promises.
#include "crc32.h"
#include "recording_state.h"
#include "recovery_format.h"

#include <QtEndian>

#include <cstdlib>

namespace {

// Takes bytes from the front of the input, zeros once it is used up.
class Input {
public:
    Input(const unsigned char *data, size_t size) : m_data(data), m_left(size) {}
    bool empty() const { return m_left == 0; }
    template <typename T> T take() {
        unsigned char raw[sizeof(T)] = {};
        for (size_t i = 0; i < sizeof(T) && m_left > 0; ++i, --m_left)
            raw[i] = *m_data++;
        return qFromLittleEndian<T>(raw);
    }

private:
    const unsigned char *m_data;
    size_t m_left;
};

QByteArray forgedRecords(Input &input) {
    QByteArray records;
    while (!input.empty() && records.size() < 1 << 20) {
        QByteArray record;
        const auto put = [&record](auto value) {
            char raw[sizeof(value)];
            qToLittleEndian(value, raw);
            record.append(raw, sizeof(value));
        };
        put(quint32(input.take<quint8>() % 4));
        put(quint32(input.take<quint8>()));
        put(input.take<quint32>());
        put(input.take<qint64>());
        for (quint16 payload = input.take<quint16>() % 2048; payload > 0; --payload)
            record.append(char(input.take<quint8>()));
        put(crc32(record));
        records += record;
    }
    return records;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *data, size_t size) {
    QByteArray file = encodeRecoveryHeader({{12, 30, 45, 67}, 1'700'000'000'000});
    if (size > 0 && (data[0] & 1)) {
        file.append(reinterpret_cast<const char *>(data) + 1, qsizetype(size) - 1);
    } else {
        Input input(data, size);
        input.take<quint8>();
        file += forgedRecords(input);
    }
    const RecoveredRecording read = readRecovery(file);
    if (read.status != RecoveredRecording::Status::Read || read.headerDamaged)
        std::abort();
    if (read.times().size() != read.distances().size() || read.sampleCount() > SampleBlock::storeCapacity)
        std::abort();
    if (read.damagedBytes < 0 || read.damagedBytes > file.size() - RecoveryFormat::headerSize || read.tornBytes < 0 ||
        read.tornBytes > read.damagedBytes || read.lostSamples < 0)
        std::abort();
    // Every sample read was a sample of a whole record: 8 bytes each, besides the records' own 24.
    if (qsizetype(read.sampleCount()) * 8 > file.size() - RecoveryFormat::headerSize - read.damagedBytes)
        std::abort();
    if (read.lastNumber != read.sampleCount() + read.lostSamples)
        std::abort();
    qint32 previousGap = 0;
    for (const qint32 gap : read.gapsBefore) {
        if (gap < previousGap || gap < 1 || gap > read.sampleCount() + 1)
            std::abort();
        previousGap = gap;
    }
    return 0;
}
