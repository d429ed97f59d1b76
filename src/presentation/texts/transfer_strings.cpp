/*
 * Turns text keys and failure sentences into words for the interface language in _language. Plain
 * texts, lists and messages look up the language set of their key, and a language outside that set
 * gets the English entry. message() fills numbered placeholders through fillTemplate, and the
 * methods for names and counts mostly choose its key and arguments. Failures run the other way:
 * knownFailureText recognises a sentence and finds the key to show, while callErrorMessage tries
 * the call tables first and then falls back to it. The lists and the reverse catalogue are built
 * on first use and shared by later calls.
 */
#include "presentation/texts/transfer_strings.h"

#include "platform/errors.h"
#include "presentation/texts/transfer_text_tables.h"

#include <QHash>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace vantrel {

using namespace transfer_texts;

namespace transfer_texts {

const LanguageTable &tableOf(TransferLanguage language)
{
    // The position is the enum value, so Japanese, value 3, must stay fourth. A new language needs
    // its table here at the same place as in TransferLanguage.
    static constexpr std::array<const LanguageTable *, 7> tables = {
        &kEnglishTable, &kSpanishTable, &kFrenchTable, &kJapaneseTable,
        &kKoreanTable,  &kRussianTable, &kChineseTable};
    return *tables[static_cast<std::size_t>(language)];
}

} // namespace transfer_texts

namespace {

// Only for text from the static tables: the result points at the characters it was given, and a
// shorter-lived buffer would leave it dangling.
QString fromStatic(Text text)
{
    // Static storage lives for the whole run, so the text needs no copy.
    const QStringView view(text.data(), qsizetype(text.size()));
    return QString::fromRawData(view.data(), view.size());
}

// Replaces "{0}".."{9}" with the arguments; an argument is never scanned again.
QString fillTemplate(Text pattern, std::initializer_list<QStringView> args)
{
    const QStringView text(pattern.data(), qsizetype(pattern.size()));
    // Pattern and arguments together are enough room when no placeholder is repeated, since each
    // one used gives back three characters. A repeated one can still grow the string.
    qsizetype size = text.size();
    for (const QStringView arg : args)
        size += arg.size();
    QString result;
    result.reserve(size);
    qsizetype runStart = 0;
    // With "{0} of {1}" and the arguments 3 and 10, i = 0 appends "3" and sets runStart to 3. At i
    // = 7 the run " of " and then "10" are appended and runStart becomes 10, so the tail is empty
    // and the result is "3 of 10". The bound i + 2 keeps the look at the closing brace inside the
    // text.
    for (qsizetype i = 0; i + 2 < text.size(); ++i) {
        if (text[i] != u'{' || text[i + 2] != u'}')
            continue;
        const int index = text[i + 1].unicode() - u'0';
        // A letter between the braces, or a number with no argument, stays in the text as written:
        // "{2}" with two arguments is shown as "{2}".
        if (index < 0 || index >= int(args.size()))
            continue;
        result.append(text.mid(runStart, i - runStart));
        result.append(args.begin()[index]);
        // Together with the loop's own ++i this steps over the three characters of the
        // placeholder, and the next literal run starts right behind it.
        i += 2;
        runStart = i + 1;
    }
    result.append(text.mid(runStart));
    return result;
}

// The controller's call failures, compared exactly after trimming.
struct ExactCallError
{
    QStringView message;
    CallErrorKey key;
};

// Several sentences may share a key, as the two about a call that timed out do. A message must
// match in full, so a sentence reworded at its source falls through to the keyword classes below.
constexpr ExactCallError kExactCallErrors[] = {
    {u"Device is busy.", CallErrorKey::deviceBusy},
    {u"Call declined.", CallErrorKey::callDeclined},
    {u"Call timed out.", CallErrorKey::callTimedOut},
    {u"Call timed out waiting for a response.", CallErrorKey::callTimedOut},
    {u"Call timed out while connecting.", CallErrorKey::connectTimedOut},
    {u"Call ended.", CallErrorKey::callEnded},
    {u"Call failed.", CallErrorKey::callFailed},
    {u"Another LAN call is already in progress.", CallErrorKey::anotherCallInProgress},
    {u"Voice and video calls require a LAN device.", CallErrorKey::lanDeviceRequired},
    {u"Call device is no longer reachable.", CallErrorKey::deviceUnreachable},
    {u"Local identity is not ready yet.", CallErrorKey::identityNotReady},
    {u"Call media session is not initialized.", CallErrorKey::mediaNotReady},
    {u"Call changed while media was starting.", CallErrorKey::mediaNotReady},
};

// Kinds of failure recognised by a keyword in the lower-cased message, in
// this order. The network keywords match the text forms of socket errors.
struct CallErrorClass
{
    // Rows with fewer than three keywords leave the rest as empty views, which the matching must
    // skip.
    std::array<QStringView, 3> keywords;
    CallErrorKey key;
};

// The first matching row decides. "NotAllowedError: getUserMedia" holds keywords of the first two
// rows and counts as a permission failure, because that row comes first. Keywords must be in lower
// case, since the message is lowered before the search.
constexpr CallErrorClass kCallErrorClasses[] = {
    {{u"permission", u"notallowed", u"denied"}, CallErrorKey::permissionClass},
    {{u"getusermedia", u"media devices"}, CallErrorKey::mediaDevicesClass},
    {{u"webrtc"}, CallErrorKey::realtimeConnectionClass},
    {{u"socketexception", u"connection closed", u"connection refused"}, CallErrorKey::networkClass},
};

} // namespace

