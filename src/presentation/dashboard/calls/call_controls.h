// The call controls: round buttons in three forms (the panel's labelled
// 52-pixel circle in a 74-pixel column, the full-screen row's circle, the
// compact bar's 40-pixel button), the "more" menus, and the two control rows
// built from the rows' entries.
#pragma once

#include "presentation/dashboard/calls/call_window_actions.h"
#include "presentation/dashboard/calls/call_window_rules.h"

#include <QAbstractButton>
#include <QMap>
#include <QWidget>

class QHBoxLayout;
class QMenu;

namespace vantrel {

class CallControlButton : public QAbstractButton
{
    Q_OBJECT
    // What the button draws of its label (the labelled form's lines).
    Q_PROPERTY(QString shownText READ shownText)

public:
    enum class Form
    {
        // 52 x 52 circle with its label of up to two lines under it, 74 wide
        // where the row has room, narrower (down to the circle) where not.
        labelled,
        // The full-screen row's filled circle.
        fullscreen,
        // The full-screen row's translucent white "more" circle.
        fullscreenMore,
        // The compact bar's 40 x 40 button.
        mini,
        // 32 x 32 on a half-transparent dark circle: over video.
        overlay,
        // 44 x 44 filled circle: accept, decline, close.
        filled,
    };

    explicit CallControlButton(Form form, QWidget *parent = nullptr);

    // Enabled only when the entry is and a callback is given.
    void apply(const CallControlEntry &entry, std::function<void()> callback);
    const CallControlEntry &entry() const { return _entry; }
    Form form() const { return _form; }
    // The labelled form's caption as drawn: wrapped at word boundaries into
    // at most two lines, the second cut with an ellipsis only when even two
    // do not hold it.
    QString shownLabel() const;
    // The labelled form's shown label; nothing for the forms that draw none.
    QString shownText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Form _form;
    CallControlEntry _entry;
    std::function<void()> _callback;
};

// The compact bar's 40 x 40 button: navy tint while active, red when dangerous.
class MiniCallIconButton : public CallControlButton
{
    Q_OBJECT

public:
    explicit MiniCallIconButton(QWidget *parent = nullptr) : CallControlButton(Form::mini, parent)
    {
    }
};

// A button of the full-screen row: the theme's filled look, navy while
// active, the error colour when dangerous.
class FullscreenCallButton : public CallControlButton
{
    Q_OBJECT

public:
    explicit FullscreenCallButton(QWidget *parent = nullptr)
        : CallControlButton(Form::fullscreen, parent)
    {
    }
};

// The popup of a "more" button: one 48-pixel entry per action, each enabled
// only when its entry is and a callback exists.
void fillCallMoreMenu(QMenu *menu, const QList<CallMoreEntry> &entries,
                      const std::function<std::function<void()>(CallMoreAction)> &callbackFor);
// The callback of a menu action among the windows' actions.
std::function<void()> callbackForMoreAction(const CallWindowActions &actions,
                                            CallMoreAction action);
// The callback of a control among the windows' actions (not "more").
std::function<void()> callbackForControl(const CallWindowActions &actions, CallControl control);

// A row of control buttons with a "more" menu: the panel's primary row, the
// full-screen row, and the compact bar's buttons.
class CallControlRow : public QWidget
{
    Q_OBJECT

public:
    enum class Kind
    {
        primary,
        fullscreen,
        compact,
    };

    explicit CallControlRow(Kind kind, QWidget *parent = nullptr);

    void apply(const TransferStrings &strings, bool isVideo, const CallMediaFlags &flags,
               const CallWindowActions &actions);

    CallControlButton *button(CallControl control) const { return _buttons.value(control); }
    QList<CallControlButton *> buttons() const;
    // The "more" menu as last filled (none in the compact bar).
    QMenu *moreMenu() const { return _menu; }

private:
    Kind _kind;
    QHBoxLayout *_layout;
    QMap<CallControl, CallControlButton *> _buttons;
    QList<CallControl> _order;
    QMenu *_menu = nullptr;
};

// The panel's row: mute, speaker, camera (video calls only), more, end.
class PrimaryCallControls : public CallControlRow
{
    Q_OBJECT

public:
    explicit PrimaryCallControls(QWidget *parent = nullptr) : CallControlRow(Kind::primary, parent)
    {
    }
};

} // namespace vantrel
