// The committed pictures and icons: their sizes, the help pictures the program carries on this system, the Windows
// icon file's structure, the manifest, and that the artwork generator still draws exactly what is committed.

#include "app_icon.h"
#include "help_launcher.h"
#include "picture_match.h"

#include <QBuffer>
#include <QDataStream>
#include <QDir>
#include <QDirIterator>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

namespace {

// The order matters as well as the set: windowsIconHoldsTheSameImages compares entry i of the icon
// file with iconSizes[i], so this list must run in the file's own order, largest first. Its length
// is also the 8 in the file count that generatorReproducesTheCommittedFiles expects.
const QList<int> iconSizes{256, 128, 48, 40, 32, 24, 20, 16};

QString resource(const QString &dir, const QString &relative) {
    return QDir(dir).filePath(relative);
}

// Both %1 take the one argument, so 48 gives icons/hicolor/48x48/apps/distance-logger.png. The
// path is relative: callers put ":/" before it to reach the copy built into the program.
QString hicolorIcon(int size) {
    return QStringLiteral("icons/hicolor/%1x%1/apps/distance-logger.png").arg(size);
}

// QImage's == also compares the pixel format, so two pictures with the same pixels but different
// formats would count as different. Both sides of a comparison go through here first.
QImage argb(const QImage &image) {
    return image.convertToFormat(QImage::Format_ARGB32);
}

// One entry of an icon file as readIco found it. The size comes from the file's directory, not
// from the decoded picture, and the image is null when a PNG entry could not be decoded; the
// comparison with the expected picture brings that to light.
struct IcoImage {
    int size = 0;
    bool png = false;
    QImage image;
};

// Reads a Windows icon file independently of the generator's writer: PNG entries, and 32-bit DIB entries whose AND
// mask must mark exactly the fully transparent pixels. An empty list means the file is malformed.
QList<IcoImage> readIco(const QByteArray &file) {
    // Reading past the end gives zeros, so an empty or cut-off file needs no check of its own: a
    // missing header leaves type at 0 and a missing entry leaves planes at 0, and both are refused
    // below.
    QDataStream in(file);
    // QDataStream reads big-endian unless told otherwise, and icon files are little-endian.
    in.setByteOrder(QDataStream::LittleEndian);
    quint16 reserved = 0, type = 0, count = 0;
    in >> reserved >> type >> count;
    // Type 1 is an icon; the same layout with type 2 is a cursor.
    if (reserved != 0 || type != 1)
        return {};
    QList<IcoImage> images;
    for (int i = 0; i < count; ++i) {
        quint8 width = 0, height = 0, colours = 0, zero = 0;
        quint16 planes = 0, bits = 0;
        quint32 bytes = 0, offset = 0;
        in >> width >> height >> colours >> zero >> planes >> bits >> bytes >> offset;
        // The directory keeps the width in one byte, which cannot hold 256, so the format writes
        // that size as 0.
        const int size = width == 0 ? 256 : width;
        if (width != height || colours != 0 || planes != 1 || bits != 32 || offset + bytes > quint32(file.size()))
            return {};
        const QByteArray data = file.mid(offset, bytes);
        // The directory does not say how an entry is stored, so the eight-byte PNG signature at
        // the start of its data decides.
        IcoImage entry{size, data.startsWith("\x89PNG\r\n\x1a\n"), {}};
        if (entry.png) {
            entry.image = QImage::fromData(data, "PNG");
        } else {
            // The stream reads only the first 20 bytes of the 40-byte header. The rest is passed
            // over, because the pixels are addressed from offset 40 directly.
            QDataStream dib(data);
            dib.setByteOrder(QDataStream::LittleEndian);
            quint32 headerSize = 0, compression = 0;
            qint32 dibWidth = 0, dibHeight = 0;
            quint16 dibPlanes = 0, dibBits = 0;
            dib >> headerSize >> dibWidth >> dibHeight >> dibPlanes >> dibBits >> compression;
            // The mask has one bit per pixel and its rows are padded to whole 32-bit words: 20
            // pixels need 4 bytes a row, 48 pixels need 8.
            const int maskStride = ((size + 31) / 32) * 4;
            // The header gives twice the height because it counts the colour rows and the mask
            // rows together. The exact length, for size 16 that is 40 + 1024 + 64 = 1128 bytes,
            // also keeps the raw pointer reads below within the data.
            if (headerSize != 40 || dibWidth != size || dibHeight != 2 * size || dibBits != 32 || compression != 0 ||
                data.size() != qsizetype(40 + 4 * size * size + maskStride * size))
                return {};
            QImage image(size, size, QImage::Format_ARGB32);
            const auto *pixels = reinterpret_cast<const uchar *>(data.constData() + 40);
            const uchar *mask = pixels + 4 * size * size;
            for (int row = 0; row < size; ++row) {
                const int y = size - 1 - row; // bottom-up
                for (int x = 0; x < size; ++x) {
                    const uchar *p = pixels + 4 * (row * size + x);
                    // The bytes of a pixel are stored as blue, green, red, alpha, so red is p[2]
                    // and blue is p[0].
                    image.setPixel(x, y, qRgba(p[2], p[1], p[0], p[3]));
                    // The leftmost pixel is the highest bit of a mask byte: x = 10 is in byte 1
                    // under 0x80 >> 2 = 0x20.
                    const bool transparent = mask[row * maskStride + x / 8] & (0x80 >> (x % 8));
                    // Only alpha 0 may have its mask bit set. A half-transparent edge pixel must
                    // have it clear, or the entry is refused.
                    if (transparent != (p[3] == 0))
                        return {};
                }
            }
            entry.image = image;
        }
        images.append(entry);
    }
    return images;
}

// How a test row changes a picture.
enum PictureChange { RoundingEverywhere, FewEdgePixels, LineDrawn, AreaRecoloured, TextChanged };

// A file that cannot be opened gives an empty array, which readIco turns into an empty list, so a
// missing icon file shows up as a wrong number of entries.
QByteArray readAll(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Each slot ending in _data fills the rows for the slot of the same name without the ending. The
// committed files are found through LOGGER_RESOURCES_DIR and the generator through MAKE_ARTWORK,
// both set by the build.
class ArtworkTest : public QObject {
    Q_OBJECT
private slots:
    void pictures_data();
    void pictures();
    void helpPicturesAreThisSystems_data();
    void helpPicturesAreThisSystems();
    void applicationIconHasEverySize();
    void windowsIconHoldsTheSameImages();
    void manifest();
    void pictureMatchTellsRoundingFromChange_data();
    void pictureMatchTellsRoundingFromChange();
    void generatorReproducesTheCommittedFiles();
};

// Every committed picture, both systems' help pictures included.
void ArtworkTest::pictures_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("maxBytes");
    QTest::newRow("background") << QStringLiteral("background.png") << QSize(2435, 1277) << 400 * 1024;
    QTest::newRow("run dialog") << QStringLiteral("help_run_dialog.png") << QSize(634, 319) << 100 * 1024;
    QTest::newRow("device manager") << QStringLiteral("help_device_manager.png") << QSize(1170, 688) << 200 * 1024;
    QTest::newRow("terminal") << QStringLiteral("help_terminal_by_id.png") << QSize(634, 319) << 100 * 1024;
    QTest::newRow("port listing") << QStringLiteral("help_port_listing.png") << QSize(1170, 688) << 200 * 1024;
}

void ArtworkTest::pictures() {
    QFETCH(QString, name);
    QFETCH(QSize, size);
    QFETCH(int, maxBytes);
    const QString path = resource(QStringLiteral(LOGGER_RESOURCES_DIR), QStringLiteral("images/") + name);
    const QImage image(path);
    // A missing or unreadable picture loads as a null image of size 0 x 0, so this comparison
    // catches it too.
    QCOMPARE(image.size(), size);
    QVERIFY(!image.hasAlphaChannel());
    // The resolution is kept in whole dots per metre: 96 dots per inch is about 3779.5, stored as
    // 3780, and 3780 * 0.0254 = 96.01. Rounding takes out that error.
    QCOMPARE(qRound(image.dotsPerMeterX() * 0.0254), 96);
    QVERIFY(QFileInfo(path).size() <= maxBytes);
}

void ArtworkTest::helpPicturesAreThisSystems_data() {
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("committed");
    // The program uses the same two resource names on either system, so each row pairs such a name
    // with the committed file that must stand behind it on this one.
    const bool windows = currentHostSystem() == HostSystem::Windows;
    QTest::newRow("by hand") << QStringLiteral(":/images/help_by_hand.png")
                             << (windows ? QStringLiteral("help_run_dialog.png")
                                         : QStringLiteral("help_terminal_by_id.png"));
    QTest::newRow("port list") << QStringLiteral(":/images/help_port_list.png")
                               << (windows ? QStringLiteral("help_device_manager.png")
                                           : QStringLiteral("help_port_listing.png"));
}

void ArtworkTest::helpPicturesAreThisSystems() {
    QFETCH(QString, shown);
    QFETCH(QString, committed);
    const QImage inProgram(shown);
    // Two null images compare equal, so without this check a picture missing on both sides would
    // pass.
    QVERIFY(!inProgram.isNull());
    QCOMPARE(argb(inProgram),
             argb(QImage(resource(QStringLiteral(LOGGER_RESOURCES_DIR), QStringLiteral("images/") + committed))));
}

void ArtworkTest::applicationIconHasEverySize() {
    const QIcon icon = applicationIcon();
    for (const int size : iconSizes) {
        // This asks the icon the program really uses; the lines below look at the resource picture
        // of the same size.
        QVERIFY2(icon.availableSizes().contains(QSize(size, size)), qPrintable(QString::number(size)));
        const QImage image(QStringLiteral(":/") + hicolorIcon(size));
        QCOMPARE(image.size(), QSize(size, size));
        QVERIFY(image.hasAlphaChannel());
        // Rounded corners: the outermost corner pixel is see-through, the middle is not.
        QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
        QCOMPARE(qAlpha(image.pixel(size / 2, size / 2)), 255);
    }
}

void ArtworkTest::windowsIconHoldsTheSameImages() {
    const QList<IcoImage> entries =
        readIco(readAll(resource(QStringLiteral(LOGGER_RESOURCES_DIR), QStringLiteral("windows/distance-logger.ico"))));
    // The numbers must agree before the loop, which uses the index of an entry for iconSizes as
    // well. QCOMPARE leaves the function when it fails.
    QCOMPARE(entries.size(), iconSizes.size());
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const int size = iconSizes[i];
        QCOMPARE(entries[i].size, size);
        // Only the 256-pixel entry is stored as PNG; the smaller ones must be DIB entries.
        QCOMPARE(entries[i].png, size == 256);
        QCOMPARE(argb(entries[i].image), argb(QImage(QStringLiteral(":/") + hicolorIcon(size))));
    }
}

