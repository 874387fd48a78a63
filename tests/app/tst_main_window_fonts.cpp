// The main window's labels in whatever typeface this machine has: their text stays whole and clear of every
// field, and where a face of the designed widths is installed the window uses it at the designed sizes. CTest also
// runs this with fontconfig shown DejaVu Sans alone, as on a machine without those faces.

#include "app_windows.h"

#include <QApplication>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace {

const QStringList designedFaces{QStringLiteral("Segoe UI"), QStringLiteral("Arial"), QStringLiteral("Liberation Sans"),
                                QStringLiteral("Arimo")};

bool designedFaceInstalled() {
    const QStringList installed = QFontDatabase::families();
    return std::any_of(designedFaces.begin(), designedFaces.end(),
                       [&](const QString &face) { return installed.contains(face, Qt::CaseInsensitive); });
}

QString describe(const QRect &r) {
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

} // namespace

class MainWindowFontsTest : public QObject {
    Q_OBJECT
private slots:
    void labelTextClearOfFields_data();
    void labelTextClearOfFields();
    void typeface();
};

void MainWindowFontsTest::labelTextClearOfFields_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("Time") << QStringLiteral("Label1");
    QTest::newRow("Recording period [ms]") << QStringLiteral("Label2");
    QTest::newRow("Distance") << QStringLiteral("Label3");
}

void MainWindowFontsTest::labelTextClearOfFields() {
    QFETCH(QString, name);
    AppWindows windows;
    windows.form1.show();
    QVERIFY(QTest::qWaitForWindowExposed(&windows.form1));
    const auto *label = windows.in1<QLabel>(name.toLatin1().constData());
    QVERIFY(label);

    const QRect text = label->fontMetrics().boundingRect(label->contentsRect(), int(label->alignment()), label->text());
    QVERIFY2(label->rect().contains(text), qPrintable(describe(text) + QStringLiteral(" cut off by the label")));
    // One pixel of margin: touching counts as meeting.
    const QRect placed = text.translated(label->pos()).adjusted(-1, -1, 1, 1);
    for (const QWidget *control : label->parentWidget()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (qobject_cast<const QLabel *>(control))
            continue;
        QVERIFY2(!placed.intersects(control->geometry()),
                 qPrintable(QStringLiteral("text %1 meets %2 at %3")
                                .arg(describe(placed), control->objectName(), describe(control->geometry()))));
    }
}

void MainWindowFontsTest::typeface() {
    AppWindows windows;
    const auto *time = windows.in1<QLabel>("Label1");
    const auto *distance = windows.in1<QLabel>("Label3");
    const auto *period = windows.in1<QLabel>("Label2");
    const auto *readout = windows.in1<QLineEdit>("Edit5");

    if (qEnvironmentVariableIsSet("FONTCONFIG_FILE"))
        QVERIFY2(!designedFaceInstalled(), "the run without the designed faces still sees one");
    if (!designedFaceInstalled()) {
        // The default face stays, smaller where its text would not fit.
        const QString standIn = QFontInfo(QApplication::font()).family();
        for (const QWidget *control : std::initializer_list<const QWidget *>{time, distance, period, readout})
            QCOMPARE(QFontInfo(control->font()).family(), standIn);
        QVERIFY(time->font().pixelSize() <= 48 && distance->font().pixelSize() <= 48);
        QCOMPARE(readout->font().pixelSize(), 64);
        return;
    }
    for (const QWidget *control : std::initializer_list<const QWidget *>{time, distance, period, readout})
        QVERIFY2(designedFaces.contains(QFontInfo(control->font()).family()),
                 qPrintable(control->objectName() + QLatin1Char(' ') + QFontInfo(control->font()).family()));
    QCOMPARE(time->font().pixelSize(), 48);
    QCOMPARE(distance->font().pixelSize(), 48);
    QCOMPARE(QFontInfo(period->font()).pixelSize(), QFontInfo(windows.form1.font()).pixelSize());
    QCOMPARE(readout->font().pixelSize(), 64);
}

QTEST_MAIN(MainWindowFontsTest)
#include "tst_main_window_fonts.moc"
