// A QR code of a text: the UTF-8 bytes in byte mode, error correction level M,
// the smallest version that holds them.
#pragma once

#include <QRectF>
#include <QString>
#include <optional>
#include <vector>

class QPainter;

namespace vantrel {

class QrCode
{
public:
    // Nothing when the text does not fit a QR code.
    static std::optional<QrCode> encode(const QString &text);

    // Modules along one side.
    int size() const { return _size; }
    bool isDark(int x, int y) const { return _modules[std::size_t(y * _size + x)]; }

    // Paints dark modules on white with a quiet zone of four modules, inside
    // `rect` kept square and centred; modules are whole device pixels where
    // the room allows, for sharp edges a camera reads well.
    void paint(QPainter &painter, const QRectF &rect) const;

    static constexpr int kQuietZone = 4;

private:
    int _size = 0;
    std::vector<bool> _modules;
};

} // namespace vantrel
