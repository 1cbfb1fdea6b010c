#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// A page's markup bounded before the HTML parser reads it. The parser's work on every tag grows with
// the number of elements open at once, and on every attribute with the attributes already on its
// element, so a hostile page of nested elements or of one huge tag would take minutes and gigabytes.
// Start tags past these limits are left out of the markup, and attributes past the limit of their
// tag; text, comments and the contents of elements read as text (TITLE, SCRIPT, STYLE ...) stay as
// they are; META elements are never left out, nor TITLE elements where the parser reads them as text.

// Elements open at once, as counted here: the count follows the parser's rules closely enough never to
// fall far below the parser's own depth, and may run above it on sloppy markup.
constexpr size_t kMarkupMaxDepth = 256;
// Formatting elements (A, B, FONT, I ...) open or waiting to be reopened at once; the parser reopens
// all of them inside every new block, so each one costs elements throughout the rest of the page.
constexpr size_t kMarkupMaxFormatting = 4;
// Attributes kept on one tag.
constexpr size_t kMarkupMaxAttributes = 32;
// Only the first HTML and BODY start tags are kept: the parser merges the attributes of any later one
// into its element, one attribute compared with all the others.

std::string BoundPageMarkup(std::string_view html);
