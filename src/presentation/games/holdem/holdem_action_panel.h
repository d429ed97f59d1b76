// The bottom panel of a Hold'em table: while a hand runs, the raise control
// above the four action buttons; once the hand is decided, a result panel
// with three lines and, where the owner allows it, a next-hand button. It
// keeps nothing: the owner passes the hand, the raise target it stores and
// the callbacks, and every press leaves through a callback. Buttons are
// enabled only for what the engine's legal actions allow.
#pragma once

#include "domain/holdem/texas_holdem_hand_state.h"
#include "domain/holdem/texas_holdem_settlement.h"
#include "presentation/games/holdem/holdem_raise_rules.h"
#include "presentation/games/holdem/holdem_table_model.h"
#include "presentation/games/holdem/texas_holdem_strings.h"

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QPushButton;
class QSlider;
class QVariantAnimation;

namespace vantrel {

class ElidedLabel;

struct HoldemActionPanelModel
{
    TexasHoldemHandState state;
    // The viewer's seat in the hand; -1 when it has none (out of chips): the
    // panel then shows no one else's amounts as the viewer's.
    int viewerSeatIndex = -1;
    bool mayAct = false;
    std::optional<TexasHoldemShowdownResult> showdown;
    std::optional<TexasHoldemSettlementResult> settlement;
    // Already worded by a snapshot screen; shown only without a local summary.
    std::optional<HoldemResultSummary> snapshotSummary;
    bool tableComplete = false;
    bool viewerEliminated = false;
    qint64 raiseTarget = 0;
};

struct HoldemActionPanelCallbacks
{
    std::function<void(qint64)> onRaiseTargetChanged;
    std::function<void()> onFold;
    std::function<void()> onCheckOrCall;
    std::function<void()> onRaise;
    std::function<void()> onAllIn;
    // Empty: no next-hand button.
    std::function<void()> onNextHand;
};

// One of the four action buttons: the main word, an amount line beside the
// icon, and the English action name as an invisible token when it differs.
class HoldemActionButton : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(qreal shownOpacity READ shownOpacity WRITE setShownOpacity)

public:
    enum class Style
    {
        plain,
        danger,
        highlight,
        allIn
    };
    enum class Icon
    {
        close,
        arrowDown,
        check,
        arrowUpRight,
        lightning
    };

    explicit HoldemActionButton(QWidget *parent = nullptr);

    // `label` may hold a line break: the word, then the amount.
    void apply(const QString &label, const QString &token, Icon icon, Style style, bool enabled,
               bool compact);
    void setOnTap(std::function<void()> onTap) { _onTap = std::move(onTap); }

    QString mainText() const { return _main; }
    QString amountText() const { return _amount; }
    QString token() const { return _token; }
    // The invisible English name, empty when the main text already says it.
    QString hiddenToken() const { return _main == _token ? QString() : _token; }
    bool isActionEnabled() const { return _enabled; }
    qreal shownOpacity() const { return _opacity; }
    void setShownOpacity(qreal opacity);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QString _main;
    QString _amount;
    QString _token;
    Icon _icon = Icon::close;
    Style _style = Style::plain;
    bool _enabled = false;
    bool _compact = false;
    qreal _opacity = 0.58;
    QVariantAnimation *_fade;
    std::function<void()> _onTap;
};

// Raise-to value, minus / slider / plus, and four quick targets. Every change
// is reported; the owner snaps and stores it.
class HoldemRaiseControl : public QWidget
{
    Q_OBJECT

public:
    explicit HoldemRaiseControl(QWidget *parent = nullptr);
    ~HoldemRaiseControl() override;

    void apply(const HoldemRaiseControlModel &model, const TexasHoldemStrings &strings,
               bool compact);
    void setOnChanged(std::function<void(qint64)> onChanged) { _onChanged = std::move(onChanged); }

    const HoldemRaiseControlModel &model() const { return _model; }
    // "Raise to 140" or "Raise unavailable".
    QString hiddenToken() const;
    QString shownValueText() const;
    QWidget *minusButton() const;
    QWidget *plusButton() const;
    QSlider *slider() const { return _slider; }
    // min, 1/2, pot, max in this order.
    QList<QWidget *> quickButtons() const;

private:
    void report(qint64 value);

    HoldemRaiseControlModel _model;
    std::function<void(qint64)> _onChanged;
    bool _applying = false;
    QLabel *_caption;
    QLabel *_value;
    QLabel *_highest;
    QLabel *_token;
    QSlider *_slider;
    class Impl;
    std::unique_ptr<Impl> _impl;
};

// Label, winner line and hand line, with an optional button to the right.
class HoldemResultPanel : public QWidget
{
    Q_OBJECT

public:
    explicit HoldemResultPanel(QSize buttonMinimum, QWidget *parent = nullptr);

    void apply(const HoldemResultSummary &summary, const QString &buttonLabel,
               std::function<void()> onPressed);
    const HoldemResultSummary &summary() const { return _summary; }
    QWidget *nextHandButton() const;

private:
    HoldemResultSummary _summary;
    std::function<void()> _onPressed;
    ElidedLabel *_label;
    ElidedLabel *_winner;
    ElidedLabel *_hand;
    QPushButton *_button;
};

class HoldemActionPanel : public QWidget
{
    Q_OBJECT

public:
    explicit HoldemActionPanel(QWidget *parent = nullptr);

    void setCallbacks(HoldemActionPanelCallbacks callbacks);
    void apply(const HoldemActionPanelModel &model);

    // What the panel shows now.
    const HoldemActionChoices &choices() const { return _choices; }
    std::optional<HoldemResultSummary> shownSummary() const;
    HoldemActionButton *foldButton() const { return _fold; }
    HoldemActionButton *checkCallButton() const { return _checkCall; }
    HoldemActionButton *raiseButton() const { return _raise; }
    HoldemActionButton *allInButton() const { return _allIn; }
    HoldemRaiseControl *raiseControl() const { return _raiseControl; }
    HoldemResultPanel *resultPanel() const { return _result; }
    HoldemResultPanel *snapshotResultPanel() const { return _snapshotResult; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void rebuild();

    HoldemActionPanelCallbacks _callbacks;
    std::optional<HoldemActionPanelModel> _model;
    HoldemActionChoices _choices;
    QWidget *_betting;
    HoldemRaiseControl *_raiseControl;
    HoldemActionButton *_fold;
    HoldemActionButton *_checkCall;
    HoldemActionButton *_raise;
    HoldemActionButton *_allIn;
    HoldemResultPanel *_result;
    HoldemResultPanel *_snapshotResult;
};

} // namespace vantrel
