/*
 * Checks the catalogue of transfer texts in seven languages, through both the raw language tables
 * and the TransferStrings accessors that read them. A settings code is resolved to a
 * TransferLanguage, a TransferStrings is built on it, and a key yields that language's text, or
 * the English one where the key's language set leaves the language out. Some tests walk whole
 * tables by index and compare them with the declared sets; others pin exact sentences, filled
 * templates and joined labels. The last tests feed in failure messages and check which catalogue
 * text a person sees. The tests share only constant tables and the small helpers here, so they can
 * run in any order.
 */
#include "presentation/texts/transfer_strings.h"
#include "presentation/texts/transfer_text_tables.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <span>

using namespace vantrel;
using namespace vantrel::transfer_texts;
using namespace Qt::StringLiterals;

namespace {

using L = TransferLanguage;

// Converts to UTF-8, so that expectations can be compared with plain string literals and a
// mismatch prints as readable text.
std::string str(const QString &text)
{
    return text.toStdString();
}

// A table text is a view with its own length, so the size is passed along and no terminating null
// is relied on. Both overloads yield UTF-8, which lets a table entry be compared directly with
// what an accessor returned.
std::string str(Text text)
{
    return QStringView(text.data(), qsizetype(text.size())).toString().toStdString();
}

// Labels failures inside the loops over languages, where the source position alone would not tell
// which language was wrong.
std::string nameOf(TransferLanguage language)
{
    return str(transferLanguageCode(language));
}

// The placeholders a template uses, e.g. {"{0}", "{1}"}.
std::multiset<std::string> placeholders(Text text)
{
    // A multiset keeps repeats, so a template that uses {0} twice differs from one that uses it
    // once, while the order of the placeholders is ignored.
    std::multiset<std::string> found;
    // Written as i + 2 < size because the size is unsigned: size - 2 would wrap round to a huge
    // bound for a text shorter than two units. Here such a text simply gives no iterations.
    for (std::size_t i = 0; i + 2 < text.size(); ++i) {
        // Only a single digit between braces counts. "{0}" is found, whereas "{10}" or "{name}" is
        // passed over.
        if (text[i] == u'{' && text[i + 1] >= u'0' && text[i + 1] <= u'9' && text[i + 2] == u'}')
            found.insert({'{', char(text[i + 1]), '}'});
    }
    return found;
}

} // namespace

// Pins how a code from outside is reduced to a language: surrounding white space is dropped,
// letter case is ignored, and what stands before the first '-' or '_' must equal a known code.
TEST(TransferLanguageCode, ReadsTheFirstSubtagOfAnyCode)
{
    // For example " ZH_hant_TW " trims to "ZH_hant_TW", whose first subtag "ZH" gives Chinese, and
    // "zh-" still has "zh" in front. "-zh" has an empty first subtag and so ends in English. "zho"
    // and "chinese" show that the subtag must match whole and not just begin with a known code;
    // "jp" shows that a country code does not stand in for "ja".
    const std::pair<const char *, L> cases[] = {
        {"", L::english},          {"   ", L::english},     {" ZH_hant_TW ", L::chinese},
        {"ZH-cn", L::chinese},     {"zh", L::chinese},      {"es-419", L::spanish},
        {"\tES_mx\n", L::spanish}, {"fr", L::french},       {"fr-CA", L::french},
        {"ja_JP", L::japanese},    {"ko-KR", L::korean},    {"RU", L::russian},
        {"en-US", L::english},     {"jp", L::english},      {"pt-BR", L::english},
        {"-zh", L::english},       {"_zh", L::english},     {"zh-", L::chinese},
        {"zho", L::english},       {"chinese", L::english},
    };
    // The code under test is streamed into the message, since one assertion serves all the rows.
    for (const auto &[code, expected] : cases)
        EXPECT_EQ(TransferLanguageCode::fromCode(QString::fromUtf8(code)), expected) << code;
}

TEST(TransferLanguageCode, StoredCodesAndNativeNamesFollowTheSettingsOrder)
{
    // The rows are matched to kTransferLanguages by position alone. The loop below is bounded by
    // that array, so adding or moving a language there means changing this list in step.
    const std::pair<const char *, const char *> expected[] = {
        {"en", "English"}, {"es", "Español"}, {"fr", "Français"}, {"ja", "日本語"},
        {"ko", "한국어"},  {"ru", "Русский"}, {"zh", "中文"},
    };
    for (std::size_t i = 0; i < kTransferLanguages.size(); ++i) {
        const TransferLanguage language = kTransferLanguages[i];
        // The enumerator's value has to equal its place in the list, so reordering one without the
        // other fails here.
        EXPECT_EQ(static_cast<std::size_t>(language), i);
        EXPECT_EQ(str(transferLanguageCode(language)), expected[i].first);
        EXPECT_EQ(str(transferLanguageNativeName(language)), expected[i].second);
        // The round trip guards stored settings: the code written for a language must read back as
        // the same language.
        EXPECT_EQ(TransferLanguageCode::fromCode(transferLanguageCode(language)), language);
    }
}

