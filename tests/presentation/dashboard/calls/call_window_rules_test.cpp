// The call windows' rules as tables: which window a call shows, the status
// line, the elapsed time, where windows stand and how far they may go, the
// controls and menus with their enabling, and the swap of the videos.
#include "presentation/dashboard/calls/call_window_rules.h"
#include "presentation/dashboard/dashboard_rules.h"
#include "support/recording_call_window_source.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace vantrel {
namespace {

using test::callOf;

// Short names for the tables below; voice stands for LanCallKind::audio. The callOf() used here
// takes kind, direction and status, with an optional id that is "call-1" unless given.
constexpr auto video = LanCallKind::video;
constexpr auto voice = LanCallKind::audio;
constexpr auto in = LanCallDirection::incoming;
constexpr auto out = LanCallDirection::outgoing;

// The rows fix the order of the rules. A voice call, a failed call and an incoming ringing call
// keep the panel whatever the two flags say. For the other video calls the minimized flag comes
// first and gives the mini window, then the keyboard gives the compact bar, and with neither the
// panel stays.
TEST(CallWindowChoice, FollowsKindStatusMinimizedAndKeyboard)
{
    struct Case
    {
        LanCallKind kind;
        LanCallDirection direction;
        LanCallStatus status;
        bool minimized;
        bool keyboard;
        CallWindowForm expected;
    };
    const Case cases[] = {
        {voice, out, LanCallStatus::active, true, true, CallWindowForm::panel},
        {voice, in, LanCallStatus::ringing, false, true, CallWindowForm::panel},
        {voice, out, LanCallStatus::connecting, true, false, CallWindowForm::panel},
        {video, in, LanCallStatus::ringing, true, true, CallWindowForm::panel},
        {video, out, LanCallStatus::failed, true, false, CallWindowForm::panel},
        {video, out, LanCallStatus::failed, false, true, CallWindowForm::panel},
        {video, out, LanCallStatus::active, true, true, CallWindowForm::miniWindow},
        {video, out, LanCallStatus::ringing, true, false, CallWindowForm::miniWindow},
        {video, in, LanCallStatus::connecting, false, true, CallWindowForm::compactBar},
        {video, out, LanCallStatus::active, false, false, CallWindowForm::panel},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(chooseCallWindow(callOf(c.kind, c.direction, c.status), c.minimized, c.keyboard),
                  c.expected)
            << int(c.kind) << ' ' << int(c.direction) << ' ' << int(c.status) << ' ' << c.minimized
            << ' ' << c.keyboard;
    }
    // Without a call there is no window, even with both flags set.
    EXPECT_EQ(chooseCallWindow(std::nullopt, true, true), CallWindowForm::none);
}

// The mark needs the flag, a matching id and a video call in a fitting state. Ringing and failed
// calls do not count as minimized here, although chooseCallWindow() does give a mini window to an
// outgoing ringing call when it is passed true.
TEST(CallWindowChoice, TheMinimizedMarkHoldsOnlyForItsOwnVideoCall)
{
    const auto active = callOf(video, out, LanCallStatus::active);
    struct Case
    {
        bool flag;
        // Can be empty while the flag is set. The last row expects such a mark to count for
        // nothing.
        std::optional<QString> id;
        std::optional<LanCallSession> call;
        bool expected;
    };
    const Case cases[] = {
        {true, u"call-1"_s, active, true},
        {false, u"call-1"_s, active, false},
        // A later call has another id: it starts unminimized.
        {true, u"call-1"_s, callOf(video, out, LanCallStatus::active, u"call-2"_s), false},
        {true, u"call-1"_s, callOf(voice, out, LanCallStatus::active), false},
        {true, u"call-1"_s, callOf(video, out, LanCallStatus::ringing), false},
        {true, u"call-1"_s, callOf(video, in, LanCallStatus::failed), false},
        {true, u"call-1"_s, std::nullopt, false},
        {true, std::nullopt, active, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(isLanCallWindowMinimized(c.flag, c.id, c.call), c.expected)
            << c.flag << ' ' << c.id.value_or(u"-"_s).toStdString();
}

// While ringing, the direction picks the sentence and the kind is named in it. Connecting names
// only the peer, and a failure names neither peer nor kind.
TEST(CallWindowText, StatusLineFollowsStatusAndDirection)
{
    const TransferStrings en(TransferLanguage::english);
    EXPECT_EQ(callStatusText(en, callOf(video, out, LanCallStatus::ringing)),
              u"Calling Office PC (video call)"_s);
    EXPECT_EQ(callStatusText(en, callOf(voice, in, LanCallStatus::ringing)),
              u"Incoming voice call from Office PC"_s);
    EXPECT_EQ(callStatusText(en, callOf(voice, in, LanCallStatus::connecting)),
              u"Connecting Office PC"_s);
    EXPECT_EQ(callStatusText(en, callOf(video, in, LanCallStatus::active)),
              u"In video call with Office PC"_s);
    EXPECT_EQ(callStatusText(en, callOf(video, out, LanCallStatus::failed)), u"Call failed"_s);
}

// Under the status: a failure wins; otherwise what the media go without, the
// camera only in a video call.
TEST(CallWindowText, TheNoticeSaysTheFailureElseWhatIsMissing)
{
    const TransferStrings en(TransferLanguage::english);
    const TransferStrings es(TransferLanguage::spanish);
    const QString microphone = u"No microphone to record from."_s;
    const QString camera = en.noCamera();
    const CallMediaFlags none{.hasMedia = true};
    const CallMediaFlags noMicrophone{.hasMedia = true, .isMicrophoneMissing = true};
    const CallMediaFlags noCamera{.hasMedia = true, .isCameraMissing = true};
    // With both devices missing, a video call gets the two sentences joined by one space,
    // microphone first. A status message such as "Call declined." replaces them both.
    const CallMediaFlags neither{
        .hasMedia = true, .isMicrophoneMissing = true, .isCameraMissing = true};
    struct Case
    {
        std::optional<QString> statusMessage;
        bool isVideo;
        CallMediaFlags flags;
        QString expected;
    };
    for (const Case &c : {
             Case{std::nullopt, true, none, QString()},
             Case{std::nullopt, false, noMicrophone, microphone},
             Case{std::nullopt, true, noCamera, camera},
             Case{std::nullopt, false, noCamera, QString()},
             Case{std::nullopt, true, neither, microphone + u" "_s + camera},
             Case{u""_s, true, noCamera, camera},
             Case{u"Call declined."_s, true, neither, u"Call declined."_s},
         }) {
        EXPECT_EQ(callNoticeText(en, c.statusMessage, c.isVideo, c.flags), c.expected)
            << c.expected.toStdString();
    }
    // Checks that the notice comes from the strings passed in. The next line makes sure the
    // Spanish text really differs from the English one, as this check could not tell them apart
    // otherwise.
    EXPECT_EQ(callNoticeText(es, std::nullopt, false, noMicrophone), es.noMicrophone());
    EXPECT_NE(es.noMicrophone(), microphone);
}

// Milliseconds are cut off, not rounded: 7,999 ms is still "00:07". Up to 59:59 the minutes have
// two digits; from one hour on an hour part is put in front without padding, as in "1:02:03".
TEST(CallWindowText, ElapsedTimeIsMinutesAndSecondsThenHours)
{
    const QDateTime start(QDate(2026, 1, 5), QTime(9, 0));
    struct Case
    {
        // Signed, so that a start later than the present can be given as a negative distance.
        qint64 ms;
        const char *expected;
    };
    const Case cases[] = {
        {7'000, "00:07"},
        {7'999, "00:07"},
        {(59 * 60 + 59) * 1000LL, "59:59"},
        {3600'000, "1:00:00"},
        {(10 * 3600 + 5 * 60) * 1000LL, "10:05:00"},
        {12 * 3600'000LL, "12:00:00"},
        {(3600 + 2 * 60 + 3) * 1000LL, "1:02:03"},
        // A start after now (a clock put back) shows no time, not a minus.
        {-65'000, "00:00"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(formatCallDuration(start, start.addMSecs(c.ms)), QString::fromLatin1(c.expected))
            << c.ms;
}

TEST(CallWindowPlace, PanelWidthDefaultCornerAndClamp)
{
    const CallLayerInsets none;
    const CallLayerInsets insets{.left = 20, .top = 30, .right = 10, .bottom = 40};
    struct WidthCase
    {
        LanCallKind kind;
        qreal layer;
        CallLayerInsets insets;
        qreal expected;
    };
    // The width is the smaller of the kind's maximum, 720 for video and 520 for voice, and the
    // layer less its side insets and 24. A voice call in a layer of 500 gets 500 - 20 - 10 - 24 =
    // 446. For a layer of 30 with the same insets the sum is -24, and the result stops at 0.
    const WidthCase widths[] = {
        {video, 1200, none, 720},  {voice, 1200, none, 520}, {video, 700, none, 676},
        {voice, 500, insets, 446}, {video, 30, insets, 0},   {voice, 24, none, 0},
    };
    for (const WidthCase &c : widths)
        EXPECT_EQ(callPanelWidth(c.kind, c.layer, c.insets), c.expected) << c.layer;
    // The panel is centred between the side insets and stands 12 below the top inset: (1000 - 720)
    // / 2 = 140 without insets. With them, 970 remain, so x is 20 + (970 - 520) / 2 = 245 and y is
    // 30 + 12 = 42.
    EXPECT_EQ(defaultCallPanelOffset({1000, 800}, none, 720), QPointF(140, 12));
    EXPECT_EQ(defaultCallPanelOffset({1000, 800}, insets, 520), QPointF(245, 42));

    struct ClampCase
    {
        QPointF offset;
        QSizeF size;
        QSizeF layer;
        CallLayerInsets insets;
        QPointF expected;
    };
    // A margin of 8 is kept inside the insets. Without insets the largest x is 1000 - 520 - 8 =
    // 472 and the largest y is 800 - 180 - 8 = 612; with them these become 462 and 572, and the
    // smallest position moves to (28, 38). When a window is too large the upper limit falls below
    // the lower one, and the lower one has to win so that the top-left corner stays reachable.
    const ClampCase clamps[] = {
        {{100, 100}, {520, 180}, {1000, 800}, none, {100, 100}},
        {{-50, -50}, {520, 180}, {1000, 800}, none, {8, 8}},
        {{900, 900}, {520, 180}, {1000, 800}, none, {472, 612}},
        {{-50, -50}, {520, 180}, {1000, 800}, insets, {28, 38}},
        {{900, 900}, {520, 180}, {1000, 800}, insets, {462, 572}},
        // Larger than the space: it sticks to the top-left margin.
        {{300, 300}, {720, 520}, {600, 400}, none, {8, 8}},
        {{300, 300}, {720, 520}, {600, 400}, insets, {28, 38}},
        {{-10, 900}, {184, 124}, {400, 300}, none, {8, 168}},
    };
    for (const ClampCase &c : clamps)
        EXPECT_EQ(clampCallWindowOffset(c.offset, c.size, c.layer, c.insets), c.expected)
            << c.offset.x() << ',' << c.offset.y();
}

TEST(CallWindowPlace, MiniWindowAndCompactBar)
{
    const CallLayerInsets insets{.left = 20, .top = 30, .right = 10, .bottom = 40};
    // The window goes to the top-right corner, 14 from the edges. The numbers fit a width of 184,
    // the one in the last clamp row: 1000 - 184 - 14 = 802, and a right inset of 10 makes it 792.
    EXPECT_EQ(defaultMiniWindowOffset({1000, 800}, {}), QPointF(802, 14));
    EXPECT_EQ(defaultMiniWindowOffset({1000, 800}, insets), QPointF(792, 44));
    // At most 560 wide and centred; 12 from the sides after the side insets;
    // 76 above the bottom edge whatever the bottom inset.
    EXPECT_EQ(compactBarRect({1000, 800}, {}, 60), QRectF(220, 664, 560, 60));
    // The top edge is 800 - 76 - 60 = 664 in all three cases. The width here is 400 - 24 = 376;
    // with side insets of 20 and 10 it is 346, starting at 20 + 12 = 32.
    EXPECT_EQ(compactBarRect({400, 800}, {}, 60), QRectF(12, 664, 376, 60));
    EXPECT_EQ(compactBarRect({400, 800}, insets, 60), QRectF(32, 664, 346, 60));
}

// A new size counts once either side differs by at least 0.5, in either direction. Differences of
// 0.4 and 0.49 together are still ignored, because the sides are compared one by one and not added
// up.
TEST(CallWindowPlace, MeasuredSizeIsStoredFromHalfAPixel)
{
    const std::optional<QSizeF> stored = QSizeF(720, 500);
    // With nothing stored yet there is nothing to compare, so the first measurement is taken.
    EXPECT_TRUE(shouldStoreMeasuredSize(std::nullopt, {720, 500}));
    EXPECT_FALSE(shouldStoreMeasuredSize(stored, {720, 500}));
    EXPECT_FALSE(shouldStoreMeasuredSize(stored, {720.4, 500.49}));
    EXPECT_TRUE(shouldStoreMeasuredSize(stored, {720.5, 500}));
    EXPECT_TRUE(shouldStoreMeasuredSize(stored, {720, 499.5}));
}

// swap() is told whether there is an own video and returns whether it did anything;
// showsLocalInMain() gives the resulting side. The two differ: the second of two swaps in a row
// also returns true, yet it puts the remote video back in the main place.
TEST(CallVideoSwapRules, SwapsOnlyWithOwnVideoAndClearsWhenItGoes)
{
    CallVideoSwap swap;
    EXPECT_FALSE(swap.swap(false));
    EXPECT_FALSE(swap.showsLocalInMain());
    EXPECT_TRUE(swap.swap(true));
    EXPECT_TRUE(swap.showsLocalInMain());
    // A rebuild that still has the own video (the camera merely off) keeps it.
    swap.update(true);
    EXPECT_TRUE(swap.showsLocalInMain());
    // Losing the own video clears the swap, so the next swap(true) starts again from the unswapped
    // side.
    swap.update(false);
    EXPECT_FALSE(swap.showsLocalInMain());
    EXPECT_TRUE(swap.swap(true));
    EXPECT_TRUE(swap.swap(true));
    EXPECT_FALSE(swap.showsLocalInMain());
}

// Keeps the row's order, so the expected lists below depend on where each control stands.
QList<bool> enabledOf(const QList<CallControlEntry> &controls)
{
    QList<bool> enabled;
    for (const CallControlEntry &control : controls)
        enabled.append(control.enabled);
    return enabled;
}

// With onlyEnabled false the result also holds the greyed entries, which lets a test tell a
// disabled entry from one that is absent.
QStringList textsOf(const QList<CallMoreEntry> &entries, bool onlyEnabled)
{
    QStringList texts;
    for (const CallMoreEntry &entry : entries) {
        if (!onlyEnabled || entry.enabled)
            texts.append(entry.text);
    }
    return texts;
}

TEST(CallControls, BeforeMediaOnlyShareFileMinimizeMoreAndEndWork)
{
    const TransferStrings en(TransferLanguage::english);
    // Camera switching and screen sharing are allowed here, so where their entries are disabled,
    // the missing media are the reason.
    const CallMediaFlags noMedia{
        .hasMedia = false, .canSwitchCamera = true, .canShareScreen = true};
    const auto row = primaryCallControls(en, true, noMedia);
    ASSERT_EQ(row.size(), 5);
    // The order is mute, speaker, camera, more and end. Hanging up and the menu must work before
    // the media are there.
    EXPECT_EQ(enabledOf(row), (QList<bool>{false, false, false, true, true}));
    EXPECT_EQ(row.back().look, CallControlLook::danger);
    // The same menu is read twice: first all five entries are present, then just two of them can
    // be used. Full screen has to wait for the media, while minimizing does not.
    EXPECT_EQ(textsOf(callMoreMenuEntries(en, true, noMedia), false),
              (QStringList{u"Share file"_s, u"Switch camera"_s, u"Share screen"_s,
                           u"Minimize call"_s, u"Full screen call"_s}));
    EXPECT_EQ(textsOf(callMoreMenuEntries(en, true, noMedia), true),
              (QStringList{u"Share file"_s, u"Minimize call"_s}));
    // The fourth control of the compact bar is full screen, which is disabled without media just
    // like its menu entry. Only ending the call is left.
    EXPECT_EQ(enabledOf(compactBarControls(en, noMedia)),
              (QList<bool>{false, false, false, false, true}));
    EXPECT_EQ(textsOf(fullscreenMoreMenuEntries(en, noMedia), true), QStringList{u"Share file"_s});
}

TEST(CallControls, AVoiceCallHasNoCameraAndOnlyShareFile)
{
    const TransferStrings en(TransferLanguage::english);
    // The flags allow camera switching and screen sharing, yet a voice call offers neither. The
    // kind of call decides before the flags do.
    const CallMediaFlags media{.hasMedia = true, .canSwitchCamera = true, .canShareScreen = true};
    QList<CallControl> controls;
    for (const CallControlEntry &entry : primaryCallControls(en, false, media))
        controls.append(entry.control);
    EXPECT_EQ(controls, (QList<CallControl>{CallControl::mute, CallControl::speaker,
                                            CallControl::more, CallControl::end}));
    EXPECT_EQ(textsOf(callMoreMenuEntries(en, false, media), false), QStringList{u"Share file"_s});
}

// Each row looks at one control under one set of flags. The speaker keeps its label and changes
// its tooltip, icon and look, while mute and camera change their label as well. The rows that give
// only hasMedia rely on the defaults: not muted, speaker off, camera on.
TEST(CallControls, LabelsIconsAndLooksFollowTheFlags)
{
    const TransferStrings en(TransferLanguage::english);
    struct Case
    {
        CallMediaFlags flags;
        CallControl control;
        // Label and tooltip are separate, because the label may name the device while the tooltip
        // names the action: "Camera" goes with "Turn camera off".
        const char *label;
        const char *tooltip;
        CallIcon icon;
        CallControlLook look;
    };
    const Case cases[] = {
        {{.hasMedia = true, .isMuted = true},
         CallControl::mute,
         "Unmute",
         "Unmute",
         CallIcon::micOff,
         CallControlLook::plain},
        {{.hasMedia = true},
         CallControl::mute,
         "Mute",
         "Mute",
         CallIcon::mic,
         CallControlLook::plain},
        {{.hasMedia = true, .isSpeakerOn = true},
         CallControl::speaker,
         "Speaker",
         "Turn speaker off",
         CallIcon::speaker,
         CallControlLook::active},
        {{.hasMedia = true},
         CallControl::speaker,
         "Speaker",
         "Turn speaker on",
         CallIcon::handset,
         CallControlLook::plain},
        {{.hasMedia = true, .isCameraEnabled = false},
         CallControl::camera,
         "Turn camera on",
         "Turn camera on",
         CallIcon::videocamOff,
         CallControlLook::plain},
        {{.hasMedia = true},
         CallControl::camera,
         "Camera",
         "Turn camera off",
         CallIcon::videocam,
         CallControlLook::plain},
        {{.hasMedia = true},
         CallControl::more,
         "More",
         "More actions",
         CallIcon::moreDots,
         CallControlLook::plain},
        {{.hasMedia = false},
         CallControl::end,
         "End call",
         "End call",
         CallIcon::hangUp,
         CallControlLook::danger},
    };
    for (const Case &c : cases) {
        // Asked for as a video call, since the row has no camera control otherwise.
        const auto row = primaryCallControls(en, true, c.flags);
        const auto found = std::find_if(row.begin(), row.end(), [&](const CallControlEntry &s) {
            return s.control == c.control;
        });
        // Has to stop the test when the control is missing, because the lines below read through
        // the iterator.
        ASSERT_NE(found, row.end());
        EXPECT_EQ(found->label, QString::fromLatin1(c.label));
        EXPECT_EQ(found->tooltip, QString::fromLatin1(c.tooltip));
        EXPECT_EQ(found->icon, c.icon) << c.label;
        EXPECT_EQ(found->look, c.look) << c.label;
    }
}

TEST(CallControls, MenuEntriesFollowSharingAndCameraSwitching)
{
    const TransferStrings en(TransferLanguage::english);
    // Sharing is on and camera switching is not possible, so one menu shows both a changed entry
    // and a disabled one.
    const CallMediaFlags sharing{.hasMedia = true,
                                 .isScreenSharing = true,
                                 .canSwitchCamera = false,
                                 .canShareScreen = true};
    const auto entries = callMoreMenuEntries(en, true, sharing);
    EXPECT_EQ(textsOf(entries, true), (QStringList{u"Share file"_s, u"Stop sharing screen"_s,
                                                   u"Minimize call"_s, u"Full screen call"_s}));
    // The disabled "Switch camera" entry keeps its place at index 1, which puts the sharing entry
    // at index 2 although it is second among the enabled texts.
    EXPECT_EQ(entries[2].icon, CallIcon::stopScreenShare);
    EXPECT_EQ(textsOf(fullscreenMoreMenuEntries(en, sharing), true),
              (QStringList{u"Share file"_s, u"Stop sharing screen"_s}));
    // The full-screen row shows the camera and only tooltips.
    const auto row = fullscreenCallControls(en, sharing);
    // Checked first because the next line reads the third control by its index.
    ASSERT_EQ(row.size(), 5);
    EXPECT_EQ(row[2].control, CallControl::camera);
    for (const CallControlEntry &entry : row)
        EXPECT_TRUE(entry.label.isEmpty());
    // The compact bar: full screen highlighted, end dangerous.
    const auto bar = compactBarControls(en, sharing);
    EXPECT_EQ(bar[3].control, CallControl::fullScreen);
    EXPECT_EQ(bar[3].look, CallControlLook::active);
    EXPECT_EQ(bar[4].look, CallControlLook::danger);
}

} // namespace
} // namespace vantrel
