#include "cached_panel_style.h"

#include <QApplication>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOptionFrame>

#include <cmath>

namespace {

// A few fields in a few states each (focused or not, enabled or not); more than this means looks that are gone, as
// after a resize.
constexpr std::size_t keptPanels = 32;

bool isWhole(qreal value) {
    return std::abs(value - std::round(value)) < 1e-6;
}

} // namespace

// The proxy owns its base: a second instance of the application's style, so the fields look as every other field.
// Only Fusion's panel is kept: it is a pure function of the option, while the Windows styles animate theirs between
// states (a copy would freeze a frame of the animation) and keep pictures of their themes themselves.
CachedPanelStyle::CachedPanelStyle()
    : QProxyStyle(QStyleFactory::create(QApplication::style()->name())),
      m_keepsPanels(baseStyle()->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) == 0) {}

void CachedPanelStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                                     const QWidget *widget) const {
    const auto *frame =
        element == PE_PanelLineEdit && m_keepsPanels ? qstyleoption_cast<const QStyleOptionFrame *>(option) : nullptr;
    const QTransform device = painter->deviceTransform();
    const auto onWholePixels = [&] {
        const QPointF corner = device.map(QPointF(option->rect.topLeft()));
        return device.type() <= QTransform::TxScale && device.m11() == device.m22() && isWhole(corner.x()) &&
               isWhole(corner.y());
    };
    if (!frame || !onWholePixels()) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    const Look look{widget,           option->rect.size(),        device.m11(),
                    option->state,    option->palette.cacheKey(), option->direction,
                    frame->lineWidth, frame->midLineWidth,        int(frame->features)};
    painter->drawPixmap(option->rect.topLeft(), panel(look, *frame, widget));
}

const QPixmap &CachedPanelStyle::panel(const Look &look, const QStyleOptionFrame &option, const QWidget *widget) const {
    for (const Panel &kept : m_panels)
        if (kept.look == look)
            return kept.pixels;
    if (m_panels.size() >= keptPanels)
        m_panels.clear();

    QPixmap pixels(
        QSize(int(std::ceil(look.size.width() * look.scale)), int(std::ceil(look.size.height() * look.scale))));
    pixels.setDevicePixelRatio(look.scale);
    pixels.fill(Qt::transparent);
    QStyleOptionFrame atOrigin = option;
    atOrigin.rect.moveTopLeft(QPoint(0, 0));
    {
        QPainter painter(&pixels);
        QProxyStyle::drawPrimitive(PE_PanelLineEdit, &atOrigin, &painter, widget);
    }
    m_panels.push_back({look, pixels});
    return m_panels.back().pixels;
}
