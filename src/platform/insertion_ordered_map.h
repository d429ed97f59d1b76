// A map from text keys to values that iterates in the order keys were first
// inserted; replacing a value keeps its place. Lookups go through a hash, so
// large maps (every device seen) stay fast; copies share their storage until
// one of them changes.
#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <initializer_list>
#include <optional>
#include <utility>

namespace vantrel {

template<typename Value> class InsertionOrderedMap
{
public:
    using Entry = std::pair<QString, Value>;

    InsertionOrderedMap() = default;
    InsertionOrderedMap(std::initializer_list<Entry> entries)
    {
        for (const Entry &entry : entries)
            insert(entry.first, entry.second);
    }

    bool contains(const QString &key) const { return _index.contains(key); }
    qsizetype size() const { return _entries.size(); }
    bool isEmpty() const { return _entries.isEmpty(); }
    QStringList keys() const
    {
        QStringList keys;
        keys.reserve(_entries.size());
        for (const Entry &entry : _entries)
            keys.append(entry.first);
        return keys;
    }
    QList<Value> values() const
    {
        QList<Value> values;
        values.reserve(_entries.size());
        for (const Entry &entry : _entries)
            values.append(entry.second);
        return values;
    }
    auto begin() const { return _entries.cbegin(); }
    auto end() const { return _entries.cend(); }
    const Entry &first() const { return _entries.first(); }

    const Value *find(const QString &key) const
    {
        const auto at = _index.constFind(key);
        return at == _index.constEnd() ? nullptr : &_entries.at(*at).second;
    }
    Value *find(const QString &key)
    {
        const auto at = _index.constFind(key);
        return at == _index.constEnd() ? nullptr : &_entries[*at].second;
    }
    std::optional<Value> value(const QString &key) const
    {
        const Value *found = find(key);
        return found ? std::optional<Value>(*found) : std::nullopt;
    }
    Value valueOr(const QString &key, Value fallback) const
    {
        const Value *found = find(key);
        return found ? *found : std::move(fallback);
    }

    // Replaces the value of an existing key in place, else appends.
    void insert(const QString &key, Value value)
    {
        if (Value *existing = find(key)) {
            *existing = std::move(value);
            return;
        }
        _index.insert(key, _entries.size());
        _entries.append({key, std::move(value)});
    }
    // Whether the key was there.
    bool remove(const QString &key)
    {
        const auto at = _index.constFind(key);
        if (at == _index.constEnd())
            return false;
        _entries.removeAt(*at);
        reindex();
        return true;
    }
    std::optional<Value> take(const QString &key)
    {
        std::optional<Value> taken = value(key);
        remove(key);
        return taken;
    }
    // Removes every entry for which `predicate(entry)` holds.
    template<typename Predicate> void removeIf(Predicate predicate)
    {
        if (_entries.removeIf([&](const Entry &entry) { return predicate(entry); }) > 0)
            reindex();
    }
    void clear()
    {
        _entries.clear();
        _index.clear();
    }

    friend bool operator==(const InsertionOrderedMap &a, const InsertionOrderedMap &b)
    {
        return a._entries == b._entries;
    }

private:
    void reindex()
    {
        _index.clear();
        for (qsizetype i = 0; i < _entries.size(); ++i)
            _index.insert(_entries.at(i).first, i);
    }

    QList<Entry> _entries;
    QHash<QString, qsizetype> _index;
};

} // namespace vantrel