QString TransferStrings::plainText(TextKey key) const
{
    // One index serves both kTextKeySets and the texts of each table, so both must follow the
    // order of TextKey.
    const auto index = static_cast<std::size_t>(key);
    const LanguageTable &table =
        includes(kTextKeySets[index], _language) ? tableOf(_language) : kEnglishTable;
    return fromStatic(table.texts[index]);
}

// Expands to one getter per entry of the list, named after its TextKey. The set argument is not
// needed here, because plainText reads the set from kTextKeySets at run time.
#define VANTREL_DEFINE_TRANSFER_TEXT(name, set)                                                    \
    QString TransferStrings::name() const                                                          \
    {                                                                                              \
        return plainText(TextKey::name);                                                           \
    }
VANTREL_TRANSFER_PLAIN_TEXTS(VANTREL_DEFINE_TRANSFER_TEXT)
#undef VANTREL_DEFINE_TRANSFER_TEXT

QStringList TransferStrings::list(ListKey key) const
{
    // Built once per language from the static items; copies share them.
    static const auto lists = [] {
        // Indexed by language first and by list key second, the same order the lookup at the end
        // uses.
        std::array<std::array<QStringList, kListKeyCount>, kTransferLanguages.size()> built;
        for (const TransferLanguage language : kTransferLanguages) {
            const ListTexts &own = tableOf(language).lists;
            const ListTexts &english = kEnglishTable.lists;
            // A generic lambda, so that lists of different types can go through the same code. The
            // conditional in its loop needs the own and the English list of one key to have a
            // common type.
            auto pick = [&](ListKey listKey, const auto &ownItems, const auto &englishItems) {
                const bool inSet =
                    includes(kListKeySets[static_cast<std::size_t>(listKey)], language);
                QStringList items;
                for (const Text item : inSet ? ownItems : englishItems)
                    items.append(fromStatic(item));
                built[static_cast<std::size_t>(language)][static_cast<std::size_t>(listKey)] =
                    items;
            };
            // Each ListKey needs its own pick call: a key left out here would keep the empty list
            // it was created with, without any error.
            pick(ListKey::keyFeatureItems, own.keyFeatureItems, english.keyFeatureItems);
            pick(ListKey::usageNoteItems, own.usageNoteItems, english.usageNoteItems);
            pick(ListKey::platformRouteLimitItems, own.platformRouteLimitItems,
                 english.platformRouteLimitItems);
            pick(ListKey::hotspotLanGuideSteps, own.hotspotLanGuideSteps,
                 english.hotspotLanGuideSteps);
        }
        return built;
    }();
    return lists[static_cast<std::size_t>(_language)][static_cast<std::size_t>(key)];
}

