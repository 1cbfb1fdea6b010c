#include "quillmark/core/PageInfo.h"

#include "core/TextUtil.h"

#include <gumbo.h>
#include <iconv.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <vector>

namespace {

constexpr char kAgent[] = "Microsoft Internet Explorer";
// How far into the page its META declaration of the character set is looked for.
constexpr size_t kCharsetScanBytes = 4096;

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f';
}

// The value after "charset=" in text (a header value or a tag), quotes and blanks around it removed.
std::string CharsetParameter(std::string_view text)
{
    const std::string lower = LowerAscii(text);
    size_t at = lower.find("charset");
    while (at != std::string::npos) {
        size_t i = at + 7;
        while (i < lower.size() && IsSpace(lower[i]))
            ++i;
        if (i < lower.size() && lower[i] == '=') {
            ++i;
            while (i < lower.size() && (IsSpace(lower[i]) || lower[i] == '"' || lower[i] == '\''))
                ++i;
            size_t end = i;
            while (end < lower.size() && !IsSpace(lower[end]) && std::string_view("\"';>/,").find(lower[end]) ==
                                                                      std::string_view::npos)
                ++end;
            if (end > i)
                return lower.substr(i, end - i);
        }
        at = lower.find("charset", at + 7);
    }
    return {};
}

// The character set a META element near the page's start declares.
std::string DeclaredCharset(std::string_view body)
{
    const std::string head = LowerAscii(body.substr(0, std::min(body.size(), kCharsetScanBytes)));
    for (size_t at = head.find("<meta"); at != std::string::npos; at = head.find("<meta", at + 5)) {
        const size_t end = head.find('>', at);
        std::string charset = CharsetParameter(std::string_view(head).substr(at, end == std::string::npos ? std::string::npos : end - at));
        if (!charset.empty())
            return charset;
    }
    return {};
}

bool IsWindows1252Label(const std::string& label)
{
    // Browsers read all of these as Windows-1252.
    static const char* const kLabels[] = {"windows-1252", "cp1252", "x-cp1252", "iso-8859-1", "iso8859-1",
                                          "iso_8859-1", "latin1", "l1", "us-ascii", "ascii", "ansi_x3.4-1968"};
    return std::find(std::begin(kLabels), std::end(kLabels), label) != std::end(kLabels);
}

// Converts with iconv; false when the character set is unknown. Bytes it cannot convert are passed over.
bool ConvertWithIconv(std::string_view body, const std::string& charset, std::string& out)
{
    iconv_t cd = iconv_open("UTF-8", charset.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1))
        return false;
    out.clear();
    std::vector<char> buffer(16384);
    char* in = const_cast<char*>(body.data());
    size_t inLeft = body.size();
    while (inLeft > 0) {
        char* dst = buffer.data();
        size_t dstLeft = buffer.size();
        const size_t rc = iconv(cd, &in, &inLeft, &dst, &dstLeft);
        out.append(buffer.data(), buffer.size() - dstLeft);
        if (rc == static_cast<size_t>(-1)) {
            if (errno == E2BIG)
                continue;
            // An invalid or cut sequence: skip one byte and go on.
            ++in;
            --inLeft;
        }
    }
    char* dst = buffer.data();
    size_t dstLeft = buffer.size();
    iconv(cd, nullptr, nullptr, &dst, &dstLeft);
    out.append(buffer.data(), buffer.size() - dstLeft);
    iconv_close(cd);
    return true;
}

std::string TextOf(const GumboNode* node)
{
    if (node->type == GUMBO_NODE_TEXT || node->type == GUMBO_NODE_WHITESPACE || node->type == GUMBO_NODE_CDATA)
        return node->v.text.text;
    if (node->type != GUMBO_NODE_ELEMENT)
        return {};
    std::string text;
    const GumboVector& children = node->v.element.children;
    for (unsigned i = 0; i < children.length; ++i)
        text += TextOf(static_cast<const GumboNode*>(children.data[i]));
    return text;
}

// A title as browsers give it: runs of white space become one space, none at either end.
std::string CollapseSpace(std::string_view text)
{
    std::string out;
    bool space = false;
    for (char c : text) {
        if (IsSpace(c)) {
            space = !out.empty();
            continue;
        }
        if (space)
            out += ' ';
        space = false;
        out += c;
    }
    return out;
}

std::string AttributeOf(const GumboElement& element, const char* name)
{
    const GumboAttribute* attribute = gumbo_get_attribute(&element.attributes, name);
    return attribute && attribute->value ? attribute->value : std::string();
}

