// Fuzzes the reading of a website's own page: the character-set conversion, the bounding of the
// markup and the title and META walk. So that deep pages are reached, an input may ask for a piece of
// markup repeated up to 65,535 times (up to 256 KB) before its tail.
//
// Input: one byte of flags, two bytes of repetitions (big-endian), then the page. Flag 1: the page is
// "piece \0 tail" and becomes the piece repeated, then the tail. Flags 2 and 4: the Content-Type.
//
// The bounded markup must stay shallow and small in the parser's own tree, every value must be valid
// UTF-8, and every field filled from them must end inside its width.

#include "core/TextUtil.h"
#include "quillmark/core/PageInfo.h"
#include "quillmark/core/PageMarkupBounds.h"

#include <gumbo.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

void Check(bool ok)
{
    if (!ok)
        std::abort();
}

// Repeated pages stop at an eighth of the most a transfer hands over: deep enough for every bound to
// be passed many times over, and small enough for the fuzzer to try many of them.
constexpr size_t kRepeatedCap = kPageDownloadCap / 8;

std::string Page(const uint8_t* data, size_t size, std::string& contentType)
{
    static const char* const kContentTypes[] = {"text/html", "text/html; charset=windows-1252",
                                                "text/html; charset=utf-16", "text/html; charset=shift_jis"};
    const uint8_t flags = data[0];
    const size_t times = (size_t(data[1]) << 8) | data[2];
    contentType = kContentTypes[(flags >> 1) & 3];
    const std::string_view rest(reinterpret_cast<const char*>(data) + 3, size - 3);
    if (!(flags & 1))
        return std::string(rest);
    const size_t split = std::min(rest.find('\0'), rest.size());
    const std::string_view piece = rest.substr(0, split);
    const std::string_view tail = rest.substr(std::min(split + 1, rest.size()));
    std::string page;
    for (size_t i = 0; i < times && page.size() < kRepeatedCap; ++i)
        page.append(piece);
    page.append(tail);
    page.resize(std::min(page.size(), kRepeatedCap));
    return page;
}

// The parser's tree of the bounded markup: its depth and number of nodes, counted without recursion.
void CheckParsedTree(const std::string& bounded)
{
    GumboOptions options = kGumboDefaultOptions;
    options.max_errors = 0;
    GumboOutput* output = gumbo_parse_with_options(&options, bounded.data(), bounded.size());
    size_t nodes = 0;
    size_t deepest = 0;
    std::vector<std::pair<const GumboNode*, size_t>> pending{{output->document, 0}};
    while (!pending.empty()) {
        const auto [node, depth] = pending.back();
        pending.pop_back();
        ++nodes;
        deepest = std::max(deepest, depth);
        const GumboVector* children = nullptr;
        if (node->type == GUMBO_NODE_DOCUMENT)
            children = &node->v.document.children;
        else if (node->type == GUMBO_NODE_ELEMENT || node->type == GUMBO_NODE_TEMPLATE)
            children = &node->v.element.children;
        for (unsigned i = 0; children && i < children->length; ++i)
            pending.push_back({static_cast<const GumboNode*>(children->data[i]), depth + 1});
    }
    gumbo_destroy_output(&options, output);
    // The parser's own elements (TBODY and TR, reopened formatting elements, HTML, HEAD and BODY) stay
    // within a small multiple of what the bounds count.
    Check(deepest <= 2 * kMarkupMaxDepth + 16);
    Check(nodes <= 8 * bounded.size() + 64);
}

template <size_t N>
void CheckField(const char (&field)[N])
{
    const void* end = std::memchr(field, 0, N);
    Check(end != nullptr);
    Check(IsValidUtf8(std::string_view(field, static_cast<const char*>(end) - field)));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3)
        return 0;
    std::string contentType;
    const std::string page = Page(data, size, contentType);
    const std::string text = PageTextToUtf8(page, contentType);
    Check(IsValidUtf8(text));

    const std::string bounded = BoundPageMarkup(text);
    Check(bounded.size() <= text.size());
    CheckParsedTree(bounded);

    const PageValues values = ReadPageValues(text);
    for (const std::string* value : {&values.title, &values.keywords, &values.description, &values.subject, &values.author})
        Check(IsValidUtf8(*value));
    for (const std::string* meta : {&values.keywords, &values.description, &values.subject, &values.author})
        Check(Utf8CharCount(*meta) < kMetaContentLimit);
    // White space in the title is collapsed to single spaces, none at either end.
    Check(values.title.empty() || (values.title.front() != ' ' && values.title.back() != ' '));
    Check(values.title.find_first_of("\t\r\n\f") == std::string::npos && values.title.find("  ") == std::string::npos);

    PAGEINFO info{};
    FillPageInfo(values, info);
    CheckField(info.sztitle);
    CheckField(info.szkeywords);
    CheckField(info.szdescript);
    CheckField(info.szshortdescript);
    return 0;
}
