/*
 * Feeds made-up peer frames and errors to logDroppedLanFrame and checks the text that reaches the
 * Qt message log. Each case goes through logged, which swaps in a capturing message handler for
 * that one call and returns what it caught. Ids and names taken from a peer may appear only as
 * fingerprints, while a reason that quotes nothing from the peer stays readable.
 */
#include "application/gamehub/lan_frame_diagnostics.h"
#include "platform/errors.h"
#include "platform/text_format.h"
#include "support/game_frames.h"

#include <gtest/gtest.h>

using namespace vantrel;
using namespace vantrel::test;
using namespace Qt::StringLiterals;

namespace {

// A global, because Qt takes the handler as a plain function pointer, which can carry no state of
// its own.
QStringList droppedLines;

void captureDropped(QtMsgType, const QMessageLogContext &, const QString &message)
{
    droppedLines.append(message);
}

QString logged(const Json &frame, const std::exception &error)
{
    // Emptied on each call so that a case can't match text caught by the one before.
    droppedLines.clear();
    const QtMessageHandler previous = qInstallMessageHandler(captureDropped);
    logDroppedLanFrame("color clash", frameFrom(u"device-4f2a"_s, frame), error);
    qInstallMessageHandler(previous);
    return droppedLines.join(u'\n');
}

} // namespace

TEST(LanFrameDiagnostics, ADroppedFrameIsOneLineWithNothingOfThePeerButFingerprints)
{
    const QString keyOnly =
        logged(Json{{"type", "room"}}, FormatError(u"Expected integer field capacity."_s));
    // The caught messages are joined with a newline, so this fails on a second message as well as
    // on a break inside one.
    EXPECT_FALSE(keyOnly.contains(u'\n'));
    EXPECT_TRUE(keyOnly.contains(u"type= room"_s) || keyOnly.contains(u"type=room"_s))
        << keyOnly.toStdString();
    EXPECT_TRUE(keyOnly.contains(u"Expected integer field capacity."_s)) << keyOnly.toStdString();
    EXPECT_TRUE(keyOnly.contains(diagnosticFingerprint(u"device-4f2a"_s))) << keyOnly.toStdString();
    EXPECT_FALSE(keyOnly.contains(u"device-4f2a"_s)) << keyOnly.toStdString();

    // Texts that carry what the frame said (ids, names) appear only as fingerprints.
    const QString carried =
        logged(Json{{"type", "Alice Phone 7"}},
               ArgumentError(u"Unknown Color Clash player id player-secret."_s));
    EXPECT_FALSE(carried.contains(u"Alice"_s)) << carried.toStdString();
    EXPECT_FALSE(carried.contains(u"player-secret"_s)) << carried.toStdString();
    EXPECT_TRUE(carried.contains(diagnosticFingerprint(u"Alice Phone 7"_s)))
        << carried.toStdString();
    const QString refused =
        logged(Json{{"type", "action-intent"}}, StateError(u"Device d cannot act for player-2."_s));
    EXPECT_FALSE(refused.contains(u"player-2"_s)) << refused.toStdString();
    EXPECT_TRUE(refused.contains(u"(refused)"_s)) << refused.toStdString();
}
