// Fuzzes the reading of a link file's bytes. The first byte sets the size of the pieces the rest is
// fed in; whatever the pieces, the addresses are those of the whole file read at once, one for each line
// with an address at most, each valid UTF-8 without a NUL, holding "HTTP" and trimmed.

#include "core/TextUtil.h"
#include "quillmark/core/LinkImport.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

void Check(bool ok)
{
    if (!ok)
        std::abort();
}

std::vector<std::string> Read(std::string_view bytes, size_t piece)
{
    std::vector<std::string> addresses;
    CLinkLineReader parser;
    for (size_t at = 0; at < bytes.size(); at += piece)
        parser.Feed(bytes.substr(at, piece), addresses);
    parser.Finish(addresses);
    return addresses;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const size_t piece = size_t(data[0]) + 1;
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);

    const std::vector<std::string> whole = Read(bytes, std::max<size_t>(bytes.size(), 1));
    Check(Read(bytes, piece) == whole);
    const size_t lines = size_t(std::count(bytes.begin(), bytes.end(), '\n')) + 1;
    Check(whole.size() <= lines);
    for (const std::string& address : whole) {
        Check(!address.empty());
        Check(IsValidUtf8(address));
        Check(address.find('\0') == std::string::npos);
        Check(ContainsNoCase(address, "HTTP"));
        Check(address == Trim(address));
    }
    return 0;
}