QStringList TransferStrings::keyFeatureItems() const
{
    return list(ListKey::keyFeatureItems);
}

QStringList TransferStrings::usageNoteItems() const
{
    return list(ListKey::usageNoteItems);
}

QStringList TransferStrings::platformRouteLimitItems() const
{
    return list(ListKey::platformRouteLimitItems);
}

QStringList TransferStrings::hotspotLanGuideSteps() const
{
    return list(ListKey::hotspotLanGuideSteps);
}

// Only the pattern depends on the language; the arguments go in untouched. The views in args must
// stay valid until this returns, which holds for the temporary strings the callers below build in
// the call itself.
QString TransferStrings::message(MessageKey key, std::initializer_list<QStringView> args) const
{
    const auto index = static_cast<std::size_t>(key);
    const LanguageTable &table =
        includes(kMessageKeySets[index], _language) ? tableOf(_language) : kEnglishTable;
    return fillTemplate(table.messages[index], args);
}

QString TransferStrings::countMessage(MessageKey key, qint64 count) const
{
    // QString::number writes plain digits without group separators whatever the locale, so 12000
    // appears as "12000".
    return message(key, {QString::number(count)});
}

QString TransferStrings::countLabel(MessageKey label, qint64 count) const
{
    // Puts the number behind the label, so the label's entry needs no placeholder: a label
    // "Paused" with 3 becomes "Paused 3".
    return QString(message(label, {}) + u' ' + QString::number(count));
}

QString TransferStrings::callKindLabel(LanCallKind kind) const
{
    return message(
        kind == LanCallKind::video ? MessageKey::videoCallKind : MessageKey::voiceCallKind, {});
}

QString TransferStrings::receiverPinHint(const QString &name) const
{
    return message(MessageKey::receiverPinHint, {name});
}

QString TransferStrings::selectedFiles(qint64 count) const
{
    // Zero has a sentence of its own instead of a number; any other value goes into the counted
    // pattern.
    if (count == 0)
        return message(MessageKey::selectedFilesNone, {});
    return countMessage(MessageKey::selectedFiles, count);
}

QString TransferStrings::filesToSendCount(qint64 count) const
{
    // One file borrows the singular wording of pendingLaunchFiles. 0 goes on to selectedFiles and
    // becomes its "none" sentence, and 5 becomes its counted one.
    return count == 1 ? pendingLaunchFiles(count) : selectedFiles(count);
}

QString TransferStrings::selectedGroupMembers(qint64 count) const
{
    return countMessage(MessageKey::selectedGroupMembers, count);
}

QString TransferStrings::deleteConversationHistoryMessage(const QString &name) const
{
    return message(MessageKey::deleteConversationHistoryMessage, {name});
}

QString TransferStrings::offlinePeerProviderUnavailable(const QString &provider) const
{
    return message(MessageKey::offlinePeerProviderUnavailable, {provider});
}

QString TransferStrings::offlinePeerProviderProblem(const QString &provider,
                                                    const QString &reason) const
{
    return message(MessageKey::offlinePeerProviderProblem, {provider, reason});
}

QString TransferStrings::offlinePeerProviderAvailable(const QString &provider) const
{
    return message(MessageKey::offlinePeerProviderAvailable, {provider});
}

QString TransferStrings::offlinePeerProviderActive(const QString &provider) const
{
    return message(MessageKey::offlinePeerProviderActive, {provider});
}

QString TransferStrings::connectionLinkCopiedUntil(const QString &time) const
{
    return message(MessageKey::connectionLinkCopiedUntil, {time});
}

QString TransferStrings::connectionInviteExpiresAt(const QString &time) const
{
    return message(MessageKey::connectionInviteExpiresAt, {time});
}

QString TransferStrings::defaultGroupName(qint64 number) const
{
    return countMessage(MessageKey::defaultGroupName, number);
}

