// Bounding a page's markup before the HTML parser reads it: hostile pages come out shallow and small
// in the parser's own tree, and what a page says stays readable.

#include "quillmark/core/PageInfo.h"
#include "quillmark/core/PageMarkupBounds.h"

#include <gumbo.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct TreeSize {
    size_t depth = 0;
    size_t nodes = 0;
    size_t mostAttributes = 0;
};

// The parser's tree of the markup, measured without recursion.
TreeSize ParsedTree(const std::string& markup)
{
    GumboOptions options = kGumboDefaultOptions;
    options.max_errors = 0;
    GumboOutput* output = gumbo_parse_with_options(&options, markup.data(), markup.size());
    TreeSize size;
    std::vector<std::pair<const GumboNode*, size_t>> pending{{output->document, 0}};
    while (!pending.empty()) {
        const auto [node, depth] = pending.back();
        pending.pop_back();
        ++size.nodes;
        size.depth = std::max(size.depth, depth);
        const GumboVector* children = nullptr;
        if (node->type == GUMBO_NODE_DOCUMENT) {
            children = &node->v.document.children;
        } else if (node->type == GUMBO_NODE_ELEMENT || node->type == GUMBO_NODE_TEMPLATE) {
            children = &node->v.element.children;
            size.mostAttributes = std::max<size_t>(size.mostAttributes, node->v.element.attributes.length);
        }
        for (unsigned i = 0; children && i < children->length; ++i)
            pending.push_back({static_cast<const GumboNode*>(children->data[i]), depth + 1});
    }
    gumbo_destroy_output(&options, output);
    return size;
}

// The piece `times` times after a head with a title; "%d" in the piece becomes the repetition's number.
std::string Repeated(const std::string& piece, int times)
{
    std::string page = "<html><head><title>T</title></head><body>";
    for (int i = 0; i < times; ++i) {
        std::string p = piece;
        for (size_t at = p.find("%d"); at != std::string::npos; at = p.find("%d"))
            p.replace(at, 2, std::to_string(i));
        page += p;
    }
    return page;
}

TEST(PageMarkupBounds, HostilePagesStayShallowAndSmallInTheParser)
{
    // Unbounded, each of these pieces repeated 2,000 times nests about 2,000 elements deep or more, or
    // makes the parser reopen every earlier formatting element in each repetition (millions of
    // elements), or makes it compare every attribute with thousands of others.
    constexpr int kTimes = 2000;
    const char* const pieces[] = {
        "<div>",
        "<div/>",
        "<div></span>",
        "<b><div></b>",
        "<h1><span><h2></h1>",
        "<div><object></div>",
        "<table><tr><td><table>",
        "<ul><li>",
        "<svg><g></svg><x/>",
        "<svg><font color=1></svg>",
        "<svg><foreignObject><div/>",
        "<math><mi><mglyph><style>",
        "<math><svg><t><title>",  // inside MathML an element named SVG is MathML, and so is its TITLE
        "<<g>t>",                 // a '<' of the text before a tag left out must not join the text after it
        "<mi><title></title><math><title>",  // the TITLE's own end tag ends it, not the MathML TITLE
        // Past the limit, the end tag of a TITLE left out must not close an older SVG TITLE.
        "<t1><svg><title>1><svg><title>o\np</title><meta><>",
        // An SVG TITLE the count keeps open after the parser closed it must not make it read HTML.
        "\xC2\xAD><tr><t><b><svg><title></title><f",
        // Inside MathML's MI the parser made T an HTML element, which MATH's end tag does not close.
        "<div><math><mi><t></math>",
        "<table><table></table><div></table>",  // a new TABLE closed the first: its end tag is ignored
        "<div><svg></div><g><g><g></svg>",       // DIV's end tag closed SVG: the Gs are HTML
        "<template><col><title></template>",
        "<select><title></select>",
        "<p><b id=%d></p>x",
        "<div><font color=%d>x</div>",
        "<td><div><b id=%d>x</div></td>",
        "<html a%d>",
        "<body a%d>",
    };
    // What the parser adds of its own (TBODY and TR in tables, reopened formatting elements) stays
    // within a small multiple of the counted limits.
    const size_t depthLimit = 2 * kMarkupMaxDepth + 16;
    for (const char* piece : pieces) {
        const std::string page = Repeated(piece, kTimes);
        const TreeSize tree = ParsedTree(BoundPageMarkup(page));
        EXPECT_LE(tree.depth, depthLimit) << piece;
        EXPECT_LE(tree.nodes, 16u * kTimes) << piece;
        EXPECT_LE(tree.mostAttributes, 2 * kMarkupMaxAttributes) << piece;
    }
    std::string hugeTag = "<html><body><div";
    for (int i = 0; i < 20000; ++i)
        hugeTag += " a" + std::to_string(i);
    hugeTag += ">text</div>";
    EXPECT_EQ(ParsedTree(BoundPageMarkup(hugeTag)).mostAttributes, kMarkupMaxAttributes);
}

TEST(PageMarkupBounds, WhatThePageSaysIsStillRead)
{
    std::string divs;
    for (int i = 0; i < 40000; ++i)
        divs += "<div>";
    std::string manyAttributes;
    for (int i = 0; i < 100; ++i)
        manyAttributes += " a" + std::to_string(i);
    const std::string meta = "<meta name=keywords content=\"deep, page\">";
    const struct {
        const char* what;
        std::string html;
        const char* title;
        const char* keywords;
    } cases[] = {
        {"a title before 40,000 nested elements", "<title>Top</title>" + divs + meta, "Top", "deep, page"},
        {"a title and META after them", divs + "<title>Below</title>" + meta, "Below", "deep, page"},
        {"tags inside the title are its text", "<title>a <b>bold</b> &lt;move&gt;</title>", "a <b>bold</b> <move>", ""},
        {"a title inside a script is no title", "<script>document.write('<title>No</title>')</script><title>Yes</title>",
         "Yes", ""},
        {"a title inside a comment is no title", "<!--<title>No</title>--><title>Yes</title>", "Yes", ""},
        {"an empty comment ends at once", "<!--><title>Yes</title>", "Yes", ""},
        {"an SVG title is no page title", "<svg><title>No</title></svg><title>Yes</title>", "Yes", ""},
        {"a quoted '>' inside an attribute", "<div title='a>b'><meta name=keywords content='x>y'></div>", "", "x>y"},
        {"the first attributes of a huge tag", "<meta name=keywords content=k" + manyAttributes + ">", "", "k"},
        // The system's parser stops the program on this markup unless the SVG element SELECT goes.
        {"an SVG element named SELECT before table markup",
         "<title>T</title><table>t<svg><select><foreignObject><select><table>t<svg><select><foreignObject><select>", "T",
         ""},
    };
    for (const auto& c : cases) {
        const PageValues values = ReadPageValues(c.html);
        EXPECT_EQ(values.title, c.title) << c.what;
        EXPECT_EQ(values.keywords, c.keywords) << c.what;
    }
}

}  // namespace
