#pragma once

#include <cstddef>

// Keeps the memory the program frees for its next use instead of handing it back to the system at
// once. A project save builds and frees about 10 MB of table each time, and touching fresh pages
// again costs more than the save's own work. Call once at the program's start.
void KeepFreedMemoryForReuse();

// Makes the whole pages within [begin, begin + bytes) resident and writable at once, in one request,
// instead of one fault at a time as they are first written: a block of tens of megabytes first
// written a little at a time otherwise costs a fault (several microseconds here) for every 4 KB. The
// contents are unchanged. Nothing happens where the system cannot do it; the pages then come as
// they are written.
void MakePagesResident(void* begin, size_t bytes);
