// The pill at the right end of the composer's field that shows and picks the
// kind of message: Text, Link or Voice.
#pragma once

#include "presentation/kit/icons.h"

#include <QAbstractButton>

namespace vantrel {

class KindMenuButton : public QAbstractButton
{
    Q_OBJECT

public:
    explicit KindMenuButton(QWidget *parent = nullptr);

    void setFace(IconKind icon, const QString &label);
    QString label() const { return _label; }
    // Only the icon, where the composer is narrow; the tooltip still names it.
    void setCompact(bool compact);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return QSize(36, 30); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    IconKind _icon = IconKind::lines;
    QString _label;
    bool _compact = false;
};

} // namespace vantrel
