// The Guandan table's own controls: the new-table and room settings sheets
// driving the table's options, the spectators' right to see the local hand,
// robots filling player seats only, the top-right buttons and the group-call
// sheet.
#include "guandan_session_fixture.h"
#include "presentation/games/guandan/guandan_lobby_notices.h"
#include "presentation/games/guandan/guandan_robot_count_selector.h"
#include "presentation/games/guandan/guandan_robot_ids.h"
#include "presentation/games/guandan/guandan_table_buttons.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace vantrel;
using namespace vantrel::test;

namespace {

// Drives the table's own controls through the session screen: a test opens a sheet, works a child
// widget found by its object name, or calls the screen directly, and then lets the change run with
// settle(). The outcome is read back from the shared session state, from the screen's message or
// snapshot, and from the widgets again, so both directions between sheet and state are covered.
// Sounds and voice call requests are read from what the fixture records in played, mutes and
// leaves. The plain TESTs further down exercise the id helpers and single widgets without a
// screen.
class GuandanRoomSettingsTest : public GuandanSessionScreenTest
{
protected:
    template<typename T> T *find(const QString &key) const { return screen->findChild<T *>(key); }

    GuandanRoomSettingsSheet *openSettings()
    {
        screen->showRoomSettings();
        return screen->roomSettingsSheet();
    }

    // Counts over the whole event log, so a test takes the number before acting and compares the
    // difference. The as<> lookup yields null for an event of another type, which leaves it out.
    int settingsEvents() const
    {
        return int(std::count_if(state().events.begin(), state().events.end(), [](const auto &e) {
            return e->template as<GuandanRoomSettingsChangedEvent>() != nullptr;
        }));
    }

