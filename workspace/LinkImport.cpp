#include "LinkImport.h"

#include "core/TextUtil.h"

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

std::string LinkAddressFromLine(std::string_view line, bool lineWasCut)
{
    std::string text = StoredTextToUtf8(line, lineWasCut);
    // A NUL byte would end the address where nobody sees it.
    std::erase(text, '\0');
    // A byte-order mark at the start of the file is no part of its first address.
    if (text.starts_with("\xEF\xBB\xBF"))
        text.erase(0, 3);
    if (!ContainsNoCase(text, "HTTP"))
        return {};
    return Trim(text);
}

bool ReadLinkImportFile(const std::string& path, std::vector<std::string>& addresses)
{
    // Read only: a file the user may not change imports all the same. Opened without waiting, for
    // opening a named pipe waits until another program writes to it; only regular files are read.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags != -1)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    FILE* file = ::fdopen(fd, "r");
    if (!file) {
        ::close(fd);
        return false;
    }
    std::string line;
    bool cut = false;
    auto finishLine = [&] {
        std::string address = LinkAddressFromLine(line, cut);
        if (!address.empty())
            addresses.push_back(std::move(address));
        line.clear();
        cut = false;
    };
    char buffer[4096];
    size_t n;
    bool pending = false;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        for (size_t i = 0; i < n; ++i) {
            const char c = buffer[i];
            if (c == '\n') {
                finishLine();
                pending = false;
                continue;
            }
            pending = true;
            if (line.size() < kImportLineCap)
                line += c;
            else
                cut = true;
        }
    }
    if (pending)
        finishLine();
    std::fclose(file);
    return true;
}
