#include "platform/MemoryReuse.h"

#include <malloc.h>

void KeepFreedMemoryForReuse()
{
    // Blocks up to 32 MB (the C library's largest mmap threshold) come from the heap, and the heap's
    // top is given back only when 256 MB of it lie free.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
}
