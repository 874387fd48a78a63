#pragma once

#include "live_readout.h"
#include "refresh_pacer.h"

#include <QFont>
#include <QObject>

#include <array>
#include <optional>

class QLineEdit;
class QWidget;
class RecordingState;

// The main window's readout fields, written at the pace of the screen instead of the ticks. At a 1 ms period the
// newest sample changes a thousand times a second, and setting a field's text costs more than the rest of a tick
// (layout, repaint bookkeeping), while the screen shows some sixty pictures a second; on X each repaint also waits
// for the server to have taken the last picture. The ticks note what they read; once per screen refresh the fields
// take the newest texts, so the window repaints at most that often and the newest sample is on the screen within a
// refresh. A field whose text stays the same is not touched, so its selection and cursor stay where the user put them.
// A text wider than its field (a distance of ten digits, hundreds of hours) is shown in a smaller font instead of
// being cut off at the field's edge.
// The fields also paint and lay out their texts the cheaper way: their panels copied once painted, no text shaping.
class ReadoutFields : public QObject {
public:
    struct Fields {
        QLineEdit *hours;
        QLineEdit *minutes;
        QLineEdit *seconds;
        QLineEdit *milliseconds;
        QLineEdit *distance;
        QLineEdit *deviceTime;
        QLineEdit *rawText;
    };

    ReadoutFields(const Fields &fields, QWidget *window);

    // What a tick read, and its sample when it was accepted. A tick notes once, so the first tick after a refresh
    // shows all it read at once.
    void noteRead(const RecordingState &state, bool accepted);
    // The distance text alone, as Clear sets it.
    void noteDistance(const QByteArray &text);

private:
    // A field and the font it was designed with, which shrinks while its text would not fit.
    struct FittedField {
        QLineEdit *field;
        QFont designed;
        // The length of the text of digits it was fitted to last; -1 after any other text.
        qsizetype fittedDigits = -1;
    };

    void noted();
    void show();
    void setText(FittedField &fitted, const std::optional<QString> &text);

    Fields m_fields;
    std::array<FittedField, 6> m_fitted;
    LiveReadout m_latest;
    RefreshPacer m_pacer;
};
