/*
 * Shows a text as a QR code in a fixed-size square: setting the text encodes it and keeps the
 * result, and a repaint draws the bordered white tile with the kept code inside.
 */
#include "presentation/kit/qr_code_view.h"

#include "presentation/kit/theme.h"

#include <QPainter>

namespace vantrel {

namespace {

constexpr int kPadding = 6;

} // namespace

QrCodeView::QrCodeView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("qrCode"));
    setFixedSize(sizeHint());
}

void QrCodeView::setText(const QString &text)
{
    // An unchanged text is encoded again only if it is not empty and its last attempt gave no
    // code.
    if (text == _text && (_code || text.isEmpty()))
        return;
    _text = text;
    _code = text.isEmpty() ? std::nullopt : QrCode::encode(text);
    update();
}

void QrCodeView::setSide(int side)
{
    _side = side;
    setFixedSize(sizeHint());
    update();
}

void QrCodeView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a unit inwards keeps the one-unit border line inside the widget.
    const QRectF area = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(Theme::border(), 1));
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(area, Theme::tileRadius, Theme::tileRadius);
    if (_code)
        _code->paint(painter, QRectF(rect()).adjusted(kPadding, kPadding, -kPadding, -kPadding));
}

} // namespace vantrel
