// An append-only list of events that copies in O(n / 256) and appends in
// O(1): copies share fixed-size chunks, and a copy sees only the events it
// held when it was made. Every published table state keeps one, so a game
// of thousands of events never copies the whole log per event.
#pragma once

#include "domain/guandan/guandan_game_event.h"

#include <array>
#include <iterator>
#include <vector>

namespace vantrel {

class GuandanEventLog
{
    static constexpr qsizetype chunkSize = 256;
    struct Chunk
    {
        std::array<GuandanEventPtr, chunkSize> events;
    };

public:
    class const_iterator
    {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = GuandanEventPtr;
        using difference_type = qsizetype;
        using pointer = const GuandanEventPtr *;
        using reference = const GuandanEventPtr &;

        const_iterator() = default;
        reference operator*() const { return _log->at(_index); }
        pointer operator->() const { return &_log->at(_index); }
        const_iterator &operator++()
        {
            ++_index;
            return *this;
        }
        const_iterator operator++(int)
        {
            auto copy = *this;
            ++_index;
            return copy;
        }
        const_iterator &operator--()
        {
            --_index;
            return *this;
        }
        const_iterator &operator+=(difference_type n)
        {
            _index += n;
            return *this;
        }
        const_iterator operator+(difference_type n) const { return {_log, _index + n}; }
        difference_type operator-(const const_iterator &other) const
        {
            return _index - other._index;
        }
        reference operator[](difference_type n) const { return _log->at(_index + n); }
        friend bool operator==(const const_iterator &a, const const_iterator &b)
        {
            return a._index == b._index;
        }
        friend auto operator<=>(const const_iterator &a, const const_iterator &b)
        {
            return a._index <=> b._index;
        }

    private:
        friend class GuandanEventLog;
        const_iterator(const GuandanEventLog *log, qsizetype index) : _log(log), _index(index) {}
        const GuandanEventLog *_log = nullptr;
        qsizetype _index = 0;
    };

    qsizetype size() const { return _size; }
    bool isEmpty() const { return _size == 0; }
    const GuandanEventPtr &at(qsizetype index) const
    {
        return _chunks[size_t(index / chunkSize)]->events[size_t(index % chunkSize)];
    }
    const GuandanEventPtr &operator[](qsizetype index) const { return at(index); }
    const GuandanEventPtr &first() const { return at(0); }
    const GuandanEventPtr &last() const { return at(_size - 1); }
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, _size}; }

    // `event` must not be null. Other copies of this log never see it.
    void append(GuandanEventPtr event);

private:
    std::vector<std::shared_ptr<Chunk>> _chunks;
    qsizetype _size = 0;
};

} // namespace vantrel
