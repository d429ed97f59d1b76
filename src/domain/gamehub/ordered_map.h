// A small map from text to value that keeps its entries in insertion order.
// Game records list their entries "in seat order" or "in the order first
// given"; replacing a value keeps the entry where it was. Lookups are linear,
// which suits the few entries a table has (ten seats at most).
#pragma once

#include <QString>
#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

namespace vantrel {

template<typename V> class OrderedMap
{
public:
    using Entry = std::pair<QString, V>;

    OrderedMap() = default;
    OrderedMap(std::initializer_list<Entry> entries)
    {
        for (const Entry &entry : entries)
            insertOrAssign(entry.first, entry.second);
    }

    // Replaces the value of an existing key in place, else appends.
    void insertOrAssign(const QString &key, V value)
    {
        if (V *existing = find(key)) {
            *existing = std::move(value);
            return;
        }
        _entries.emplace_back(key, std::move(value));
    }

    bool remove(const QString &key)
    {
        const auto it = std::find_if(_entries.begin(), _entries.end(),
                                     [&](const Entry &entry) { return entry.first == key; });
        if (it == _entries.end())
            return false;
        _entries.erase(it);
        return true;
    }

    template<typename Predicate> void removeIf(Predicate predicate)
    {
        std::erase_if(_entries, predicate);
    }

    const V *find(const QString &key) const
    {
        for (const Entry &entry : _entries) {
            if (entry.first == key)
                return &entry.second;
        }
        return nullptr;
    }
    V *find(const QString &key) { return const_cast<V *>(std::as_const(*this).find(key)); }
    bool contains(const QString &key) const { return find(key) != nullptr; }
    std::optional<V> value(const QString &key) const
    {
        const V *found = find(key);
        return found ? std::optional<V>(*found) : std::nullopt;
    }
    V valueOr(const QString &key, V fallback) const
    {
        const V *found = find(key);
        return found ? *found : fallback;
    }

    std::vector<QString> keys() const
    {
        std::vector<QString> out;
        out.reserve(_entries.size());
        for (const Entry &entry : _entries)
            out.push_back(entry.first);
        return out;
    }

    qsizetype size() const { return qsizetype(_entries.size()); }
    bool isEmpty() const { return _entries.empty(); }
    void clear() { _entries.clear(); }
    auto begin() const { return _entries.begin(); }
    auto end() const { return _entries.end(); }

    bool operator==(const OrderedMap &) const = default;

private:
    std::vector<Entry> _entries;
};

} // namespace vantrel
