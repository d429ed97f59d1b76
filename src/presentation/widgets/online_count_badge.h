// A pill with a dot and "<count> online": green while devices are online,
// grey with none.
#pragma once

#include <QWidget>

namespace vantrel {

class OnlineCountBadge : public QWidget
{
    Q_OBJECT

public:
    explicit OnlineCountBadge(QWidget *parent = nullptr);

    void apply(qint64 count, const QString &text);
    QString text() const { return _text; }
    qint64 count() const { return _count; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qint64 _count = 0;
    QString _text;
};

} // namespace vantrel
