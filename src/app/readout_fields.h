#pragma once

#include "live_readout.h"

#include <QFont>
#include <QObject>

#include <array>
#include <optional>

class QLineEdit;
class QWidget;

// The main window's readout fields. They take the texts the recording noted (see LiveReadout) at the pace the window
// takes them, once per screen refresh at most. A field whose text stays the same is not touched, so its selection and
// cursor stay where the user put them. A text wider than its field (a distance of ten digits, hundreds of hours) is
// shown in a smaller font instead of being cut off at the field's edge. The fields also paint and lay out their texts
// the cheaper way: their panels copied once painted, no text shaping.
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

    // Shows the texts given; a field without one keeps its text.
    void show(const LiveReadout::Texts &texts);

private:
    // A field and the font it was designed with, which shrinks while its text would not fit.
    struct FittedField {
        QLineEdit *field;
        QFont designed;
        // The length of the text of digits it was fitted to last; -1 after any other text.
        qsizetype fittedDigits = -1;
    };

    void setText(FittedField &fitted, const std::optional<QString> &text);

    Fields m_fields;
    std::array<FittedField, 6> m_fitted;
};
