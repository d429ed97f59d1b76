/*
 * Turns date-times into ISO-8601 text and back. Writing shifts the time to UTC first; reading
 * matches the whole text against one pattern, builds a date and a time from the captured digits,
 * and only then applies the zone. A text that fails at one of these steps gives no value.
 */
#include "platform/iso_time.h"

#include <QRegularExpression>
#include <QTimeZone>

namespace vantrel {

QString formatIso8601(const QDateTime &time)
{
    return time.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + u'Z';
}

std::optional<QDateTime> parseIso8601(QStringView text)
{
    // The year takes up to six digits, so for "20240501" it backs off to four, leaving two each
    // for month and day. The zone sits inside the optional time part, so a date alone cannot carry
    // one.
    static const QRegularExpression pattern(QStringLiteral(
        R"(^([+-]?\d{4,6})-?(\d\d)-?(\d\d)(?:[T ](\d\d)(?::?(\d\d)(?::?(\d\d)(?:[.,](\d+))?)?)?)"
        R"(\s?([zZ]|[+-]\d\d(?::?\d\d)?)?)?$)"));
    const auto match = pattern.match(text.trimmed());
    if (!match.hasMatch())
        return std::nullopt;

    const int year = match.capturedView(1).toInt();
    const int month = match.capturedView(2).toInt();
    const int day = match.capturedView(3).toInt();
    const int hour = match.capturedView(4).isEmpty() ? 0 : match.capturedView(4).toInt();
    const int minute = match.capturedView(5).isEmpty() ? 0 : match.capturedView(5).toInt();
    const int second = match.capturedView(6).isEmpty() ? 0 : match.capturedView(6).toInt();
    int millisecond = 0;
    if (const auto fraction = match.capturedView(7); !fraction.isEmpty()) {
        // Pads before cutting: "5" gives 500 and "12345" gives 123.
        const QString ms = QString(fraction.left(3).toString() + QStringLiteral("00")).left(3);
        millisecond = ms.toInt();
    }

    const QDate date(year, month, day);
    // 24:00 is the end of the day; anything else out of range fails.
    const bool endOfDay = hour == 24 && minute == 0 && second == 0 && millisecond == 0;
    const QTime time(endOfDay ? 0 : hour, minute, second, millisecond);
    if (!date.isValid() || !time.isValid())
        return std::nullopt;

    QDateTime result;
    const auto zone = match.capturedView(8);
    if (zone.isEmpty()) {
        result = QDateTime(date, time, Qt::LocalTime);
    } else if (zone == u"Z" || zone == u"z") {
        result = QDateTime(date, time, Qt::UTC);
    } else {
        const int sign = zone.front() == u'-' ? -1 : 1;
        const QString digits = zone.mid(1).toString().remove(u':');
        const int hours = digits.left(2).toInt();
        const int minutes = digits.size() > 2 ? digits.mid(2, 2).toInt() : 0;
        if (hours > 23 || minutes > 59)
            return std::nullopt;
        // The offset is subtracted to reach UTC: 08:30+02:00 becomes 06:30Z.
        result = QDateTime(date, time, Qt::UTC).addSecs(-sign * (hours * 3600 + minutes * 60));
    }
    // Added after the zone is applied: 2024-05-01T24:00Z becomes 2024-05-02T00:00Z.
    if (endOfDay)
        result = result.addDays(1);
    if (!result.isValid())
        return std::nullopt;
    return result;
}

} // namespace vantrel
