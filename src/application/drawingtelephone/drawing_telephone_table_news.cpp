/*
 * Translates refusals into the error texts that carry them and back. Fixed texts sit in one table
 * that both directions read, so a wording change there reaches `fromText` and `text` together. The
 * three length refusals carry a number and are handled beside the table, by a pattern one way and
 * a template the other; those two must be kept in step by hand. The logging helpers at the end
 * write a reason's name or a fingerprint in place of the raw text.
 */
#include "application/drawingtelephone/drawing_telephone_table_news.h"

#include "platform/errors.h"
#include "platform/logging.h"
#include "platform/text_format.h"

#include <QRegularExpression>

namespace vantrel {

using namespace Qt::StringLiterals;

namespace {

using Reason = DrawingTelephoneRefusal::Reason;

struct KnownText
{
    Reason reason;
    QString text;
};

// The refusals by the text form of their error, as the rules and the host
// raise them.
const QList<KnownText> &knownTexts()
{
    // Built once, on the first call. The entries run through the error classes' own `displayText`,
    // so they match what a raised error shows, prefix included; only the round-in-progress code is
    // stored bare.
    static const QList<KnownText> known = {
        {Reason::roundInProgress, DrawingTelephoneRefusal::roundInProgressCode},
        {Reason::staleAssignment,
         StateError(DrawingTelephoneRefusal::staleAssignmentText).displayText()},
        {Reason::alreadyComplete, StateError(u"Assignment is already complete."_s).displayText()},
        {Reason::malformedStep,
         FormatError(DrawingTelephoneRefusal::malformedStepText).displayText()},
        {Reason::unknownStepKind,
         StateError(DrawingTelephoneRefusal::unknownStepKindText).displayText()},
        {Reason::emptyPrompt, ArgumentError(u"prompt must not be empty."_s).displayText()},
        {Reason::emptyGuess, ArgumentError(u"guess must not be empty."_s).displayText()},
        {Reason::emptyDrawing,
         ArgumentError(u"drawing payload must not be empty."_s).displayText()},
        {Reason::noStroke, ArgumentError(u"Draw at least one stroke."_s).displayText()},
        {Reason::tooFewLanPlayers,
         StateError(DrawingTelephoneRefusal::tooFewLanPlayersText).displayText()},
    };
    return known;
}

const char *nameOf(Reason reason)
{
    switch (reason) {
    case Reason::other:
        break;
    case Reason::roundInProgress:
        return "roundInProgress";
    case Reason::staleAssignment:
        return "staleAssignment";
    case Reason::alreadyComplete:
        return "alreadyComplete";
    case Reason::malformedStep:
        return "malformedStep";
    case Reason::unknownStepKind:
        return "unknownStepKind";
    case Reason::emptyPrompt:
        return "emptyPrompt";
    case Reason::emptyGuess:
        return "emptyGuess";
    case Reason::emptyDrawing:
        return "emptyDrawing";
    case Reason::noStroke:
        return "noStroke";
    case Reason::promptTooLong:
        return "promptTooLong";
    case Reason::guessTooLong:
        return "guessTooLong";
    case Reason::drawingTooLong:
        return "drawingTooLong";
    case Reason::tooFewLanPlayers:
        return "tooFewLanPlayers";
    }
    return "other";
}

} // namespace

// An exact match with the table wins; then the length pattern is tried. Text that fits neither
// gives the default, `Reason::other` with limit 0.
DrawingTelephoneRefusal DrawingTelephoneRefusal::fromText(const QString &text)
{
    for (const KnownText &known : knownTexts()) {
        if (text == known.text)
            return {known.reason, 0};
    }
    // Anchored at both ends, so a longer message that merely contains these words is not taken for
    // a refusal. The number has at most nine digits and no leading zero, which keeps `toInt` below
    // from overflowing.
    static const QRegularExpression tooLong(
        u"^Invalid argument\\(s\\): (prompt|guess|drawing payload) exceeds ([1-9][0-9]{0,8}) "
        u"characters\\.$"_s);
    if (const auto match = tooLong.match(text); match.hasMatch()) {
        const QString label = match.captured(1);
        const Reason reason = label == u"prompt"_s  ? Reason::promptTooLong
                              : label == u"guess"_s ? Reason::guessTooLong
                                                    : Reason::drawingTooLong;
        // "Invalid argument(s): guess exceeds 40 characters." gives `guessTooLong` with limit 40.
        return {reason, match.captured(2).toInt()};
    }
    return {};
}

QString DrawingTelephoneRefusal::text() const
{
    for (const KnownText &known : knownTexts()) {
        if (known.reason == reason)
            return known.text;
    }
    const char16_t *label = reason == Reason::promptTooLong    ? u"prompt"
                            : reason == Reason::guessTooLong   ? u"guess"
                            : reason == Reason::drawingTooLong ? u"drawing payload"
                                                               : nullptr;
    if (!label)
        return {};
    // The limit must lie between 1 and 999999999 for `fromText` to read this text back.
    return ArgumentError(u"%1 exceeds %2 characters."_s.arg(QString::fromUtf16(label)).arg(limit))
        .displayText();
}

QString DrawingTelephoneRefusal::logged(const QString &text)
{
    // `other` covers words from elsewhere, which may hold names, so they are logged as a
    // fingerprint.
    const Reason reason = fromText(text).reason;
    return reason == Reason::other ? diagnosticFingerprint(text)
                                   : QString::fromLatin1(nameOf(reason));
}

void logDrawingTelephoneFailure(const char *what, const std::exception &error)
{
    qCWarning(lcVantrel).noquote()
        << "drawing telephone:" << what << "error=" << diagnosticFingerprint(errorText(error));
}

} // namespace vantrel