// The CONTENT value of a META element whose name attribute is `name`; empty when it names another or
// its content is empty or too long.
std::string GetMetaContent(const GumboElement& meta, std::string_view name)
{
    if (!EqualsNoCase(Trim(AttributeOf(meta, "name")), name))
        return {};
    std::string content = AttributeOf(meta, "content");
    if (Utf8CharCount(content) >= kMetaContentLimit)
        return {};
    return content;
}

void Walk(const GumboNode* node, PageValues& values)
{
    if (node->type != GUMBO_NODE_ELEMENT && node->type != GUMBO_NODE_DOCUMENT)
        return;
    const GumboVector* children = nullptr;
    if (node->type == GUMBO_NODE_ELEMENT) {
        const GumboElement& element = node->v.element;
        if (element.tag == GUMBO_TAG_TITLE && element.tag_namespace == GUMBO_NAMESPACE_HTML) {
            if (values.title.empty())
                values.title = CollapseSpace(TextOf(node));
        } else if (element.tag == GUMBO_TAG_META) {
            struct {
                const char* name;
                std::string& field;
            } metas[] = {{"KEYWORDS", values.keywords},
                         {"SUBJECT", values.subject},
                         {"DESCRIPTION", values.description},
                         {"AUTHOR", values.author}};
            for (auto& m : metas)
                if (m.field.empty())
                    m.field = GetMetaContent(element, m.name);
        }
        children = &element.children;
    } else {
        children = &node->v.document.children;
    }
    for (unsigned i = 0; i < children->length; ++i)
        Walk(static_cast<const GumboNode*>(children->data[i]), values);
}

std::string WithScheme(const std::string& url)
{
    // As a browser does with a typed address: one without a scheme is an http address. Another scheme
    // stays, to be refused by the client.
    const std::string trimmed = Trim(url);
    if (trimmed.find("://") != std::string::npos)
        return trimmed;
    size_t i = 0;
    while (i < trimmed.size() && (std::isalnum(static_cast<unsigned char>(trimmed[i])) || trimmed[i] == '+' ||
                                  trimmed[i] == '-' || trimmed[i] == '.'))
        ++i;
    const bool schemeLike = i > 0 && std::isalpha(static_cast<unsigned char>(trimmed[0])) && i + 1 < trimmed.size() &&
                            trimmed[i] == ':' && !std::isdigit(static_cast<unsigned char>(trimmed[i + 1]));
    return schemeLike ? trimmed : "http://" + trimmed;
}

}  // namespace

std::string PageTextToUtf8(std::string_view body, std::string_view contentType)
{
    std::string charset = CharsetParameter(contentType);
    if (charset.empty())
        charset = DeclaredCharset(body);
    if (charset.empty() || charset == "utf-8" || charset == "utf8")
        return StoredTextToUtf8(body);
    if (IsWindows1252Label(charset))
        return Cp1252ToUtf8(body);
    std::string out;
    if (ConvertWithIconv(body, charset, out))
        return out;
    return StoredTextToUtf8(body);
}

PageValues ReadPageValues(std::string_view html)
{
    PageValues values;
    GumboOutput* output = gumbo_parse_with_options(&kGumboDefaultOptions, html.data(), html.size());
    if (!output)
        return values;
    Walk(output->document, values);
    gumbo_destroy_output(&kGumboDefaultOptions, output);
    return values;
}

void FillPageInfo(const PageValues& values, PAGEINFO& info)
{
    if (!values.author.empty())
        CopyField(info.sztitle, values.author);
    else if (!values.subject.empty())
        CopyField(info.sztitle, values.subject);
    if (!values.title.empty())
        CopyField(info.sztitle, values.title);
    if (!values.keywords.empty())
        CopyField(info.szkeywords, values.keywords);
    if (!values.title.empty())
        CopyField(info.szshortdescript, values.title);
    if (!values.description.empty())
        CopyField(info.szdescript, values.description);
}

PageFetchResult FetchPageValues(const std::string& url, HttpCancelToken* cancel, const PageProgress& progress,
                                PageValues& values)
{
    std::string body;
    const HttpGetResult result = HttpGetWith(
        WithScheme(url), kAgent,
        [&body, &progress](const char* data, size_t size) {
            body.append(data, std::min(size, kPageDownloadCap - body.size()));
            if (progress)
                progress(body.size());
            return body.size() < kPageDownloadCap;
        },
        GetHttpClientOptions(), cancel);
    if (result.failure == HttpFailure::Cancelled)
        return PageFetchResult::Cancelled;
    if (result.failure != HttpFailure::None || result.status >= 400)
        return PageFetchResult::Failed;
    values = ReadPageValues(PageTextToUtf8(body, result.contentType));
    return PageFetchResult::Done;
}