TEST(TransferStrings, EveryKeyHasItsOwnTextExactlyInTheLanguagesOfItsSet)
{
    // 334 plain keys, four of them lists: 306 in English, Spanish, Japanese and
    // Chinese (the not-delivered notice of a refused message among them), 22
    // in all seven, 3 without Spanish, 3 only in Chinese; and one more of
    // English, Spanish, Japanese and Chinese, the host recorder's "No
    // microphone to record from.", which its plug-in can only say in English;
    // three more of those four that tell in words a request the other
    // device turned down; and one that tells a person someone is guessing
    // their receive PIN. Fifteen in all seven tell failures in words, two
    // more tell the local service's state while it has no address, and three
    // the network layer's warnings and the hotspot's failure; the warning that
    // this identity is in use elsewhere is English and Chinese, the Chinese
    // sentence being shown in every language.
    std::map<LanguageSet, int> perSet;
    // operator[] starts a missing set at zero, so each set's total is simply the number of keys
    // declared with it.
    for (const LanguageSet set : kTextKeySets)
        ++perSet[set];
    // Lists go into the same totals, because the four of them are included in the 334 counted
    // above.
    for (const LanguageSet set : kListKeySets)
        ++perSet[set];
    // The sum is 360, and the four expectations below add up to the same: 311 + 42 + 3 + 4. When
    // all of them hold, no key is left over with some other set. A new key therefore needs this
    // total and exactly one of the set counts raised.
    EXPECT_EQ(kTextKeyCount + kListKeyCount, 334u + 1 + 3 + 1 + 15 + 2 + 4);
    EXPECT_EQ(perSet[LanguageSet::enEsJaZh], 306 + 1 + 3 + 1);
    EXPECT_EQ(perSet[LanguageSet::all], 22 + 15 + 2 + 3);
    EXPECT_EQ(perSet[LanguageSet::enJaZh], 3);
    EXPECT_EQ(perSet[LanguageSet::enZh], 3 + 1);

    // English is the fallback for keys outside a language's set, so its texts are the reference
    // for both branches of the loop.
    const TransferStrings english(L::english);
    for (const TransferLanguage language : kTransferLanguages) {
        const TransferStrings strings(language);
        for (std::size_t i = 0; i < kTextKeyCount; ++i) {
            // The index is the key: the names, the sets and each table's texts are all read at the
            // same position as the enumerator's value.
            const auto key = static_cast<TextKey>(i);
            const std::string keyName(kTextKeyNames[i]);
            // Two routes to one text are compared: plainText is what callers get, with the
            // fallback applied, and the table entry is what the language itself holds.
            const QString text = strings.plainText(key);
            const Text own = tableOf(language).texts[i];
            // Checked before the set is looked at, so a blank fallback is caught as well as a
            // blank translation.
            EXPECT_FALSE(text.trimmed().isEmpty()) << nameOf(language) << " " << keyName;
            // Outside its set a key must have an empty table entry and be answered in English. A
            // translation added to a table without widening the set fails here, so the two have to
            // be changed together.
            if (!includes(kTextKeySets[i], language)) {
                EXPECT_TRUE(own.empty()) << nameOf(language) << " " << keyName;
                EXPECT_EQ(str(text), str(english.plainText(key)))
                    << nameOf(language) << " " << keyName;
                continue;
            }
            EXPECT_EQ(str(text), str(own)) << nameOf(language) << " " << keyName;
            // An own text equal to the English one is a key left untranslated.
            if (language != L::english) {
                // This also fixes how a word spelled the same in both languages is handled: it is
                // not repeated in the translated table, but the language is left out of the key's
                // set and the fallback supplies the word.
                EXPECT_NE(str(text), str(english.plainText(key)))
                    << nameOf(language) << " " << keyName << " looks untranslated";
            }
        }
    }
}

TEST(TransferStrings, MessageTemplatesKeepTheEnglishArguments)
{
    // Works on the raw tables only, since a template has no finished text until its arguments are
    // known. How the arguments go in is checked with real values in
    // MessagesFillTheirLanguagesTemplates.
    for (const TransferLanguage language : kTransferLanguages) {
        for (std::size_t i = 0; i < kMessageKeyCount; ++i) {
            const Text own = tableOf(language).messages[i];
            // The same rule as for plain keys: a language outside the set keeps an empty entry
            // instead of a copy of the English template.
            if (!includes(kMessageKeySets[i], language)) {
                EXPECT_TRUE(own.empty()) << nameOf(language) << " " << kMessageKeyNames[i];
                continue;
            }
            // An ASSERT leaves the whole test at the first missing template, so the languages and
            // keys after it are not reported until this one is filled in.
            ASSERT_FALSE(own.empty()) << nameOf(language) << " " << kMessageKeyNames[i];
            const auto key = static_cast<MessageKey>(i);
            // The singular forms are whole texts in English, with no count to insert.
            if (key == MessageKey::receivedFilesOne || key == MessageKey::pendingLaunchFilesOne)
                continue;
            // Compared as multisets, so a translation may move {1} in front of {0} to suit its
            // grammar, but it may not drop, add or repeat an argument. A lost placeholder would
            // otherwise silently swallow a name or a count.
            EXPECT_EQ(placeholders(own), placeholders(kEnglishTable.messages[i]))
                << nameOf(language) << " " << kMessageKeyNames[i];
        }
    }
}

