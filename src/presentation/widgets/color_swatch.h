// A round colour button of the annotation editor: 28 pixels, a 3-pixel ring
// in the text colour when its colour is the current one, else a thin ring of
// its own colour (so white shows on white).
#pragma once

#include <QAbstractButton>

namespace vantrel {

class ColorSwatch : public QAbstractButton
{
    Q_OBJECT

public:
    explicit ColorSwatch(const QColor &color, QWidget *parent = nullptr);

    QColor color() const { return _color; }
    QSize sizeHint() const override { return {kSide, kSide}; }

    static constexpr int kSide = 28;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor _color;
};

} // namespace vantrel
