// Small stateless pieces that frame the Guandan table and carry its status
// texts: the jade action button, chips and pills, the notice strip, the
// played-card counter, the level scoreboard, the turn timer, the seat badge,
// the placement chip and the game's mark. Each paints what its setters give.
#pragma once

#include "presentation/games/guandan/guandan_game_snapshot.h"
#include "presentation/kit/icons.h"

#include <QAbstractButton>
#include <QWidget>
#include <functional>

class QLabel;
class QHBoxLayout;

namespace vantrel::guandan_chrome {

inline QColor ink()
{
    return QColor::fromRgba(0xFF14241F);
}
inline QColor darkGreen()
{
    return QColor::fromRgba(0xFF103C32);
}
inline QColor gold()
{
    return QColor::fromRgba(0xFFF1C453);
}
inline QColor red()
{
    return QColor::fromRgba(0xFFF2665C);
}
inline QColor green()
{
    return QColor::fromRgba(0xFF2CB67D);
}
inline QColor paper()
{
    return QColor::fromRgba(0xFFFFFBF1);
}
QColor alpha(QColor color, qreal opacity);
QFont tableFont(qreal pixelSize, QFont::Weight weight = QFont::Bold);

// The jade image button; without an action it is dimmed to 52 % and disabled.
class AssetActionButton : public QAbstractButton
{
    Q_OBJECT

public:
    AssetActionButton(const QString &key, QWidget *parent = nullptr);
    void setLook(const QString &label, bool compact, bool primary, QSize size = {},
                 qreal fontSize = 0);
    void setAction(std::function<void()> action);
    QSize sizeHint() const override { return _size; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::function<void()> _action;
    QSize _size{102, 42};
    qreal _fontSize = 17;
    bool _primary = false;
};

// A rounded box with an optional leading glyph and one elided line of text.
class Chip : public QWidget
{
    Q_OBJECT

public:
    enum class Style
    {
        metric,    // on the felt
        host,      // gold, the host's name
        status,    // green on paper
        mini,      // small green pill
        action,    // a player's last play on the felt
        placement, // gold place chip
        placementCompact,
        phase,   // gold-tinted phase badge
        selected // "已选 n" on white
    };
    Chip(Style style, QWidget *parent = nullptr);
    void setText(const QString &text);
    void setIcon(IconKind icon);
    void setMaximumTextWidth(int width);
    QString text() const { return _text; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QFont textFont() const;
    QMargins padding() const;
    Style _style;
    QString _text;
    IconKind _icon = IconKind::none;
    int _maxWidth = QWIDGETSIZE_MAX;
};

// `text` broken to `width`, kept to two lines, the second cut with an ellipsis.
QStringList twoLines(const QString &text, const QFont &font, qreal width);

// The notice (two lines at most) and the seconds pill.
class NoticeStrip : public QWidget
{
    Q_OBJECT

public:
    explicit NoticeStrip(QWidget *parent = nullptr);
    void setNotice(const QString &notice, int seconds);
    QString secondsText() const;

private:
    QWidget *_text;
    Chip *_seconds;
};

// One chip per played rank; scrolls so the highest ranks show first.
class PlayedCardCounter : public QWidget
{
    Q_OBJECT

public:
    PlayedCardCounter(bool dark, QWidget *parent = nullptr);
    void setRows(const QList<GuandanPlayedRankCount> &rows, int maxWidth);
    QSize sizeHint() const override;
    // The chips drawn, whole, by their row and box.
    QList<std::pair<int, QRectF>> chipBoxes() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    bool _dark;
    QList<GuandanPlayedRankCount> _rows;
    int _maxWidth = 420;
    // Chips scrolled past at the right end.
    int _scrolled = 0;
};

// Both teams' levels on the scoreboard picture; one accessible element.
class TeamLevelScoreboard : public QWidget
{
    Q_OBJECT

public:
    explicit TeamLevelScoreboard(QWidget *parent = nullptr);
    void setLevels(const QList<GuandanTeamLevelHud> &levels);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<GuandanTeamLevelHud> _levels;
};

// The turn countdown ring over the pig picture.
class TurnTimerBadge : public QWidget
{
    Q_OBJECT

public:
    TurnTimerBadge(int size, QWidget *parent = nullptr);
    void setSeconds(int seconds);
    int seconds() const { return _seconds; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int _seconds = 0;
};
// Painted by the badge and by seat panels on the table scene.
void paintTurnTimer(QPainter &painter, const QRectF &box, int seconds);
// The framed round avatar: the picture, else the label ("对手" reads "对").
void paintPremiumAvatar(QPainter &painter, const QRectF &box, const QString &label,
                        bool highlighted, bool robot, const std::optional<QString> &path);
// The place's headgear above an avatar box (nothing without a place).
// `entry` is the eased progress of its entrance: it fades in, drops from
// 28 px higher and grows from 72 % (1 is at rest).
void paintHeadgear(QPainter &painter, const QRectF &avatarBox, std::optional<int> place,
                   qreal headgearSize, qreal entry = 1.0);
QString headgearAsset(int place);

// The 52 × 52 mark with "掼".
class GuandanMark : public QWidget
{
    Q_OBJECT

public:
    explicit GuandanMark(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

// A flat round tool button with a glyph and a tooltip (back, tablet, ...).
QAbstractButton *iconButton(IconKind icon, const QString &tooltip, const QString &key, bool onDark,
                            QWidget *parent);

} // namespace vantrel::guandan_chrome
