// Fuzzes Ferncliff's project open. The input is a plain project document, enciphered first so that the
// loader's own deciphering yields the fuzzer's bytes and both the container parser and the building of
// the project are reached.
//
// A project that opens has its site records, every text of it ends inside its field as valid UTF-8, and
// its column widths are set; one that does not open leaves the open project exactly as it was.

#include "core/MessageBox.h"
#include "core/Rc4.h"
#include "core/TextUtil.h"
#include "ferncliff/core/PadData.h"
#include "ferncliff/core/PadProjectFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

namespace {

void Check(bool ok)
{
    if (!ok)
        std::abort();
}

void CheckText(const char* text, size_t width)
{
    const void* end = std::memchr(text, 0, width);
    Check(end != nullptr);
    Check(IsValidUtf8(std::string_view(text, static_cast<const char*>(end) - text)));
}

// What a failed open must leave alone: the texts, the widths and the site records' states.
std::vector<char> Snapshot(CPadData& data)
{
    std::vector<char> bytes;
    for (const PadTextField& field : PadTextFields(data))
        bytes.insert(bytes.end(), field.text, field.text + field.width);
    const char* widths = reinterpret_cast<const char*>(data.m_column_width);
    bytes.insert(bytes.end(), widths, widths + sizeof data.m_column_width);
    for (const PADSITE* site : data.m_arrSites) {
        const char* record = reinterpret_cast<const char*>(site);
        bytes.insert(bytes.end(), record, record + sizeof *site);
    }
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static CPadData* project = [] {
        SetMessageSink([](const std::string&, const std::string&) {});
        auto* p = new CPadData;
        InitDocumentData(*p);
        CopyField(p->m_title, "Open Project");
        return p;
    }();
    if (size > (1u << 20))
        return 0;

    std::vector<unsigned char> file(data, data + size);
    RC4STATE state;
    RC4SetSuiteKey(&state);
    RC4Crypt(file.data(), static_cast<int>(file.size()), &state);

    const std::vector<char> before = Snapshot(*project);
    if (LoadProjectData(*project, file.data(), static_cast<int>(file.size())) != 0) {
        Check(Snapshot(*project) == before);
        return 0;
    }
    Check(!project->m_arrSites.empty());
    for (const PadTextField& field : PadTextFields(*project))
        CheckText(field.text, field.width);
    for (const PADSITE* site : project->m_arrSites) {
        CheckText(site->szname, sizeof site->szname);
        CheckText(site->szstate, sizeof site->szstate);
        CheckText(site->szerrormsg, sizeof site->szerrormsg);
    }
    Check(project->m_column_width[0] != 0);
    return 0;
}