TEST(TransferStrings, ListsHaveTheSameItemsInEveryLanguageOfTheirSet)
{
    const TransferStrings english(L::english);
    for (const TransferLanguage language : kTransferLanguages) {
        const TransferStrings strings(language);
        // Each pair holds the list in the language under test and the English one. The order
        // matters: the position here is also the index into kListKeySets and into the sizes below.
        const std::pair<QStringList, QStringList> lists[] = {
            {strings.keyFeatureItems(), english.keyFeatureItems()},
            {strings.usageNoteItems(), english.usageNoteItems()},
            {strings.platformRouteLimitItems(), english.platformRouteLimitItems()},
            {strings.hotspotLanGuideSteps(), english.hotspotLanGuideSteps()},
        };
        // Exact lengths, in the order of the pairs above. Adding a step or a note to a list means
        // changing its number here and adding the item in each language of the set.
        const qsizetype sizes[] = {4, 3, 5, 4};
        for (std::size_t i = 0; i < kListKeyCount; ++i) {
            const auto &[items, englishItems] = lists[i];
            // It must be an ASSERT: the first item is read further down, and first() may not be
            // called on an empty list.
            ASSERT_EQ(items.size(), sizes[i]) << nameOf(language) << " list " << i;
            for (const QString &item : items)
                EXPECT_FALSE(item.trimmed().isEmpty()) << nameOf(language) << " list " << i;
            // For a language outside the set, and for English itself, the whole list must equal
            // the English one. For a translated list only the first item has to differ, so later
            // items may coincide with the English.
            const bool inSet = includes(kListKeySets[i], language);
            if (!inSet || language == L::english)
                EXPECT_EQ(items, englishItems) << nameOf(language) << " list " << i;
            else
                EXPECT_NE(items.first(), englishItems.first()) << nameOf(language) << " list " << i;
        }
    }
    // The loop compares languages with one another, so these two literals anchor the English
    // wording itself, at the start of one list and at the end of another.
    EXPECT_EQ(str(english.keyFeatureItems().first()),
              "Discover nearby devices and send text, images, and files");
    EXPECT_EQ(str(english.hotspotLanGuideSteps().last()),
              "Keep Vantrel open, then retry network or scan the connection QR.");
}

// The product name is not to be translated or dropped in these texts. They are read through the
// accessors, so a language that falls back to English is held to the rule too.
TEST(TransferStrings, TheProductWordStaysInEveryLanguage)
{
    // A text that names the product has to be listed here by hand to be covered; nothing derives
    // this list from the tables.
    const TextKey keys[] = {
        TextKey::webEndpointLoopbackWarning, TextKey::invalidEndpoint,
        TextKey::defaultSaveLocation,        TextKey::bluetoothDiscoveryHint,
        TextKey::lanDiscoveryHint,           TextKey::webQrLimitHint,
        TextKey::connectionQrHint,           TextKey::aboutDescription,
        TextKey::hotspotLanGuideCaveat,
    };
    const QString product = QStringLiteral("Vantrel");
    for (const TransferLanguage language : kTransferLanguages) {
        const TransferStrings strings(language);
        for (const TextKey key : keys) {
            EXPECT_TRUE(strings.plainText(key).contains(product))
                << nameOf(language) << " " << kTextKeyNames[static_cast<std::size_t>(key)];
        }
        // The steps are joined first because the name needs to appear somewhere in the guide, not
        // in each step.
        EXPECT_TRUE(strings.hotspotLanGuideSteps().join(u' ').contains(product))
            << nameOf(language);
        // A template needs an argument to be read at all; the amount has no bearing on the check.
        EXPECT_TRUE(strings.lanResumePoint(QStringLiteral("1.5 MB")).contains(product))
            << nameOf(language);
    }
}