QString TransferStrings::inCallWith(const QString &name, LanCallKind kind) const
{
    // The kind is worded by callKindLabel first and then inserted as finished text, so both parts
    // follow the same _language, though each falls back to English on its own if its key lacks
    // that language.
    return message(MessageKey::inCallWith, {name, callKindLabel(kind)});
}

QString TransferStrings::connectingCall(const QString &name) const
{
    return message(MessageKey::connectingCall, {name});
}

QString TransferStrings::callingDevice(const QString &name, LanCallKind kind) const
{
    return message(MessageKey::callingDevice, {name, callKindLabel(kind)});
}

QString TransferStrings::incomingCallFrom(const QString &name, LanCallKind kind) const
{
    return message(MessageKey::incomingCallFrom, {name, callKindLabel(kind)});
}

QString TransferStrings::receivedFilesCount(qint64 count) const
{
    // The count is handed over in both cases; a singular pattern without "{0}" simply leaves it
    // unused.
    return countMessage(count == 1 ? MessageKey::receivedFilesOne : MessageKey::receivedFiles,
                        count);
}

QString TransferStrings::groupMemberCount(qint64 count) const
{
    return countMessage(MessageKey::groupMemberCount, count);
}

QString TransferStrings::moreFileCount(qint64 count) const
{
    return countMessage(MessageKey::moreFileCount, count);
}

QString TransferStrings::pendingLaunchFiles(qint64 count) const
{
    // Exactly 1 picks the singular; 0 takes the general pattern like any larger number.
    return countMessage(
        count == 1 ? MessageKey::pendingLaunchFilesOne : MessageKey::pendingLaunchFiles, count);
}

QString TransferStrings::distributionContinuableCount(qint64 count) const
{
    return countMessage(MessageKey::distributionContinuableCount, count);
}

QString TransferStrings::distributionPausedCount(qint64 count) const
{
    return countLabel(MessageKey::distributionPausedLabel, count);
}

QString TransferStrings::distributionQueuedCount(qint64 count) const
{
    return countLabel(MessageKey::distributionQueuedLabel, count);
}

QString TransferStrings::distributionActiveCount(qint64 count) const
{
    return countLabel(MessageKey::distributionActiveLabel, count);
}

QString TransferStrings::distributionSucceededCount(qint64 count) const
{
    return countLabel(MessageKey::distributionSucceededLabel, count);
}

QString TransferStrings::distributionNeedsApprovalCount(qint64 count) const
{
    return countLabel(MessageKey::distributionNeedsApprovalLabel, count);
}

QString TransferStrings::distributionCancelledCount(qint64 count) const
{
    return countLabel(MessageKey::distributionCancelledLabel, count);
}

QString TransferStrings::distributionRejectedCount(qint64 count) const
{
    return countLabel(MessageKey::distributionRejectedLabel, count);
}

QString TransferStrings::distributionFailedCount(qint64 count) const
{
    return countLabel(MessageKey::distributionFailedLabel, count);
}

QString TransferStrings::distributionBatchTitle(const QString &name) const
{
    return message(MessageKey::distributionBatchTitle, {name});
}

QString TransferStrings::receiveBatchTitle(const QString &name) const
{
    return message(MessageKey::receiveBatchTitle, {name});
}

// Joins only the outcomes that happened, in a fixed order. With 3 succeeded, 0 failed, 1 rejected
// and 0 cancelled it gives the succeeded label with 3, " · ", and the rejected label with 1. When
// no count is above zero the result is an empty string.
QString TransferStrings::distributionOutcomeSummary(qint64 succeeded, qint64 failed,
                                                    qint64 rejected, qint64 cancelled) const
{
    QStringList parts;
    if (succeeded > 0)
        parts.append(distributionSucceededCount(succeeded));
    if (failed > 0)
        parts.append(distributionFailedCount(failed));
    if (rejected > 0)
        parts.append(distributionRejectedCount(rejected));
    if (cancelled > 0)
        parts.append(distributionCancelledCount(cancelled));
    return parts.join(u" · ");
}

QString TransferStrings::distributionAllCompleted(qint64 count) const
{
    return countMessage(MessageKey::distributionAllCompleted, count);
}

