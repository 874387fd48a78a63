// The settings dialog's rows on every style this Qt offers: each row at its place in the group box's client area,
// under the caption and inside the box.

#include "tcomsetupfrm.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTest>

namespace {

// The label is held by its top left corner alone, the field by its full geometry, so a label's
// size is only bounded by the containment check of the test.
struct Row {
    QPoint label;
    QRect field;
};

// Places relative to the box's client area.
const Row rows[] = {
    {{6, 15}, {102, 11, 200, 21}},   {{6, 48}, {102, 41, 200, 24}},   {{6, 79}, {102, 71, 200, 24}},
    {{6, 111}, {102, 101, 200, 24}}, {{6, 135}, {102, 131, 200, 24}}, {{6, 167}, {102, 161, 200, 24}},
};

// Where the style draws the caption, asked the way QGroupBox itself asks.
QRect captionRect(const QGroupBox *box) {
    // initFrom fills in the general widget state such as rectangle, font metrics and palette.
    // Title and alignment have to be copied by hand, or the style would work out a caption place
    // for an empty text.
    QStyleOptionGroupBox option;
    option.initFrom(box);
    option.text = box->title();
    option.textAlignment = box->alignment();
    option.lineWidth = 1;
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    return box->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, box);
}

QString describe(const QRect &r) {
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

} // namespace

class TestComSetupLayout : public QObject {
    Q_OBJECT
private slots:
    void rowsInTheClientArea_data();
    void rowsInTheClientArea();
};

void TestComSetupLayout::rowsInTheClientArea_data() {
    QTest::addColumn<QString>("style");
    QTest::addColumn<int>("row");
    for (const QString &style : QStyleFactory::keys()) {
        // Rows count from 1 like the object names Label1 to Label6. The bound has to match the six
        // entries of rows, which the test indexes with row - 1.
        for (int row = 1; row <= 6; ++row)
            QTest::addRow("%s, row %d", qPrintable(style), row) << style << row;
    }
}

void TestComSetupLayout::rowsInTheClientArea() {
    QFETCH(QString, style);
    QFETCH(int, row);

    QApplication::setStyle(style);
    TComSetupFrm dialog({QStringLiteral("/dev/ttyUSB0")});
    dialog.show();
    // Pending layout and polish work can still move the controls before the window is exposed, so
    // no geometry is read earlier.
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    const auto *box = dialog.findChild<QGroupBox *>(QStringLiteral("GroupBox1"));
    const auto *label = dialog.findChild<QLabel *>(QStringLiteral("Label%1").arg(row));
    const auto *field = dialog.findChild<QComboBox *>(QStringLiteral("ComComboBox%1").arg(row));
    QVERIFY(box && label && field);

    const QRect client = box->contentsRect();
    const QRect caption = captionRect(box);
    QVERIFY2(!caption.isEmpty(), qPrintable(describe(caption)));
    const Row &designed = rows[row - 1];
    // With a client area starting at (3, 20), the first label passes at (9, 35).
    QCOMPARE(label->pos() - client.topLeft(), designed.label);
    QCOMPARE(field->geometry().translated(-client.topLeft()), designed.field);

    for (const QRect &control : {label->geometry(), field->geometry()}) {
        const QString where = describe(control) + QStringLiteral(" caption ") + describe(caption) +
                              QStringLiteral(" client area ") + describe(client);
        // QRect::bottom() is the last pixel row inside the rectangle: a caption at y 0 and 15 high
        // ends at 14, and a control at 15 passes.
        QVERIFY2(control.top() > caption.bottom(), qPrintable(where));
        QVERIFY2(client.contains(control), qPrintable(where));
    }
}

QTEST_MAIN(TestComSetupLayout)
#include "tst_com_setup_layout.moc"
