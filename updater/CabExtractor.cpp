#include "updater/CabExtractor.h"

#include "core/TextUtil.h"
#include "platform/CabinetBinding.h"

#include <ctime>
#include <fcntl.h>
#include <mspack.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// The stored MS-DOS date and time are local time; -1 when they do not name a real moment.
time_t StoredTime(const mscabd_file& f)
{
    if (f.date_y < 1980 || f.date_m < 1 || f.date_m > 12 || f.date_d < 1 || f.date_d > 31 || f.time_h < 0 ||
        f.time_h > 23 || f.time_m < 0 || f.time_m > 59 || f.time_s < 0 || f.time_s > 59)
        return static_cast<time_t>(-1);
    struct tm tm {};
    tm.tm_year = f.date_y - 1900;
    tm.tm_mon = f.date_m - 1;
    tm.tm_mday = f.date_d;
    tm.tm_hour = f.time_h;
    tm.tm_min = f.time_m;
    tm.tm_sec = f.time_s;
    tm.tm_isdst = -1;
    struct tm wanted = tm;
    time_t t = std::mktime(&tm);
    // 31 February and the like are not dates; mktime would carry them into the next month.
    if (t == static_cast<time_t>(-1) || tm.tm_mday != wanted.tm_mday || tm.tm_mon != wanted.tm_mon)
        return static_cast<time_t>(-1);
    return t;
}

// A file of that name already in the folder that cannot be replaced: a folder, or a file that is
// read-only (as one stored read-only comes out), which the extraction does not overwrite.
bool TargetBlocked(int dirFd, const std::string& name)
{
    struct stat st {};
    if (::fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    if (S_ISDIR(st.st_mode))
        return true;
    return S_ISREG(st.st_mode) && (st.st_mode & S_IWUSR) == 0;
}

}  // namespace

std::string CCabExtractor::PlainFileName(const char* storedName, bool utf8Flag)
{
    if (!storedName)
        return {};
    std::string_view raw(storedName);
    std::string name;
    if (utf8Flag) {
        if (!IsValidUtf8(raw))
            return {};
        name.assign(raw);
    } else {
        name = StoredTextToUtf8(raw);
    }
    if (name.empty() || name == "." || name == "..")
        return {};
    for (unsigned char c : name) {
        if (c == '/' || c == '\\' || c < 0x20 || c == 0x7F)
            return {};
    }
    return name;
}

bool CCabExtractor::Extract(const char* cabinetPath, const char* destination)
{
    if (!cabinetPath || !*cabinetPath)
        return false;
    std::string cabinet = cabinetPath;
    size_t slash = cabinet.rfind('/');
    std::string cabinetFolder = slash == std::string::npos ? std::string() : cabinet.substr(0, slash + 1);
    std::string folder = destination && *destination ? std::string(destination) : cabinetFolder;
    if (folder.empty())
        folder = ".";

    int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0)
        return false;
    bool ok = false;
    {
        CCabinetBinding binding(dirFd);
        mscab_decompressor* cabd = mspack_create_cab_decompressor(binding.System());
        if (cabd) {
            mscabd_cabinet* cab = cabd->open(cabd, cabinet.c_str());
            if (cab) {
                // A cabinet of a set cannot be unpacked whole on its own.
                ok = (cab->flags & (MSCAB_HDR_PREVCAB | MSCAB_HDR_NEXTCAB)) == 0 && !cab->next;
                // Every name is checked before the first file is written.
                std::vector<std::pair<mscabd_file*, std::string>> files;
                for (mscabd_file* f = cab->files; ok && f; f = f->next) {
                    std::string name = PlainFileName(f->filename, (f->attribs & MSCAB_ATTRIB_UTF_NAME) != 0);
                    if (name.empty())
                        ok = false;
                    files.emplace_back(f, std::move(name));
                }
                for (size_t i = 0; ok && i < files.size(); ++i) {
                    mscabd_file* f = files[i].first;
                    const std::string& name = files[i].second;
                    if (TargetBlocked(dirFd, name) || cabd->extract(cabd, f, name.c_str()) != MSPACK_ERR_OK) {
                        binding.DiscardOutput();
                        ok = false;
                        break;
                    }
                    ok = binding.CommitOutput(name, f->length, StoredTime(*f), (f->attribs & MSCAB_ATTRIB_RDONLY) != 0);
                }
                cabd->close(cabd, cab);
            }
            mspack_destroy_cab_decompressor(cabd);
        }
    }
    ::close(dirFd);
    return ok;
}
