// Plain text wrapped to the width it is given: between words where it can,
// anywhere inside a word too long for a line. No word ever widens a layout,
// so a peer's long unbroken text cannot push the controls around it away.
#pragma once

#include <QWidget>

namespace vantrel {

class WrappingLabel : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText)

public:
    explicit WrappingLabel(const QString &text = {}, QWidget *parent = nullptr);

    void setText(const QString &text);
    QString text() const { return _text; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QString _text;
};

} // namespace vantrel
