/*
 * Drives the effects preview page as a user would and checks what it shows and plays. The page
 * stages a table with a made-up cue whose id ends in a play counter; playing an effect raises the
 * counter, so the table takes a replay for a new event. A second mode lists single visuals and
 * sounds, and there the page gets its sound player from a factory, which lets the tests put in a
 * recorder and see each rebuild. The last test checks the particle function behind the catalogue's
 * stage without a page.
 */
#include "presentation/games/guandan/guandan_effect_items.h"
#include "presentation/games/guandan/guandan_effects_preview.h"
#include "presentation/games/guandan/guandan_game_screen.h"
#include "presentation/games/guandan/guandan_table_chrome.h"
#include "presentation/games/guandan/guandan_tablet_table.h"
#include "presentation/kit/elided_label.h"

#include <QCoreApplication>
#include <QLayout>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace vantrel;
using namespace Qt::StringLiterals;

namespace {

// Opening the page stages the first effect as a still picture: a cue exists, but the counter in
// its id is 0 and nothing counts as played.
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

// On a phone the staged table's bar shows the badges it has room for, each
// whole; the title gives way first. A wide window shows every badge the table
// has, and a narrower one leaves out only those that would not fit in the room
// the title can still give, the least telling first.
TEST(GuandanEffectsPreviewTest, TheStagedTablesBadgesStayWholeOnAPhone)
{
    GuandanEffectsPreview page;
    page.show();
    QStringList wide;
    // The widest window comes first because its badge list is the yardstick for the narrower ones.
    for (const int width : {1280, 420, 360}) {
        SCOPED_TRACE(width);
        page.resize(width, 860);
        // A resize posts further layout work, so the widths are read after several rounds of event
        // handling.
        for (int i = 0; i < 4; ++i)
            QCoreApplication::processEvents();
        GuandanTabletTable *table = page.table()->tabletTable();
        const auto *bar = table->findChild<QWidget *>(u"guandan-table-hud-bar"_s);
        ASSERT_TRUE(bar);
        const QStringList shown = table->barChips();
        if (wide.isEmpty()) {
            // The level and the phase; no host or room code on the staged table.
            EXPECT_EQ(shown, (QStringList{u"打 2"_s, u"对局中"_s}));
            wide = shown;
        }
        ASSERT_FALSE(shown.isEmpty());
        // What remains must be the front part of the full list: badges are dropped from the end
        // and never reordered.
        EXPECT_EQ(shown, wide.mid(0, shown.size())) << "a less telling badge shows first";
        const auto *title = bar->findChild<ElidedLabel *>();
        ASSERT_TRUE(title);
        // How much the title could still shrink. If a hidden badge and its spacing would fit into
        // this room, it was left out without need.
        const int room = title->width() - title->minimumWidth();
        for (const auto *chip : bar->findChildren<guandan_chrome::Chip *>()) {
            SCOPED_TRACE(chip->text().toStdString());
            if (chip->isVisible()) {
                EXPECT_GE(chip->width(), chip->sizeHint().width());
            } else if (wide.contains(chip->text())) {
                EXPECT_LT(room, chip->sizeHint().width() + bar->layout()->spacing())
                    << "left out with room for it";
            }
        }
    }
}

// Playing by hand and auto-play go through the same counter, so the counter is what tells that
// another effect has begun, even when the kind is the same.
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
    // Switching auto-play on replays the current effect immediately, before any timer fires: 1
    // becomes 2.
    EXPECT_EQ(page.counter(), 2);
    QStringList seen{page.currentEffectId()};
    // Six entries cover the five table effects and the step from the last back to the first.
    while (seen.size() < 6) {
        const int before = page.counter();
        // This waits in real time, since the page runs on its own timer. The counter is watched
        // and not the effect id, and the assertion ends the loop if nothing starts within five
        // seconds.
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

namespace guandan_effects_catalog_test {

// Records every file played, and which players were made and disposed.
class RecordingSounds : public GuandanSoundEffects
{
public:
    // The list is borrowed from the fixture, so recordings of successive players end up in one
    // place and the fixture must outlive them.
    RecordingSounds(QString localeTag, double volume, QStringList *played)
        : GuandanSoundEffects(std::move(localeTag), GuandanSoundMuteMode::none), volume(volume),
          _played(played)
    {
    }
    // A QCoro task runs at once up to its first suspension and this one never suspends, so the
    // path is recorded before the call returns. After disposal nothing is recorded, as with a
    // player that has been stopped.
    QCoro::Task<void> playAsset(QString assetPath) override
    {
        if (!isDisposed())
            _played->append(assetPath);
        co_return;
    }
    QCoro::Task<void> playCardSelect() override { co_return; }
    QCoro::Task<void> dispose() override
    {
        // The base class flag silences later calls; the public one below lets the tests see that
        // the page really disposed this player.
        markDisposed();
        disposed = true;
        co_return;
    }
    double volume;
    bool disposed = false;

private:
    QStringList *_played;
};

// Puts a recorder in place of the real player. The page calls the factory while it is being
// constructed, and the factory writes to the two lists, so both are declared before the page and
// are destroyed after it.
class GuandanEffectsCatalogTest : public ::testing::Test
{
protected:
    GuandanEffectsCatalogTest()
        : page({}, [this](const QString &tag, double volume) {
              auto sounds = std::make_shared<RecordingSounds>(tag, volume, &played);
              made.append(sounds);
              return sounds;
          })
    {
        page.resize(1280, 800);
        page.show();
    }

    const GuandanDebugVisualEffect &visual(const QString &id)
    {
        for (const auto &effect : guandan_debug::visualEffects()) {
            if (effect.id == id)
                return effect;
        }
        // A misspelt id ends the test with an exception instead of quietly testing something else.
        throw std::logic_error("no such effect");
    }

    QStringList played;
    // Shared ownership keeps replaced players alive, so their disposal can be checked after the
    // page has let go of them.
    QList<std::shared_ptr<RecordingSounds>> made;
    GuandanEffectsPreview page;
};

TEST_F(GuandanEffectsCatalogTest, VisualEffectsPlayTheirAnimationAndOnlyTheirOwnSound)
{
    ASSERT_EQ(made.size(), 1);
    EXPECT_EQ(made[0]->localeTag(), u"zh-Hans"_s);
    EXPECT_DOUBLE_EQ(made[0]->volume, 0.78);
    EXPECT_TRUE(played.isEmpty()) << "opening the page plays nothing";

    page.setAutoPlaying(true);
    page.setMode(GuandanEffectsPreview::Mode::catalog);
    EXPECT_FALSE(page.isAutoPlaying()) << "leaving the live table stops auto-play";
    // Auto-play may have sounded before the mode changed; that must not count towards the first
    // case.
    played.clear();

    struct Case
    {
        QString id;
        QStringList sounds;
    };
    // The two ripples are silent on purpose, so an empty list is an expectation here: nothing at
    // all may be played, not even a leftover of the effect before.
    const QList<Case> cases = {
        {u"bomb-four"_s, {u"assets/audio/guandan/bomb_four_impact_compact.mp3"_s}},
        {u"turn-ripple"_s, {}},
        {u"legacy-turn-ripple"_s, {}},
        {u"straight-flush-trail"_s, {u"assets/audio/guandan/landing_straight_flush.mp3"_s}},
    };
    for (const Case &c : cases) {
        played.clear();
        const int counter = page.counter();
        page.playVisual(visual(c.id));
        EXPECT_EQ(page.counter(), counter + 1) << c.id.toStdString();
        EXPECT_EQ(page.currentVisualId(), c.id);
        EXPECT_EQ(page.lastPlayedLabel(), visual(c.id).label);
        EXPECT_EQ(played, c.sounds) << c.id.toStdString();
        EXPECT_TRUE(page.stage()->isRunning()) << c.id.toStdString();
    }
    // Replaying the same effect starts its animation over.
    page.stage()->showFrame(0.5);
    page.playVisual(visual(u"legacy-turn-ripple"_s));
    EXPECT_LT(page.stage()->progress(), 0.5);
}

// Voice pack and language decide which files the voice groups point to. A new pack changes the
// paths alone, while language and volume belong to the player, so changing either disposes the old
// player and makes a new one.
TEST_F(GuandanEffectsCatalogTest, VoiceGroupsFollowPackAndLanguageAndRebuildsStopSounds)
{
    const qsizetype fixed = guandan_debug::fixedSoundGroups().size();
    ASSERT_EQ(fixed, 6);
    // Six fixed groups come first and three voice groups follow, which is why the index "fixed" is
    // the first voice group throughout.
    EXPECT_EQ(page.soundGroups().size(), 9);
    EXPECT_EQ(page.soundGroups()[fixed].sounds[0].label, u"单张 A"_s);

    page.setVoicePack(GuandanVoicePack::softFriend);
    EXPECT_EQ(made.size(), 1) << "a new pack keeps the player";
    page.setVoiceLocale(GuandanDebugVoiceLocale::enUs);
    ASSERT_EQ(made.size(), 2);
    EXPECT_TRUE(made[0]->disposed);
    EXPECT_EQ(made[1]->localeTag(), u"en-US"_s);

    const QList<GuandanDebugSoundGroup> groups = page.soundGroups();
    EXPECT_EQ(groups.mid(0, fixed), guandan_debug::fixedSoundGroups());
    const GuandanDebugSound first = groups[fixed].sounds[0];
    EXPECT_EQ(first.label, u"Single A"_s);
    EXPECT_EQ(first.assetPath, GuandanAudioAssets::voicePhraseAsset(GuandanVoicePack::softFriend,
                                                                    u"rank_ace"_s, u"en-US"_s));
    EXPECT_EQ(groups[fixed + 1].sounds.size(), 15);
    EXPECT_EQ(groups[fixed + 2].sounds.size(), 5);
    EXPECT_TRUE(groups[fixed].title.endsWith(u" · English"_s));

    // Its button plays it and is the one highlighted.
    QPushButton *button = nullptr;
    // The sound buttons share one object name, so the wanted one is found by the end of its text.
    for (auto *b : page.findChildren<QPushButton *>(u"guandan-effects-preview-sound"_s)) {
        if (b->text().endsWith(u"Single A"_s))
            button = b;
    }
    ASSERT_TRUE(button);
    button->click();
    EXPECT_EQ(played.last(), first.assetPath);
    EXPECT_EQ(page.currentSoundPath(), first.assetPath);
    EXPECT_TRUE(button->isChecked());

    // The third player, after the one from opening the page and the one from the change of
    // language.
    page.setVolume(0.5);
    ASSERT_EQ(made.size(), 3);
    EXPECT_TRUE(made[1]->disposed);
    EXPECT_DOUBLE_EQ(made[2]->volume, 0.5);
}

TEST_F(GuandanEffectsCatalogTest, ATableEffectPlaysItsEventSoundsOnlyWhileShown)
{
    // Index 4 is the joker bomb, the last of the table effects.
    page.playTableEffect(GuandanEffectsPreview::tableEffects()[4]);
    EXPECT_EQ(page.counter(), 1);
    EXPECT_FALSE(played.isEmpty());
    page.hide();
    played.clear();
    // On a hidden page the request is dropped altogether: neither the counter nor the sounds move.
    page.playTableEffect(GuandanEffectsPreview::tableEffects()[0]);
    EXPECT_EQ(page.counter(), 1);
    EXPECT_TRUE(played.isEmpty());
}

// A particle is computed from its index, the progress, the seed and the stage size, with no stored
// state. Two equal calls must agree, or particles would jump between paints.
TEST(GuandanEffectsStageTest, ParticlesAreSeededSizedByTheStageAndAbsentForRawPictures)
{
    using Mode = GuandanDebugVisualMode;
    // Start values outside the expected range, so the first visible particle replaces both.
    qreal smallest = 100;
    qreal largest = 0;
    for (int seed = 1; seed < 40; ++seed) {
        for (int i = 0; i < 34; ++i) {
            const auto a =
                guandan_debug::debugParticle(i, 0.5, quint32(seed), Mode::burst, QSizeF(1000, 400));
            const auto b =
                guandan_debug::debugParticle(i, 0.5, quint32(seed), Mode::burst, QSizeF(1000, 400));
            ASSERT_EQ(a.has_value(), b.has_value());
            // A particle may be absent at a given moment; the check above requires that both calls
            // agree on that too.
            if (!a)
                continue;
            EXPECT_EQ(a->centre, b->centre);
            smallest = std::min(smallest, a->radius);
            largest = std::max(largest, a->radius);
        }
    }
    // The outer limits of 4.0 and 9.6 must hold for all samples, and the two checks after them
    // show that the sizes really spread to both ends instead of clustering in the middle.
    EXPECT_GE(smallest, 4.0);
    EXPECT_LE(largest, 9.6);
    EXPECT_LT(smallest, 4.5);
    EXPECT_GT(largest, 9.0);

    EXPECT_EQ(guandan_debug::debugParticleCount(Mode::raw), 0);
    // Nothing is drawn at the very start, at the very end or on a stage without width, so callers
    // have to handle an empty result.
    EXPECT_FALSE(guandan_debug::debugParticle(0, 0, 7, Mode::burst, QSizeF(100, 100)));
    EXPECT_FALSE(guandan_debug::debugParticle(0, 1, 7, Mode::burst, QSizeF(100, 100)));
    EXPECT_FALSE(guandan_debug::debugParticle(0, 0.5, 7, Mode::burst, QSizeF(0, 100)));
}

} // namespace guandan_effects_catalog_test
