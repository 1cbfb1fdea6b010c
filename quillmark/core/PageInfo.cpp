#include "quillmark/core/PageInfo.h"

#include "quillmark/core/PageMarkupBounds.h"
#include "core/TextUtil.h"

#include <gumbo.h>
#include <iconv.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <system_error>
#include <thread>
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

// The walks keep their own stack of nodes, so that no page can exhaust the thread's.
void PushChildren(const GumboVector& children, std::vector<const GumboNode*>& pending)
{
    // In reverse, so that they come off the stack in document order.
    for (unsigned i = children.length; i-- > 0;)
        pending.push_back(static_cast<const GumboNode*>(children.data[i]));
}

std::string TextOf(const GumboNode* node)
{
    std::string text;
    std::vector<const GumboNode*> pending{node};
    while (!pending.empty()) {
        const GumboNode* n = pending.back();
        pending.pop_back();
        if (n->type == GUMBO_NODE_TEXT || n->type == GUMBO_NODE_WHITESPACE || n->type == GUMBO_NODE_CDATA)
            text += n->v.text.text;
        else if (n->type == GUMBO_NODE_ELEMENT)
            PushChildren(n->v.element.children, pending);
    }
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

// Holds every block the parser allocates, so that its tree is freed block by block when the arena
// goes, rather than by the parser's own release, which recurses as deep as the tree.
class ParseArena {
public:
    ParseArena() = default;
    ParseArena(const ParseArena&) = delete;
    ParseArena& operator=(const ParseArena&) = delete;
    ~ParseArena()
    {
        while (m_head) {
            Block* block = m_head;
            m_head = block->next;
            std::free(block);
        }
    }

    void SetUp(GumboOptions& options)
    {
        options.allocator = &ParseArena::Allocate;
        options.deallocator = &ParseArena::Release;
        options.userdata = this;
    }

private:
    struct alignas(std::max_align_t) Block {
        Block* prev;
        Block* next;
    };

    static void* Allocate(void* self, size_t size)
    {
        auto* arena = static_cast<ParseArena*>(self);
        auto* block = static_cast<Block*>(std::malloc(sizeof(Block) + size));
        if (!block)
            return nullptr;
        block->prev = nullptr;
        block->next = arena->m_head;
        if (arena->m_head)
            arena->m_head->prev = block;
        arena->m_head = block;
        return block + 1;
    }

    static void Release(void* self, void* pointer)
    {
        if (!pointer)
            return;
        auto* arena = static_cast<ParseArena*>(self);
        Block* block = static_cast<Block*>(pointer) - 1;
        (block->prev ? block->prev->next : arena->m_head) = block->next;
        if (block->next)
            block->next->prev = block->prev;
        std::free(block);
    }

    Block* m_head = nullptr;
};

// How many nodes the walk visits between two looks at the cancel token.
constexpr size_t kNodesPerCancelCheck = 4096;

// Stops early, with the values incomplete, once the token is cancelled.
void Walk(const GumboNode* root, PageValues& values, const HttpCancelToken* cancel)
{
    std::vector<const GumboNode*> pending{root};
    size_t visited = 0;
    while (!pending.empty()) {
        if (cancel && ++visited % kNodesPerCancelCheck == 0 && cancel->IsCancelled())
            return;
        const GumboNode* node = pending.back();
        pending.pop_back();
        if (node->type == GUMBO_NODE_DOCUMENT) {
            PushChildren(node->v.document.children, pending);
            continue;
        }
        if (node->type != GUMBO_NODE_ELEMENT)
            continue;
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
        PushChildren(element.children, pending);
    }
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

PageValues ReadPageValues(std::string_view html, const HttpCancelToken* cancel)
{
    PageValues values;
    // The parser's work is bounded by the markup it is given; its list of parse errors, which nobody
    // reads here and which costs memory with every error of a broken page, is not kept at all.
    const std::string bounded = BoundPageMarkup(html);
    ParseArena arena;
    GumboOptions options = kGumboDefaultOptions;
    options.max_errors = 0;
    arena.SetUp(options);
    if (const GumboOutput* output = gumbo_parse_with_options(&options, bounded.data(), bounded.size()))
        Walk(output->document, values, cancel);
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
                                PageValues& values, long timeLimitMs)
{
    std::string body;
    HttpClientOptions options = GetHttpClientOptions();
    options.totalTimeoutMs = timeLimitMs;
    const HttpGetResult result = HttpGetWith(
        WithScheme(url), kAgent,
        [&body, &progress](const char* data, size_t size) {
            body.append(data, std::min(size, kPageDownloadCap - body.size()));
            if (progress)
                progress(body.size());
            return body.size() < kPageDownloadCap;
        },
        options, cancel);
    if (result.failure == HttpFailure::Cancelled || (cancel && cancel->IsCancelled()))
        return PageFetchResult::Cancelled;
    if (result.failure != HttpFailure::None || result.status >= 400)
        return PageFetchResult::Failed;
    PageValues read = ReadPageValues(PageTextToUtf8(body, result.contentType), cancel);
    if (cancel && cancel->IsCancelled())
        return PageFetchResult::Cancelled;
    values = std::move(read);
    return PageFetchResult::Done;
}

struct CPageReadJob::State {
    HttpCancelToken token;
    std::atomic<bool> cancelled{false};
};

CPageReadJob::CPageReadJob(std::string url, long timeLimitMs, PageProgress progress, Done done)
    : m_state(std::make_shared<State>())
{
    auto run = [state = m_state, url = std::move(url), timeLimitMs, progress = std::move(progress), done]() {
        PageValues values;
        const PageFetchResult result = FetchPageValues(
            url, &state->token,
            [&](size_t received) {
                if (progress && !state->cancelled)
                    progress(received);
            },
            values, timeLimitMs);
        if (done && !state->cancelled)
            done(result, std::move(values));
    };
    try {
        // Nobody joins the worker: it owns what it uses, and a cancel ends it by itself.
        std::thread(std::move(run)).detach();
    } catch (const std::system_error&) {
        if (done)
            done(PageFetchResult::Failed, {});
    }
}

CPageReadJob::~CPageReadJob()
{
    Cancel();
}

void CPageReadJob::Cancel()
{
    m_state->cancelled = true;
    m_state->token.Cancel();
}
