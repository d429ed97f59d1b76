// The interface language of the chat, transfer, device and call screens.
#pragma once

#include <QString>
#include <QStringView>

#include <array>

namespace vantrel {

// In the order the settings offer them.
enum class TransferLanguage : quint8
{
    english,
    spanish,
    french,
    japanese,
    korean,
    russian,
    chinese
};

inline constexpr std::array<TransferLanguage, 7> kTransferLanguages = {
    TransferLanguage::english,  TransferLanguage::spanish, TransferLanguage::french,
    TransferLanguage::japanese, TransferLanguage::korean,  TransferLanguage::russian,
    TransferLanguage::chinese};

// One text for each language, in the order of kTransferLanguages.
using PerLanguage = std::array<const char16_t *, kTransferLanguages.size()>;

inline QString inLanguage(const PerLanguage &texts, TransferLanguage language)
{
    return QString::fromUtf16(texts[std::size_t(language)]);
}

// Reading language codes (stored settings, platform locales).
struct TransferLanguageCode
{
    // Trims, lower-cases, reads "_" as "-" and looks only at the first subtag:
    // "es", "fr", "ja", "ko", "ru" and "zh" pick their language, anything else
    // (including "", "jp" and "-zh") is English. Never fails.
    static TransferLanguage fromCode(QStringView code);
};

// The code the settings store for a language ("en", "es", ... "zh").
QString transferLanguageCode(TransferLanguage language);

// The language's own name as the language choice shows it ("Español", "日本語"...).
QString transferLanguageNativeName(TransferLanguage language);

} // namespace vantrel
