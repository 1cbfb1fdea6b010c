// libFuzzer target for the cabinet extractor: every input is unpacked into a fresh folder, and
// besides the sanitizers' findings it stops on any file written outside that folder, and on any
// file in it that is not one of the cabinet's own (a part-file left behind).

#include "platform/CabinetBinding.h"
#include "updater/CabExtractor.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mspack.h>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct Workspace {
    std::string root;
    std::string cabinet;
    std::string out;

    Workspace()
    {
        const char* tmp = std::getenv("TMPDIR");
        std::string tmpl = std::string(tmp && tmp[0] == '/' ? tmp : "/tmp") + "/cabfuzz-XXXXXX";
        if (!::mkdtemp(tmpl.data()))
            std::abort();
        root = tmpl;
        cabinet = root + "/input.cab";
        out = root + "/out";
    }
    ~Workspace()
    {
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
};

void Check(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "cab fuzz: %s\n", what);
        std::abort();
    }
}

// The names the cabinet's files may get (read through a file layer that can write nothing).
std::set<std::string> StoredNames(const std::string& cabinet)
{
    std::set<std::string> names;
    CCabinetBinding readOnly(-1);
    mscab_decompressor* cabd = mspack_create_cab_decompressor(readOnly.System());
    if (!cabd)
        return names;
    if (mscabd_cabinet* cab = cabd->open(cabd, cabinet.c_str())) {
        for (mscabd_file* f = cab->files; f; f = f->next)
            names.insert(CCabExtractor::PlainFileName(f->filename, (f->attribs & MSCAB_ATTRIB_UTF_NAME) != 0));
        cabd->close(cabd, cab);
    }
    mspack_destroy_cab_decompressor(cabd);
    return names;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Workspace ws;
    FILE* f = std::fopen(ws.cabinet.c_str(), "wb");
    Check(f != nullptr, "cannot write the input");
    if (size > 0)
        std::fwrite(data, 1, size, f);
    std::fclose(f);
    Check(::mkdir(ws.out.c_str(), 0755) == 0, "cannot make the output folder");

    CCabExtractor().Extract(ws.cabinet.c_str(), ws.out.c_str());

    for (const auto& entry : std::filesystem::directory_iterator(ws.root)) {
        std::string name = entry.path().filename().string();
        Check(name == "input.cab" || name == "out", "a file was written outside the destination");
    }
    std::set<std::string> stored = StoredNames(ws.cabinet);
    for (const auto& entry : std::filesystem::directory_iterator(ws.out)) {
        Check(stored.count(entry.path().filename().string()) == 1, "a file that is not the cabinet's was left");
        Check(entry.is_regular_file() && !entry.is_symlink(), "something other than a file was made");
    }
    std::error_code ec;
    std::filesystem::remove_all(ws.out, ec);
    return 0;
}
