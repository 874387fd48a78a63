/*
 * Puts up a message box with show() instead of exec(), so the caller goes on while the box is
 * open.
 */
#include "notice_box.h"

#include "error_box.h"

QMessageBox *showNotice(QWidget *parent, QMessageBox::Icon icon, const QString &text, const QString &objectName) {
    auto *notice = new QMessageBox(icon, ErrorBox::title(), text, QMessageBox::Ok, parent);
    notice->setObjectName(objectName);
    notice->setAttribute(Qt::WA_DeleteOnClose);
    notice->setModal(false);
    notice->show();
    return notice;
}
