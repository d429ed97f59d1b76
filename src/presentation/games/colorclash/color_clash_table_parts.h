// The widgets around the Color Clash table's scene: player badges (in the
// wide panel or the compact strip), the status rail, the move history strip,
// the bar with the prism colour picker, Draw, Pass, rematch and reactions, the
// hand's header and the round-over overlay. Each is updated in place from the
// table's model by apply().
#pragma once

#include "domain/colorclash/color_clash_session_state.h"
#include "presentation/texts/color_clash_strings.h"

#include <QFont>
#include <QHash>
#include <QMap>
#include <QPixmap>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QPainter;
class QPushButton;
class QToolButton;
class QHBoxLayout;
class QVBoxLayout;
class QBoxLayout;
class QScrollArea;
class QVariantAnimation;

namespace vantrel {

struct ColorClashReactionBubble
{
    QString reactionId;
    QString reactionEventId;
    bool operator==(const ColorClashReactionBubble &) const = default;
};

// Everything the table shows, handed over anew on every change.
struct ColorClashTableModel
{
    ColorClashSessionState state;
    ColorClashStrings strings{TransferLanguage::english};
    QMap<QString, ColorClashReactionBubble> reactionBubbles;
    ColorClashColor selectedPrismColor = ColorClashColor::red;
    bool awaitingHost = false;
    // Seats the host's robot plays while their devices are away.
    QStringList awayPlayerIds;
};

struct ColorClashTableCallbacks
{
    std::function<void(ColorClashColor)> onPrismColorSelected;
    std::function<void(const ColorClashCard &)> onPlayCard;
    std::function<void()> onDrawCard;
    std::function<void()> onPassTurn;
    std::function<void()> onRestartRound;
    std::function<void(const QString &)> onQuickReaction;
};

// A label's colour, size and weight on the dark table. A style sheet, not the
// palette: the views around carry style sheets, which would otherwise paint
// the text in the default colour.
void styleColorClashLabel(QLabel *label, const QColor &color, int pixelSize, QFont::Weight weight);

// A panel painted with the table's felt and rounded corners.
class ColorClashFeltPanel : public QWidget
{
    Q_OBJECT

public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPixmap _felt;
};

class ColorClashPlayerBadge : public QWidget
{
    Q_OBJECT

public:
    explicit ColorClashPlayerBadge(const QString &playerId, QWidget *parent = nullptr);
    void apply(const ColorClashTableModel &model, const ColorClashPlayer &player);
    qreal highlight() const { return _highlight; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeBubble();
    void paintBox(QPainter &painter) const;

    QString _playerId;
    QLabel *_icon;
    QLabel *_name;
    QLabel *_count;
    QLabel *_warning;
    QLabel *_score;
    QLabel *_leader;
    QLabel *_bubble = nullptr;
    QString _bubbleEventId;
    qreal _share = 0;
    bool _current = false;
    qreal _highlight = 0;
    QVariantAnimation *_highlightAnimation;
    // The painted box with its score bar, kept while its look stays the same.
    QPixmap _box;
    QString _boxKey;
};

// One badge per seat, stacked (wide) or side by side (compact).
class ColorClashPlayersList : public QWidget
{
    Q_OBJECT

public:
    explicit ColorClashPlayersList(QWidget *parent = nullptr);
    void setCompact(bool compact);
    void apply(const ColorClashTableModel &model);
    ColorClashPlayerBadge *badge(const QString &playerId) const { return _badges.value(playerId); }

private:
    void relayout();

    bool _compact = false;
    QScrollArea *_scroll;
    QWidget *_content;
    QBoxLayout *_layout;
    QStringList _order;
    QHash<QString, ColorClashPlayerBadge *> _badges;
};

class ColorClashStatusRail : public QWidget
{
    Q_OBJECT

public:
    explicit ColorClashStatusRail(QWidget *parent = nullptr);
    void apply(const ColorClashTableModel &model);

private:
    std::optional<bool> _reversed;
    QLabel *_direction;
    QLabel *_line;
    QLabel *_directionText;
    QLabel *_callout;
};

class ColorClashMoveHistory : public QWidget
{
    Q_OBJECT

public:
    explicit ColorClashMoveHistory(QWidget *parent = nullptr);
    void apply(const ColorClashTableModel &model);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // Shows the newest chips that fit whole; an older one that would be cut
    // at the strip's edge is left out. Room left at the end lengthens the
    // chips cut short.
    void fitChips();

    QScrollArea *_scroll;
    QHBoxLayout *_row;
    QList<QLabel *> _chips;
};

// Picker, action bar and reactions, in as few rows as the width holds.
class ColorClashActionBars : public QWidget
{
    Q_OBJECT

public:
    explicit ColorClashActionBars(QWidget *parent = nullptr);
    void setCallbacks(const ColorClashTableCallbacks *callbacks) { _callbacks = callbacks; }
    // The width the bars will be given; their rows, and so their height,
    // follow from it.
    void fitWidth(int width);
    void apply(const ColorClashTableModel &model);

private:
    void arrange();

    const ColorClashTableCallbacks *_callbacks = nullptr;
    int _width = QWIDGETSIZE_MAX;
    QList<QList<QWidget *>> _arrangement;
    QWidget *_picker;
    QLabel *_pickerLabel;
    QMap<ColorClashColor, QToolButton *> _swatches;
    QWidget *_actions;
    QPushButton *_draw;
    QPushButton *_pass;
    QPushButton *_rematch;
    QWidget *_reactions;
    QMap<QString, QToolButton *> _reactionButtons;
    QVBoxLayout *_rows;
};

class ColorClashHandHeader : public QWidget
{
    Q_OBJECT

public:
    explicit ColorClashHandHeader(QWidget *parent = nullptr);
    void apply(const ColorClashTableModel &model);

private:
    QLabel *_title;
    QLabel *_chip;
};

class ColorClashRoundOverOverlay : public QWidget
{
    Q_OBJECT

public:
    explicit ColorClashRoundOverOverlay(QWidget *parent = nullptr);
    void setCallbacks(const ColorClashTableCallbacks *callbacks) { _callbacks = callbacks; }
    // Shown while the round is over; the card enters again each time it is put up.
    void apply(const ColorClashTableModel &model);
    bool isEntering() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void placeCard(qreal scale);

    const ColorClashTableCallbacks *_callbacks = nullptr;
    QWidget *_card;
    QLabel *_trophy;
    QLabel *_subtitle;
    QLabel *_headline;
    QLabel *_target;
    QLabel *_scoreChip;
    QLabel *_finalCard;
    QWidget *_rows;
    QVBoxLayout *_rowsLayout;
    QPushButton *_restart;
    QVariantAnimation *_entrance;
    qreal _scale = 1;
};

} // namespace vantrel
