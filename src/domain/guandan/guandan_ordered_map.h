// A small map from text keys that keeps insertion order: replacing the value
// of a key keeps its place. Tables hold a handful of players, so lookups
// scan; copies share their storage until one of them changes.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <utility>

namespace vantrel {

template<typename V> class GuandanOrderedMap
{
public:
    using Entry = std::pair<QString, V>;

    GuandanOrderedMap() = default;
    GuandanOrderedMap(std::initializer_list<Entry> entries) : _entries(entries) {}

    qsizetype size() const { return _entries.size(); }
    bool isEmpty() const { return _entries.isEmpty(); }
    auto begin() const { return _entries.cbegin(); }
    auto end() const { return _entries.cend(); }
    const Entry &first() const { return _entries.first(); }

    const V *find(QStringView key) const
    {
        for (const auto &entry : _entries) {
            if (entry.first == key)
                return &entry.second;
        }
        return nullptr;
    }
    bool contains(QStringView key) const { return find(key) != nullptr; }
    V value(QStringView key, const V &fallback = V()) const
    {
        const V *found = find(key);
        return found ? *found : fallback;
    }
    QStringList keys() const
    {
        QStringList keys;
        keys.reserve(_entries.size());
        for (const auto &entry : _entries)
            keys.append(entry.first);
        return keys;
    }

    // Replaces the value in place, or appends a new entry.
    void insert(const QString &key, V value)
    {
        for (auto &entry : _entries) {
            if (entry.first == key) {
                entry.second = std::move(value);
                return;
            }
        }
        _entries.append({key, std::move(value)});
    }
    bool remove(QStringView key)
    {
        for (qsizetype i = 0; i < _entries.size(); ++i) {
            if (_entries[i].first == key) {
                _entries.removeAt(i);
                return true;
            }
        }
        return false;
    }
    // Removes every entry for which `predicate(key, value)` holds.
    template<typename Predicate> void removeIf(Predicate predicate)
    {
        _entries.removeIf([&](const Entry &entry) { return predicate(entry.first, entry.second); });
    }
    void clear() { _entries.clear(); }

    friend bool operator==(const GuandanOrderedMap &a, const GuandanOrderedMap &b)
    {
        return a._entries == b._entries;
    }

private:
    QList<Entry> _entries;
};

} // namespace vantrel
