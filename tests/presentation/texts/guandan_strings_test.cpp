#include "presentation/texts/guandan_strings.h"

#include "application/guandan/guandan_lan_frames.h"

#include <gtest/gtest.h>

#include <QSet>

using namespace Qt::StringLiterals;

namespace vantrel {
namespace {

using Code = GuandanTableNotice::Code;

// Every notice a table can raise, each refusal reason among them, and an
// unknown reason, which is worded as a plain refusal, never shown as sent.
QList<GuandanTableNotice> everyNotice()
{
    QList<GuandanTableNotice> notices;
    for (const char *reason :
         {guandan_lan::duplicateDeviceIdentity, guandan_lan::invalidDeviceIdentity,
          guandan_lan::passwordIncorrect, guandan_lan::roomLocked, guandan_lan::strangersNotAllowed,
          "visit evil.example"})
        notices.append({.code = Code::joinRefused, .reason = QString::fromLatin1(reason)});
    for (const Code code :
         {Code::joinUnanswered, Code::hostUnreachable, Code::tableClosed, Code::actionLost,
          Code::passwordGuessed, Code::identityRebuilt, Code::identityRebuildFailed})
        notices.append({.code = code});
    return notices;
}

TEST(GuandanStrings, EveryNoticeHasItsOwnWordsInEveryLanguage)
{
    const QList<GuandanTableNotice> notices = everyNotice();
    const GuandanStrings english(TransferLanguage::english);
    for (const TransferLanguage language : kTransferLanguages) {
        SCOPED_TRACE(int(language));
        const GuandanStrings strings(language);
        QSet<QString> seen;
        for (const GuandanTableNotice &notice : notices) {
            const QString text = strings.notice(notice);
            EXPECT_FALSE(text.trimmed().isEmpty()) << int(notice.code);
            EXPECT_FALSE(text.contains(u"evil"_s)) << text.toStdString();
            if (language != TransferLanguage::english) {
                EXPECT_NE(text, english.notice(notice)) << text.toStdString();
            }
            seen.insert(text);
        }
        // Only the unknown reason shares the plain refusal's words.
        EXPECT_EQ(seen.size(), notices.size() - 1);
        EXPECT_FALSE(strings.rebuildIdentity().isEmpty());
    }
}

} // namespace
} // namespace vantrel
