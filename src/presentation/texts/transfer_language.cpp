/*
 * Holds the code and native name of each interface language and reads a language back from a code.
 * The enum value is the index into kLanguageInfo, so the table and TransferLanguage must keep the
 * same order.
 */
#include "presentation/texts/transfer_language.h"

namespace vantrel {

namespace {

struct LanguageInfo
{
    QStringView code;
    QStringView nativeName;
};

constexpr std::array<LanguageInfo, 7> kLanguageInfo = {{
    {u"en", u"English"},
    {u"es", u"Español"},
    {u"fr", u"Français"},
    {u"ja", u"日本語"},
    {u"ko", u"한국어"},
    {u"ru", u"Русский"},
    {u"zh", u"中文"},
}};

const LanguageInfo &infoOf(TransferLanguage language)
{
    return kLanguageInfo[static_cast<std::size_t>(language)];
}

QString fromStatic(QStringView text)
{
    // Wraps the characters without copying them, so text must outlive the string; the table's
    // literals do.
    return QString::fromRawData(text.data(), text.size());
}

} // namespace

TransferLanguage TransferLanguageCode::fromCode(QStringView code)
{
    const QString normalized = code.trimmed().toString().toLower().replace(u'_', u'-');
    // "zh_Hant_TW" has become "zh-hant-tw", whose first "-" is at 2, leaving "zh". Without a "-",
    // indexOf gives -1 and left() keeps the whole code.
    const QStringView primary = QStringView(normalized).left(normalized.indexOf(u'-'));
    // English is the fallback, so it is not looked up by code.
    for (const TransferLanguage language : kTransferLanguages) {
        if (language != TransferLanguage::english && primary == infoOf(language).code)
            return language;
    }
    return TransferLanguage::english;
}

QString transferLanguageCode(TransferLanguage language)
{
    return fromStatic(infoOf(language).code);
}

QString transferLanguageNativeName(TransferLanguage language)
{
    return fromStatic(infoOf(language).nativeName);
}

} // namespace vantrel
