// A registry tab without devices: an icon and one line of text in a box.
#pragma once

#include "presentation/kit/icons.h"

#include <QWidget>

class QLabel;

namespace vantrel {

class EmptyRegistryState : public QWidget
{
    Q_OBJECT

public:
    explicit EmptyRegistryState(QWidget *parent = nullptr);

    void apply(IconKind icon, const QString &text);
    QString text() const;

private:
    QLabel *_icon;
    QLabel *_text;
};

} // namespace vantrel
