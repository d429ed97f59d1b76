// A QR code on a white, bordered square. A text too long for a code leaves
// the square empty.
#pragma once

#include "presentation/kit/qr_code.h"

#include <QWidget>

namespace vantrel {

class QrCodeView : public QWidget
{
    Q_OBJECT

public:
    explicit QrCodeView(QWidget *parent = nullptr);

    void setText(const QString &text);
    QString text() const { return _text; }
    const std::optional<QrCode> &code() const { return _code; }
    void setSide(int side);

    QSize sizeHint() const override { return {_side, _side}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString _text;
    std::optional<QrCode> _code;
    int _side = 200;
};

} // namespace vantrel
