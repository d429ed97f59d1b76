#include "domain/guandan/guandan_event_log.h"

namespace vantrel {

void GuandanEventLog::append(GuandanEventPtr event)
{
    const auto slot = size_t(_size % chunkSize);
    if (slot == 0) {
        _chunks.push_back(std::make_shared<Chunk>());
    } else if (_chunks.back()->events[slot]) {
        // Another copy already appended into this shared chunk: take our own
        // copy of the part we see before writing.
        auto own = std::make_shared<Chunk>();
        std::copy_n(_chunks.back()->events.begin(), slot, own->events.begin());
        _chunks.back() = std::move(own);
    }
    _chunks.back()->events[slot] = std::move(event);
    ++_size;
}

} // namespace vantrel