QString TransferStrings::distributionCompletedCount(qint64 done, qint64 total) const
{
    // {0} is the number done and {1} the total; a translation may place them in either order,
    // because the placeholders are numbered.
    return message(MessageKey::distributionCompletedCount,
                   {QString::number(done), QString::number(total)});
}

QString TransferStrings::distributionTaskCount(qint64 count) const
{
    return countMessage(MessageKey::distributionTaskCount, count);
}

QString TransferStrings::distributionDeviceCount(qint64 count) const
{
    return countMessage(MessageKey::distributionDeviceCount, count);
}

QString TransferStrings::pasteLinkFor(const QString &name) const
{
    return message(MessageKey::pasteLinkFor, {name});
}

QString TransferStrings::fromDevice(const QString &name) const
{
    return message(MessageKey::fromDevice, {name});
}

QString TransferStrings::toDevice(const QString &name) const
{
    return message(MessageKey::toDevice, {name});
}

QString TransferStrings::gameInviteFrom(const QString &name) const
{
    return message(MessageKey::gameInviteFrom, {name});
}

QString TransferStrings::onlineCount(qint64 count) const
{
    return countMessage(MessageKey::onlineCount, count);
}

QString TransferStrings::lanResumePoint(const QString &size) const
{
    // size arrives as finished text, so its number format and unit are the caller's to choose.
    return message(MessageKey::lanResumePoint, {size});
}

QString TransferStrings::groupMembersUnreachable(const QString &names) const
{
    return message(MessageKey::groupMembersUnreachable, {names});
}

QString TransferStrings::labelled(const QString &label, const QString &value) const
{
    return message(MessageKey::labelled, {label, value});
}

QString TransferStrings::localNetworkWarning(LocalNetworkWarningKind kind) const
{
    switch (kind) {
    case LocalNetworkWarningKind::localNetworkAccess:
        return localNetworkAccessWarning();
    case LocalNetworkWarningKind::offlinePeerDiscovery:
        return offlinePeerDiscoveryWarning();
    case LocalNetworkWarningKind::identityInUse:
        // Said in the tables' own words whatever the interface language.
        return TransferStrings(TransferLanguage::chinese).identityInUseWarning();
    }
    // Reached only by a value outside the enumerators; it answers with the local network warning.
    return localNetworkAccessWarning();
}

