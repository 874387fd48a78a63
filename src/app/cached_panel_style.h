#pragma once

#include <QPixmap>
#include <QProxyStyle>
#include <QStyleOptionFrame>

#include <vector>

// The application's style with the panel of an edit field (its background and border) painted once per look and
// copied afterwards. Fusion draws that panel as antialiased rounded paths on every paint, which for fields that
// repaint sixty times a second costs more than their text. The copy lands on the same device pixels the paths would
// cover; where the field's position falls between device pixels (a fractional scale) the panel is drawn as usual, as
// it is under any other style.
class CachedPanelStyle : public QProxyStyle {
public:
    CachedPanelStyle();

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override;

private:
    // What the panel's pixels depend on.
    struct Look {
        const QWidget *widget;
        QSize size;
        qreal scale;
        State state;
        qint64 palette;
        Qt::LayoutDirection direction;
        int lineWidth;
        int midLineWidth;
        int features;
        bool operator==(const Look &) const = default;
    };
    struct Panel {
        Look look;
        QPixmap pixels;
    };

    const QPixmap &panel(const Look &look, const QStyleOptionFrame &option, const QWidget *widget) const;

    const bool m_keepsPanels;
    mutable std::vector<Panel> m_panels;
};
