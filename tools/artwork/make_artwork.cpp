// Writes the program's pictures and icons into the resources folder given on the command line.

#include "ico_writer.h"
#include "pictures.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTextStream>

#include <array>

namespace {

constexpr std::array iconSizes{256, 128, 48, 40, 32, 24, 20, 16};

// Exit code when the pictures cannot be drawn as committed, so that a check can tell it from a failure.
constexpr int missingFonts = 3;

bool writeFile(const QString &path, const QByteArray &data) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size() && file.flush();
}

bool writePng(const QString &path, const QImage &image) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    return image.save(path, "PNG");
}

} // namespace

int main(int argc, char *argv[]) {
    // Text is rendered the same way whatever display the tool is started from.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTextStream err(stderr);

    const QStringList args = QGuiApplication::arguments();
    if (args.size() != 2) {
        err << "usage: make_artwork <resources folder>\n";
        return 2;
    }
    if (!fontsAvailable()) {
        err << "make_artwork: the DejaVu Sans fonts are missing (Debian package fonts-dejavu-core)\n";
        return missingFonts;
    }
    const QDir out(args.at(1));

    bool ok = writePng(out.filePath(QStringLiteral("images/background.png")), backgroundPicture()) &&
              writePng(out.filePath(QStringLiteral("images/help_run_dialog.png")), runDialogPicture()) &&
              writePng(out.filePath(QStringLiteral("images/help_device_manager.png")), deviceManagerPicture()) &&
              writePng(out.filePath(QStringLiteral("images/help_terminal_by_id.png")), terminalByIdPicture()) &&
              writePng(out.filePath(QStringLiteral("images/help_port_listing.png")), portListingPicture());

    QList<QImage> icons;
    for (const int size : iconSizes) {
        const QImage icon = applicationIcon(size);
        icons.append(icon);
        ok = ok &&
             writePng(out.filePath(QStringLiteral("icons/hicolor/%1x%1/apps/distance-logger.png").arg(size)), icon);
    }
    ok = ok && writeFile(out.filePath(QStringLiteral("windows/distance-logger.ico")), icoFile(icons));

    if (!ok) {
        err << "make_artwork: cannot write into " << out.absolutePath() << '\n';
        return 1;
    }
    return 0;
}
