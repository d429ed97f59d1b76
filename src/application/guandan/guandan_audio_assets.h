// Where every packaged Guandan sound lies, and which file speaks a voice line
// for a voice pack and a language. All operations are pure.
#pragma once

#include "domain/guandan/guandan_enums.h"

#include <QString>
#include <QStringList>
#include <array>
#include <optional>

namespace vantrel {

// The four packaged voices; the id names their folders and is what the
// settings keep as the chosen pack.
enum class GuandanVoicePack
{
    vivi,
    sunnyYouth,
    softFriend,
    lateNightPodcast
};
inline constexpr std::array<GuandanVoicePack, 4> guandanVoicePacks = {
    GuandanVoicePack::vivi, GuandanVoicePack::sunnyYouth, GuandanVoicePack::softFriend,
    GuandanVoicePack::lateNightPodcast};

QString guandanVoicePackId(GuandanVoicePack pack);
std::optional<GuandanVoicePack> guandanVoicePackFromId(QStringView id);

struct GuandanAudioAssets
{
    static inline const QString defaultLocaleTag = QStringLiteral("zh-Hans");

    // "assets/audio/guandan/" + name + ".mp3": the fixed effect files.
    static QString effect(const QString &name);
    // The rank callout for a rank wire label, or none outside the 15.
    static std::optional<QString> rankAssetFor(const QString &rank, const QString &localeTag);
    static std::optional<QString> voiceRankAssetFor(const QString &rank, GuandanVoicePack pack,
                                                    const QString &localeTag);
    // Ranks 2..A only.
    static std::optional<QString> voicePairAssetFor(const QString &rank, GuandanVoicePack pack,
                                                    const QString &localeTag);
    static std::optional<QString> voiceTripleAssetFor(const QString &rank, GuandanVoicePack pack,
                                                      const QString &localeTag);
    static QString voicePhraseAsset(GuandanVoicePack pack, const QString &key,
                                    const QString &localeTag = defaultLocaleTag);
    static QString englishVoicePhraseAsset(GuandanVoicePack pack, const QString &key);
    static QString banterVoiceAsset(GuandanVoicePack pack, const QString &phraseId,
                                    const QString &localeTag);
    static QString englishBanterVoiceAsset(GuandanVoicePack pack, const QString &phraseId);

    // "two" .. "big_joker" for the 15 wire labels, else none.
    static std::optional<QString> rankName(const QString &rank);
    // The 15 rank wire labels, 2 to BJ.
    static QStringList rankWireLabels();
    // The voice line keys every pack speaks, in both languages.
    static QStringList voiceLineKeys();
    // The fixed effect files, the preview voices and both rank callout sets.
    static QStringList fixedAssets();
};

} // namespace vantrel