// A malformed manifest stops Windows from starting the program at all, so it is read here like Windows reads it.
void ArtworkTest::manifest() {
    QFile file(resource(QStringLiteral(LOGGER_RESOURCES_DIR), QStringLiteral("windows/distance-logger.manifest")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&file);
    // The elements are collected in document order and compared as a whole, so one that is
    // missing, repeated or moved fails the test.
    QStringList found;
    // Kept apart from the other elements, so where the systems stand relative to those does not
    // matter, only their own order.
    QStringList supportedOs;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        // The local name, without a namespace prefix, so an element is recognised whichever prefix
        // the manifest gives it.
        const QString name = xml.name().toString();
        const QXmlStreamAttributes a = xml.attributes();
        if (name == QLatin1String("assemblyIdentity"))
            found << name + QLatin1Char(' ') + a.value(QLatin1String("name")) + QLatin1Char(' ') +
                         a.value(QLatin1String("version"));
        else if (name == QLatin1String("requestedExecutionLevel"))
            found << name + QLatin1Char(' ') + a.value(QLatin1String("level")) + QLatin1Char(' ') +
                         a.value(QLatin1String("uiAccess"));
        else if (name == QLatin1String("supportedOS"))
            supportedOs << a.value(QLatin1String("Id")).toString();
        else if (name == QLatin1String("dpiAware") || name == QLatin1String("longPathAware"))
            found << name + QLatin1Char(' ') + xml.readElementText();
    }
    // The loop also ends at the first syntax error, since atEnd is then true. Checking here,
    // before the lists, reports the parser's reason instead of a puzzling difference between
    // lists.
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    QCOMPARE(found, (QStringList{
                        QStringLiteral("assemblyIdentity DistanceLogger.DistanceLogger.distance-logger 1.0.0.0"),
                        QStringLiteral("assemblyIdentity Microsoft.Windows.Common-Controls 6.0.0.0"),
                        QStringLiteral("requestedExecutionLevel asInvoker false"),
                        QStringLiteral("dpiAware True"),
                        QStringLiteral("longPathAware false"),
                    }));
    QCOMPARE(supportedOs, (QStringList{
                              QStringLiteral("{e2011457-1546-43c5-a5fe-008deee3d3f0}"), // Vista
                              QStringLiteral("{35138b9a-5d96-4fbd-8e2d-a2440225f93a}"), // 7
                              QStringLiteral("{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}"), // 8
                              QStringLiteral("{1f676c76-80e1-4239-95bb-83d0f6d0da78}"), // 8.1
                              QStringLiteral("{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"), // 10
                          }));
}

