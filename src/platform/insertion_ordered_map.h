// A map from text keys to values that iterates in the order keys were first
// inserted; replacing a value keeps its place.
#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace vantrel {

template<typename Value> class InsertionOrderedMap
{
public:
    bool contains(const QString &key) const { return _values.contains(key); }
    qsizetype size() const { return _keys.size(); }
    bool isEmpty() const { return _keys.isEmpty(); }
    const QStringList &keys() const { return _keys; }

    const Value *find(const QString &key) const
    {
        const auto it = _values.constFind(key);
        return it == _values.constEnd() ? nullptr : &*it;
    }
    std::optional<Value> value(const QString &key) const
    {
        const Value *found = find(key);
        return found ? std::optional<Value>(*found) : std::nullopt;
    }
    QList<Value> values() const
    {
        QList<Value> result;
        result.reserve(_keys.size());
        for (const QString &key : _keys)
            result.append(_values.value(key));
        return result;
    }

    void insert(const QString &key, Value value)
    {
        if (!_values.contains(key))
            _keys.append(key);
        _values.insert(key, std::move(value));
    }
    // Whether the key was there.
    bool remove(const QString &key)
    {
        if (!_values.remove(key))
            return false;
        _keys.removeOne(key);
        return true;
    }
    std::optional<Value> take(const QString &key)
    {
        std::optional<Value> taken = value(key);
        remove(key);
        return taken;
    }
    void clear()
    {
        _keys.clear();
        _values.clear();
    }

private:
    QStringList _keys;
    QHash<QString, Value> _values;
};

} // namespace vantrel
