// The banter phrases players send to a Guandan table, in their categories.
#pragma once

#include <QList>
#include <QString>
#include <array>

namespace vantrel {

enum class GuandanBanterCategory
{
    slow,
    partner,
    bomb,
    tribute,
    lowCount,
    win,
    lose
};
inline constexpr std::array<GuandanBanterCategory, 7> guandanBanterCategories = {
    GuandanBanterCategory::slow,    GuandanBanterCategory::partner,  GuandanBanterCategory::bomb,
    GuandanBanterCategory::tribute, GuandanBanterCategory::lowCount, GuandanBanterCategory::win,
    GuandanBanterCategory::lose};

// The picker's Chinese label of a category.
QString guandanBanterCategoryLabel(GuandanBanterCategory category);

struct GuandanBanterPhrase
{
    // snake_case; travels as a banter event's phrase id and names its voice file.
    QString id;
    // Shown in the picker and spoken by the banter voice.
    QString text;
    GuandanBanterCategory category = GuandanBanterCategory::slow;
};

// The 56 phrases, eight per category, in category order.
const QList<GuandanBanterPhrase> &guandanBanterPhrases();
bool isGuandanBanterPhraseId(const QString &phraseId);

} // namespace vantrel
