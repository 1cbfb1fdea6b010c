#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// Reads the suite's version stamp (see the generated cmake/VersionStamp.h) from a program file's bytes:
// the marker followed by up to four dot-separated decimal numbers of 0..65535 and a NUL. Missing
// trailing numbers count as 0 ("2.5" is 2.5.0.0). Bytes that look like the marker but are not followed
// by such a version are passed over. False when the file cannot be read or carries no stamp.
bool ReadVersionStamp(const std::string& path, std::array<uint16_t, 4>& version);

// The same scan over bytes in memory.
bool FindVersionStamp(std::string_view bytes, std::array<uint16_t, 4>& version);