// What the generator's output is checked with: another machine's rounding passes, a change of the drawing does not.
void ArtworkTest::pictureMatchTellsRoundingFromChange_data() {
    QTest::addColumn<QString>("picture");
    QTest::addColumn<int>("change");
    QTest::addColumn<bool>("matches");
    // The smallest pictures are the hardest to judge: this one has 400 pixels, so four changed
    // pixels, which must pass, are 1 percent, while a line of 20 or a corner of 25 must not.
    const QString icon = QStringLiteral(":/") + hicolorIcon(20);
    const QString background = QStringLiteral(":/images/background.png");
    // The change travels as an int because PictureChange is not declared as a metatype, which a
    // column of its own type would need.
    QTest::newRow("icon: every pixel a rounding step off") << icon << int(RoundingEverywhere) << true;
    QTest::newRow("icon: four edge pixels off") << icon << int(FewEdgePixels) << true;
    QTest::newRow("icon: a line drawn") << icon << int(LineDrawn) << false;
    QTest::newRow("icon: a corner recoloured") << icon << int(AreaRecoloured) << false;
    QTest::newRow("background: every pixel a rounding step off") << background << int(RoundingEverywhere) << true;
    QTest::newRow("background: a line drawn") << background << int(LineDrawn) << false;
    QTest::newRow("background: a word changed") << background << int(TextChanged) << false;
}

