// The call panel's labelled buttons show their whole label in every language,
// on two lines where one is too narrow for it ("Turn camera off").
#include "presentation/dashboard/calls/call_controls.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace vantrel {
namespace {

QString withoutBreaks(QString text)
{
    return text.remove(u'\n').remove(u' ');
}

TEST(CallControlLabels, EveryLabelShowsWholeInEveryLanguage)
{
    CallMediaFlags on;
    on.hasMedia = true;
    on.isSpeakerOn = true;
    CallMediaFlags off = on;
    off.isMuted = true;
    off.isSpeakerOn = false;
    off.isCameraEnabled = false;
    for (const TransferLanguage language : kTransferLanguages) {
        for (const CallMediaFlags &flags : {on, off}) {
            CallControlRow row(CallControlRow::Kind::primary);
            row.apply(TransferStrings(language), true, flags, {});
            for (const CallControlButton *button : row.buttons()) {
                const QString shown = button->shownLabel();
                EXPECT_FALSE(shown.contains(QChar(0x2026))) << shown.toStdString();
                EXPECT_EQ(withoutBreaks(shown), withoutBreaks(button->text()))
                    << shown.toStdString();
                EXPECT_LE(shown.count(u'\n'), 1) << shown.toStdString();
            }
        }
    }
}

} // namespace
} // namespace vantrel
