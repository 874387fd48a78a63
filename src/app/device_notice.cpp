/*
 * Words and shows one message box that follows a lost device from its loss to its return or the
 * end of the wait. deviceLost() stores the name and time and opens or reuses the box; deviceBack()
 * and waitEnded() rewrite a box that still exists from those stored values, so they build on an
 * earlier deviceLost(). The static text functions use only their arguments.
 */
#include "device_notice.h"

#include "notice_box.h"

#include <QMessageBox>

namespace {

QString clockText(QTime at) {
    return at.toString(QStringLiteral("HH:mm:ss"));
}

} // namespace

QString DeviceNotice::lossText(const QString &device, QTime lostAt, bool recording) {
    if (recording)
        return QStringLiteral("The device %1 was disconnected at %2. The samples recorded so far are kept.\n\n"
                              "The port opens again by itself when the device is plugged back in, and the recording "
                              "goes on. To stop waiting for it, use Stop or Port settings / Start.")
            .arg(device, clockText(lostAt));
    return QStringLiteral("The device %1 was disconnected at %2, while the recording was stopped. The samples "
                          "recorded so far are kept.\n\n"
                          "The port opens again by itself when the device is plugged back in. To stop waiting for it, "
                          "use Port settings / Start.")
        .arg(device, clockText(lostAt));
}

QString DeviceNotice::returnText(const QString &lostDevice, QTime lostAt, const QString &device, QTime backAt) {
    // The name is added only when it changed: lost as COM3 and back as COM5 ends in "came back at
    // 10:15:00 as COM5".
    const QString newName = device == lostDevice ? QString() : QStringLiteral(" as ") + device;
    return QStringLiteral("The device %1 was disconnected at %2 and came back at %3%4. The port is open again: new "
                          "samples follow those recorded before, and the chart marks the gap.")
        .arg(lostDevice, clockText(lostAt), clockText(backAt), newName);
}

QString DeviceNotice::waitEndedText(const QString &lostDevice, QTime lostAt) {
    return QStringLiteral("The device %1 was disconnected at %2. The program no longer waits for it to come back; the "
                          "samples recorded so far are kept.")
        .arg(lostDevice, clockText(lostAt));
}

void DeviceNotice::deviceLost(const QString &device, QTime at, bool recording) {
    m_lostDevice = device;
    m_lostAt = at;
    const QString text = lossText(device, at, recording);
    // The QPointer turns null by itself when the box is destroyed, so a later loss opens a new
    // one.
    if (!m_box) {
        m_box = showNotice(m_parent, QMessageBox::Warning, text, QStringLiteral("DeviceNotice"));
        return;
    }
    // The box may still carry the Information icon of an earlier return, so icon and text change
    // together.
    m_box->setIcon(QMessageBox::Warning);
    m_box->setText(text);
    m_box->show();
    m_box->raise();
}

void DeviceNotice::deviceBack(const QString &device, QTime at) {
    if (!m_box)
        return;
    m_box->setIcon(QMessageBox::Information);
    m_box->setText(returnText(m_lostDevice, m_lostAt, device, at));
}

void DeviceNotice::waitEnded() {
    if (!m_box)
        return;
    m_box->setIcon(QMessageBox::Information);
    m_box->setText(waitEndedText(m_lostDevice, m_lostAt));
}
