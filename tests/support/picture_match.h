#pragma once

#include <QImage>
#include <QString>

#include <algorithm>
#include <cstdlib>

// Whether two drawings of one picture are the same drawing. Qt's raster engine rounds antialiased edges and text a
// little differently from one processor (its vector instructions) or one library patch level to the next, so pictures
// made on two machines are compared with a tolerance: any pixel may be off by a rounding step, and a handful of edge
// pixels by more. A real change of the drawing (a line moved, added or recoloured, a text changed) changes more.
struct PictureMatch {
    // Largest difference in one channel that is taken for rounding.
    static constexpr int roundingSteps = 8;
    // Pixels further off than that which are still taken for rounding: a few, and one in 100,000 of a large picture.
    static int strayPixelsAllowed(const QImage &picture) {
        return std::max(4, int(qint64(picture.width()) * picture.height() / 100'000));
    }

    bool sameSize = false;
    int strayPixels = 0;
    int largestDifference = 0;
    int allowed = 0;

    bool matches() const { return sameSize && strayPixels <= allowed; }
    QString describe() const {
        if (!sameSize)
            return QStringLiteral("the sizes differ");
        return QStringLiteral("%1 pixels differ by more than %2 (at most %3 may), the largest difference is %4")
            .arg(strayPixels)
            .arg(roundingSteps)
            .arg(allowed)
            .arg(largestDifference);
    }

    static PictureMatch of(const QImage &expected, const QImage &actual) {
        PictureMatch match;
        match.sameSize = expected.size() == actual.size();
        if (!match.sameSize)
            return match;
        const QImage a = expected.convertToFormat(QImage::Format_ARGB32);
        const QImage b = actual.convertToFormat(QImage::Format_ARGB32);
        match.allowed = strayPixelsAllowed(a);
        for (int y = 0; y < a.height(); ++y) {
            const auto *rowA = reinterpret_cast<const QRgb *>(a.constScanLine(y));
            const auto *rowB = reinterpret_cast<const QRgb *>(b.constScanLine(y));
            for (int x = 0; x < a.width(); ++x) {
                const int difference =
                    std::max({std::abs(qRed(rowA[x]) - qRed(rowB[x])), std::abs(qGreen(rowA[x]) - qGreen(rowB[x])),
                              std::abs(qBlue(rowA[x]) - qBlue(rowB[x])), std::abs(qAlpha(rowA[x]) - qAlpha(rowB[x]))});
                match.largestDifference = std::max(match.largestDifference, difference);
                if (difference > roundingSteps)
                    ++match.strayPixels;
            }
        }
        return match;
    }
};
