/*
 * Turns a text into a square grid of dark and light modules with libqrencode, then paints that
 * grid as black squares on white. Encoding copies the library's result into a value of its own, so
 * painting needs nothing from the library and can be repeated at any size.
 */
#include "presentation/kit/qr_code.h"

#include <QPainter>
#include <cmath>
#include <qrencode.h>

namespace vantrel {

std::optional<QrCode> QrCode::encode(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    QRcode *code = QRcode_encodeData(int(bytes.size()),
                                     reinterpret_cast<const unsigned char *>(bytes.constData()), 0,
                                     QR_ECLEVEL_M);
    if (!code)
        return std::nullopt;
    QrCode result;
    result._size = code->width;
    result._modules.resize(std::size_t(code->width) * std::size_t(code->width));
    // Only the lowest bit of a libqrencode byte says whether the module is dark; the other bits
    // describe its role in the symbol.
    for (std::size_t i = 0; i < result._modules.size(); ++i)
        result._modules[i] = code->data[i] & 1;
    QRcode_free(code);
    return result;
}

void QrCode::paint(QPainter &painter, const QRectF &rect) const
{
    const qreal side = std::min(rect.width(), rect.height());
    const QRectF square(rect.center() - QPointF(side, side) / 2, QSizeF(side, side));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.fillRect(square, Qt::white);
    const int modules = _size + 2 * kQuietZone;
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // Whole device pixels per module when at least one fits, else fractions.
    qreal module = side / modules;
    // A side of 188 with 21 modules makes 29 with the quiet zone: 188 / 29 = 6.48, floored to 6 at
    // ratio 1, so 174 is used and 7 stays free on each side.
    if (module * ratio >= 1)
        module = std::floor(module * ratio) / ratio;
    const qreal used = module * modules;
    const QPointF origin = square.topLeft() + QPointF(side - used, side - used) / 2 +
                           QPointF(kQuietZone * module, kQuietZone * module);
    for (int y = 0; y < _size; ++y) {
        for (int x = 0; x < _size; ++x) {
            if (isDark(x, y))
                painter.fillRect(
                    QRectF(origin + QPointF(x * module, y * module), QSizeF(module, module)),
                    Qt::black);
        }
    }
    painter.restore();
}

} // namespace vantrel