void ArtworkTest::pictureMatchTellsRoundingFromChange() {
    QFETCH(QString, picture);
    QFETCH(int, change);
    QFETCH(bool, matches);
    const QImage original = argb(QImage(picture));
    QVERIFY(!original.isNull());
    QImage changed = original;
    // The painter is open before the switch. The cases that write pixels directly end it first, so
    // that they do not change the image behind an active painter; the drawing cases leave that to
    // the check after the switch.
    QPainter p(&changed);
    switch (PictureChange(change)) {
    case RoundingEverywhere:
        p.end();
        for (int y = 0; y < changed.height(); ++y) {
            // The changed image still shares its pixels with the original until it is written to.
            // The non-const scanLine detaches it, so the original stays as it was.
            auto *row = reinterpret_cast<QRgb *>(changed.scanLine(y));
            for (int x = 0; x < changed.width(); ++x) {
                // Neighbouring pixels move in opposite directions, like a chessboard, so the
                // picture's overall brightness hardly moves although every pixel takes part.
                const int step = (x + y) % 2 == 0 ? 3 : -3;
                // Clamping keeps a channel in its byte: 255 stays 255 on a +3 step and 1 becomes 0
                // on a -3 step. Alpha is left alone.
                const auto nudge = [step](int c) { return std::clamp(c + step, 0, 255); };
                row[x] = qRgba(nudge(qRed(row[x])), nudge(qGreen(row[x])), nudge(qBlue(row[x])), qAlpha(row[x]));
            }
        }
        break;
    case FewEdgePixels:
        p.end();
        for (int i = 0; i < 4; ++i)
            changed.setPixel(5 + i, 10, qRgba(255, 0, 255, 255));
        break;
    case LineDrawn:
        p.setPen(QPen(Qt::red, 1));
        // A full-width line one pixel high: row 6 in the 20-pixel icon, row 425 in the
        // background's 1277.
        p.drawLine(0, changed.height() / 3, changed.width() - 1, changed.height() / 3);
        break;
    case AreaRecoloured:
        p.fillRect(QRect(0, 0, 5, 5), QColor(40, 200, 40));
        break;
    case TextChanged:
        p.setPen(Qt::white);
        // The point is the left end of the text's baseline. The word is drawn over what is already
        // there.
        p.drawText(QPoint(700, 300), QStringLiteral("distance"));
        break;
    }
    // Drawing must be finished before the image is compared.
    if (p.isActive())
        p.end();
    const PictureMatch match = PictureMatch::of(original, changed);
    QVERIFY2(match.matches() == matches, qPrintable(match.describe()));
}

