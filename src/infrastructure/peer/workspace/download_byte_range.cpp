/*
 * Turns a download's "range" header into a half-open span of bytes, where no value means the whole
 * file and an unsatisfiable result means the range cannot be served.
 */
#include "infrastructure/peer/workspace/download_byte_range.h"

namespace vantrel {

namespace {

// A plain decimal integer (digits only), or nothing.
std::optional<qint64> decimal(const QByteArray &text)
{
    // Eighteen digits always fit a qint64, so the conversion below cannot overflow.
    if (text.isEmpty() || text.size() > 18)
        return std::nullopt;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
    }
    return text.toLongLong();
}

} // namespace

std::optional<DownloadByteRange> DownloadByteRange::parse(const std::optional<QByteArray> &header,
                                                          qint64 size)
{
    if (!header || header->trimmed().isEmpty())
        return std::nullopt;
    const QByteArray value = header->trimmed();
    if (!value.startsWith("bytes="))
        return unsatisfiable();
    const QByteArray spec = value.mid(6);
    if (spec.trimmed().isEmpty() || spec.contains(',') || !spec.contains('-') || size <= 0)
        return unsatisfiable();
    const qsizetype dash = spec.indexOf('-');
    const QByteArray first = spec.left(dash).trimmed();
    const QByteArray last = spec.mid(dash + 1).trimmed();
    if (first.isEmpty() && last.isEmpty())
        return unsatisfiable();

    if (!first.isEmpty()) {
        const auto start = decimal(first);
        if (!start || *start > size - 1)
            return unsatisfiable();
        // An open end such as "bytes=90-" runs to the last byte of the file.
        const auto lastByte = last.isEmpty() ? std::optional<qint64>(size - 1) : decimal(last);
        if (!lastByte || *lastByte < *start)
            return unsatisfiable();
        // For 100 bytes, "bytes=90-500" gives start 90 and end 100, the end being cut to the file.
        return DownloadByteRange{true, *start, qMin(*lastByte, size - 1) + 1};
    }
    const auto length = decimal(last);
    if (!length || *length < 1)
        return unsatisfiable();
    // A suffix range counts from the end: of 100 bytes, "-30" gives 70 to 100 and "-500" the whole
    // file.
    return DownloadByteRange{true, size - qMin(*length, size), size};
}

} // namespace vantrel
