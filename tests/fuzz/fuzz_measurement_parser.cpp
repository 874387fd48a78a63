// Runs the measurement file parser on text a damaged disk, another program or a hostile hand could leave, cut into
// pieces of a size the input chooses. The sanitizers catch memory faults, the checks below results that break the
// parser's promises: where the pieces are cut changes nothing, a refusal says why, and what is taken is all stored.
#include "measurement_pieces.h"

#include <cstdlib>

namespace {

// Small, so that the rows beyond it are reached too.
constexpr qint32 capacity = 4;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *data, size_t size) {
    if (size == 0)
        return 0;
    // Half the inputs start behind a good head, so that the rows are reached without the fuzzer finding it first.
    const QByteArray head = QByteArrayLiteral(
        "Start time:09:05:03:7\r\nEnd time:10:15:42:58\r\nLP       ;      czas w ms        ;      odleglosc\r\n");
    const QByteArray rest(reinterpret_cast<const char *>(data) + 1, qsizetype(size) - 1);
    const QByteArray file = (data[0] & 1) ? head + rest : rest;
    const qsizetype pieceSize = data[0] / 2 + 1;

    SampleBlock whole(capacity);
    const QString message = parseInPieces(file, file.size() + 1, whole);
    SampleBlock cut(capacity);
    if (parseInPieces(file, pieceSize, cut) != message || cut.published() != whole.published())
        std::abort();
    if (message.isEmpty() && (whole.published() < 1 || file.count('\n') < 3 + whole.published()))
        std::abort();
    if (!message.isEmpty() && !message.startsWith(QStringLiteral("Line ")) &&
        message != QStringLiteral("The file is empty"))
        std::abort();
    return 0;
}
