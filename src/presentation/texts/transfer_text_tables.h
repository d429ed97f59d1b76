// The per-language tables of the transfer text catalogue. Each language's
// texts are static data in its own file; the builders below check, while
// compiling, that a language has a text for exactly the keys of its sets.
#pragma once

#include "presentation/texts/transfer_text_keys.h"

namespace vantrel::transfer_texts {

using Text = std::u16string_view;

template<typename Key> struct Entry
{
    Key key;
    Text text;
};

using TextEntry = Entry<TextKey>;
using MessageEntry = Entry<MessageKey>;
using CallErrorEntry = Entry<CallErrorKey>;

// A language outside a list's set leaves the list empty.
struct ListTexts
{
    std::array<Text, 4> keyFeatureItems{};
    std::array<Text, 3> usageNoteItems{};
    std::array<Text, 5> platformRouteLimitItems{};
    std::array<Text, 4> hotspotLanGuideSteps{};
};

struct LanguageTable
{
    std::array<Text, kTextKeyCount> texts;
    std::array<Text, kMessageKeyCount> messages;
    ListTexts lists;
    // Empty where the language shows the controller's own sentence.
    std::array<Text, kCallErrorKeyCount> callErrors;
};

// Places the entries at their keys' indexes. A compile error (a throw in a
// constant expression) marks a duplicate, an empty text, a text outside the
// language's sets or a key of its sets without a text.
template<typename Key, std::size_t KeyCount, std::size_t EntryCount>
consteval std::array<Text, KeyCount> indexBySet(const Entry<Key> (&entries)[EntryCount],
                                                const std::array<LanguageSet, KeyCount> &sets,
                                                TransferLanguage language)
{
    std::array<Text, KeyCount> table{};
    for (const Entry<Key> &entry : entries) {
        const auto index = static_cast<std::size_t>(entry.key);
        if (entry.text.empty())
            throw "empty text";
        if (!table[index].empty())
            throw "two texts for one key";
        if (!includes(sets[index], language))
            throw "a text for a key outside the language's set";
        table[index] = entry.text;
    }
    for (std::size_t index = 0; index < KeyCount; ++index) {
        if (includes(sets[index], language) && table[index].empty())
            throw "a key of the language's set has no text";
    }
    return table;
}

template<std::size_t EntryCount>
consteval std::array<Text, kTextKeyCount> textTable(const TextEntry (&entries)[EntryCount],
                                                    TransferLanguage language)
{
    return indexBySet(entries, kTextKeySets, language);
}

template<std::size_t EntryCount>
consteval std::array<Text, kMessageKeyCount> messageTable(const MessageEntry (&entries)[EntryCount],
                                                          TransferLanguage language)
{
    return indexBySet(entries, kMessageKeySets, language);
}

template<std::size_t ItemCount>
consteval void checkList(const std::array<Text, ItemCount> &items, ListKey key,
                         TransferLanguage language)
{
    const bool inSet = includes(kListKeySets[static_cast<std::size_t>(key)], language);
    for (const Text &item : items) {
        if (item.empty() == inSet)
            throw inSet ? "a list of the language's set misses an item"
                        : "a list outside the language's set";
    }
}

consteval ListTexts listTable(const ListTexts &lists, TransferLanguage language)
{
    checkList(lists.keyFeatureItems, ListKey::keyFeatureItems, language);
    checkList(lists.usageNoteItems, ListKey::usageNoteItems, language);
    checkList(lists.platformRouteLimitItems, ListKey::platformRouteLimitItems, language);
    checkList(lists.hotspotLanGuideSteps, ListKey::hotspotLanGuideSteps, language);
    return lists;
}

template<std::size_t EntryCount>
consteval std::array<Text, kCallErrorKeyCount>
callErrorTable(const CallErrorEntry (&entries)[EntryCount])
{
    std::array<Text, kCallErrorKeyCount> table{};
    for (const CallErrorEntry &entry : entries) {
        const auto index = static_cast<std::size_t>(entry.key);
        if (entry.text.empty() || !table[index].empty())
            throw "empty or repeated call error text";
        table[index] = entry.text;
    }
    return table;
}

extern const LanguageTable kEnglishTable;
extern const LanguageTable kSpanishTable;
extern const LanguageTable kFrenchTable;
extern const LanguageTable kJapaneseTable;
extern const LanguageTable kKoreanTable;
extern const LanguageTable kRussianTable;
extern const LanguageTable kChineseTable;

const LanguageTable &tableOf(TransferLanguage language);

} // namespace vantrel::transfer_texts
