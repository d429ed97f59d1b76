// The round's result laid over the table (headline, levels, finishing order
// with the headgear of each place, review / next round / end buttons) in
// one of three themes, and the banner that shows a replayed round's step.
#pragma once

#include "presentation/games/guandan/guandan_game_snapshot.h"

#include <QWidget>
#include <functional>

class QLabel;
class QPushButton;
class QScrollArea;

namespace vantrel {

// guandanSettlementTheme() fills this by position, so moving or inserting a field means changing
// all three of its lists.
struct GuandanSettlementTheme
{
    QString name;
    QString badge;
    QColor scrim, panel, accent, shadow, headline, roundLine, resultLine, chipBorder, winningTile,
        otherTile;
};
GuandanSettlementTheme guandanSettlementTheme(GuandanRoundResultTone tone);

// Shows nothing until apply() delivers a settlement; setCallbacks() may come before or after it.
class GuandanSettlementOverlay : public QWidget
{
    Q_OBJECT

public:
    // An empty function disables its button.
    struct Callbacks
    {
        std::function<void()> showLatestRoundArchive;
        std::function<void()> startNextRound;
        std::function<void()> endGame;
    };

    explicit GuandanSettlementOverlay(QWidget *parent = nullptr);
    void setCallbacks(Callbacks callbacks);
    void apply(const GuandanTableRoundSettlement &settlement);

    // Null until the first build. Each rebuild replaces the panel and the buttons, so fetch these
    // pointers afresh and do not keep them across apply(), setCallbacks() or a resize.
    QWidget *panel() const { return _panel; }
    QPushButton *reviewButton() const { return _review; }
    QPushButton *nextButton() const { return _next; }
    QPushButton *endButton() const { return _end; }
    QString badgeKey() const;
    int gridColumns() const { return _columns; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuild();

    Callbacks _callbacks;
    // Empty until the first apply(), and rebuild() returns early as long as it is.
    std::optional<GuandanTableRoundSettlement> _settlement;
    GuandanSettlementTheme _theme;
    QScrollArea *_scroll;
    QWidget *_panel = nullptr;
    QPushButton *_review = nullptr;
    QPushButton *_next = nullptr;
    QPushButton *_end = nullptr;
    int _columns = 4;
    // The width the page was last built for; -1 matches no real width.
    int _builtForWidth = -1;
};

// Its lines are available in full through firstLine() and secondLine(), even where the painted
// text is cut short.
class GuandanReplayBanner : public QWidget
{
    Q_OBJECT

public:
    explicit GuandanReplayBanner(QWidget *parent = nullptr);
    void setOnClose(std::function<void()> onClose) { _onClose = std::move(onClose); }
    void apply(const GuandanRoundReplayCue &cue);
    QString firstLine() const;
    QString secondLine() const;
    bool showsPauseIcon() const { return _cue.isPlaying; }
    int miniCardsWidth() const;
    QSize sizeHint() const override { return QSize(620, 62); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    GuandanRoundReplayCue _cue;
    std::function<void()> _onClose;
    // A child of the banner, which therefore owns it.
    QWidget *_close;
};

} // namespace vantrel
