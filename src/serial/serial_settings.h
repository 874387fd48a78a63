#pragma once

#include <QLatin1String>
#include <QString>
#include <QStringList>

#include <array>
#include <cstddef>

enum class TBaudRate {
    br___110,
    br___300,
    br___600,
    br__1200,
    br__2400,
    br__4800,
    br__9600,
    br_14400,
    br_19200,
    br_38400,
    br_56000,
    br_57600,
    br115200,
    br128000,
    br230400,
    br256000,
    br460800,
    br921600,
};

enum class TDataBits { db8bits, db7bits, db6bits, db5bits };
enum class TParity { pNone, pOdd, pEven, pMark, pSpace };
enum class TStopBits { sbOne, sbOneAndHalf, sbTwo };
enum class TFlowControl { fcNone, fcXonXoff, fcHardware };

// The text the settings dialog lists for each value, indexed by the value.
template <typename E> struct ListTexts;

template <> struct ListTexts<TBaudRate> {
    // Each text is also the bit rate the line runs at.
    static constexpr std::array<const char *, 18> texts{"110",    "300",    "600",    "1200",   "2400",   "4800",
                                                        "9600",   "14400",  "19200",  "38400",  "56000",  "57600",
                                                        "115200", "128000", "230400", "256000", "460800", "921600"};
};
template <> struct ListTexts<TDataBits> { static constexpr std::array<const char *, 4> texts{"8", "7", "6", "5"}; };
template <> struct ListTexts<TParity> {
    static constexpr std::array<const char *, 5> texts{"None", "Odd", "Even", "Mark", "Space"};
};
template <> struct ListTexts<TStopBits> { static constexpr std::array<const char *, 3> texts{"1", "1.5", "2"}; };
template <> struct ListTexts<TFlowControl> {
    static constexpr std::array<const char *, 3> texts{"None", "Software", "HardWare"};
};

template <typename E> QString listText(E value) {
    return QLatin1String(ListTexts<E>::texts.at(static_cast<std::size_t>(value)));
}

template <typename E> QStringList listTexts() {
    QStringList texts;
    for (const char *text : ListTexts<E>::texts)
        texts.append(QLatin1String(text));
    return texts;
}

// The first value whose list text matches regardless of letter case, or the fallback when none does.
template <typename E> E valueOfListText(const QString &text, E fallback) {
    const auto &texts = ListTexts<E>::texts;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (text.compare(QLatin1String(texts[i]), Qt::CaseInsensitive) == 0)
            return static_cast<E>(i);
    }
    return fallback;
}

// The port a run starts with: the first serial port of the system's usual naming.
inline QString defaultDevice() {
#ifdef Q_OS_WIN
    return QStringLiteral("COM1");
#else
    return QStringLiteral("/dev/ttyUSB0");
#endif
}

// What the settings dialog shows and changes.
struct SerialSettings {
    QString Device = defaultDevice();
    TBaudRate BaudRate = TBaudRate::br115200;
    TDataBits DataBits = TDataBits::db8bits;
    TParity Parity = TParity::pNone;
    TStopBits StopBits = TStopBits::sbOne;
    TFlowControl FlowControl = TFlowControl::fcHardware;
};
