// Feeds arbitrary bytes to the PAD reader and copies what it finds into a software description. A
// document that does not parse gives nothing; every value, and every field it fills, is valid UTF-8 and
// ends inside its field.
#include "core/TextUtil.h"
#include "ferncliff/core/PadData.h"
#include "ferncliff/core/PadImport.h"
#include "ferncliff/core/PadReader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {

void Check(bool ok)
{
    if (!ok)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The fetch never hands over more than this.
    if (size > (1u << 20))
        return 0;
    const PadDocument doc = ReadPadDocument(std::string_view(reinterpret_cast<const char*>(data), size));
    Check(doc.parsed || (!doc.error.empty() && !doc.AnyFound()));
    for (const PadValue& value : doc.values) {
        Check(IsValidUtf8(value.text));
        Check((value.state == PadValue::Text) == !value.text.empty());
    }

    static CPadData description;
    ApplyPadDocument(doc, description);
    for (const PadImportField& field : PadImportFields(description)) {
        const void* end = std::memchr(field.text, 0, field.width);
        Check(end != nullptr);
        Check(IsValidUtf8(std::string_view(field.text, static_cast<const char*>(end) - field.text)));
    }
    return 0;
}
