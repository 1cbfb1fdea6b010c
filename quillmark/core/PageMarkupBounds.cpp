#include "quillmark/core/PageMarkupBounds.h"

#include "core/TextUtil.h"

#include <algorithm>
#include <initializer_list>
#include <vector>

// The scanner reads tags as an HTML tokenizer does and keeps a model of the parser's stack of open
// elements. Where the model cannot tell what the parser does, it errs on the side that counts more
// elements open, or that reads more of the page as tags: an element counted too many only makes a later
// start tag left out, while one counted too few would let the parser's stack grow without bound.

namespace {

enum class Ns : unsigned char { Html, Svg, Math };

struct OpenElement {
    std::string name;  // upper case
    Ns ns;
    // A foreign element the parser may have made an HTML element (inside SVG's FOREIGNOBJECT, DESC
    // or TITLE or MathML's text elements, where it reads HTML again), or may have closed already
    // (where it leaves foreign content by rules this count does not follow).
    bool uncertain = false;
};


bool OneOf(std::string_view name, std::initializer_list<std::string_view> names)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

bool IsHtmlSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

bool IsAsciiAlpha(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool IsVoid(std::string_view name)
{
    return OneOf(name, {"AREA", "BASE", "BASEFONT", "BGSOUND", "BR", "COL", "EMBED", "FRAME", "HR", "IMAGE", "IMG",
                        "INPUT", "KEYGEN", "LINK", "META", "PARAM", "SOURCE", "TRACK", "WBR"});
}

// Elements whose content the tokenizer reads as text up to their own end tag.
bool IsRawText(std::string_view name)
{
    return OneOf(name, {"IFRAME", "NOEMBED", "NOFRAMES", "PLAINTEXT", "SCRIPT", "STYLE", "TEXTAREA", "TITLE", "XMP"});
}

bool IsFormatting(std::string_view name)
{
    return OneOf(name, {"A", "B", "BIG", "CODE", "EM", "FONT", "I", "NOBR", "S", "SMALL", "STRIKE", "STRONG", "TT", "U"});
}

bool IsHeading(std::string_view name)
{
    return OneOf(name, {"H1", "H2", "H3", "H4", "H5", "H6"});
}

// Start tags that close an open P first.
bool ClosesParagraph(std::string_view name)
{
    return IsHeading(name) ||
           OneOf(name, {"ADDRESS", "ARTICLE", "ASIDE", "BLOCKQUOTE", "CENTER", "DD", "DETAILS", "DIALOG", "DIR", "DIV",
                        "DL", "DT", "FIELDSET", "FIGCAPTION", "FIGURE", "FOOTER", "FORM", "HEADER", "HGROUP", "LI",
                        "LISTING", "MAIN", "MENU", "NAV", "OL", "P", "PRE", "SEARCH", "SECTION", "SUMMARY", "TABLE",
                        "UL"});
}

// Elements that an end tag of an element below them closes along with it.
bool EndsImplied(std::string_view name)
{
    return OneOf(name, {"DD", "DT", "LI", "OPTGROUP", "OPTION", "P", "RB", "RP", "RT", "RTC"});
}

// Start tags that leave SVG or MathML content; FONT only with one of its presentation attributes.
bool LeavesForeignContent(std::string_view name, bool fontPresentation)
{
    return (name == "FONT" && fontPresentation) || IsHeading(name) ||
           OneOf(name, {"B",  "BIG",  "BLOCKQUOTE", "BODY", "BR",    "CENTER", "CODE",  "DD",     "DIV", "DL",
                        "DT", "EM",   "EMBED",      "HEAD", "HR",    "I",      "IMG",   "LI",     "LISTING",
                        "MENU", "META", "NOBR",     "OL",   "P",     "PRE",    "RUBY",  "S",      "SMALL",
                        "SPAN", "STRONG", "STRIKE", "SUB",  "SUP",   "TABLE",  "TT",    "U",      "UL", "VAR"});
}

bool ReadsHtmlInside(const OpenElement& e)
{
    return (e.ns == Ns::Svg && OneOf(e.name, {"FOREIGNOBJECT", "DESC", "TITLE"})) ||
           (e.ns == Ns::Math && OneOf(e.name, {"MI", "MO", "MN", "MS", "MTEXT", "ANNOTATION-XML"}));
}

struct Tag {
    size_t begin = 0;           // the '<'
    size_t end = 0;             // just past the '>' (or the end of the page)
    size_t cut = std::string_view::npos;  // where the first attribute past the limit starts
    bool fontPresentation = false;        // has a COLOR, FACE or SIZE attribute
    std::string name;
};

class MarkupBounder {
public:
    explicit MarkupBounder(std::string_view html) : m_in(html), m_upper(UpperAscii(html)) { m_out.reserve(html.size()); }

    std::string Run()
    {
        const size_t n = m_in.size();
        size_t i = 0;
        while (i < n) {
            const size_t lt = m_in.find('<', i);
            if (lt == std::string_view::npos) {
                m_out.append(m_in.substr(i));
                break;
            }
            m_out.append(m_in.substr(i, lt - i));
            i = lt;
            if (m_in.substr(i, 4) == "<!--") {
                i = CopyTo(i, CommentEnd(i));
                continue;
            }
            const bool endTag = i + 1 < n && m_in[i + 1] == '/';
            const size_t nameAt = i + (endTag ? 2 : 1);
            if (i + 1 < n && (m_in[i + 1] == '!' || m_in[i + 1] == '?' || (endTag && nameAt < n && !IsAsciiAlpha(m_in[nameAt])))) {
                // A declaration or a bogus comment: up to the first '>'.
                i = CopyTo(i, PastNext(i + 2, ">"));
                continue;
            }
            if (nameAt >= n || !IsAsciiAlpha(m_in[nameAt])) {
                m_out += '<';
                ++i;
                continue;
            }
            Tag tag = ReadTag(i, nameAt);
            i = tag.end;
            if (endTag)
                EndTag(tag);
            else
                i = StartTag(tag);
        }
        return std::move(m_out);
    }

private:
    size_t CopyTo(size_t from, size_t to)
    {
        m_out.append(m_in.substr(from, to - from));
        return to;
    }

    // Just past the first `what` at or after `from`, or the end of the page.
    size_t PastNext(size_t from, std::string_view what) const
    {
        const size_t at = m_in.find(what, from);
        return at == std::string_view::npos ? m_in.size() : at + what.size();
    }

    // A comment ends at the first "-->" or "--!>", whose dashes may be those of its "<!--" ("<!-->").
    size_t CommentEnd(size_t at) const
    {
        const size_t first = at + 2;
        for (size_t gt = m_in.find('>', first + 2); gt != std::string_view::npos; gt = m_in.find('>', gt + 1)) {
            if (m_in.substr(gt - 2, 2) == "--" || (gt >= first + 3 && m_in.substr(gt - 3, 3) == "--!"))
                return gt + 1;
        }
        return m_in.size();
    }

    Tag ReadTag(size_t begin, size_t nameAt) const
    {
        const size_t n = m_in.size();
        Tag tag;
        tag.begin = begin;
        size_t pos = nameAt;
        while (pos < n && !IsHtmlSpace(m_in[pos]) && m_in[pos] != '/' && m_in[pos] != '>')
            ++pos;
        tag.name = m_upper.substr(nameAt, pos - nameAt);
        size_t attributes = 0;
        for (;;) {
            while (pos < n && (IsHtmlSpace(m_in[pos]) || m_in[pos] == '/'))
                ++pos;
            if (pos >= n) {
                tag.end = n;
                return tag;
            }
            if (m_in[pos] == '>') {
                tag.end = pos + 1;
                return tag;
            }
            if (attributes++ == kMarkupMaxAttributes)
                tag.cut = pos;
            // The name: its first character may be anything, '=' included.
            const size_t nameStart = pos++;
            while (pos < n && !IsHtmlSpace(m_in[pos]) && m_in[pos] != '/' && m_in[pos] != '>' && m_in[pos] != '=')
                ++pos;
            const std::string_view attribute = std::string_view(m_upper).substr(nameStart, pos - nameStart);
            if (attribute == "COLOR" || attribute == "FACE" || attribute == "SIZE")
                tag.fontPresentation = true;
            while (pos < n && IsHtmlSpace(m_in[pos]))
                ++pos;
            if (pos >= n || m_in[pos] != '=')
                continue;
            ++pos;
            while (pos < n && IsHtmlSpace(m_in[pos]))
                ++pos;
            if (pos < n && (m_in[pos] == '"' || m_in[pos] == '\'')) {
                const size_t close = m_in.find(m_in[pos], pos + 1);
                pos = close == std::string_view::npos ? n : close + 1;
            } else {
                while (pos < n && !IsHtmlSpace(m_in[pos]) && m_in[pos] != '>')
                    ++pos;
            }
        }
    }

    void Keep(const Tag& tag)
    {
        if (tag.cut == std::string_view::npos) {
            m_out.append(m_in.substr(tag.begin, tag.end - tag.begin));
        } else {
            m_out.append(m_in.substr(tag.begin, tag.cut - tag.begin));
            m_out += '>';
        }
    }

    // A start tag left out. A '<' just before it, which was text, must not start a tag with the text
    // after it ("<<B>I>" would become "<I>"): a space comes between them.
    void Leave()
    {
        if (!m_out.empty() && m_out.back() == '<')
            m_out += ' ';
        ++m_leftOpen;
    }

    // Where the element on top of the stack puts the next start tag. Inside SVG's FOREIGNOBJECT, DESC
    // and TITLE and MathML's text elements the parser reads HTML again, but only while they are still
    // open, which the count cannot always tell: here they stay foreign content, where no element is
    // read as text or empty.
    Ns Context() const { return m_open.empty() ? Ns::Html : m_open.back().ns; }

    bool TopIs(std::initializer_list<std::string_view> names) const
    {
        return !m_open.empty() && m_open.back().ns == Ns::Html && OneOf(m_open.back().name, names);
    }

    void Pop()
    {
        if (m_open.back().ns != Ns::Html)
            --m_foreignOpen;
        if (OneOf(m_open.back().name, {"TEMPLATE", "SELECT", "FRAMESET"}) && m_open.back().ns == Ns::Html)
            --m_textBlockers;
        m_open.pop_back();
    }

    // The foreign elements on top of the stack, which the parser may close by rules not followed here.
    void MarkForeignTopUncertain()
    {
        for (size_t i = m_open.size(); i-- > 0 && m_open[i].ns != Ns::Html;)
            m_open[i].uncertain = true;
    }

    void PopThrough(size_t index)
    {
        while (m_open.size() > index)
            Pop();
    }

    void Push(const Tag& tag, Ns ns)
    {
        if (ns == Ns::Html && OneOf(tag.name, {"TEMPLATE", "SELECT", "FRAMESET"}))
            ++m_textBlockers;
        if (ns != Ns::Html)
            ++m_foreignOpen;
        const bool uncertain = ns != Ns::Html && !m_open.empty() && (m_open.back().uncertain || ReadsHtmlInside(m_open.back()));
        m_open.push_back({tag.name, ns, uncertain});
        Keep(tag);
    }

    // The start tags of elements that an open sibling of theirs cannot hold: the sibling ends first.
    void CloseImpliedSiblings(const std::string& name)
    {
        if (name == "LI" && TopIs({"LI"}))
            Pop();
        else if ((name == "DD" || name == "DT") && TopIs({"DD", "DT"}))
            Pop();
        else if (name == "OPTION" && TopIs({"OPTION"}))
            Pop();
        else if (name == "OPTGROUP") {
            if (TopIs({"OPTION"}))
                Pop();
            if (TopIs({"OPTGROUP"}))
                Pop();
        } else if (name == "TR") {
            if (TopIs({"TD", "TH"}))
                Pop();
            if (TopIs({"TR"}))
                Pop();
        } else if ((name == "TD" || name == "TH") && TopIs({"TD", "TH"}))
            Pop();
        if (ClosesParagraph(name) && TopIs({"P"}))
            Pop();
        if (IsHeading(name) && !m_open.empty() && m_open.back().ns == Ns::Html && IsHeading(m_open.back().name))
            Pop();
    }

    // Returns where the scan goes on.
    size_t StartTag(const Tag& tag)
    {
        const std::string& name = tag.name;
        // The system's HTML parser stops the whole program on an assertion when an SVG or MathML
        // element named SELECT meets certain table markup later; inside SVG or MathML such an element
        // means nothing, so it is left out there (and wherever the count cannot rule that out).
        if (name == "SELECT" && m_foreignOpen > 0) {
            Leave();
            return tag.end;
        }
        Ns ns = Context();
        if (ns != Ns::Html && LeavesForeignContent(name, tag.fontPresentation)) {
            // The parser closes the foreign elements; they are counted here as still open.
            MarkForeignTopUncertain();
            ns = Ns::Html;
        }
        if (ns != Ns::Html) {
            // SVG or MathML content: no element is read as text or empty, and "/>" is not trusted to
            // close an element, since the parser may no longer be in foreign content. An element takes
            // the namespace of its parent, even one named SVG inside MathML.
            if (m_open.size() < kMarkupMaxDepth)
                Push(tag, ns);
            else
                Leave();
            return tag.end;
        }
        if (name == "HTML" || name == "BODY") {
            bool& seen = name == "HTML" ? m_seenHtml : m_seenBody;
            if (seen)
                Leave();
            else
                Keep(tag);
            seen = true;
            return tag.end;
        }
        if (name == "HEAD" || IsVoid(name)) {
            Keep(tag);
            return tag.end;
        }
        // Inside TEMPLATE, SELECT or FRAMESET the parser may ignore the element, and then reads its
        // content as tags: so is it counted here.
        if (IsRawText(name) && m_textBlockers == 0) {
            Keep(tag);
            if (name == "PLAINTEXT")
                return CopyTo(tag.end, m_in.size());
            const size_t textEnd = CopyTo(tag.end, RawTextEnd(tag.end, name));
            if (textEnd == m_in.size())
                return textEnd;
            // Its end tag ends this element, whatever else is open.
            const Tag endTag = ReadTag(textEnd, textEnd + 2);
            Keep(endTag);
            return endTag.end;
        }
        CloseImpliedSiblings(name);
        if (m_open.size() >= kMarkupMaxDepth || (IsFormatting(name) && m_formatting >= kMarkupMaxFormatting)) {
            Leave();
            return tag.end;
        }
        if (IsFormatting(name))
            ++m_formatting;
        Push(tag, name == "SVG" ? Ns::Svg : name == "MATH" ? Ns::Math : Ns::Html);
        return tag.end;
    }

    // The start of the end tag that ends an element read as text, or the end of the page.
    size_t RawTextEnd(size_t from, const std::string& name) const
    {
        const std::string close = "</" + name;
        for (size_t at = m_upper.find(close, from); at != std::string::npos; at = m_upper.find(close, at + 1)) {
            const size_t after = at + close.size();
            if (after >= m_in.size() || IsHtmlSpace(m_in[after]) || m_in[after] == '/' || m_in[after] == '>')
                return at;
        }
        return m_in.size();
    }

    // The element of that index and everything above it close, if the parser closes them for this end
    // tag; `alsoSkipped` are further elements it closes on the way.
    void CloseTo(const std::string& name, std::initializer_list<std::string_view> alsoSkipped = {})
    {
        for (size_t i = m_open.size(); i-- > 0;) {
            const OpenElement& e = m_open[i];
            if (e.ns != Ns::Html)
                return;
            if (e.name == name || (IsHeading(name) && IsHeading(e.name))) {
                PopThrough(i);
                return;
            }
            if (!EndsImplied(e.name) && !OneOf(e.name, alsoSkipped))
                return;
        }
    }

    void EndTag(const Tag& tag)
    {
        Keep(tag);
        // An end tag may belong to an element left out, which the parser never opened: it must not
        // close an older element of the same name here. So as many end tags as elements were left out
        // close nothing in the count.
        if (m_leftOpen > 0) {
            --m_leftOpen;
            MarkForeignTopUncertain();
            return;
        }
        const std::string& name = tag.name;
        // In foreign content an end tag closes the nearest foreign element of its name, but not past
        // one the parser may have made HTML or closed. Without one of its name, the parser goes on by
        // the HTML rules, which may close foreign elements that the count keeps.
        for (size_t i = m_open.size(); i-- > 0 && m_open[i].ns != Ns::Html;) {
            if (m_open[i].name == name) {
                PopThrough(i);
                return;
            }
            if (m_open[i].uncertain)
                return;
        }
        MarkForeignTopUncertain();
        if (IsFormatting(name)) {
            if (TopIs({name})) {
                Pop();
                if (m_formatting > 0)
                    --m_formatting;
            }
            return;
        }
        // A table's end tag closes what the table holds; the table may already be closed, as a new
        // table start tag closes the one open, in which case the parser ignores it.
        if (name == "TABLE")
            CloseTo(name, {"CAPTION", "COLGROUP", "TBODY", "THEAD", "TFOOT", "TR", "TD", "TH"});
        else if (OneOf(name, {"TBODY", "THEAD", "TFOOT"}))
            CloseTo(name, {"TR", "TD", "TH"});
        else if (name == "TR")
            CloseTo(name, {"TD", "TH"});
        else
            CloseTo(name);
    }

    std::string_view m_in;
    std::string m_upper;  // the page with ASCII letters in upper case, for finding names
    std::string m_out;
    std::vector<OpenElement> m_open;
    size_t m_formatting = 0;
    size_t m_leftOpen = 0;  // start tags left out whose end tags have not come yet
    int m_textBlockers = 0;  // open TEMPLATE, SELECT and FRAMESET elements
    int m_foreignOpen = 0;   // open SVG and MathML elements
    bool m_seenHtml = false;
    bool m_seenBody = false;
};

}  // namespace

std::string BoundPageMarkup(std::string_view html)
{
    return MarkupBounder(html).Run();
}
