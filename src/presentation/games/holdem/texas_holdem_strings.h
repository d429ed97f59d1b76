// The words of the Hold'em betting controls, result buttons, the viewer's
// tray and the default table name. They follow
// the locale of the place the controls sit in, not the chat's interface
// language; a catalogue holds only that locale and is cheap to make. The
// locale is kept as its language tag: a region that QLocale has no data for
// in that script (Simplified Chinese in Taiwan) must still count.
#pragma once

#include "application/holdem/texas_holdem_table_notice.h"

#include <QString>
#include <optional>

class QWidget;

namespace vantrel {

enum class HoldemTextVariant
{
    english,
    spanish,
    french,
    japanese,
    korean,
    russian,
    simplifiedChinese,
    traditionalChinese
};

// Where a seat sits in the hand, as its tray names it.
enum class HoldemTablePlace
{
    none,
    button,
    smallBlind,
    bigBlind
};

class TexasHoldemStrings
{
public:
    // A language tag such as "zh-Hant-TW" (hyphens or underscores).
    explicit TexasHoldemStrings(std::optional<QString> languageTag)
        : _languageTag(std::move(languageTag))
    {
    }

    // The catalogue for the locale a widget inherits from its parents.
    static TexasHoldemStrings of(const QWidget *widget);

    static HoldemTextVariant variantFor(const std::optional<QString> &languageTag);
    static bool isTraditionalChinese(const std::optional<QString> &languageTag);

    HoldemTextVariant variant() const { return variantFor(_languageTag); }

    QString fold() const;
    QString check() const;
    // The word, a line break and the amount: the button shows the amount on a
    // line of its own.
    QString callAmount(qint64 amount) const;
    QString raise() const;
    QString allInAmount(qint64 amount) const;
    QString raiseTo() const;
    QString min() const;
    QString halfPot() const;
    QString pot() const;
    QString max() const;
    QString nextHand() const;
    QString request() const;
    // The viewer's tray: its title by the viewer's place, the pill over the
    // amount to call, and the label of the hand's current bet.
    QString trayTitle(HoldemTablePlace place) const;
    QString toCall() const;
    QString canCheck() const;
    QString currentBet() const;
    // The name of a table nobody named; the table's pill shows it in the
    // viewer's words whichever language the host named it in.
    QString defaultTableName() const;
    static bool isDefaultTableName(const QString &name);
    // The bar of a seated device: its leave button, and its status line when
    // the session has nothing to say.
    QString leave() const;
    QString joinedNearbyTable() const;
    // A status line of the table's session.
    QString status(const TexasHoldemStatus &status) const;

private:
    std::optional<QString> _languageTag;
};

} // namespace vantrel
