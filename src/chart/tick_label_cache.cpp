/*
 * Lays out a label on its first request and returns the stored one afterwards; the reference holds
 * only until the next call, which may empty or rehash the table.
 */
#include "tick_label_cache.h"

#include <QFontMetrics>
#include <QTransform>

const TickLabelCache::Label &TickLabelCache::label(const QString &text, const QFont &font) {
    // A full table is emptied even if it holds the text.
    if (font != m_font || m_labels.size() >= capacity) {
        m_labels.clear();
        m_font = font;
    }
    auto found = m_labels.constFind(text);
    if (found == m_labels.constEnd()) {
        QStaticText layout(text);
        layout.setTextFormat(Qt::PlainText);
        layout.prepare(QTransform(), font);
        found = m_labels.insert(text, Label{QFontMetrics(font).horizontalAdvance(text), layout});
    }
    return *found;
}
