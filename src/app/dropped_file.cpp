/*
 * Filters the window's drag-enter and drop events, accepts those that carry one usable path, and
 * hands the path of a drop to the callback through a zero timer.
 */
#include "dropped_file.h"

#include "handler_guard.h"

#include <QDropEvent>
#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <QWidget>

namespace {

// An empty result means the data is not acceptable.
QString droppedFile(const QMimeData *data) {
    if (!data || !data->hasUrls() || data->urls().size() != 1 || !data->urls().constFirst().isLocalFile())
        return {};
    return data->urls().constFirst().toLocalFile();
}

class FileDrops : public QObject {
public:
    // The window is the filter's parent and deletes it.
    FileDrops(QWidget *window, std::function<void(const QString &)> take) : QObject(window), m_take(std::move(take)) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() != QEvent::DragEnter && event->type() != QEvent::Drop)
            return QObject::eventFilter(watched, event);
        // The cast holds for both event types, because QDragEnterEvent derives from QDropEvent.
        auto *drop = static_cast<QDropEvent *>(event);
        const QString path = droppedFile(drop->mimeData());
        if (path.isEmpty())
            return false;
        drop->acceptProposedAction();
        // The path is captured by value, as the drop event is gone by then.
        if (event->type() == QEvent::Drop)
            QTimer::singleShot(0, this, [this, path] { runGuarded([&] { m_take(path); }); });
        return true;
    }

private:
    std::function<void(const QString &)> m_take;
};

} // namespace

void acceptFileDrops(QWidget *window, std::function<void(const QString &)> take) {
    window->setAcceptDrops(true);
    window->installEventFilter(new FileDrops(window, std::move(take)));
}