// Compares what the generator draws now with the committed files, picture by picture (not byte by byte, so that
// another zlib does not count as a difference), with the tolerance for another machine's rounding.
void ArtworkTest::generatorReproducesTheCommittedFiles() {
    // The folder and all that is generated in it go away on every way out, including a failed
    // check.
    QTemporaryDir out;
    QVERIFY(out.isValid());
    QProcess generator;
    generator.start(QStringLiteral(MAKE_ARTWORK), {out.path()});
    // This is also false when the generator could not be started at all.
    QVERIFY(generator.waitForFinished(60000));
    // Exit code 3 is the generator's way of saying that its fonts are missing. It has to be looked
    // at before the comparison with 0, which would turn the skip into a failure.
    if (generator.exitCode() == 3)
        QSKIP("the generator's fonts are not installed here");
    QCOMPARE(generator.exitCode(), 0);

    const QString committed = QStringLiteral(LOGGER_RESOURCES_DIR);
    QStringList generated;
    QDirIterator files(out.path(), QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext())
        generated << QDir(out.path()).relativeFilePath(files.next());
    // The iterator promises no order; sorting makes the first difference reported the same on each
    // run.
    generated.sort();
    // The five pictures of pictures_data, the eight icon sizes and the one Windows icon file. A
    // file too many or too few fails here, before any are compared.
    QCOMPARE(generated.size(), 5 + 8 + 1);
    for (const QString &file : generated) {
        // The generator writes the same tree as the resources folder has, so one relative path
        // finds both sides.
        const QString fresh = resource(out.path(), file);
        const QString kept = resource(committed, file);
        if (file.endsWith(QLatin1String(".png"))) {
            const PictureMatch match = PictureMatch::of(QImage(kept), QImage(fresh));
            QVERIFY2(match.matches(), qPrintable(file + QLatin1String(": ") + match.describe()));
        } else {
            const QList<IcoImage> freshIco = readIco(readAll(fresh));
            const QList<IcoImage> keptIco = readIco(readAll(kept));
            QCOMPARE(freshIco.size(), keptIco.size());
            for (qsizetype i = 0; i < freshIco.size(); ++i) {
                // Entries are paired by position, so a changed order of sizes in the icon file
                // counts as a difference too.
                const PictureMatch match = PictureMatch::of(keptIco[i].image, freshIco[i].image);
                QVERIFY2(match.matches(), qPrintable(file + QLatin1String(": ") + match.describe()));
            }
        }
    }
}

// A full GUI application is needed, because icons and text drawing do not work without one.
QTEST_MAIN(ArtworkTest)
#include "tst_artwork.moc"