namespace {

// The system's own failure sentences the catalogue has words for, compared
// exactly after trimming.
struct KnownFailure
{
    QStringView sentence;
    TextKey key;
};

// These are sentences produced elsewhere, not texts to translate: editing one here stops it from
// being recognised. Several may lead to one key where the person needs the same words, as both
// camera failures do.
constexpr KnownFailure kKnownFailures[] = {
    {u"The receiver rejected the file.", TextKey::receiverDeclinedFile},
    {u"Transfer cancelled.", TextKey::transferWasCancelled},
    {u"The transfer was cancelled.", TextKey::transferWasCancelled},
    {u"Transfer interrupted before the app closed.", TextKey::transferInterrupted},
    {u"Local file is no longer available.", TextKey::fileNoLongerAvailable},
    {u"Cannot read file.", TextKey::fileNoLongerAvailable},
    {u"Local identity is not ready yet.", TextKey::identityStarting},
    {u"Local HTTP service is not ready yet.", TextKey::identityStarting},
    {u"This device is blocked.", TextKey::deviceBlockedHere},
    {u"Wait for a reply before sending again.", TextKey::waitForReplyFirst},
    {u"No group member can be reached.", TextKey::noGroupMemberReachable},
    {u"This message cannot be sent over offline peer.", TextKey::nearbyLinkCannotCarry},
    {u"The save folder cannot be used.", TextKey::saveFolderUnavailable},
    {u"No camera is available on this device.", TextKey::noCamera},
    {u"Camera video track is not available.", TextKey::noCamera},
    {u"The receiver requires a PIN.", TextKey::receiverRequiresPin},
    {u"The receiver locked PIN attempts for this device.", TextKey::receiverLockedPin},
    {u"The receiver PIN was incorrect.", TextKey::receiverPinIncorrect},
    {u"The device does not accept messages from this device.", TextKey::messageNotDelivered},
    {u"Select one device, multiple devices, or group before sending files.",
     TextKey::selectDeviceToSendFiles},
};

// The trailing space is part of the match. As the message is trimmed first, the prefix matches
// only when something follows it.
constexpr QStringView kGroupMembersUnreachable = u"Some group members could not be reached: ";
// Ends in a colon to catch the form with details behind it; "Cannot read file." without them is a
// row of kKnownFailures, and both give the same text.
constexpr QStringView kCannotReadFile = u"Cannot read file:";
// A nearby provider this platform has no plug-in for.
constexpr QStringView kNoOfflineProvider =
    u"No implementation found for channel vantrel/offline_peer/";

// Words of the failures of a connection: refused, reset, timed out, no
// route, no such host, a device that never answered.
constexpr QStringView kUnreachableWords[] = {
    u"timed out",   u"did not answer", u"not answering", u"connection",
    u"unreachable", u"host not found", u"network",       u"socket",
};

// Every plain text of every language, for failures a screen stored in the
// words of the language in force then.
std::optional<TextKey> catalogueKeyOf(const QString &text)
{
    // The keys point into the static tables instead of holding copies. The map is filled once, on
    // the first call, and only read afterwards.
    static const QHash<QString, TextKey> keys = [] {
        QHash<QString, TextKey> built;
        for (const TransferLanguage language : kTransferLanguages) {
            const LanguageTable &table = tableOf(language);
            for (std::size_t index = 0; index < kTextKeyCount; ++index) {
                // Such an entry is never shown in this language, since plainText uses the English
                // one, which the English pass covers.
                if (!includes(kTextKeySets[index], language))
                    continue;
                const QString shown = fromStatic(table.texts[index]);
                // If two entries read the same, the first one stays: English comes before the
                // other languages, and a lower index before a higher one. Without the test a later
                // entry would replace it.
                if (!built.contains(shown))
                    built.insert(shown, static_cast<TextKey>(index));
            }
        }
        return built;
    }();
    const auto found = keys.constFind(text);
    if (found == keys.constEnd())
        return std::nullopt;
    return *found;
}

} // namespace

// Tries the precise forms before the loose ones: catalogue texts, exact sentences, prefixes, HTTP
// replies, and last single words. The order matters, because a list of unreachable members or an
// HTTP reply may well contain "timed out" or "network" and would otherwise end as peerUnreachable.
// nullopt means not recognised, and the caller chooses the general text.
std::optional<QString> TransferStrings::knownFailureText(const QString &text) const
{
    // Group 1 is the status and group 2 whatever follows a colon; without a colon group 2 is
    // empty. The dot also matches line breaks, so a reply body of several lines still matches.
    static const QRegularExpression failed(u"^.*? failed with HTTP (\\d{3})(?::\\s*(.*))?\\.?$"_s,
                                           QRegularExpression::DotMatchesEverythingOption);
    // Picks the error value out of the reply by pattern, without parsing it as JSON, so a page or
    // a cut-off body does no harm here: it just gives no reason.
    static const QRegularExpression code(u"\"error\"\\s*:\\s*\"([a-z_]+)\""_s);
    const QString trimmed = text.trimmed();
    // A text stored while the interface was Spanish is found by its key here and shown again in
    // the language now in force.
    if (const auto key = catalogueKeyOf(trimmed))
        return plainText(*key);
    for (const KnownFailure &known : kKnownFailures) {
        if (trimmed == known.sentence)
            return plainText(known.key);
    }
    if (trimmed.startsWith(kGroupMembersUnreachable)) {
        // "<name>: <failure>" per member, joined by "; ": the names only.
        QStringList names;
        // "Ana: timed out; Ben: no route" splits into two entries, and the part before the first
        // ": " of each is kept, which gives "Ana, Ben".
        for (const QString &entry :
             trimmed.mid(kGroupMembersUnreachable.size()).split(u"; "_s, Qt::SkipEmptyParts))
            names.append(entry.section(u": "_s, 0, 0).trimmed());
        return groupMembersUnreachable(names.join(u", "_s));
    }
    if (trimmed.startsWith(kCannotReadFile))
        return fileNoLongerAvailable();
    if (trimmed.startsWith(kNoOfflineProvider))
        return offlinePeerProviderNoProvider();
    // What the other device replied is its program's JSON or page.
    if (const QRegularExpressionMatch match = failed.match(trimmed); match.hasMatch()) {
        const int status = match.captured(1).toInt();
        // Stays empty when the reply holds no such field, and then the status alone decides.
        const QString reason = code.match(match.captured(2)).captured(1);
        // Tested before the status, so that this reason gives the same words as the exact sentence
        // about a device that does not accept messages.
        if (reason == u"sender_blocked"_s)
            return messageNotDelivered();
        // 503 has to be caught here, because the next step would report it as a failure of the
        // other device along with the other codes from 500 up. The two busy reasons count whatever
        // status they came with.
        if (status == 429 || status == 503 || reason == u"server_busy"_s ||
            reason == u"too_many_pending_uploads"_s)
            return peerBusy();
        // 500 gives peerFailed; 404, like any other status below 500 that got this far, gives
        // peerRefused.
        return status >= 500 ? peerFailed() : peerRefused();
    }
    // The loosest test comes last: "Connection reset by peer" matches on "connection". The words
    // in kUnreachableWords must be in lower case to be found in the lowered text.
    const QString lowered = trimmed.toLower();
    for (const QStringView word : kUnreachableWords) {
        if (lowered.contains(word))
            return peerUnreachable();
    }
    return std::nullopt;
}