TEST(TransferStrings, PlainKeysFollowTheirLanguageSets)
{
    // Each text is taken while the array is being built, and the QString then stands on its own
    // after the temporary TransferStrings is gone. The language is kept only to label a failure.
    struct Case
    {
        L language;
        QString text;
        const char *expected;
    };
    // Mixes own texts with fallbacks: French and Korean answer "Cancel" in English, while Russian
    // has its own "Возобновить передачу". createGroup and createGroupWithMembers are separate
    // accessors that happen to read alike in English. delete_ carries its underscore because
    // delete is a C++ keyword.
    const Case cases[] = {
        {L::english, TransferStrings(L::english).inputMessage(), "Message..."},
        {L::french, TransferStrings(L::french).cancel(), "Cancel"},
        {L::korean, TransferStrings(L::korean).cancel(), "Cancel"},
        {L::russian, TransferStrings(L::russian).defaultSaveLocation(), "Default Vantrel folder"},
        {L::spanish, TransferStrings(L::spanish).avatar(), "Avatar"},
        {L::japanese, TransferStrings(L::japanese).avatar(), "アバター"},
        {L::japanese, TransferStrings(L::japanese).lanChannel(), "LAN"},
        {L::japanese, TransferStrings(L::japanese).webChannel(), "Web"},
        {L::chinese, TransferStrings(L::chinese).lanChannel(), "局域网"},
        {L::spanish, TransferStrings(L::spanish).nearbyChannel(), "Nearby"},
        {L::japanese, TransferStrings(L::japanese).nearbyChannel(), "近距離"},
        {L::spanish, TransferStrings(L::spanish).conversations(), "Chats"},
        {L::japanese, TransferStrings(L::japanese).harmonyNext(), "Harmony NEXT"},
        {L::english, TransferStrings(L::english).resumedTransfer(), "resumed"},
        {L::english, TransferStrings(L::english).retryTransfer(), "Resume transfer"},
        {L::russian, TransferStrings(L::russian).retryTransfer(), "Возобновить передачу"},
        {L::english, TransferStrings(L::english).historyLimitHint(), "Keep 10-500 recent records."},
        {L::english, TransferStrings(L::english).createGroup(), "Create group"},
        {L::english, TransferStrings(L::english).createGroupWithMembers(), "Create group"},
        {L::english, TransferStrings(L::english).delete_(), "Delete"},
        {L::korean, TransferStrings(L::korean).speakerCall(), "스피커"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(str(c.text), c.expected) << nameOf(c.language);
}

// Compares addresses, not contents. Both temporaries live until the end of each comparison, so two
// separately allocated copies could not share an address; equal pointers mean the strings refer to
// one stored text.
TEST(TransferStrings, PlainKeysReturnTheStaticTextWithoutCopying)
{
    const TransferStrings first(L::japanese);
    const TransferStrings second(L::japanese);
    EXPECT_EQ(first.cancel().constData(), second.cancel().constData());
    // The view only turns the table's pointer into a const QChar *, the type constData returns.
    // Its length of 1 plays no part, as no character is compared.
    EXPECT_EQ(first.cancel().constData(),
              QStringView(kJapaneseTable.texts[std::size_t(TextKey::cancel)].data(), 1).data());
    // A fallback reads the English table's text itself.
    EXPECT_EQ(TransferStrings(L::french).close().constData(),
              TransferStrings(L::english).close().constData());
}

TEST(TransferStrings, MessagesFillTheirLanguagesTemplates)
{
    const QString ana = QStringLiteral("Ana");
    // One object for each language, because the rows below call them side by side. A language
    // outside a template's set is expected to give the English sentence, arguments included.
    const TransferStrings en(L::english), es(L::spanish), fr(L::french), ja(L::japanese),
        ko(L::korean), ru(L::russian), zh(L::chinese);
    // Plural handling differs by method. selectedFiles has a text for 0 but none for 1, hence "1
    // files selected"; filesToSendCount reads "1 file ready to send" for 1 and the selectedFiles
    // wording for 0 and 2; receivedFilesCount has an English singular but writes "0 files". Counts
    // carry no digit grouping, as 1234567 shows. labelled picks the colon by language: full-width
    // in Chinese and Japanese, with a space before it in French. The last row requires a single
    // substitution pass: an inserted "{1}" must not be filled again by the second argument.
    const std::pair<QString, const char *> cases[] = {
        {en.selectedFiles(0), "No files selected"},
        {en.selectedFiles(1), "1 files selected"},
        {zh.selectedFiles(12), "已选 12 个文件"},
        {fr.selectedFiles(3), "3 files selected"},
        {zh.selectedGroupMembers(2), "已选 2 位成员"},
        // A count line of files to send reads one file in the singular the catalogue has.
        {en.filesToSendCount(1), "1 file ready to send"},
        {ru.filesToSendCount(1), "1 файл ожидает отправки"},
        {en.filesToSendCount(2), "2 files selected"},
        {en.filesToSendCount(0), "No files selected"},
        {en.receivedFilesCount(1), "1 file"},
        {en.receivedFilesCount(0), "0 files"},
        {es.receivedFilesCount(1), "1 archivos"},
        {ja.receivedFilesCount(1), "1 件のファイル"},
        {ko.receivedFilesCount(4), "4개 파일"},
        {ru.receivedFilesCount(1), "1 файлов"},
        {zh.receivedFilesCount(1), "1 个文件"},
        {en.pendingLaunchFiles(0), "0 files ready to send"},
        {en.pendingLaunchFiles(1), "1 file ready to send"},
        {fr.pendingLaunchFiles(1), "1 fichier en attente"},
        {ru.pendingLaunchFiles(1), "1 файл ожидает отправки"},
        {ru.pendingLaunchFiles(7), "Файлов ожидает отправки: 7"},
        {ja.pendingLaunchFiles(2), "送信待ちファイル 2 件"},
        {ko.pendingLaunchFiles(1), "대기 중인 파일 1개"},
        {zh.pendingLaunchFiles(1), "1 个待发送文件"},
        {ja.moreFileCount(3), "他 3 件"},
        {ru.moreFileCount(3), "ещё 3"},
        {ko.moreFileCount(3), "3개 더"},
        {ru.distributionContinuableCount(2), "Можно продолжить: 2"},
        {ja.distributionBatchTitle(ana), "Ana へ送信"},
        {ko.receiveBatchTitle(ana), "Ana에서 받는 중"},
        {es.distributionAllCompleted(5), "5 tareas completadas"},
        {ru.distributionAllCompleted(5), "Все задачи завершены: 5"},
        {en.distributionAllCompleted(5), "All 5 tasks completed"},
        {en.distributionCompletedCount(3, 10), "Done 3/10"},
        {en.distributionPausedCount(1234567), "Paused 1234567"},
        {en.distributionNeedsApprovalCount(2), "Needs approval 2"},
        {en.deleteConversationHistoryMessage(ana),
         "Delete chat history with Ana? Saved local files will not be deleted."},
        {ja.deleteConversationHistoryMessage(ana),
         "Ana との履歴を削除しますか？保存済みファイルは削除されません。"},
        {en.offlinePeerProviderProblem(QStringLiteral("Google Nearby"), QStringLiteral("off")),
         "Offline peer provider: Google Nearby failed (off)"},
        {zh.offlinePeerProviderProblem(QStringLiteral("Google Nearby"), QStringLiteral("off")),
         "离线点对点通道：Google Nearby 失败（off）"},
        {zh.offlinePeerProviderActive(QStringLiteral("P")), "离线点对点通道：已选择 P"},
        {ja.connectionInviteExpiresAt(QStringLiteral("09:05")), "09:05 に期限切れ"},
        {zh.connectionInviteExpiresAt(QStringLiteral("09:05")), "09:05 过期"},
        {en.connectionLinkCopiedUntil(QStringLiteral("09:05")),
         "Connection link copied. Expires at 09:05."},
        {en.inCallWith(ana, LanCallKind::video), "In video call with Ana"},
        {en.inCallWith(ana, LanCallKind::audio), "In voice call with Ana"},
        {es.inCallWith(ana, LanCallKind::audio), "En llamada de voz con Ana"},
        {ja.inCallWith(ana, LanCallKind::video), "Ana とビデオ通話中"},
        {zh.inCallWith(ana, LanCallKind::audio), "正在与 Ana 语音通话"},
        {fr.inCallWith(ana, LanCallKind::video), "In video call with Ana"},
        {ja.connectingCall(ana), "Ana に接続中"},
        {ja.callingDevice(ana, LanCallKind::audio), "Ana に発信中（音声通話）"},
        {zh.callingDevice(ana, LanCallKind::video), "正在呼叫 Ana（视频通话）"},
        {en.callingDevice(ana, LanCallKind::video), "Calling Ana (video call)"},
        {es.incomingCallFrom(ana, LanCallKind::video), "Llamada videollamada de Ana"},
        {ja.incomingCallFrom(ana, LanCallKind::audio), "Ana からの音声通話"},
        {zh.incomingCallFrom(ana, LanCallKind::video), "Ana 邀请你进行视频通话"},
        {en.incomingCallFrom(ana, LanCallKind::audio), "Incoming voice call from Ana"},
        {ja.pasteLinkFor(ana), "Ana に送るリンクを貼り付け"},
        {zh.pasteLinkFor(ana), "粘贴要发送给 Ana 的链接"},
        {ja.fromDevice(ana), "Ana から"},
        {ja.toDevice(ana), "Ana へ"},
        {ja.gameInviteFrom(ana), "Ana が主催"},
        {zh.gameInviteFrom(ana), "Ana 发起"},
        // A label and its value, or a failure and its reason, joined as each
        // language joins them.
        {en.labelled(en.lanCallFailed(), u"Call declined"_s), "LAN call failed: Call declined"},
        {zh.labelled(zh.lanCallFailed(), u"对方拒绝"_s), "局域网通话失败：对方拒绝"},
        {ja.labelled(ja.passwordLabel(), ana), "パスワード：Ana"},
        {zh.labelled(zh.passwordLabel(), u"K7QX3MPA"_s), "密码：K7QX3MPA"},
        {es.labelled(es.passwordLabel(), ana), "Contraseña: Ana"},
        {fr.labelled(u"Mot de passe"_s, ana), "Mot de passe : Ana"},
        {ko.labelled(ana, ana), "Ana: Ana"},
        {ru.labelled(ana, ana), "Ana: Ana"},
        {en.defaultGroupName(3), "LAN group 3"},
        {en.onlineCount(0), "0 online"},
        {en.receiverPinHint(ana), "Ana requires a PIN before receiving files."},
        {en.lanResumePoint(QStringLiteral("1.5 MB")),
         "Vantrel will ask the peer for its received offset and continue from about 1.5 MB when "
         "it is reachable again."},
        // Arguments go in as they are, even when they look like placeholders.
        {en.offlinePeerProviderProblem(QStringLiteral("{1}"), QStringLiteral("{0}")),
         "Offline peer provider: {1} failed ({0})"},
    };
    for (const auto &[actual, expected] : cases)
        EXPECT_EQ(str(actual), expected);
}

// Chinese and Japanese join a label and its value with their own full-width
// colon: no text of theirs, plain, template or list item, has an ASCII ": ".
TEST(TransferStrings, ChineseAndJapaneseJoinWithTheirOwnColon)
{
    // The key is passed in because many texts share this one assertion, and find gives only a
    // position, so the text itself is printed as well.
    const auto check = [](TransferLanguage language, Text text, std::string_view key) {
        EXPECT_EQ(text.find(u": "), Text::npos)
            << nameOf(language) << " " << key << ": " << str(text);
    };
    for (const TransferLanguage language : {L::chinese, L::japanese}) {
        // The tables are read directly, not through TransferStrings. Otherwise an English fallback
        // containing ": " would be reported against Chinese or Japanese.
        const LanguageTable &table = tableOf(language);
        // A key outside the language's set has an empty entry here, which holds no ": " and
        // passes, so the sets need not be consulted.
        for (std::size_t i = 0; i < kTextKeyCount; ++i)
            check(language, table.texts[i], kTextKeyNames[i]);
        for (std::size_t i = 0; i < kMessageKeyCount; ++i)
            check(language, table.messages[i], kMessageKeyNames[i]);
        // The spans give the four lists one common type, so that a single braced range can hold
        // them and one loop can walk them all.
        for (const auto &list : {std::span<const Text>(table.lists.keyFeatureItems),
                                 std::span<const Text>(table.lists.usageNoteItems),
                                 std::span<const Text>(table.lists.platformRouteLimitItems),
                                 std::span<const Text>(table.lists.hotspotLanGuideSteps)}) {
            for (const Text item : list)
                check(language, item, "list item");
        }
        // Call errors are stored in the table apart from the keyed texts and lists, so none of the
        // loops above reaches them.
        for (const Text error : table.callErrors)
            check(language, error, "call error");
    }
}

TEST(TransferStrings, OutcomeSummaryListsTheNonZeroCounts)
{
    const TransferStrings en(L::english);
    // The arguments are, in order, succeeded, failed, rejected and cancelled. Here failed is 0, so
    // it is left out together with its separator, and the three others are joined by " · ". Four
    // neighbouring integers are easily swapped, which is why the values differ.
    EXPECT_EQ(str(en.distributionOutcomeSummary(2, 0, 1, 3)),
              "Succeeded 2 · Rejected 1 · Cancelled 3");
    EXPECT_EQ(str(en.distributionOutcomeSummary(0, 4, 0, 0)), "Failed 4");
    EXPECT_EQ(str(en.distributionOutcomeSummary(0, 0, 0, 0)), "");
    EXPECT_EQ(str(TransferStrings(L::korean).distributionOutcomeSummary(1, 1, 0, 0)),
              "성공 1 · 실패 1");
    // Every count label carries all seven languages.
    for (const TransferLanguage language : kTransferLanguages) {
        const TransferStrings strings(language);
        // These are the labels for single states. The count 1 is passed throughout so that one
        // ending can be checked for all eight.
        const QString labels[] = {
            strings.distributionPausedCount(1),        strings.distributionQueuedCount(1),
            strings.distributionActiveCount(1),        strings.distributionSucceededCount(1),
            strings.distributionNeedsApprovalCount(1), strings.distributionCancelledCount(1),
            strings.distributionRejectedCount(1),      strings.distributionFailedCount(1),
        };
        for (const QString &label : labels) {
            EXPECT_TRUE(label.endsWith(u" 1")) << str(label);
            // The ending " 1" is itself two characters long, so a size above 2 proves that some
            // wording precedes the count.
            EXPECT_GT(label.size(), 2) << nameOf(language);
        }
    }
}

// The call controller's messages arrive as English sentences and are recognised by exact
// comparison, so changing a sentence there without changing the catalogue would lose its
// translation and show the general text instead.
TEST(TransferStrings, CallErrorsMatchTheControllersSentencesExactly)
{
    // Per row: the controller's sentences, then es, ja, zh, fr, ko, ru ("" = the sentence).
    struct Row
    {
        // Several sentences may share one translation: both "Call timed out." and the longer one
        // about waiting for a response read the same in each language. English still shows
        // whichever of the two was sent.
        std::vector<const char *> messages;
        const char *es, *ja, *zh, *fr, *ko, *ru;
    };
    const Row rows[] = {
        {{"Device is busy."},
         "El dispositivo está ocupado.",
         "相手は通話中です。",
         "对方正在通话中。",
         "L'appareil est occupé.",
         "상대 기기가 통화 중입니다.",
         "Устройство занято."},
        {{"Call declined."},
         "La llamada fue rechazada.",
         "通話が拒否されました。",
         "对方已拒绝通话。",
         "L'appel a été refusé.",
         "통화가 거절되었습니다.",
         "Звонок отклонен."},
        {{"Call timed out.", "Call timed out waiting for a response."},
         "La llamada agotó el tiempo de espera.",
         "応答がなく通話がタイムアウトしました。",
         "对方未接听，通话已超时。",
         "L'appel a expiré sans réponse.",
         "응답이 없어 통화 시간이 초과되었습니다.",
         "Время ожидания звонка истекло."},
        {{"Call timed out while connecting."},
         "La conexión agotó el tiempo. Inténtalo de nuevo.",
         "接続がタイムアウトしました。もう一度お試しください。",
         "连接超时，请稍后重试。",
         "La connexion a expiré. Réessayez.",
         "연결 시간이 초과되었습니다. 다시 시도하세요.",
         "Время подключения истекло. Повторите попытку."},
        {{"Call ended."},
         "La llamada terminó.",
         "通話は終了しました。",
         "通话已结束。",
         "",
         "",
         ""},
        {{"Call failed."},
         "La llamada falló.",
         "通話に失敗しました。",
         "通话连接失败。",
         "",
         "",
         ""},
        {{"Another LAN call is already in progress."},
         "Ya hay otra llamada LAN en curso.",
         "別の LAN 通話が進行中です。",
         "已有通话正在进行。",
         "",
         "",
         ""},
        {{"Voice and video calls require a LAN device."},
         "Las llamadas requieren un dispositivo LAN.",
         "通話には LAN デバイスが必要です。",
         "语音和视频通话需要局域网在线设备。",
         "",
         "",
         ""},
        {{"Call device is no longer reachable."},
         "No se puede alcanzar el dispositivo. Revisa Wi-Fi y la app.",
         "相手デバイスに接続できません。Wi-Fi とアプリを確認してください。",
         "无法连接对方设备，请检查 Wi-Fi 和对方应用。",
         "",
         "",
         ""},
        {{"Local identity is not ready yet."},
         "La identidad local aún no está lista.",
         "ローカル ID の準備ができていません。",
         "本机身份尚未准备好，请稍后重试。",
         "",
         "",
         ""},
        {{"Call media session is not initialized.", "Call changed while media was starting."},
         "Los medios de la llamada aún no están listos.",
         "通話メディアの準備ができていません。",
         "通话媒体尚未准备好，请重试。",
         "",
         "",
         ""},
    };
    for (const Row &row : rows) {
        for (const char *sentence : row.messages) {
            // Spaces before and a line break after show that a message is trimmed before it is
            // compared with the known sentences.
            const QString padded = QStringLiteral("  %1\n").arg(QString::fromUtf8(sentence));
            // English has no column in the rows: its entry is left empty, so the sentence is
            // always expected back as it is.
            const std::pair<L, const char *> expected[] = {
                {L::english, ""},     {L::spanish, row.es}, {L::japanese, row.ja},
                {L::chinese, row.zh}, {L::french, row.fr},  {L::korean, row.ko},
                {L::russian, row.ru},
            };
            for (const auto &[language, text] : expected) {
                // *text reads the first character, which is the terminating null when a row has no
                // translation. The expectation is then the sentence itself, without the padding
                // that was passed in.
                const std::string want = *text ? text : sentence;
                EXPECT_EQ(str(TransferStrings(language).callErrorMessage(padded)), want)
                    << nameOf(language) << " " << sentence;
            }
        }
    }
    // Case and punctuation count: a lower-case sentence is not a known one.
    const TransferStrings es(L::spanish);
    // A near miss gets the language's general call failure instead of the English text that came
    // in. The next line does the same for a missing full stop.
    EXPECT_EQ(es.callErrorMessage(QStringLiteral("device is busy.")), es.callFailed());
    EXPECT_EQ(es.callErrorMessage(QStringLiteral("Device is busy")), es.callFailed());
}

// What another device replied is its program's JSON or page: a failed request
// is told in the catalogue's words, by its status and error code.
TEST(TransferStrings, AFailedRequestIsToldInWordsNeverWithTheReply)
{
    const TransferStrings en(L::english);
    // The status selects the text, and an error code can refine it. 400 is a refusal with or
    // without a body; 429 and 503 mean busy; 409 is busy here together with
    // "too_many_pending_uploads"; 500 is the other device's own failure, even when its body is a
    // page with line breaks. A 403 with "sender_blocked" reads as a message not delivered.
    const struct
    {
        QString failure;
        QString shown;
    } cases[] = {
        {uR"(Message failed with HTTP 400: {"error":"content_required"})"_s, en.peerRefused()},
        {u"Message failed with HTTP 400."_s, en.peerRefused()},
        {uR"(Message failed with HTTP 403: {"error":"sender_blocked"})"_s,
         en.messageNotDelivered()},
        {uR"(Offer failed with HTTP 503: {"error":"server_busy"})"_s, en.peerBusy()},
        {uR"(Offer failed with HTTP 409: {"error":"too_many_pending_uploads"})"_s, en.peerBusy()},
        {u"Upload failed with HTTP 429: "_s, en.peerBusy()},
        {u"Annotation event failed with HTTP 500: <html>\n<b>down</b></html>"_s, en.peerFailed()},
    };
    for (const auto &c : cases) {
        // Both entry points are held to the same answer, so a failed request reads alike whether
        // it surfaces as a call error or as a general failure.
        EXPECT_EQ(en.failureText(c.failure), c.shown) << str(c.failure);
        EXPECT_EQ(en.callErrorMessage(c.failure), c.shown) << str(c.failure);
    }
    const TransferStrings zh(L::chinese);
    // The same status 403 with a code that is not known gives the sentence that the other device
    // did not accept the request, so it is the "sender_blocked" code, not the status alone, that
    // leads to the not-delivered notice.
    EXPECT_EQ(str(zh.failureText(uR"(Call signal failed with HTTP 403: {"error":"x"})"_s)),
              "对方设备未接受此请求。");
}

TEST(TransferStrings, CallErrorsOfRecognisedKindsAreTranslatedInTheirLanguages)
{
    struct Case
    {
        // Only three translations are listed, because these kinds of error have texts of their own
        // in Spanish, Japanese and Chinese alone. The four other languages are checked separately
        // in the loop below.
        const char *message;
        const char *es, *ja, *zh;
    };
    // The expected sentences are named once for each kind, since several messages lead to the same
    // one and a changed wording then needs only one edit here.
    const char *permissionEs = "No se puede usar la cámara o el micrófono. Revisa permisos.";
    const char *permissionJa = "カメラまたはマイクを使用できません。権限を確認してください。";
    const char *permissionZh = "无法使用摄像头或麦克风，请检查系统权限。";
    const char *mediaEs = "No se pudo iniciar cámara o micrófono.";
    const char *mediaJa = "カメラまたはマイクを開始できません。";
    const char *mediaZh = "无法启动摄像头或麦克风，请检查设备和权限。";
    const char *rtcEs = "La conexión en tiempo real falló. Revisa la LAN.";
    const char *rtcJa = "リアルタイム通話接続に問題があります。LAN を確認してください。";
    const char *rtcZh = "实时通话连接异常，请检查局域网后重试。";
    const char *netEs = "No se puede conectar al dispositivo. Revisa Wi-Fi y la app.";
    const char *netJa = "相手デバイスに接続できません。Wi-Fi とアプリを確認してください。";
    const char *netZh = "无法连接对方设备，请检查 Wi-Fi 和对方应用。";
    // A kind is recognised by words inside a longer message, not by the whole sentence.
    // "getUserMedia: NotAllowedError" contains the marks of two kinds and must come out as a
    // permission problem, whereas " getUserMedia failed" is a media problem. Changing the order of
    // the tests would tell the person to check the device when a permission is what is lacking.
    const Case cases[] = {
        {"Bad state: PERMISSION missing", permissionEs, permissionJa, permissionZh},
        {"NotAllowedError", permissionEs, permissionJa, permissionZh},
        {"Access denied ", permissionEs, permissionJa, permissionZh},
        // Classes are tested in order: permission wins over media devices.
        {"getUserMedia: NotAllowedError", permissionEs, permissionJa, permissionZh},
        {" getUserMedia failed", mediaEs, mediaJa, mediaZh},
        {"No Media Devices found", mediaEs, mediaJa, mediaZh},
        {"WebRTC negotiation failed", rtcEs, rtcJa, rtcZh},
        {"SocketException: Connection refused (OS Error: 111)", netEs, netJa, netZh},
        {"HttpException: Connection closed before full header was received, uri = "
         "http://192.168.1.20:4567/call/signal",
         netEs, netJa, netZh},
    };
    for (const Case &c : cases) {
        const QString message = QString::fromUtf8(c.message);
        EXPECT_EQ(str(TransferStrings(L::spanish).callErrorMessage(message)), c.es) << c.message;
        EXPECT_EQ(str(TransferStrings(L::japanese).callErrorMessage(message)), c.ja) << c.message;
        EXPECT_EQ(str(TransferStrings(L::chinese).callErrorMessage(message)), c.zh) << c.message;
        // The other languages have no text of these kinds: a connection that
        // failed is a device that could not be reached, the rest a failed
        // call; never the message itself.
        const bool network = message.contains(u"Connection"_s);
        // The flag above is this test's own shortcut: only the last two messages contain
        // "Connection" with a capital C. A new network case worded otherwise would be expected
        // here to give the general call failure.
        for (const L language : {L::english, L::french, L::korean, L::russian}) {
            const TransferStrings strings(language);
            EXPECT_EQ(strings.callErrorMessage(message),
                      network ? strings.peerUnreachable() : strings.callFailed())
                << nameOf(language) << " " << c.message;
        }
    }
    // Nothing recognised: the general text, in every language.
    const QString unknown = QStringLiteral("  Something odd happened.  ");
    // The odd sentence must not appear anywhere, not even in English, although English does show
    // the controller's known sentences as they are.
    for (const TransferLanguage language : kTransferLanguages)
        EXPECT_EQ(TransferStrings(language).callErrorMessage(unknown),
                  TransferStrings(language).callFailed());
}

// Whatever failed, a screen tells it in the person's language with a text of
// the catalogue: the system's English sentences, the text of a connection
// that failed, a group send that missed members (names kept), a catalogue
// text stored in another language, and anything unknown, each with the
// nearest general text where the catalogue has none for that cause. No
// sentence and no exception prefix is shown.
TEST(TransferStrings, FailuresAreToldInThePersonsLanguage)
{
    struct Case
    {
        QString failure;
        // A function and not a string, because one row is checked in all seven languages and the
        // expected text is fetched from whichever TransferStrings is being tested.
        std::function<QString(const TransferStrings &)> shown;
        // What a transfer's error message shows, when it differs.
        std::function<QString(const TransferStrings &)> transferShown;
    };
    // Wraps a pointer to an accessor, so that a row can name the catalogue key it expects without
    // repeating a lambda each time.
    const auto text = [](QString (TransferStrings::*key)() const) {
        return [key](const TransferStrings &strings) { return (strings.*key)(); };
    };
    // The group row shows the parsing: from "Noah: Connection refused; Mia: ..." the names are
    // kept as "Noah, Mia" and each member's reason is dropped. The rows built from TransferStrings
    // pass in a stored English or Chinese text, which must be recognised and told again in the
    // current language. Only the last two rows fill in transferShown, as an unknown cause reads
    // differently for a transfer than for other actions.
    const std::vector<Case> cases = {
        {u"Connection to the peer timed out."_s, text(&TransferStrings::peerUnreachable), {}},
        {u"Connection refused"_s, text(&TransferStrings::peerUnreachable), {}},
        {u"Connection to the peer failed: Host unreachable"_s,
         text(&TransferStrings::peerUnreachable),
         {}},
        {u"The device is not answering."_s, text(&TransferStrings::peerUnreachable), {}},
        {u"The receiver rejected the file."_s, text(&TransferStrings::receiverDeclinedFile), {}},
        {u"Transfer cancelled."_s, text(&TransferStrings::transferWasCancelled), {}},
        {u"The save folder cannot be used."_s, text(&TransferStrings::saveFolderUnavailable), {}},
        {u"No camera is available on this device."_s, text(&TransferStrings::noCamera), {}},
        {u"Camera video track is not available."_s, text(&TransferStrings::noCamera), {}},
        {u"Local identity is not ready yet."_s, text(&TransferStrings::identityStarting), {}},
        {u"Cannot read file: Permission denied"_s,
         text(&TransferStrings::fileNoLongerAvailable),
         {}},
        {uR"(Some group members could not be reached: Noah: Connection refused; Mia: Message failed with HTTP 403: {"error":"sender_blocked"})"_s,
         [](const TransferStrings &s) { return s.groupMembersUnreachable(u"Noah, Mia"_s); },
         {}},
        {TransferStrings(L::english).noMicrophone(), text(&TransferStrings::noMicrophone), {}},
        {TransferStrings(L::chinese).folderNoLongerAvailable(),
         text(&TransferStrings::folderNoLongerAvailable),
         {}},
        {u"Checksum mismatch"_s, text(&TransferStrings::actionFailed),
         text(&TransferStrings::transferFailed)},
        {u"The annotated image could not be rendered."_s, text(&TransferStrings::actionFailed),
         text(&TransferStrings::transferFailed)},
    };
    for (const TransferLanguage language : kTransferLanguages) {
        const TransferStrings strings(language);
        for (const Case &c : cases) {
            // Names the language and the failure for all assertions in this scope, as the same
            // lines run for each pairing of the two.
            SCOPED_TRACE(nameOf(language) + " " + str(c.failure));
            // Padded on both sides to show that failureText trims its input. transferFailureText
            // gets the message unpadded below.
            const QString shown = strings.failureText(u"  "_s + c.failure + u"\n"_s);
            EXPECT_EQ(shown, c.shown(strings));
            // An empty std::function converts to false, so a row with {} expects the same text
            // from both methods.
            EXPECT_EQ(strings.transferFailureText(c.failure),
                      (c.transferShown ? c.transferShown : c.shown)(strings));
            // A sentence of the system is never shown as it came.
            const bool catalogueText = c.failure == c.shown(TransferStrings(L::english)) ||
                                       c.failure == c.shown(TransferStrings(L::chinese));
            // Rows that are themselves catalogue texts are skipped, since for the stored Chinese
            // text the right answer in Chinese is that very text. For the others the first twelve
            // characters are enough to spot the original sentence, for example "Connection r" from
            // "Connection refused".
            if (!catalogueText && (language == L::spanish || language == L::chinese)) {
                EXPECT_FALSE(shown.contains(c.failure.left(12))) << str(shown);
            }
            EXPECT_FALSE(shown.contains(u"Bad state"_s));
        }
        // A blank message means nothing failed that could be told, so no general text is put in
        // its place. A null and an empty QString compare equal, so either result satisfies this.
        EXPECT_EQ(strings.failureText(u"  "_s), QString());
    }
    // The group's names come as they were given, in the language's sentence.
    EXPECT_EQ(str(TransferStrings(L::chinese)
                      .failureText(u"Some group members could not be reached: Noah"_s)),
              "部分群成员无法连接：Noah");
}