    // A spectator comes in as a discovered participant, through the controller, and takes no
    // player seat. The name is passed on as given, blanks included, so a test can see what the
    // sheet makes of it.
    void addSpectator(const QString &id, const QString &name)
    {
        GuandanParticipant spectator;
        spectator.id = id;
        spectator.displayName = name;
        spectator.role = GuandanParticipantRole::spectator;
        screen->controller().applyDiscoveredParticipant(spectator);
        settle();
    }
};

TEST_F(GuandanRoomSettingsTest, TheNewTableSheetTurnsStrangersIntoLockAndSpectators)
{
    // Both values run on one screen, with the closed choice first. The second pass therefore
    // starts from a draft that remembers false, and setting the switch to true is a real change.
    for (const bool strangers : {false, true}) {
        screen->showCreateRoomSettings();
        auto *sheet = screen->createRoomSheet();
        ASSERT_NE(sheet, nullptr);
        sheet->findChild<QCheckBox *>(u"guandan-create-room-strangers-switch"_s)
            ->setChecked(strangers);
        sheet->confirm();
        settle();
        const auto &settings = state().assistSettings;
        // One switch decides three options: with strangers false, spectators are off as well and
        // the room is locked; with strangers true, both are the other way round.
        EXPECT_EQ(settings.allowStrangers, strangers);
        EXPECT_EQ(settings.allowSpectators, strangers);
        EXPECT_EQ(settings.isLocked, !strangers);
        EXPECT_EQ(screen->roomDraft().allowStrangers, strangers) << "remembered for the next";
    }
}

TEST_F(GuandanRoomSettingsTest, StrangersOffLocksTheRoomInOneEventAndOnLeavesTheRest)
{
    openTableWithRobots(0);
    auto *sheet = openSettings();
    ASSERT_NE(sheet, nullptr);
    auto *strangers = sheet->findChild<QCheckBox *>(u"guandan-room-allow-strangers-switch"_s);
    ASSERT_TRUE(strangers->isEnabled());
    // Taken after the table is open, so settings events logged while opening it do not enter the
    // count.
    const int before = settingsEvents();
    strangers->setChecked(false);
    settle();
    // Three options change here, yet the log grows by one. Separate events would let a reader of
    // the log see a half changed room, such as one closed to strangers but not yet locked.
    EXPECT_EQ(settingsEvents(), before + 1);
    EXPECT_FALSE(state().assistSettings.allowStrangers);
    EXPECT_FALSE(state().assistSettings.allowSpectators);
    EXPECT_TRUE(state().assistSettings.isLocked);
    // The sheet's other two switches must follow the state without reporting their own change
    // back, or the count above would be higher.
    EXPECT_FALSE(
        sheet->findChild<QCheckBox *>(u"guandan-room-allow-spectators-switch"_s)->isChecked());
    EXPECT_TRUE(sheet->findChild<QCheckBox *>(u"guandan-room-lock-switch"_s)->isChecked());
    EXPECT_EQ(played->last(), u"ui_toggle.mp3"_s);

    // The way back is not symmetric: switching strangers on restores that option alone. Spectators
    // stay off and the lock stays on until their own switches are used.
    strangers->setChecked(true);
    settle();
    EXPECT_TRUE(state().assistSettings.allowStrangers);
    EXPECT_FALSE(state().assistSettings.allowSpectators);
    EXPECT_TRUE(state().assistSettings.isLocked);

    // The lock and spectator switches change only their own option.
    sheet->findChild<QCheckBox *>(u"guandan-room-lock-switch"_s)->setChecked(false);
    sheet->findChild<QCheckBox *>(u"guandan-room-allow-spectators-switch"_s)->setChecked(true);
    settle();
    EXPECT_FALSE(state().assistSettings.isLocked);
    EXPECT_TRUE(state().assistSettings.allowSpectators);
    // Four user changes since the count was taken: strangers off, strangers on, lock off,
    // spectators on. Each one logs a single event.
    EXPECT_EQ(settingsEvents(), before + 4);
}

TEST_F(GuandanRoomSettingsTest, APasswordIsRequiredBeforeTheRoomAsksForOne)
{
    openTableWithRobots(0);
    auto *sheet = openSettings();
    auto *required = sheet->findChild<QCheckBox *>(u"guandan-room-password-switch"_s);
    auto *field = sheet->findChild<QLineEdit *>(u"guandan-room-settings-password-field"_s);
    auto *save = sheet->findChild<QPushButton *>(u"guandan-room-settings-save-password"_s);
    // Three blanks count as no password. The request is refused with a message, the option stays
    // false, and the switch that was just turned on falls back to what the state says.
    field->setText(u"   "_s);
    required->setChecked(true);
    settle();
    EXPECT_EQ(screen->message(), u"请先设置房间密码"_s);
    EXPECT_FALSE(state().assistSettings.requiresPassword);
    EXPECT_FALSE(required->isChecked()) << "the sheet shows the unchanged options";

    // Turning the switch on takes the text in the field with it, trimmed, without a press on the
    // save button.
    field->setText(u"  暗号 "_s);
    required->setChecked(true);
    settle();
    EXPECT_TRUE(state().assistSettings.requiresPassword);
    EXPECT_EQ(screen->roomPassword(), u"暗号"_s);
    // A long one keeps its first 32 characters, here and for the next table.
    screen->saveRoomOptions(state().title, state().assistSettings,
                            u" "_s + QString(40, u'k') + u" "_s);
    // The blanks go before the cut: a blank, 40 letters and a blank become 40 letters and then 32.
    // Cutting first would keep the leading blank and leave 31 letters after trimming.
    EXPECT_EQ(screen->roomPassword(), QString(32, u'k'));
    EXPECT_EQ(screen->roomDraft().password, QString(32, u'k'));
    // While one is required, a blank field cannot be saved.
    field->clear();
    EXPECT_FALSE(save->isEnabled());
}

TEST_F(GuandanRoomSettingsTest, TitlesAreTrimmedCutAndNeverEmpty)
{
    openTableWithRobots(0);
    auto *sheet = openSettings();
    auto *title = sheet->findChild<QLineEdit *>(u"guandan-room-settings-title-field"_s);
    auto *save = sheet->findChild<QPushButton *>(u"guandan-room-settings-save-title"_s);
    // Typed title and expected title: outer blanks are dropped, 30 characters are cut to 24, and a
    // title of blanks alone falls back to the default name.
    const QList<std::pair<QString, QString>> cases = {
        {u"  晚间局  "_s, u"晚间局"_s},
        {QString(30, u'牌'), QString(24, u'牌')},
        {u"    "_s, u"附近掼蛋"_s},
    };
    // The titles go straight to saveRoomOptions, so the 30 character one reaches the saving code
    // at full length instead of being cut by the field.
    for (const auto &[typed, shown] : cases) {
        // The field itself takes at most 24; saving trims and fills in.
        screen->saveRoomOptions(typed, state().assistSettings, QString());
        settle();
        EXPECT_EQ(state().title, shown) << typed.toStdString();
        EXPECT_EQ(screen->snapshot().title, shown);
    }
    // The same path through the sheet: the save button hands over the field's text, and the
    // subtitle then shows the title from the state.
    title->setText(u"新名字"_s);
    save->click();
    settle();
    EXPECT_EQ(state().title, u"新名字"_s);
    EXPECT_EQ(sheet->findChild<QLabel *>(u"guandan-room-settings-subtitle"_s)->text(), u"新名字"_s);
}

TEST_F(GuandanRoomSettingsTest, SpectatorsGetOneSwitchEachForTheLocalHand)
{
    openTableWithRobots(0);
    auto *sheet = openSettings();
    // With no spectator present the sheet shows a line of text in place of the switches.
    EXPECT_EQ(sheet->findChild<QLabel *>(u"guandan-room-settings-no-spectators"_s)->text(),
              u"当前没有游客。"_s);
    // The switch is looked up by a key that ends in the spectator's id, while its caption is the
    // trimmed display name.
    addSpectator(u"spectator-tv"_s, u"  客厅电视 "_s);
    auto *allow = sheet->findChild<QCheckBox *>(u"guandan-room-settings-allow-hand-spectator-tv"_s);
    ASSERT_NE(allow, nullptr);
    EXPECT_EQ(allow->text(), u"客厅电视"_s);
    EXPECT_FALSE(allow->isChecked());
    allow->setChecked(true);
    settle();
    // The map goes from the viewer's id to the set of players whose hand that viewer may see. The
    // local player is "player-3", so this is the entry the switch controls; valueOr supplies an
    // empty set for a viewer without an entry.
    EXPECT_TRUE(
        state().handVisibilityByViewerId.valueOr(u"spectator-tv"_s, {}).contains(u"player-3"_s));
    // Looked up again after the state change, so the check holds even when the sheet has built its
    // rows anew and the earlier pointer is stale.
    allow = sheet->findChild<QCheckBox *>(u"guandan-room-settings-allow-hand-spectator-tv"_s);
    EXPECT_TRUE(allow->isChecked());
    allow->setChecked(false);
    settle();
    // Holds both when the viewer's entry is gone and when it remains without the local player.
    EXPECT_FALSE(
        state().handVisibilityByViewerId.valueOr(u"spectator-tv"_s, {}).contains(u"player-3"_s));

    // An empty viewer id names nobody, so the request is turned down with a message.
    screen->setSpectatorHandVisibility(QString(), true);
    EXPECT_EQ(screen->message(), u"暂时不能设置游客看牌"_s);
}

TEST_F(GuandanRoomSettingsTest, WithoutATableEveryOptionIsDisabledButSpectatorSwitchesStay)
{
    // No table is opened in this test. The sheet still comes up, and shows its options without
    // letting them be changed.
    auto *sheet = openSettings();
    ASSERT_NE(sheet, nullptr);
    EXPECT_FALSE(screen->canManageCurrentRoom());
    // The keys cover text fields, switches and the robot selector, hence the lookup as plain
    // QWidget.
    for (const char *key :
         {"guandan-room-settings-title-field", "guandan-room-allow-strangers-switch",
          "guandan-room-password-switch", "guandan-room-lock-switch",
          "guandan-room-allow-spectators-switch", "guandan-room-hints-switch",
          "guandan-room-card-counting-switch", "guandan-room-robot-count-selector"})
        EXPECT_FALSE(sheet->findChild<QWidget *>(QString::fromLatin1(key))->isEnabled()) << key;
    EXPECT_EQ(sheet->findChild<QLabel *>(u"guandan-room-lock-switch-subtitle"_s)->text(),
              u"只有房主可以修改"_s);
    // The same limit holds below the widgets: calling the screen directly without a table plays no
    // sound. The empty list also shows that opening the sheet was silent.
    screen->setRoomLocked(true);
    screen->saveRoomOptions(u"x"_s, {}, QString());
    EXPECT_TRUE(played->isEmpty());
}

TEST_F(GuandanRoomSettingsTest, RobotsFillPlayerSeatsWhateverTheSpectators)
{
    openTableWithRobots(0);
    addSpectator(u"spectator-a"_s, u"甲"_s);
    addSpectator(u"spectator-b"_s, u"乙"_s);
    // Starts from a copy of the current settings, because saveRoomOptions takes the whole set; a
    // fresh object would reset the other options along with the robot count.
    auto settings = state().assistSettings;
    settings.robotCount = 3;
    screen->saveRoomOptions(state().title, settings, QString());
    settle();
    // The local player holds "player-3", so three robots take the remaining ids.
    EXPECT_EQ(screen->robotPlayerIds(),
              (QSet<QString>{u"player-1"_s, u"player-2"_s, u"player-4"_s}));
    // One local player and three robots make 4 players; the two spectators bring the participants
    // to 6. Counting spectators as seated would leave too few places for the robots.
    EXPECT_EQ(state().players().size(), 4);
    EXPECT_EQ(state().participants.size(), 6);
    EXPECT_TRUE(screen->robotsEnabled());
    // The table is complete and can be dealt.
    screen->markLocalReadyIfJoined();
    // Getting ready starts the game only with all seats filled, so leaving the waiting phase
    // confirms that the robots count as full players.
    settle();
    EXPECT_NE(state().phase, GuandanGamePhase::waiting);
}

TEST(GuandanRobotIds, TheBuildListComesFirstElseTheFreeIdsUpToTheCount)
{
    // The text is split at commas, each piece is trimmed and blank pieces are dropped. Here the
    // doubled and the trailing comma give two blank pieces, which leaves two ids in their written
    // order.
    EXPECT_EQ(guandanParseRobotPlayerIds(u" player-2 ,, player-4,"_s),
              (QStringList{u"player-2"_s, u"player-4"_s}));
    EXPECT_TRUE(guandanParseRobotPlayerIds(u" , "_s).isEmpty());
    EXPECT_TRUE(guandanBuildRobotPlayerIds().isEmpty()) << "a release fixes no robots";
    struct Case
    {
        QStringList build;
        bool enabled;
        QString local;
        int count;
        QStringList expected;
    };
    // A non-empty build list is returned as it is, even with robots disabled or a count of 0.
    // Otherwise the seat ids are taken in order, skipping the local player, until the count is
    // reached: for local "player-3" and count 2 that gives "player-1" and "player-2", and for
    // local "player-1" and count 1 it gives "player-2". Disabled robots or a count of 0 give an
    // empty list.
    const QList<Case> cases = {
        {{}, true, u"player-3"_s, 3, {u"player-1"_s, u"player-2"_s, u"player-4"_s}},
        {{}, true, u"player-3"_s, 2, {u"player-1"_s, u"player-2"_s}},
        {{}, true, u"player-1"_s, 1, {u"player-2"_s}},
        {{}, true, u"player-3"_s, 0, {}},
        {{}, false, u"player-3"_s, 3, {}},
        {{u"player-4"_s}, true, u"player-3"_s, 3, {u"player-4"_s}},
        {{u"player-4"_s}, false, u"player-3"_s, 0, {u"player-4"_s}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(guandanAutofillPlayerIds(c.build, c.enabled, c.local, c.count), c.expected)
            << c.count << c.enabled;
}

TEST(GuandanRobotCountSelector, TheSubtitleNamesTheCountAndTheSegmentIsClamped)
{
    GuandanRobotCountSelector selector;
    // The last row goes past the highest segment: the subtitle still names 5, while the checked
    // button is number 3.
    const QList<std::tuple<int, QString, QString>> cases = {
        {0, u"不补机器人"_s, u"guandan-robot-count-0"_s},
        {2, u"自动补 2 位机器人"_s, u"guandan-robot-count-2"_s},
        {5, u"自动补 5 位机器人"_s, u"guandan-robot-count-3"_s},
    };
    for (const auto &[count, subtitle, segment] : cases) {
        selector.setCount(count);
        EXPECT_EQ(selector.subtitle(), subtitle);
        EXPECT_TRUE(selector.findChild<QPushButton *>(segment)->isChecked()) << count;
    }
    // Optional, so that no signal at all can be told from a signal carrying 0.
    std::optional<int> chosen;
    QObject::connect(&selector, &GuandanRobotCountSelector::chosen,
                     [&](int count) { chosen = count; });
    // In Qt, disabling a parent disables its children, and click() on a disabled button does
    // nothing, so no choice may be reported. The same click counts once the selector is enabled
    // again.
    selector.setEnabled(false);
    selector.findChild<QPushButton *>(u"guandan-robot-count-1"_s)->click();
    EXPECT_FALSE(chosen);
    selector.setEnabled(true);
    selector.findChild<QPushButton *>(u"guandan-robot-count-1"_s)->click();
    EXPECT_EQ(chosen, 1);
}

// Derives the device and participant names from the id with different prefixes, so a mix-up of the
// fields would show. The bare id becomes the participant id, which the call sheet uses in the keys
// of its rows.
LanGroupCallPeer callPeer(const QString &id, LanGroupCallPeerStatus status)
{
    LanGroupCallPeer p;
    p.deviceId = u"device-"_s + id;
    p.deviceName = u"设备 "_s + id;
    p.participantId = id;
    p.participantName = u"名 "_s + id;
    p.status = status;
    return p;
}

TEST_F(GuandanRoomSettingsTest, TheTopRightRowBelongsToAPhonePlayerAndShowsTheCall)
{
    auto *row = screen->topRightControls();
    // isVisibleTo asks whether the row would show if the screen did, so the answer does not depend
    // on the test window being on a display.
    EXPECT_FALSE(row->isVisibleTo(screen.get())) << "no row in the lobby";
    openTableWithRobots(3);
    ASSERT_TRUE(row->isVisibleTo(screen.get()));
    // At a table without a call the row itself shows, but its call button stays hidden.
    EXPECT_FALSE(row->groupCallButton()->isVisibleTo(row));
    EXPECT_EQ(row->roomSettingsButton()->toolTip(), u"房间设置"_s);
    row->roomSettingsButton()->click();
    EXPECT_NE(screen->roomSettingsSheet(), nullptr);
    screen->roomSettingsSheet()->close();

    LanGroupCallSession session;
    session.callId = u"call-1"_s;
    session.participantId = u"player-3"_s;
    session.participantName = u"我自己"_s;
    session.isMuted = true;
    // One peer for each of three statuses, so that the count and the status texts can be told
    // apart below. The session stays a separate copy, which lets the test end the call and bring
    // it back later.
    session.peers = {callPeer(u"player-4"_s, LanGroupCallPeerStatus::connecting),
                     callPeer(u"player-1"_s, LanGroupCallPeerStatus::active),
                     callPeer(u"player-2"_s, LanGroupCallPeerStatus::failed)};
    call = session;
    screen->resize(1280, 801);
    settle();
    auto *button = row->groupCallButton();
    ASSERT_TRUE(button->isVisibleTo(row));
    // The total is the three peers plus the local player, 4. Only the active peer is counted as
    // connected: the connecting and the failed one are not, and neither is the local player.
    EXPECT_EQ(button->toolTip(), u"语音通话已静音 · 1/4"_s);
    // Two steps of a 64 wide button and a gap of 8, 144 in all, which places exactly one more
    // button between the call button and the mute button.
    EXPECT_EQ(row->muteButton()->x() - button->x(), 64 + 8 + 64 + 8);

    button->click();
    auto *sheet = screen->groupCallSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->findChild<QLabel *>(u"guandan-group-call-count"_s)->text(), u"1/4"_s);
    const QList<std::pair<QString, QString>> rows = {
        {u"guandan-group-call-local-status"_s, u"已静音"_s},
        {u"guandan-group-call-peer-player-1-status"_s, u"通话中"_s},
        {u"guandan-group-call-peer-player-2-status"_s, u"异常"_s},
        {u"guandan-group-call-peer-player-4-status"_s, u"连接中"_s},
    };
    for (const auto &[key, text] : rows)
        EXPECT_EQ(sheet->findChild<QLabel *>(key)->text(), text) << key.toStdString();
    auto *mute = sheet->findChild<QPushButton *>(u"guandan-group-call-mute-button"_s);
    // The button names the action it offers, not the current state: the local side is muted, so it
    // offers to unmute.
    EXPECT_TRUE(mute->text().contains(u"取消静音"_s));
    mute->click();
    // The request carries the wanted state, false for not muted, rather than a bare toggle.
    EXPECT_EQ(mutes, QList<bool>{false});

    // The call ends while the sheet is open.
    call.reset();
    // With the call gone the open sheet stays and says that the call has ended, instead of showing
    // the last known rows.
    sheet->refresh();
    EXPECT_EQ(sheet->findChild<QLabel *>(u"guandan-group-call-ended"_s)->text(),
              u"语音通话已结束"_s);
    sheet->close();
    settle();

    // The call is put back and the sheet opened afresh to test leaving, which asks for it once and
    // closes the sheet.
    call = session;
    screen->showGroupCallStatus();
    screen->groupCallSheet()
        ->findChild<QPushButton *>(u"guandan-group-call-leave-button"_s)
        ->click();
    settle();
    EXPECT_EQ(leaves, 1);
    EXPECT_EQ(screen->groupCallSheet(), nullptr);
}

TEST_F(GuandanRoomSettingsTest, TheTablesVoiceCallEndsWhenTheLocalPlayerIsNoLongerAtThatTable)
{
    // The voice call of the table the local player sits at.
    const auto voiceCallOfCurrentTable = [&] {
        // Reads the state when it is called, so the same lambda describes the call of whichever
        // table is current. The room id is set on the session and is also part of the call id,
        // which ties the call to that table.
        LanGroupCallSession session;
        session.roomId = state().roomId.value_or(QString());
        session.callId = u"guandan-voice-"_s + session.roomId;
        session.participantId = state().localPlayerId.value_or(QString());
        session.peers = {callPeer(u"player-1"_s, LanGroupCallPeerStatus::active),
                         callPeer(u"player-2"_s, LanGroupCallPeerStatus::active),
                         callPeer(u"player-4"_s, LanGroupCallPeerStatus::invited)};
        return session;
    };
    // The fixture merely counts leave requests, so this plays the part of the call service and
    // clears the call once one was made. The count is cumulative: 0 at the first table, 1 after
    // moving to the second, 2 after leaving that one.
    const auto ended = [&] {
        if (leaves > 0)
            call.reset();
        return leaves;
    };
    screen->createLocalRoom(u"First"_s);
    settle();
    call = voiceCallOfCurrentTable();
    // An ordinary action at the same table, made while the call is running, must not be taken for
    // a departure.
    screen->playBanterPhrase(u"slow_turtle"_s);
    settle();
    EXPECT_EQ(ended(), 0) << "the call of the table the player sits at goes on";

    // A new table while seated at the first: the first table's call ends.
    screen->createLocalRoom(u"Second"_s);
    settle();
    EXPECT_EQ(ended(), 1);
    EXPECT_FALSE(screen->topRightControls()->groupCallButton()->isVisibleTo(screen.get()));

    // Leaving the table ends its call too; another call is not the table's.
    call = voiceCallOfCurrentTable();
    settle();
    screen->leaveLocalRoom();
    settle();
    EXPECT_EQ(ended(), 2);
    LanGroupCallSession other;
    // This call has no room id and its call id is not built from a room, so opening a third table
    // leaves it running and the count stays at 2.
    other.callId = u"group-call-1"_s;
    call = other;
    screen->createLocalRoom(u"Third"_s);
    settle();
    EXPECT_EQ(leaves, 2);
}

TEST(GuandanTableButtons, TheMuteButtonStandsOutInEveryModeButAllOn)
{
    GuandanTopRightControls row;
    const QList<std::pair<GuandanSoundMuteMode, QString>> modes = {
        {GuandanSoundMuteMode::none, u"声音设置"_s},
        {GuandanSoundMuteMode::voice, u"已静音人声"_s},
        {GuandanSoundMuteMode::effects, u"已静音效果音"_s},
        {GuandanSoundMuteMode::all, u"已全禁音"_s},
    };
    // Captured before the loop as the look to compare with. Mode none means that nothing is muted,
    // while mode all means that everything is.
    const QString plain = [&] {
        row.apply(GuandanSoundMuteMode::none, std::nullopt);
        return row.muteButton()->styleSheet();
    }();
    for (const auto &[mode, label] : modes) {
        row.apply(mode, std::nullopt);
        EXPECT_EQ(row.muteButton()->toolTip(), label);
        EXPECT_EQ(row.muteButton()->accessibleName(), label);
        // Compares two truths: the style differs from the plain one exactly when some sound is
        // muted. Going through the modes on one row also shows that each apply replaces the
        // previous label.
        EXPECT_EQ(row.muteButton()->styleSheet() != plain, mode != GuandanSoundMuteMode::none);
    }
    LanGroupCallSession call;
    call.peers = {callPeer(u"a"_s, LanGroupCallPeerStatus::active)};
    // One active peer out of two people, the local player included. The part about being muted is
    // missing here, unlike in the label of a muted call.
    EXPECT_EQ(guandanGroupCallLabel(call), u"语音通话 · 1/2"_s);
}

// The lobby words the network layer's warning as the table speaks, never
// the system's sentence with its detail.
TEST(GuandanLobbyNotices, TheNetworkWarningIsToldInTheTablesWords)
{
    GuandanLobbyNotices notices;
    // The same detail goes with every kind of warning, so the expected texts can come from the
    // kind alone and none of the English may leak through.
    const QString raw = u"Offline peer discovery is unavailable: Bluetooth is off."_s;
    const QList<std::pair<std::optional<LocalNetworkWarning>, QString>> cases = {
        {std::nullopt, QString()},
        {LocalNetworkWarning{LocalNetworkWarningKind::offlinePeerDiscovery, raw},
         u"离线点对点发现不可用。"_s},
        {LocalNetworkWarning{LocalNetworkWarningKind::identityInUse, raw},
         u"检测到另一台设备正在使用本机身份。请在其中一台设备上重建设备身份后再加入局域网房间。"_s},
        {LocalNetworkWarning{LocalNetworkWarningKind::localNetworkAccess, raw},
         u"局域网发现不可用，请在设置中检查本地网络访问权限。"_s},
    };
    // One widget takes all the cases in turn, so each warning has to replace the one before it.
    for (const auto &[warning, shown] : cases) {
        notices.apply(warning);
        EXPECT_EQ(notices.warning(), shown);
    }
    // The seating hint does not depend on the warning: it is still there after the last one was
    // applied.
    EXPECT_TRUE(notices.findChild<QLabel *>(u"guandan-auto-seat-notice"_s)
                    ->toolTip()
                    .contains(u"房主自动入座，其他玩家进桌后选空座"_s));
}

} // namespace
