// The single byte range a browser asks of a download ("range: bytes=...").
#pragma once

#include <QByteArray>
#include <optional>

namespace vantrel {

struct DownloadByteRange
{
    bool satisfiable = false;
    qint64 start = 0; // first byte
    qint64 end = 0;   // one past the last byte

    static DownloadByteRange unsatisfiable() { return {}; }

    // Nothing for no header or a blank one (the whole file). Only one range
    // of the "bytes" unit is served; multiple ranges, other units and
    // positions outside the file are unsatisfiable.
    static std::optional<DownloadByteRange> parse(const std::optional<QByteArray> &header,
                                                  qint64 size);
};

} // namespace vantrel
