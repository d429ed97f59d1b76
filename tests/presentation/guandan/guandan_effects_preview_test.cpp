#include "presentation/games/guandan/guandan_effect_items.h"
#include "presentation/games/guandan/guandan_effects_preview.h"
#include "presentation/games/guandan/guandan_game_screen.h"
#include "presentation/games/guandan/guandan_tablet_table.h"

#include <QTest>
#include <gtest/gtest.h>

using namespace vantrel;
using namespace Qt::StringLiterals;

namespace {

TEST(GuandanEffectsPreviewTest, OpensOnTheFourCardBombWithoutPlaying)
{
    GuandanEffectsPreview page;
    EXPECT_EQ(page.currentEffectId(), u"bomb-four"_s);
    EXPECT_EQ(page.counter(), 0);
    EXPECT_EQ(page.lastPlayedLabel(), u"未播放"_s);
    const auto &cue = page.table()->visualCue();
    ASSERT_TRUE(cue);
    EXPECT_EQ(cue->eventId, u"debug-bomb-four-0"_s);
    EXPECT_EQ(cue->kind, GuandanVisualEffectKind::bombFour);
    EXPECT_EQ(cue->playerId, u"north"_s);
    // The staged table sees north across from the local south seat.
    const GuandanGameSnapshot s =
        GuandanEffectsPreview::liveTableSnapshot(GuandanEffectsPreview::tableEffects()[3]);
    EXPECT_EQ(guandan_effects::relativePlayerSurfaceIndex(s, u"north"_s), 0);
    EXPECT_EQ(s.lastTrickActionLabel(), u"同花顺"_s);
    EXPECT_EQ(s.notice, u"正在预览 同花顺真实落桌"_s);
}

TEST(GuandanEffectsPreviewTest, ReplayAndAutoPlayStartEveryEffectAfresh)
{
    GuandanEffectsPreview page;
    page.resize(1280, 800);
    page.show();
    page.playTableEffect(GuandanEffectsPreview::tableEffects()[0]);
    EXPECT_EQ(page.counter(), 1);
    EXPECT_EQ(page.table()->visualCue()->eventId, u"debug-bomb-four-1"_s);
    EXPECT_TRUE(page.table()->tabletTable()->stage()->landing()->isRunning());
    EXPECT_EQ(page.lastPlayedLabel(), u"四炸真实落桌"_s);

    // Auto-play: the current effect at once, then the next ones in turn.
    page.setAutoPlaying(true);
    EXPECT_EQ(page.counter(), 2);
    QStringList seen{page.currentEffectId()};
    while (seen.size() < 6) {
        const int before = page.counter();
        ASSERT_TRUE(QTest::qWaitFor([&] { return page.counter() > before; }, 5000));
        seen.append(page.currentEffectId());
    }
    EXPECT_EQ(seen, (QStringList{u"bomb-four"_s, u"bomb-five"_s, u"bomb-six-plus"_s,
                                 u"straight-flush"_s, u"joker-bomb"_s, u"bomb-four"_s}));
    EXPECT_EQ(page.table()->visualCue()->kind, GuandanVisualEffectKind::bombFour);
    page.setAutoPlaying(false);
    EXPECT_FALSE(page.isAutoPlaying());
}

} // namespace
