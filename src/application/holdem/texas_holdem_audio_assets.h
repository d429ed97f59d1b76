// Where the Hold'em sounds lie among the packaged assets, and which voice
// locale speaks for a language tag.
#pragma once

#include <QString>
#include <QStringList>

namespace vantrel {

struct TexasHoldemAudioAssets
{
    static const QString dealHoleCard;
    static const QString chipPlaceSmall;
    static const QString actionAllIn;
    static const QString celebrationWin;
    static const QString celebrationBigWin;
    static const QString lossStinger;
    static const QString allInTensionLoop;
    static const QString tableMusicLoop;

    // "zh-Hans", "zh-Hant", "en", "ja" or "ko".
    static QString supportedVoiceLocale(const QString &localeTag);
    static QString voiceAssetFor(const QString &phrase, const QString &localeTag);
    static QString voiceAllInAsset(const QString &localeTag);

    static QStringList voiceLocales();
    // The phrases the table speaks.
    static QStringList voicePhrases();
    // Every effect and music file above.
    static QStringList effectAssets();
};

} // namespace vantrel