QString TransferStrings::failureText(const QString &text) const
{
    // No failure gives no text, so an empty result can be read as nothing to show; a blank string
    // does not become actionFailed.
    if (text.trimmed().isEmpty())
        return QString();
    // An unrecognised sentence is replaced by the general one, so its raw wording does not reach
    // the screen.
    return knownFailureText(text).value_or(actionFailed());
}

QString TransferStrings::failureText(const std::exception &failure) const
{
    return failureText(errorText(failure));
}

// Differs from failureText only in the general sentence for a failure that is not recognised.
QString TransferStrings::transferFailureText(const QString &text) const
{
    if (text.trimmed().isEmpty())
        return QString();
    return knownFailureText(text).value_or(transferFailed());
}

// Works in three stages: the controller's exact sentences, then keyword classes, then the general
// failures of knownFailureText, with callFailed as the last resort. The exact stage must come
// first, as a whole sentence says more than one of its words. Empty or blank input gives an empty
// string.
QString TransferStrings::callErrorMessage(const QString &message) const
{
    const auto &texts = tableOf(_language).callErrors;
    auto textOf = [&](CallErrorKey key) { return texts[static_cast<std::size_t>(key)]; };

    const QString trimmed = message.trimmed();
    if (trimmed.isEmpty())
        return QString();
    // English has no table of its own: the controller's sentences are its words.
    for (const ExactCallError &row : kExactCallErrors) {
        if (trimmed != row.message)
            continue;
        const Text text = textOf(row.key);
        // A known sentence without an entry in this language is shown as it came, trimmed, and
        // does not go on to the later stages.
        return text.empty() ? trimmed : fromStatic(text);
    }

    const QString lowered = trimmed.toLower();
    for (const CallErrorClass &errorClass : kCallErrorClasses) {
        // The empty keywords are skipped because contains() is true for an empty string; without
        // that test the first row would match every message.
        const bool matches = std::any_of(
            errorClass.keywords.begin(), errorClass.keywords.end(),
            [&](QStringView keyword) { return !keyword.isEmpty() && lowered.contains(keyword); });
        if (!matches)
            continue;
        const Text text = textOf(errorClass.key);
        if (!text.empty())
            return fromStatic(text);
        // The class is settled but has no words in this language, so the later classes are not
        // tried. "Connection refused" then still becomes peerUnreachable through knownFailureText,
        // while "Permission denied" ends as callFailed.
        break;
    }
    return knownFailureText(trimmed).value_or(callFailed());
}

} // namespace vantrel
