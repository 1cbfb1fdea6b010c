#pragma once

// Keeps the memory the program frees for its next use instead of handing it back to the system at
// once. A project save builds and frees about 10 MB of table each time, and touching fresh pages
// again costs more than the save's own work. Call once at the program's start.
void KeepFreedMemoryForReuse();
