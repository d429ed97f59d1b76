// The round icon buttons of the screens: a 44 x 44 circle in the normal form,
// a 52 x 44 brand-filled rounded rectangle in the highlighted form. While busy
// a progress ring takes the icon's place.
#pragma once

#include "presentation/kit/icons.h"

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QTimer>

namespace vantrel {

class RoundButton : public QAbstractButton
{
    Q_OBJECT

public:
    enum class Form
    {
        normal,
        highlighted,
    };

    explicit RoundButton(IconKind icon, Form form = Form::normal, QWidget *parent = nullptr);

    void setIconKind(IconKind icon);
    IconKind iconKind() const { return _icon; }
    void setForm(Form form);
    Form form() const { return _form; }
    void setBusy(bool busy);
    bool isBusy() const { return _busy; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    IconKind _icon;
    Form _form;
    bool _busy = false;
    bool _hovered = false;
    QTimer _animation;
    QElapsedTimer _clock;
};

} // namespace vantrel
