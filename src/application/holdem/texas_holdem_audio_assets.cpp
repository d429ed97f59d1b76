/*
 * Holds the packaged paths of the Hold'em sounds and builds the voice paths from a locale folder
 * and a phrase. Language tags pass through supportedVoiceLocale first, so a voice path names one
 * of five folders whatever tag comes in.
 */
#include "application/holdem/texas_holdem_audio_assets.h"

namespace vantrel {

const QString TexasHoldemAudioAssets::dealHoleCard =
    QStringLiteral("assets/audio/texas_holdem/sfx/deal_hole_card_v01.mp3");
const QString TexasHoldemAudioAssets::chipPlaceSmall =
    QStringLiteral("assets/audio/texas_holdem/sfx/chip_place_small_v01.mp3");
const QString TexasHoldemAudioAssets::actionAllIn =
    QStringLiteral("assets/audio/texas_holdem/sfx/action_all_in_v01.mp3");
const QString TexasHoldemAudioAssets::celebrationWin =
    QStringLiteral("assets/audio/texas_holdem/sfx/celebration_win_v01.mp3");
const QString TexasHoldemAudioAssets::celebrationBigWin =
    QStringLiteral("assets/audio/texas_holdem/sfx/celebration_big_win_v01.mp3");
const QString TexasHoldemAudioAssets::lossStinger =
    QStringLiteral("assets/audio/texas_holdem/sfx/loss_stinger_v01.mp3");
const QString TexasHoldemAudioAssets::allInTensionLoop =
    QStringLiteral("assets/audio/texas_holdem/music/all_in_tension_loop_v01.mp3");
const QString TexasHoldemAudioAssets::tableMusicLoop =
    QStringLiteral("assets/audio/texas_holdem/music/table_bgm_loop_v01.mp3");

// Underscores and case are evened out first, so "zh_TW" becomes "zh-tw" and gives "zh-Hant", while
// "en_US" gives "en".
QString TexasHoldemAudioAssets::supportedVoiceLocale(const QString &localeTag)
{
    const QString tag = QString(localeTag).replace(u'_', u'-').toLower();
    // Tested before the language alone, which would lose the script. The regions must match whole,
    // so "zh-Hans-HK" is not taken for Traditional.
    if (tag.startsWith(u"zh-hant") || tag == u"zh-tw" || tag == u"zh-hk" || tag == u"zh-mo")
        return QStringLiteral("zh-Hant");
    const QString language = tag.section(u'-', 0, 0);
    if (language == u"en" || language == u"ja" || language == u"ko")
        return language;
    // Plain "zh", an empty tag and unsupported languages such as "fr-FR" all end here.
    return QStringLiteral("zh-Hans");
}

// The phrase goes in unchecked: "voice_flop" with "ja_JP" gives
// assets/audio/texas_holdem/voice/ja/default/voice_flop.mp3.
QString TexasHoldemAudioAssets::voiceAssetFor(const QString &phrase, const QString &localeTag)
{
    return QStringLiteral("assets/audio/texas_holdem/voice/") + supportedVoiceLocale(localeTag) +
           QStringLiteral("/default/") + phrase + QStringLiteral(".mp3");
}

QString TexasHoldemAudioAssets::voiceAllInAsset(const QString &localeTag)
{
    return voiceAssetFor(QStringLiteral("voice_all_in"), localeTag);
}

// Must list exactly what supportedVoiceLocale can return; a locale added there belongs here too.
QStringList TexasHoldemAudioAssets::voiceLocales()
{
    return {QStringLiteral("zh-Hans"), QStringLiteral("zh-Hant"), QStringLiteral("en"),
            QStringLiteral("ja"), QStringLiteral("ko")};
}

QStringList TexasHoldemAudioAssets::voicePhrases()
{
    return {QStringLiteral("voice_your_turn"), QStringLiteral("voice_flop"),
            QStringLiteral("voice_turn"),      QStringLiteral("voice_river"),
            QStringLiteral("voice_showdown"),  QStringLiteral("voice_all_in")};
}

// Kept by hand, so a new constant must be added here as well. Voice files are not included; they
// come from voiceLocales and voicePhrases.
QStringList TexasHoldemAudioAssets::effectAssets()
{
    return {dealHoleCard,      chipPlaceSmall, actionAllIn,      celebrationWin,
            celebrationBigWin, lossStinger,    allInTensionLoop, tableMusicLoop};
}

} // namespace vantrel
