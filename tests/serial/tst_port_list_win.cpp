// The port list on Windows comes from the registry key the serial drivers fill. Under Wine the drivers fill it from
// the COM mappings of the Wine prefix (the comN links in its dosdevices folder), so there the list the program offers
// can be checked against ports known from outside the registry.

#include "port_list.h"

#include <QDir>
#include <QRegularExpression>
#include <QTest>

namespace {

// The folder of the Wine prefix this test runs in, or an empty string outside Wine. Wine tells every program where
// its prefix is, as an NT path ("\??\Z:\...").
QString winePrefix() {
    QString prefix = qEnvironmentVariable("WINECONFIGDIR");
    if (prefix.startsWith(QLatin1String("\\??\\")))
        prefix.remove(0, 4);
    return prefix;
}

// "COM<n>" for every comN link of the prefix.
QStringList comMappings(const QString &prefix) {
    const QRegularExpression comLink(QStringLiteral("^com[1-9][0-9]*$"), QRegularExpression::CaseInsensitiveOption);
    QStringList ports;
    const QStringList entries =
        QDir(prefix + QStringLiteral("/dosdevices")).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        if (comLink.match(entry).hasMatch())
            ports.append(entry.toUpper());
    }
    return ports;
}

} // namespace

class PortListTest : public QObject {
    Q_OBJECT
private slots:
    void listsTheComMappings();
};

void PortListTest::listsTheComMappings() {
    const QString prefix = winePrefix();
    if (prefix.isEmpty())
        QSKIP("outside Wine nothing independent of the registry tells which ports exist");
    QStringList expected = comMappings(prefix);
    QVERIFY2(!expected.isEmpty(), "the Wine prefix maps no COM port (scripts/windows-check.sh sets some up)");

    QStringList listed = GetSerialPortNames();
    listed.sort();
    expected.sort();
    QCOMPARE(listed, expected);
}

QTEST_GUILESS_MAIN(PortListTest)
#include "tst_port_list_win.moc"
