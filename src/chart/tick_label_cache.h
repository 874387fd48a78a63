#pragma once

#include <QFont>
#include <QHash>
#include <QStaticText>
#include <QString>

// Tick labels laid out once for many repaints. While a recording grows, its axes go on showing mostly the same
// labels, and laying a text out (shaping it, measuring it) costs more than drawing it.
class TickLabelCache {
public:
    struct Label {
        // As QFontMetrics::horizontalAdvance gives it, so that room is shared out as without the cache.
        int advance;
        QStaticText text;
    };

    // The label written in `font`; a label of another font than the last asked for starts the cache afresh.
    const Label &label(const QString &text, const QFont &font);

private:
    // Far more labels than the axes show at once: a zoom or pan that keeps showing new ones only refills the cache.
    static constexpr qsizetype capacity = 512;

    QFont m_font;
    QHash<QString, Label> m_labels;
};
