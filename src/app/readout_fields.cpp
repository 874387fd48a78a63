#include "readout_fields.h"

#include "cached_panel_style.h"

#include <QLineEdit>

namespace {

void setIfChanged(QLineEdit *field, const std::optional<QString> &text) {
    if (text && field->text() != *text)
        field->setText(*text);
}

} // namespace

ReadoutFields::ReadoutFields(const Fields &fields, QWidget *window)
    : QObject(window), m_fields(fields), m_pacer(window, [this] { noted(); }) {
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
}

void ReadoutFields::noteRead(const RecordingState &state, bool accepted) {
    m_latest.noteRead(state, accepted);
    noted();
}

void ReadoutFields::noteDistance(const QByteArray &text) {
    m_latest.noteDistance(text);
    noted();
}

void ReadoutFields::noted() {
    if (m_pacer.takeTurn())
        show();
}

void ReadoutFields::show() {
    const LiveReadout::Texts texts = m_latest.take();
    setIfChanged(m_fields.hours, texts.hours);
    setIfChanged(m_fields.minutes, texts.minutes);
    setIfChanged(m_fields.seconds, texts.seconds);
    setIfChanged(m_fields.milliseconds, texts.milliseconds);
    setIfChanged(m_fields.distance, texts.distance);
    setIfChanged(m_fields.deviceTime, texts.deviceTime);
    setIfChanged(m_fields.rawText, texts.rawText);
}
