#include "platform/VersionStampReader.h"

#include "cmake/VersionStamp.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr std::string_view kMarker = SUITE_VERSION_STAMP_MARKER;
// "65535.65535.65535.65535" and its NUL.
constexpr size_t kMaxVersionText = 24;

enum class Parse { Valid, Invalid, NeedMore };

// Parses the text behind a marker.
Parse ParseVersion(std::string_view text, std::array<uint16_t, 4>& version)
{
    std::array<uint16_t, 4> parts{};
    size_t part = 0;
    uint32_t value = 0;
    size_t digits = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c >= '0' && c <= '9') {
            value = value * 10 + static_cast<uint32_t>(c - '0');
            if (++digits > 5 || value > 0xFFFF)
                return Parse::Invalid;
        } else if (c == '.' || c == '\0') {
            if (digits == 0)
                return Parse::Invalid;
            parts[part++] = static_cast<uint16_t>(value);
            value = 0;
            digits = 0;
            if (c == '\0') {
                version = parts;
                return Parse::Valid;
            }
            if (part == 4)
                return Parse::Invalid;
        } else {
            return Parse::Invalid;
        }
    }
    return text.size() >= kMaxVersionText ? Parse::Invalid : Parse::NeedMore;
}

// Scans bytes; with `final` false a marker too close to the end is left for the next block.
// Returns the offset from which the next block must be kept, or npos when a stamp was found.
size_t Scan(std::string_view bytes, bool final, std::array<uint16_t, 4>& version, bool& found)
{
    size_t from = 0;
    for (;;) {
        size_t at = bytes.find(kMarker, from);
        if (at == std::string_view::npos)
            break;
        Parse p = ParseVersion(bytes.substr(at + kMarker.size()), version);
        if (p == Parse::Valid) {
            found = true;
            return std::string_view::npos;
        }
        if (p == Parse::NeedMore && !final)
            return at;
        from = at + 1;
    }
    // Keep a tail that may hold the start of a marker cut by the block's end.
    size_t keep = kMarker.size() - 1;
    return bytes.size() > keep ? bytes.size() - keep : 0;
}

}  // namespace

bool FindVersionStamp(std::string_view bytes, std::array<uint16_t, 4>& version)
{
    bool found = false;
    Scan(bytes, true, version, found);
    return found;
}

bool ReadVersionStamp(const std::string& path, std::array<uint16_t, 4>& version)
{
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    // Programs are megabytes: read in blocks, carrying over the bytes a marker may straddle.
    std::vector<char> buffer;
    std::vector<char> block(1 << 16);
    bool found = false;
    bool ok = true;
    for (;;) {
        ssize_t r = ::read(fd, block.data(), block.size());
        if (r < 0) {
            if (errno == EINTR)
                continue;
            ok = false;
            break;
        }
        bool final = r == 0;
        buffer.insert(buffer.end(), block.data(), block.data() + r);
        size_t keepFrom = Scan(std::string_view(buffer.data(), buffer.size()), final, version, found);
        if (found || final)
            break;
        buffer.erase(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(keepFrom));
    }
    ::close(fd);
    return ok && found;
}
