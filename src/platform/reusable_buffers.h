// Large byte arrays kept for reuse. A fresh allocation of many megabytes is
// mapped and zeroed by the kernel page by page, and unmapped again when
// freed, which costs about as much as moving its bytes once more: chunk
// buffers are taken from here and given back. Any thread.
#pragma once

#include <QByteArray>

namespace vantrel {

// An array of `size` bytes whose contents are undefined.
QByteArray takeBuffer(qsizetype size);
// Keeps the array for a later takeBuffer when nothing else shares it and it
// is worth keeping; otherwise it is simply freed.
void giveBackBuffer(QByteArray buffer);

// Lets the allocator keep freed memory (up to a bound) instead of handing it
// back to the kernel after every file: a transfer of many small files frees
// and takes again its reply and chunk buffers hundreds of times a second, and
// each hand-back unmaps pages on every core. Process-wide; once is enough.
void keepFreedMemoryForReuse();

// Hands free memory back to the system shortly after, when the allocator
// keeps much more of it than keepFreedMemoryForReuse means to: a large
// request body and the value read from it leave hundreds of megabytes in
// free blocks among live ones, which the allocator would otherwise hold for
// good. Calls close together make one check. Event-loop threads.
void releaseFreedMemorySoon();

} // namespace vantrel
