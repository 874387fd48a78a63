#include "readout_fields.h"

#include "cached_panel_style.h"

#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>

#include <algorithm>

namespace {

// The margin a line edit keeps between its contents' edges and its text.
constexpr int lineEditTextMargin = 2;
// The smallest font a text is shrunk to; a longer text scrolls.
constexpr int smallestPixelSize = 6;

void setIfChanged(QLineEdit *field, const std::optional<QString> &text) {
    if (text && field->text() != *text)
        field->setText(*text);
}

// The width a line edit gives its text, found as the line edit finds it.
int textRoom(const QLineEdit *field) {
    QStyleOptionFrame option;
    option.initFrom(field);
    option.lineWidth =
        field->hasFrame() ? field->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, field) : 0;
    option.state |= QStyle::State_Sunken;
    const QRect contents = field->style()->subElementRect(QStyle::SE_LineEditContents, &option, field);
    return contents.marginsRemoved(field->textMargins()).width() - 2 * lineEditTextMargin;
}

// The designed font, or the largest smaller one in which `text` fits the field.
QFont fittingFont(const QLineEdit *field, const QFont &designed, const QString &text) {
    const int room = textRoom(field);
    QFont font = designed;
    int pixels = QFontInfo(designed).pixelSize();
    while (QFontMetrics(font).horizontalAdvance(text) > room && pixels > smallestPixelSize) {
        font.setPixelSize(--pixels);
    }
    return font;
}

} // namespace

ReadoutFields::ReadoutFields(const Fields &fields, QWidget *window) : QObject(window), m_fields(fields) {
    // A widget does not own its style: this one goes with the fields' parent, which made the fields before it and so
    // deletes them first.
    auto *style = new CachedPanelStyle;
    style->setParent(fields.distance->parentWidget());
    for (QLineEdit *field : {fields.hours, fields.minutes, fields.seconds, fields.milliseconds, fields.distance,
                             fields.deviceTime, fields.rawText}) {
        field->setStyle(style);
        // Digits and the device's frame letters need no shaping, and a field is laid out again at every new text
        // and at every paint. Without shaping they look the same; only kerning between letters typed in is lost.
        QFont font = field->font();
        font.setStyleStrategy(QFont::PreferNoShaping);
        field->setFont(font);
    }
    m_fitted = {FittedField{fields.hours, fields.hours->font()},
                FittedField{fields.minutes, fields.minutes->font()},
                FittedField{fields.seconds, fields.seconds->font()},
                FittedField{fields.milliseconds, fields.milliseconds->font()},
                FittedField{fields.distance, fields.distance->font()},
                FittedField{fields.deviceTime, fields.deviceTime->font()}};
}

void ReadoutFields::show(const LiveReadout::Texts &texts) {
    setText(m_fitted[0], texts.hours);
    setText(m_fitted[1], texts.minutes);
    setText(m_fitted[2], texts.seconds);
    setText(m_fitted[3], texts.milliseconds);
    setText(m_fitted[4], texts.distance);
    setText(m_fitted[5], texts.deviceTime);
    // The raw text is as long as a chunk: it scrolls.
    setIfChanged(m_fields.rawText, texts.rawText);
}

void ReadoutFields::setText(FittedField &fitted, const std::optional<QString> &text) {
    setIfChanged(fitted.field, text);
    if (!text)
        return;
    // Digits are all of one width: a text of digits as long as the one fitted last fits as well.
    const bool digitsOnly = std::all_of(text->cbegin(), text->cend(), [](QChar c) { return c.isDigit(); });
    if (digitsOnly && text->size() == fitted.fittedDigits)
        return;
    fitted.fittedDigits = digitsOnly ? text->size() : -1;
    const QFont font = fittingFont(fitted.field, fitted.designed, *text);
    if (font != fitted.field->font())
        fitted.field->setFont(font);
}
