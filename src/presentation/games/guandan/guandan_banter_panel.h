// How a Guandan player throws a canned quip at the table: a strip of four
// quick phrases, a compact microphone button where the strip does not fit,
// and the picker that lists every phrase by category with a two-row tab bar
// that scrolls the list. A chosen phrase goes to the given action.
#pragma once

#include "application/guandan/guandan_banter_phrases.h"

#include <QPushButton>
#include <QWidget>
#include <functional>

class QScrollArea;
class QVBoxLayout;

namespace vantrel {

using GuandanBanterAction = std::function<void(const GuandanBanterPhrase &)>;

// "slow_turtle", "partner_undercover", "bomb_firepower", "win_cards_obedient".
QList<GuandanBanterPhrase> guandanQuickBanterPhrases();
// The phrases of each category in category order.
QList<QList<GuandanBanterPhrase>> guandanPhrasesByCategory();

// An outlined phrase button: the whole phrase where it has the room, else
// the phrase cut with an ellipsis to the width it is given.
class GuandanBanterPhraseButton : public QPushButton
{
    Q_OBJECT

public:
    GuandanBanterPhraseButton(const GuandanBanterPhrase &phrase, QWidget *parent = nullptr);

    // As wide as the whole phrase needs.
    int naturalWidth() const;
    // Takes the width, cutting the phrase to it where it must.
    void fitTo(int width);

private:
    QString _full;
};

// The quick phrases when there is room (260 and wider), else the compact
// microphone button; both open the same picker.
class GuandanBanterVoicePanel : public QWidget
{
    Q_OBJECT

public:
    static constexpr int stripMinWidth = 260;

    explicit GuandanBanterVoicePanel(GuandanBanterAction action, QWidget *parent = nullptr);

    bool showsStrip() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *_strip;
    QPushButton *_menuButton;
};

// The compact form: a floating microphone button.
QPushButton *guandanBanterVoiceMenuButton(GuandanBanterAction action, QWidget *parent = nullptr);

// The picker, laid over the whole window with a dim barrier.
class GuandanBanterPhrasePicker : public QWidget
{
    Q_OBJECT

public:
    GuandanBanterPhrasePicker(QWidget *window, GuandanBanterAction action);

    GuandanBanterCategory selectedCategory() const { return _selected; }
    void scrollToCategory(GuandanBanterCategory category);
    QWidget *panel() const { return _panel; }
    QScrollArea *body() const { return _body; }
    // Closes with a phrase (sent) or without one.
    void finish(const std::optional<GuandanBanterPhrase> &phrase);

    // The tab widths of the two rows for a bar of the given inner width.
    static std::pair<qreal, qreal> tabWidths(qreal width);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void place();
    void markTabs();

    GuandanBanterAction _action;
    GuandanBanterCategory _selected = GuandanBanterCategory::slow;
    QWidget *_panel;
    QScrollArea *_body;
    std::array<QWidget *, 7> _headers{};
    std::array<QPushButton *, 7> _tabs{};
    QWidget *_tabBar;
    bool _finished = false;
};

// Opens the picker over the host's window; a phrase chosen there goes to the action.
GuandanBanterPhrasePicker *showGuandanBanterPhrasePicker(QWidget *host, GuandanBanterAction action);

} // namespace vantrel
