/*
 * Checks the property-list library through its C calls and the CPropTable builder. Small helpers
 * (B, Text, Cat, U32, Entry, Doc, Table) build byte layouts by hand, which are then compared with
 * what PropListSerialize writes and with what PropListParse, PropTableParse and PropTextListParse
 * accept or refuse. A document starts with a 12-byte little-endian head: a leading 1, an item
 * count and a payload length. Each entry that follows has a type byte, a flag byte, 32-bit name
 * and data lengths, and then the name and data bytes. Lists and tables are released through
 * unique_ptr deleters. The out-of-memory fixture resets PropFailAllocationAfter(-1) after every
 * test, so an injected failure cannot reach the next test.
 */
#include "core/PropInternal.h"
#include "core/PropList.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

// Each int is cut to its low 8 bits, so a value outside 0..255 wraps; for example -1 becomes 255
// and 256 becomes 0.
Bytes B(std::initializer_list<int> values)
{
    Bytes out;
    for (int v : values)
        out.push_back(static_cast<unsigned char>(v));
    return out;
}

// A string_view made from a C string literal is measured up to its first zero byte, so any bytes
// after an embedded zero are not included.
Bytes Text(std::string_view s) { return Bytes(s.begin(), s.end()); }

// Joins the parts in the order given, with nothing between them.
Bytes Cat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Writes v as four little-endian bytes; for example 18 gives {18,0,0,0} and 0xFFFFFFF4 gives
// {0xF4,0xFF,0xFF,0xFF}.
Bytes U32(uint32_t v) { return B({int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF), int(v >> 24)}); }

// One entry in the serialised layout; the name and data lengths can be overridden to forge bad heads.
Bytes Entry(int type, int flag, std::string_view name, const Bytes& data, int64_t nameLength = -1, int64_t dataLength = -1)
{
    // A negative override means the real size is used. The 10-byte head is a type byte, a flag
    // byte and two 32-bit lengths. Passing a length that disagrees with the bytes actually
    // appended is how the malformed cases forge bad heads.
    return Cat({B({type, flag}), U32(static_cast<uint32_t>(nameLength < 0 ? name.size() : nameLength)),
                U32(static_cast<uint32_t>(dataLength < 0 ? data.size() : dataLength)), Text(name), data});
}

// Head is the constant 1, the count, then the payload length, which defaults to the body size.
// Count and payload are independent, so tests can make them disagree with the entries on purpose.
Bytes Doc(int32_t count, const std::vector<Bytes>& entries, int64_t payload = -1)
{
    Bytes body;
    for (const Bytes& e : entries)
        body.insert(body.end(), e.begin(), e.end());
    return Cat({U32(1), U32(static_cast<uint32_t>(count)), U32(static_cast<uint32_t>(payload < 0 ? body.size() : payload)), body});
}

// Takes the count from the number of entries, which gives a consistent document.
Bytes Doc(const std::vector<Bytes>& entries) { return Doc(static_cast<int32_t>(entries.size()), entries); }

// Uses the same 12-byte head shape as a document, but with rows and columns in place of the 1 and
// the count. Cells are appended in the order given, which the tests keep row by row.
Bytes Table(int32_t rows, int32_t cols, const std::vector<Bytes>& cells, int64_t payload = -1)
{
    Bytes body;
    for (const Bytes& c : cells)
        body.insert(body.end(), c.begin(), c.end());
    return Cat({U32(static_cast<uint32_t>(rows)), U32(static_cast<uint32_t>(cols)),
                U32(static_cast<uint32_t>(payload < 0 ? body.size() : payload)), body});
}

struct ListDeleter {
    // Lets unique_ptr hand the list back to the library's own release call instead of delete.
    void operator()(PROPLIST* l) const { PropListFree(l); }
};
using ListPtr = std::unique_ptr<PROPLIST, ListDeleter>;

struct TableDeleter {
    void operator()(PROPTABLE* t) const { PropTableFree(t); }
};
using TablePtr = std::unique_ptr<PROPTABLE, TableDeleter>;

// Uses EXPECT instead of ASSERT because a gtest fatal assertion cannot return from a function with
// a value; if creation fails, a null ListPtr comes back.
ListPtr NewList()
{
    PROPLIST* l = nullptr;
    EXPECT_EQ(PropListCreate(&l), 0);
    return ListPtr(l);
}

// Copies the library buffer into a vector and then frees it. A null buffer yields an empty vector
// whatever len holds.
Bytes Serialize(const PROPLIST* list)
{
    unsigned char* buf = nullptr;
    int len = -1;
    EXPECT_EQ(PropListSerialize(list, &buf, &len), 0);
    Bytes out(buf, buf + (buf ? len : 0));
    PropBufferFree(buf);
    return out;
}

ListPtr Parse(const Bytes& bytes)
{
    // Starts as a non-null marker so the null check below proves the parser clears its output on
    // failure.
    PROPLIST* l = reinterpret_cast<PROPLIST*>(0x1);
    int rc = PropListParse(bytes.data(), static_cast<int>(bytes.size()), &l);
    // Every refusal must be exactly -1 with the output nulled; callers see that case as an empty
    // ListPtr.
    if (rc != 0) {
        EXPECT_EQ(rc, -1);
        EXPECT_EQ(l, nullptr);
        return nullptr;
    }
    return ListPtr(l);
}

// A complete rows x cols table of integers, cell (r, c) named "c<c>" holding r * 100 + c.
PROPTABLE* IntTable(int rows, int cols)
{
    // GetTable returns null until every cell has been set, so each SetCellInt must succeed. For
    // example, in a 2 x 3 table cell (1, 2) is named "c2" and holds 102.
    CPropTable builder;
    EXPECT_EQ(builder.Create(rows, cols), 0);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            EXPECT_EQ(builder.SetCellInt(r, c, r * 100 + c, ("c" + std::to_string(c)).c_str()), 0);
    // Ownership of the finished table passes to the caller; the builder does not release it.
    PROPTABLE* t = builder.GetTable();
    EXPECT_NE(t, nullptr);
    return t;
}

// Reads exactly item.size bytes, so embedded zero bytes are kept and no terminator is needed.
std::string ItemText(const PROPITEM& item) { return std::string(static_cast<const char*>(item.data), item.size); }

// A document with one item of every type, nested tables included.
ListPtr RichList()
{
    // Tests index items by position: 0 int, 1 text, 2 int64, 3 blob, 4 flagged text, 5 text list,
    // 6 table, 7 empty-named empty text.
    ListPtr list = NewList();
    PropListAddInt(list.get(), -7, "int", 0);
    PropListAddText(list.get(), "h\xC3\xA9llo", "text", 0);
    int64_t big = 0x0123456789ABCDEFLL;
    PropListAddCopy(list.get(), &big, 8, PROP_INT64, "int64", 0);
    PropListAddBlob(list.get(), "\x00\x01\x02\xFF", 4, "blob", 0);
    // Nine bytes with an embedded zero; flag 1 is what keeps the bytes after the zero across a
    // round trip, as a later test shows.
    PropListAddCopy(list.get(), "raw\0bytes", 9, PROP_TEXT, "flagged", 1);
    PROPTEXTLIST* tl = nullptr;
    PropTextListCreate(&tl);
    PropTextListAdd(tl, 0, "first");
    // Covers a positive tag with an empty text, then a negative tag.
    PropTextListAdd(tl, 41, "");
    PropTextListAdd(tl, -5, "third");
    PropListAddTextList(list.get(), tl, "textlist");

    CPropTable builder;
    builder.Create(2, 3);
    builder.SetCellText(0, 0, "name one", "szname", 0);
    builder.SetCellInt(0, 1, 42, "rank");
    builder.SetCellCopy(0, 2, &big, 8, PROP_INT64, "wide", 0);
    builder.SetCellText(1, 0, "", "szname", 0);
    builder.SetCellCopy(1, 1, "\x10\x20", 2, PROP_BLOB, "bytes", 0);
    // Stores a whole table as one cell, so the document contains a table nested two deep.
    builder.SetCellTable(1, 2, IntTable(2, 2), "inner");
    // All six cells are set by now, so GetTable yields a complete table and the list accepts it.
    EXPECT_EQ(PropListAddTable(list.get(), builder.GetTable(), "table"), 0);
    // An empty name and an empty value together, as the edge case at the end of the list.
    PropListAddText(list.get(), "", "", 0);
    return list;
}

}  // namespace

// ---- byte layouts ----

TEST(PropListLayout, EmptyDocumentIsTwelveBytesAndParsesBack)
{
    // An empty document is only its head: 1, count 0, payload 0.
    ListPtr list = NewList();
    Bytes bytes = Serialize(list.get());
    EXPECT_EQ(bytes, B({1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    ListPtr back = Parse(bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->count, 0);

    // A payload of 1 with no body bytes after the head must be refused.
    Bytes badPayload = B({1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0});
    EXPECT_FALSE(Parse(badPayload));
}

TEST(PropListLayout, NullListSerialisesToNothing)
{
    // Non-null and non-zero starting values prove the serialiser writes null and 0 for a null list
    // and still returns 0.
    unsigned char* buf = reinterpret_cast<unsigned char*>(0x1);
    int len = 5;
    EXPECT_EQ(PropListSerialize(nullptr, &buf, &len), 0);
    EXPECT_EQ(buf, nullptr);
    EXPECT_EQ(len, 0);
}

TEST(PropListLayout, RankItemBytes)
{
    ListPtr list = NewList();
    ASSERT_EQ(PropListAddInt(list.get(), 5, "rank", 0), 0);
    // Worked sizes: head count 1 and payload 18, which is the 10-byte entry head plus 4 name bytes
    // "rank" plus 4 little-endian data bytes holding 5.
    EXPECT_EQ(Serialize(list.get()),
              Cat({B({1, 0, 0, 0, 1, 0, 0, 0, 18, 0, 0, 0}), B({1, 0, 4, 0, 0, 0, 4, 0, 0, 0}), Text("rank"), B({5, 0, 0, 0})}));
}

TEST(PropListLayout, TextIsStoredWithoutTerminator)
{
    ListPtr list = NewList();
    PropListAddText(list.get(), "abc", "t", 0);
    Bytes bytes = Serialize(list.get());
    // The text is stored as 3 bytes, with no trailing zero counted in the data length.
    EXPECT_EQ(bytes, Doc({Entry(PROP_TEXT, 0, "t", Text("abc"))}));
    ListPtr back = Parse(bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->items[0].size, 3);
    // STREQ on the parsed data works only because the parser places a zero after the 3 counted
    // bytes.
    EXPECT_STREQ(static_cast<const char*>(back->items[0].data), "abc");
}

TEST(PropListLayout, TextListBytes)
{
    PROPTEXTLIST* tl = nullptr;
    ASSERT_EQ(PropTextListCreate(&tl), 0);
    PropTextListAdd(tl, 0, "a");
    PropTextListAdd(tl, 2, "bc");
    unsigned char* buf = nullptr;
    int len = 0;
    ASSERT_EQ(PropTextListSerialize(tl, &buf, &len), 0);
    // Each text is followed by its tag plus one and a zero byte, and one more zero closes the
    // list: "a",1,0 then "bc",3,0 then 0, for 8 bytes, matching GetSize.
    EXPECT_EQ(Bytes(buf, buf + len), Cat({Text("a"), B({1, 0}), Text("bc"), B({3, 0, 0})}));
    EXPECT_EQ(PropTextListGetSize(tl), 8);
    PropBufferFree(buf);
    PropTextListFree(tl);

    // A tag beyond a signed byte comes back wrapped.
    PROPTEXTLIST* wide = nullptr;
    PropTextListCreate(&wide);
    PropTextListAdd(wide, 200, "x");
    ASSERT_EQ(PropTextListSerialize(wide, &buf, &len), 0);
    // Tag 200 is written as the byte 201. Read back as a signed byte, 201 is -55, and minus one
    // gives -56.
    EXPECT_EQ(Bytes(buf, buf + len), Cat({Text("x"), B({201, 0, 0})}));
    PROPTEXTLIST* back = nullptr;
    ASSERT_EQ(PropTextListParse(buf, len, &back), 0);
    ASSERT_EQ(back->count, 1);
    EXPECT_EQ(back->entries[0].tag, -56);
    PropTextListFree(back);
    PropTextListFree(wide);
    PropBufferFree(buf);

    PROPTEXTLIST* empty = nullptr;
    PropTextListCreate(&empty);
    ASSERT_EQ(PropTextListSerialize(empty, &buf, &len), 0);
    // An empty text list is two zero bytes.
    EXPECT_EQ(Bytes(buf, buf + len), B({0, 0}));
    PropBufferFree(buf);
    PropTextListFree(empty);
}

TEST(PropListLayout, TextListParseTagsAndLimits)
{
    struct Case {
        const char* what;
        Bytes data;
        std::vector<std::pair<std::string, int>> expected;
    };
    // Every case parses with 0. A leading zero, or input too short for an entry, gives an empty
    // list, and an entry with no closing zero is dropped instead of failing the parse.
    const Case cases[] = {
        {"two entries", Cat({Text("a"), B({1, 0}), Text("bc"), B({3, 0, 0})}), {{"a", 0}, {"bc", 2}}},
        {"tag 200 wraps to -56", Cat({Text("x"), B({201, 0, 0})}), {{"x", -56}}},
        {"tag byte alone gives an empty text", B({5, 0, 0}), {{"", 4}}},
        {"two bytes are an empty list", B({'a', 1}), {}},
        {"a leading zero is an empty list", B({0, 'a', 1, 0, 0}), {}},
        {"an unterminated entry ends the list", Cat({Text("a"), B({1, 0}), Text("bcd")}), {{"a", 0}}},
        {"nothing after the last terminator", Cat({Text("ab"), B({1, 0})}), {{"ab", 0}}},
    };
    for (const Case& c : cases) {
        PROPTEXTLIST* tl = nullptr;
        // ASSERT inside the loop stops the whole test at the first failing case; the message names
        // that case.
        ASSERT_EQ(PropTextListParse(c.data.data(), static_cast<int>(c.data.size()), &tl), 0) << c.what;
        ASSERT_EQ(tl->count, static_cast<int>(c.expected.size())) << c.what;
        for (int i = 0; i < tl->count; ++i) {
            // Comparing const char* with std::string compares contents, because std::string
            // supplies operator==.
            EXPECT_EQ(tl->entries[i].text, c.expected[i].first) << c.what;
            EXPECT_EQ(tl->entries[i].tag, c.expected[i].second) << c.what;
        }
        PropTextListFree(tl);
    }
}

TEST(PropListLayout, TableCellsAreWrittenRowByRow)
{
    ListPtr list = NewList();
    // PropListAddTable takes ownership of the table IntTable returns.
    ASSERT_EQ(PropListAddTable(list.get(), IntTable(2, 3), "t"), 0);
    std::vector<Bytes> cells;
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c)
            cells.push_back(Entry(PROP_INT, 0, "c" + std::to_string(c), U32(static_cast<uint32_t>(r * 100 + c))));
    // Expected cells run r = 0 for c0..c2, then r = 1; each is a 4-byte little-endian int, so (1,
    // 2) holds 102.
    EXPECT_EQ(Serialize(list.get()), Doc({Entry(PROP_TABLE, 0, "t", Table(2, 3, cells))}));
}

TEST(PropListLayout, TableWithoutRowsIsItsHeader)
{
    CPropTable builder;
    // Zero rows means no cells exist, so the table already counts as complete.
    ASSERT_EQ(builder.Create(0, 11), 0);
    PROPTABLE* table = builder.GetTable();
    ASSERT_NE(table, nullptr);
    // Size 12 is the head alone: rows, columns and a zero payload.
    EXPECT_EQ(PropTableGetSize(table), 12);
    unsigned char* buf = nullptr;
    int len = 0;
    ASSERT_EQ(PropTableSerialize(table, &buf, &len), 0);
    EXPECT_EQ(Bytes(buf, buf + len), Table(0, 11, {}));

    PROPTABLE* back = nullptr;
    ASSERT_EQ(PropTableParse(buf, len, &back), 0);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->rows, 0);
    EXPECT_EQ(back->cols, 11);
    PropTableFree(back);
    PropBufferFree(buf);
    PropTableFree(table);
}

// ---- round trips ----

TEST(PropListRoundTrip, EveryTypeComesBackAsItWasStored)
{
    // Serialise, parse and serialise again must give identical bytes, which covers nested tables
    // and text lists as well.
    ListPtr list = RichList();
    Bytes bytes = Serialize(list.get());
    ListPtr back = Parse(bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(Serialize(back.get()), bytes);
    ASSERT_EQ(back->count, list->count);
    for (int i = 0; i < list->count; ++i) {
        EXPECT_STREQ(back->items[i].name, list->items[i].name);
        EXPECT_EQ(back->items[i].type, list->items[i].type) << list->items[i].name;
        EXPECT_EQ(back->items[i].flag, list->items[i].flag) << list->items[i].name;
        EXPECT_EQ(back->items[i].size, list->items[i].size) << list->items[i].name;
    }

    int32_t i32 = 0;
    // Reads the int item by name into a 4-byte destination.
    ASSERT_EQ(PropListGetValue("int", &i32, 4, back.get()), 0);
    EXPECT_EQ(i32, -7);
    EXPECT_EQ(ItemText(back->items[1]), "h\xC3\xA9llo");
    EXPECT_EQ(*static_cast<const int64_t*>(back->items[2].data), 0x0123456789ABCDEFLL);
    // The blob's 0xFF byte must survive unchanged.
    EXPECT_EQ(Bytes(static_cast<unsigned char*>(back->items[3].data), static_cast<unsigned char*>(back->items[3].data) + 4),
              B({0, 1, 2, 0xFF}));
    EXPECT_EQ(ItemText(back->items[4]), std::string("raw\0bytes", 9));

    const PROPTEXTLIST* tl = static_cast<const PROPTEXTLIST*>(back->items[5].data);
    ASSERT_EQ(tl->count, 3);
    EXPECT_STREQ(tl->entries[0].text, "first");
    EXPECT_EQ(tl->entries[1].tag, 41);
    EXPECT_STREQ(tl->entries[1].text, "");
    EXPECT_EQ(tl->entries[2].tag, -5);

    // Item 6 is the table, so its data points to a PROPTABLE.
    const PROPTABLE* t = static_cast<const PROPTABLE*>(back->items[6].data);
    ASSERT_EQ(t->rows, 2);
    ASSERT_EQ(t->cols, 3);
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c) {
            // Parsed cells record their own coordinates and are marked used.
            EXPECT_EQ(t->cells[r][c].row, r);
            EXPECT_EQ(t->cells[r][c].col, c);
            EXPECT_EQ(t->cells[r][c].used, 1);
        }
    // Cell (1, 2) holds the nested IntTable; its cell (1, 1) holds 1 * 100 + 1 = 101.
    const PROPTABLE* inner = static_cast<const PROPTABLE*>(t->cells[1][2].data);
    ASSERT_EQ(t->cells[1][2].type, PROP_TABLE);
    EXPECT_EQ(inner->rows, 2);
    EXPECT_EQ(*static_cast<const int32_t*>(inner->cells[1][1].data), 101);
    // Starts with "x" so the check shows the lookup overwrote it.
    char name[16] = "x";
    // Looks in the table item "table", column "szname", row 0.
    PropListGetTableCell("table", "szname", name, sizeof name, back.get(), 0);
    EXPECT_STREQ(name, "name one");
}

TEST(PropListRoundTrip, TextWithZeroByteIsCutUnlessFlagged)
{
    ListPtr list = NewList();
    // std::memcpy returns its destination, so the malloc'd buffer is passed straight to
    // PropListInsert, which keeps it.
    PropListInsert(list.get(), 0, std::memcpy(std::malloc(5), "ab\0cd", 5), 5, PROP_TEXT, "plain", 0);
    PropListInsert(list.get(), 1, std::memcpy(std::malloc(5), "ab\0cd", 5), 5, PROP_TEXT, "flagged", 1);
    ListPtr back = Parse(Serialize(list.get()));
    ASSERT_TRUE(back);
    // The unflagged text is cut at its zero byte on the round trip, 5 bytes down to 2; the flagged
    // one keeps all 5.
    EXPECT_EQ(back->items[0].size, 2);
    EXPECT_EQ(ItemText(back->items[0]), "ab");
    EXPECT_EQ(back->items[1].size, 5);
    EXPECT_EQ(ItemText(back->items[1]), std::string("ab\0cd", 5));
}

TEST(PropListRoundTrip, FlaggedIntegersSkipTheLengthCheck)
{
    // Non-zero flags let through a 2-byte int and a 3-byte int64, which the malformed-input cases
    // refuse when the flag is 0.
    ListPtr back = Parse(Doc({Entry(PROP_INT, 1, "short", B({7, 1})), Entry(PROP_INT64, 2, "odd", B({1, 2, 3}))}));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->items[0].size, 2);
    EXPECT_EQ(back->items[1].size, 3);
    int32_t v = -1;
    // A short integer is read only as far as it goes.
    ASSERT_EQ(PropListGetValue("short", &v, 4, back.get()), 0);
    // Bytes 7 and 1 are read little-endian with the upper bytes zero, giving 0x0107; 1, 2, 3 gives
    // 0x030201.
    EXPECT_EQ(v, 0x0107);
    ASSERT_EQ(PropListGetValue("odd", &v, 4, back.get()), 0);
    EXPECT_EQ(v, 0x030201);
}

// ---- ownership ----

TEST(PropListOwnership, InsertTakesDataAndCopiesName)
{
    ListPtr list = NewList();
    char name[] = "owned";
    char* data = static_cast<char*>(std::malloc(4));
    std::memcpy(data, "xyz", 4);
    ASSERT_EQ(PropListInsert(list.get(), 0, data, 3, PROP_TEXT, name, 0), 0);
    // Changing the caller's array after the insert proves the name was copied.
    name[0] = 'X';
    EXPECT_EQ(list->items[0].data, data);  // taken, not copied; released by PropListFree
    EXPECT_STREQ(list->items[0].name, "owned");

    // Null data with a claimed size of 99 is stored with size 0, and a null name becomes "".
    ASSERT_EQ(PropListInsert(list.get(), 0, nullptr, 99, PROP_BLOB, nullptr, 0), 0);
    EXPECT_EQ(list->items[0].data, nullptr);
    EXPECT_EQ(list->items[0].size, 0);
    EXPECT_STREQ(list->items[0].name, "");

    // A refused insert leaves the data with the caller.
    char* kept = static_cast<char*>(std::malloc(1));
    // The list holds 2 items, so position 3 is past the end and is refused; position 2 would
    // append.
    EXPECT_EQ(PropListInsert(list.get(), 3, kept, 1, PROP_BLOB, "late", 0), -1);
    EXPECT_EQ(PropListInsert(nullptr, 0, kept, 1, PROP_BLOB, "none", 0), -1);
    // Both inserts were refused, so the buffer is still the caller's to free.
    std::free(kept);
}

TEST(PropListOwnership, InsertKeepsOrderAtEveryPosition)
{
    ListPtr list = NewList();
    PropListAddInt(list.get(), 1, "b", 0);
    // Order builds up as b, then a b, then a b d, then a b c d once "c" goes in at position 2.
    PropListInsertCopy(list.get(), 0, "t", 1, PROP_TEXT, "a", 0);
    PropListInsertCopy(list.get(), 2, nullptr, 0, PROP_TEXT, "d", 0);
    PropListInsertCopy(list.get(), 2, "xy", 2, PROP_BLOB, "c", 0);
    // Twenty more items force the item array to grow; the first four must keep their order through
    // it.
    for (int i = 0; i < 20; ++i)
        PropListAddInt(list.get(), i, "n", 0);  // grows the item array
    ASSERT_EQ(list->count, 24);
    const char* names[] = {"a", "b", "c", "d"};
    for (int i = 0; i < 4; ++i)
        EXPECT_STREQ(list->items[i].name, names[i]);
    // A NULL unflagged text copies as the empty text, anything else NULL as no value.
    EXPECT_STREQ(static_cast<const char*>(list->items[3].data), "");
    // A null blob copies as no value at all, unlike the null text above.
    PropListInsertCopy(list.get(), 0, nullptr, 0, PROP_BLOB, "none", 0);
    EXPECT_EQ(list->items[0].data, nullptr);
}

TEST(PropListOwnership, CopyingAddersCopy)
{
    ListPtr list = NewList();
    char text[] = "hello";
    unsigned char blob[] = {1, 2, 3};
    PropListAddText(list.get(), text, "t", 0);
    PropListAddBlob(list.get(), blob, 3, "b", 0);
    // The bytes are cut at the embedded zero, so only "abc" is kept.
    PropListAddTextBytes(list.get(), "abc\0def", 7, "tb", 0);
    // Only the first 4 bytes are copied, so the stored text is "long".
    PropListAddCopy(list.get(), "long text", 4, PROP_TEXT, "cut", 0);
    text[0] = 'J';
    blob[0] = 9;
    EXPECT_EQ(ItemText(list->items[0]), "hello");
    EXPECT_EQ(static_cast<unsigned char*>(list->items[1].data)[0], 1);
    EXPECT_EQ(ItemText(list->items[2]), "abc");
    EXPECT_EQ(ItemText(list->items[3]), "long");
    // A null text gives size 0 but keeps the flag value 3.
    PropListAddText(list.get(), nullptr, "null", 3);
    EXPECT_EQ(list->items[4].size, 0);
    EXPECT_EQ(list->items[4].flag, 3);
}

TEST(PropListOwnership, TablesAndTextListsAreTakenOnlyWhenAccepted)
{
    ListPtr list = NewList();
    CPropTable builder;
    ASSERT_EQ(builder.Create(1, 2), 0);
    builder.SetCellInt(0, 0, 1, "a");
    // Incomplete: refused and left with the caller, who must release it.
    PROPTABLE* incomplete = nullptr;
    {
        // GetTable hands out only complete tables; reach the held one through a completed copy instead.
        CPropTable other;
        ASSERT_EQ(other.Create(1, 2), 0);
        other.SetCellInt(0, 0, 1, "a");
        // Cell (0, 1) is still empty, so no table is handed out yet.
        EXPECT_EQ(other.GetTable(), nullptr);
        other.SetCellInt(0, 1, 2, "b");
        incomplete = other.GetTable();
        ASSERT_NE(incomplete, nullptr);
        // Leaves a complete-shaped table with one unused cell, which is the state needed to test
        // refusal.
        PropTableFreeCell(incomplete, 0, 1);  // empties the cell again
    }
    // Refused tables are not taken, so the test releases the incomplete one itself.
    EXPECT_EQ(PropListAddTable(list.get(), incomplete, "t"), -1);
    EXPECT_EQ(PropListAddTable(list.get(), nullptr, "t"), -1);
    EXPECT_EQ(list->count, 0);
    PropTableFree(incomplete);

    // The first builder still holds its own table with (0, 0) set; filling (0, 1) completes it.
    builder.SetCellText(0, 1, "b", "b", 0);
    PROPTABLE* table = builder.GetTable();
    ASSERT_EQ(PropListAddTable(list.get(), table, "t"), 0);
    EXPECT_EQ(list->items[0].data, table);
    // The list takes the table pointer itself, with no copy, and records size 4 for it.
    EXPECT_EQ(list->items[0].size, 4);

    PROPTEXTLIST* tl = nullptr;
    PropTextListCreate(&tl);
    PropTextListAdd(tl, 1, "x");
    ASSERT_EQ(PropListAddTextList(list.get(), tl, "tl"), 0);
    EXPECT_EQ(list->items[1].data, tl);
    // Tables and text lists cannot be added by byte copy.
    EXPECT_EQ(PropListAddCopy(list.get(), table, 4, PROP_TABLE, "copy", 0), -1);
    EXPECT_EQ(PropListAddCopy(list.get(), tl, 4, PROP_TEXTLIST, "copy", 0), -1);
}

TEST(PropTableOwnership, SetCellTakesDataAndReleasesTheOldValue)
{
    CPropTable builder;
    ASSERT_EQ(builder.Create(1, 1), 0);
    char* first = static_cast<char*>(std::malloc(2));
    std::memcpy(first, "a", 2);
    // SetCell takes the malloc'd buffer, as the pointer check below shows.
    ASSERT_EQ(builder.SetCell(0, 0, first, 1, PROP_TEXT, "n", 0), 0);
    PROPTABLE* table = builder.GetTable();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->cells[0][0].data, first);

    // Replacing releases the old data and name (the sanitizers see a leak otherwise).
    ASSERT_EQ(builder.SetCellText(0, 0, "second", "m", 0), 0);
    EXPECT_STREQ(static_cast<const char*>(table->cells[0][0].data), "second");
    EXPECT_STREQ(table->cells[0][0].name, "m");

    // The cell's own name pointer is refused, and the cell keeps its value.
    EXPECT_EQ(builder.SetCellText(0, 0, "third", table->cells[0][0].name, 0), -1);
    EXPECT_STREQ(static_cast<const char*>(table->cells[0][0].data), "second");

    // A table cannot be stored inside itself.
    EXPECT_EQ(builder.SetCellTable(0, 1, table, "self"), -1);
    // Text lists cannot be stored in a cell through SetCell.
    EXPECT_EQ(builder.SetCell(0, 0, nullptr, 0, PROP_TEXTLIST, "tl", 0), -1);
    // Negative coordinates are refused.
    EXPECT_EQ(builder.SetCellInt(-1, 0, 1, "neg"), -1);

    PROPTABLE* nested = IntTable(1, 1);
    // The nested table now belongs to the cell; the test releases only the outer table.
    ASSERT_EQ(builder.SetCellTable(0, 0, nested, "nested"), 0);
    EXPECT_EQ(table->cells[0][0].data, nested);
    // The builder's destructor releases nothing; the table is ours.
    PropTableFree(table);
}

TEST(PropTableOwnership, BuilderMovesOnToTheNextTable)
{
    ListPtr list = NewList();
    CPropTable builder;
    for (int k = 0; k < 3; ++k) {
        // Create after GetTable starts a new table, so every item receives a distinct table.
        ASSERT_EQ(builder.Create(1, 1), 0);
        builder.SetCellInt(0, 0, k, "k");
        ASSERT_EQ(PropListAddTable(list.get(), builder.GetTable(), "t"), 0);
    }
    ASSERT_EQ(list->count, 3);
    EXPECT_NE(list->items[0].data, list->items[2].data);
}

// ---- completeness ----

TEST(PropTableCompleteness, IncompleteTablesAreRefusedEverywhere)
{
    CPropTable builder;
    ASSERT_EQ(builder.Create(2, 2), 0);
    builder.SetCellInt(0, 0, 1, "a");
    builder.SetCellInt(0, 1, 1, "b");
    builder.SetCellInt(1, 0, 1, "a");
    // (1, 1) is still unset, so no table is handed out.
    EXPECT_EQ(builder.GetTable(), nullptr);

    // Reach the incomplete table by completing it, then emptying a cell.
    builder.SetCellInt(1, 1, 1, "b");
    PROPTABLE* table = builder.GetTable();
    ASSERT_NE(table, nullptr);
    // A freed cell becomes unused but keeps its coordinates.
    PropTableFreeCell(table, 1, 1);
    EXPECT_EQ(table->cells[1][1].used, 0);
    EXPECT_EQ(table->cells[1][1].row, 1);
    EXPECT_EQ(table->cells[1][1].col, 1);

    EXPECT_EQ(PropTableValidate(table), -1);
    EXPECT_EQ(PropTableValidate(nullptr), -1);
    // Size, validation and serialising all report -1 for an incomplete table; serialising also
    // nulls the buffer and zeroes len.
    EXPECT_EQ(PropTableGetSize(table), -1);
    unsigned char* buf = reinterpret_cast<unsigned char*>(0x1);
    int len = 3;
    EXPECT_EQ(PropTableSerialize(table, &buf, &len), -1);
    EXPECT_EQ(buf, nullptr);
    EXPECT_EQ(len, 0);
    // Once the handed-out table has an empty cell again, the builder refuses to hand it out.
    EXPECT_EQ(builder.GetTable(), nullptr);

    CPropTable outer;
    ASSERT_EQ(outer.Create(1, 1), 0);
    // An incomplete table cannot be nested as a cell.
    EXPECT_EQ(outer.SetCellTable(0, 0, table, "inner"), -1);

    ListPtr list = NewList();
    EXPECT_EQ(PropListAddTable(list.get(), table, "t"), -1);
    // Slipped in unchecked, it stops the serialiser.
    ASSERT_EQ(PropListInsert(list.get(), 0, table, 4, PROP_TABLE, "t", 0), 0);
    PropListAddInt(list.get(), 1, "x", 0);
    buf = reinterpret_cast<unsigned char*>(0x1);
    EXPECT_EQ(PropListSerialize(list.get(), &buf, &len), -999);
    EXPECT_EQ(buf, nullptr);
    EXPECT_EQ(len, 0);

    // A table cell without a table leaves the enclosing table incomplete.
    ASSERT_EQ(outer.SetCellTable(0, 0, nullptr, "none"), 0);
    EXPECT_EQ(outer.GetTable(), nullptr);
    // Replacing it with a real table completes the outer table.
    ASSERT_EQ(outer.SetCellTable(0, 0, IntTable(1, 1), "some"), 0);
    PROPTABLE* done = outer.GetTable();
    ASSERT_NE(done, nullptr);
    PropTableFree(done);
}

TEST(PropTableGrowth, RowsAndColumnsGrowAndNewCellsAreEmpty)
{
    CPropTable builder;
    ASSERT_EQ(builder.Create(2, 4), 0);
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 4; ++c)
            builder.SetCellInt(r, c, r * 10 + c, "v");
    PROPTABLE* table = builder.GetTable();
    ASSERT_NE(table, nullptr);

    // Row 5 is past 2 rows, so the table grows to 6 rows. The new cells are unused but carry
    // coordinates, and the table is incomplete again.
    ASSERT_EQ(builder.SetCellInt(5, 0, 50, "v"), 0);
    EXPECT_EQ(table->rows, 6);
    EXPECT_EQ(table->cols, 4);
    EXPECT_EQ(builder.GetTable(), nullptr);
    EXPECT_EQ(table->cells[3][2].used, 0);
    EXPECT_EQ(table->cells[3][2].row, 3);
    EXPECT_EQ(table->cells[3][2].col, 2);
    EXPECT_EQ(*static_cast<int32_t*>(table->cells[1][3].data), 13);

    // A column beyond the table widens every row; both at once when both are beyond.
    ASSERT_EQ(builder.SetCellInt(1, 5, 15, "v"), 0);
    EXPECT_EQ(table->cols, 6);
    ASSERT_EQ(builder.SetCellInt(7, 6, 76, "v"), 0);
    EXPECT_EQ(table->rows, 8);
    EXPECT_EQ(table->cols, 7);
    EXPECT_EQ(*static_cast<int32_t*>(table->cells[1][3].data), 13);
    EXPECT_EQ(*static_cast<int32_t*>(table->cells[5][0].data), 50);
    EXPECT_EQ(table->cells[0][6].col, 6);
    EXPECT_EQ(table->cells[0][6].used, 0);

    // Filling every unused cell makes the table complete. GetTable returns the same pointer, so
    // growth kept the table object.
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 7; ++c)
            if (!table->cells[r][c].used)
                builder.SetCellInt(r, c, -1, "v");
    EXPECT_EQ(builder.GetTable(), table);
    PropTableFree(table);
}

TEST(PropTableGrowth, EmptyTableGrowsFromNothing)
{
    CPropTable builder;
    // A 0 x 0 table is complete; setting (1, 1) grows it to 2 x 2 and leaves three empty cells.
    ASSERT_EQ(builder.Create(0, 0), 0);
    PROPTABLE* table = builder.GetTable();
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(builder.SetCellText(1, 1, "x", "n", 0), 0);
    EXPECT_EQ(table->rows, 2);
    EXPECT_EQ(table->cols, 2);
    EXPECT_EQ(builder.GetTable(), nullptr);
    PropTableFree(table);

    CPropTable none;
    // A builder that never called Create refuses to set cells and hands out nothing.
    EXPECT_EQ(none.SetCellInt(0, 0, 1, "n"), -1);
    EXPECT_EQ(none.GetTable(), nullptr);
}

// ---- lookups ----

TEST(PropListLookup, GetValueTakesTheFirstReadableItemOfThatName)
{
    ListPtr list = NewList();
    // The table named "dup" cannot be read as a value, so the lookup passes over it to the first
    // int, which holds 11.
    PropListAddTable(list.get(), IntTable(1, 1), "dup");
    PropListAddInt(list.get(), 11, "dup", 0);
    PropListAddInt(list.get(), 22, "dup", 0);
    PROPTEXTLIST* tl = nullptr;
    PropTextListCreate(&tl);
    PropListAddTextList(list.get(), tl, "onlylist");
    int64_t big = 0x1122334455667788LL;
    PropListAddCopy(list.get(), &big, 8, PROP_INT64, "big", 0);
    PropListAddText(list.get(), "abcdef", "text", 0);
    PropListAddBlob(list.get(), "0123456789", 10, "blob", 0);
    PropListAddText(list.get(), "a\xC3\xA9z", "utf8", 0);
    PropListAddText(list.get(), "a\xE9\xA9z", "cp1252", 0);

    int32_t v = 0;
    ASSERT_EQ(PropListGetValue("dup", &v, 4, list.get()), 0);
    EXPECT_EQ(v, 11);
    ASSERT_EQ(PropListGetValue("big", &v, 4, list.get()), 0);
    // An int64 read into 4 bytes gives its low half, 0x55667788.
    EXPECT_EQ(v, 0x55667788);

    struct Case {
        const char* name;
        int capacity;
        std::string expected;
    };
    // Capacity counts the terminating zero, so 4 gives 3 characters. UTF-8 cuts fall only between
    // characters: "a" plus a 2-byte character needs capacity 4. Bytes that are not UTF-8 are cut
    // per byte.
    const Case cases[] = {
        {"text", 64, "abcdef"},
        {"text", 4, "abc"},
        {"text", 1, ""},
        {"utf8", 3, "a"},              // é would be split: the cut falls before it
        {"utf8", 4, "a\xC3\xA9"},
        {"cp1252", 3, "a\xE9"},        // not UTF-8: one byte per character
    };
    for (const Case& c : cases) {
        char buf[80];
        // Filling with '#' lets the check below see any byte written at or past the capacity.
        std::memset(buf, '#', sizeof buf);
        ASSERT_EQ(PropListGetValue(c.name, buf, c.capacity, list.get()), 0) << c.name;
        EXPECT_EQ(std::string(buf), c.expected) << c.name << " capacity " << c.capacity;
        EXPECT_EQ(buf[c.capacity], '#') << "wrote past the capacity";
    }

    char blob[16];
    std::memset(blob, '#', sizeof blob);
    ASSERT_EQ(PropListGetValue("blob", blob, 4, list.get()), 0);
    // A blob copies exactly capacity bytes with no terminator, so byte 4 is still '#'.
    EXPECT_EQ(std::string(blob, 5), "0123#");

    // Missing names, other types and other case: -1 and the destination untouched.
    v = 99;
    EXPECT_EQ(PropListGetValue("missing", &v, 4, list.get()), -1);
    EXPECT_EQ(PropListGetValue("onlylist", &v, 4, list.get()), -1);
    // Names match case-sensitively, and a failed lookup leaves the destination alone.
    EXPECT_EQ(PropListGetValue("DUP", &v, 4, list.get()), -1);
    EXPECT_EQ(v, 99);
}

TEST(PropListLookup, GetValuePassesOverATableForALaterText)
{
    ListPtr list = NewList();
    // A table of the same name comes first; the text after it is still found.
    PropListAddTable(list.get(), IntTable(1, 1), "m_email");
    PropListAddText(list.get(), "me@example.org", "m_email", 0);
    char buf[32] = "";
    ASSERT_EQ(PropListGetValue("m_email", buf, sizeof buf, list.get()), 0);
    EXPECT_STREQ(buf, "me@example.org");
}

TEST(PropListLookup, GetTableCellRules)
{
    ListPtr list = NewList();
    // This text has the same name "t" but is not a table, so cell lookups skip it.
    PropListAddText(list.get(), "not a table", "t", 0);  // same name, not a table: passed over
    {
        CPropTable b;
        b.Create(2, 3);
        b.SetCellText(0, 0, "zero", "szname", 0);
        b.SetCellInt(0, 1, 7, "rank");
        b.SetCellText(0, 2, "raw", "flagged", 1);
        b.SetCellText(1, 0, "one", "szname", 0);
        b.SetCellText(1, 1, "first", "szname", 0);  // a second cell of that name: the first wins
        int64_t w = 5;
        b.SetCellCopy(1, 2, &w, 8, PROP_INT64, "wide", 0);
        PropListAddTable(list.get(), b.GetTable(), "t");
    }
    {
        CPropTable b;
        b.Create(1, 2);
        b.SetCellText(0, 0, "later", "extra", 0);
        b.SetCellCopy(0, 1, "BLOBDATA", 8, PROP_BLOB, "blob", 0);
        PropListAddTable(list.get(), b.GetTable(), "t");
    }

    struct Case {
        const char* column;
        int row;
        std::string expected;  // "#" when nothing may be copied
    };
    // "#" means nothing was written. Flagged text and int64 cells are not copied here, rows
    // outside 0..1 and a column name in the wrong case find nothing, and a column missing from the
    // first table is looked up in the next table named "t".
    const Case cases[] = {
        {"szname", 0, "zero"},
        {"szname", 1, "one"},
        {"flagged", 0, "#"},
        {"wide", 1, "#"},
        {"szname", 2, "#"},
        {"szname", -1, "#"},
        {"SZNAME", 0, "#"},
        {"extra", 0, "later"},  // the first table has no such column: the next one is tried
        {"nothing", 0, "#"},
    };
    for (const Case& c : cases) {
        char buf[16] = "#";
        PropListGetTableCell("t", c.column, buf, sizeof buf, list.get(), c.row);
        EXPECT_EQ(std::string(buf), c.expected) << c.column << " row " << c.row;
    }

    char small[4];
    std::memset(small, '#', sizeof small);
    // Capacity 3 gives "ze" plus a zero, and byte 3 is untouched.
    PropListGetTableCell("t", "szname", small, 3, list.get(), 0);
    EXPECT_EQ(std::string(small, 4), std::string("ze\0#", 4));
    std::memset(small, '#', sizeof small);
    // A blob cell copies 3 raw bytes with no terminator.
    PropListGetTableCell("t", "blob", small, 3, list.get(), 0);
    EXPECT_EQ(std::string(small, 4), "BLO#");
    int32_t rank = 0;
    // An int cell is copied into 4 bytes.
    PropListGetTableCell("t", "rank", &rank, 4, list.get(), 0);
    EXPECT_EQ(rank, 7);
}

TEST(PropListLookup, ShortIntegerCellIsReadOnlyAsFarAsItGoes)
{
    // Table cells carry no length check: an integer cell may hold fewer than 4 bytes.
    Bytes table = Table(1, 2, {Entry(PROP_INT, 0, "two", B({0x34, 0x12})), Entry(PROP_INT, 0, "none", {})});
    ListPtr list = Parse(Doc({Entry(PROP_TABLE, 0, "t", table)}));
    ASSERT_TRUE(list);
    int32_t v = -1;
    PropListGetTableCell("t", "two", &v, 4, list.get(), 0);
    // Bytes 0x34, 0x12 fill the low half little-endian and the rest is zeroed, giving 0x1234; no
    // bytes gives 0.
    EXPECT_EQ(v, 0x1234);
    v = -1;
    PropListGetTableCell("t", "none", &v, 4, list.get(), 0);
    EXPECT_EQ(v, 0);
}

// ---- malformed input ----

TEST(PropListParse, RejectsMalformedDocuments)
{
    // goodInt is 10 + 1 + 4 = 15 bytes, so payloads of 16 and 14 are each one off. 0xFFFFFFF4 is
    // -12 as a signed 32-bit value. A name length of 0xFFFFFFFA plus data length 6 sums to 0 in 32
    // bits and must still be refused. A text list of two zero bytes counts as an empty cell. Rows
    // without columns are capped, 1025 refused and 1024 accepted. goodTable is 27 bytes, so a data
    // length of 12 cuts it short.
    const Bytes goodInt = Entry(PROP_INT, 0, "n", U32(1));
    const Bytes goodTable = Table(1, 1, {Entry(PROP_INT, 0, "c", U32(2))});
    struct Case {
        const char* what;
        Bytes bytes;
    };
    std::vector<Case> cases = {
        {"nothing", {}},
        {"short header", B({1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})},
        {"payload one too many", Doc(1, {goodInt}, 16)},
        {"payload one too few", Doc(1, {goodInt}, 14)},
        {"payload negative", Doc(0, {}, 0xFFFFFFF4)},
        {"negative count", Doc(-1, {goodInt})},
        {"count 0 with payload", Doc(0, {goodInt})},
        {"count 1 without payload", Doc(1, {})},
        {"count beyond the items", Doc(2, {goodInt})},
        {"trailing bytes", Doc(1, {goodInt, B({0})})},
        {"head cut short", Doc(1, {B({1, 0, 1, 0, 0})})},
        {"name past the end", Doc(1, {Entry(PROP_INT, 0, "n", U32(1), 50)})},
        {"data past the end", Doc(1, {Entry(PROP_BLOB, 0, "n", U32(1), -1, 5)})},
        {"huge name length", Doc(1, {Entry(PROP_BLOB, 0, "n", U32(1), 0xFFFFFFFF, 4)})},
        {"huge data length", Doc(1, {Entry(PROP_BLOB, 0, "n", U32(1), 1, 0xFFFFFFFF)})},
        {"lengths wrap in 32 bits", Doc(1, {Entry(PROP_BLOB, 0, "nnnnnn", B({}), 0xFFFFFFFA, 6)})},
        {"int of 2 bytes", Doc({Entry(PROP_INT, 0, "n", B({1, 2}))})},
        {"int of 8 bytes", Doc({Entry(PROP_INT, 0, "n", Cat({U32(1), U32(2)}))})},
        {"int64 of 4 bytes", Doc({Entry(PROP_INT64, 0, "n", U32(1))})},
        {"type 0", Doc({Entry(0, 0, "n", U32(1))})},
        {"type 7", Doc({Entry(7, 0, "n", U32(1))})},
        {"type 255", Doc({Entry(255, 0, "n", U32(1))})},
        {"table with an empty cell", Doc({Entry(PROP_TABLE, 0, "t", Table(1, 2, {Entry(PROP_INT, 0, "c", U32(2)), Entry(PROP_TEXTLIST, 0, "l", B({0, 0}))}))})},
        {"table cell of unknown type", Doc({Entry(PROP_TABLE, 0, "t", Table(1, 1, {Entry(9, 0, "c", U32(2))}))})},
        {"table with an incomplete nested table", Doc({Entry(PROP_TABLE, 0, "t", Table(1, 1, {Entry(PROP_TABLE, 0, "in", Table(1, 1, {Entry(0, 0, "x", {})}))}))})},
        {"table payload mismatch", Doc({Entry(PROP_TABLE, 0, "t", Table(1, 1, {Entry(PROP_INT, 0, "c", U32(2))}, 13))})},
        {"table shorter than its header", Doc({Entry(PROP_TABLE, 0, "t", B({1, 0, 0, 0, 1, 0, 0, 0}))})},
        {"table negative rows", Doc({Entry(PROP_TABLE, 0, "t", Table(-1, 1, {}))})},
        {"table negative columns", Doc({Entry(PROP_TABLE, 0, "t", Table(1, -1, {}))})},
        {"table cells past its bytes", Doc({Entry(PROP_TABLE, 0, "t", Table(2, 1, {Entry(PROP_INT, 0, "c", U32(2))}))})},
        {"table cell data past its bytes", Doc({Entry(PROP_TABLE, 0, "t", Table(1, 1, {Entry(PROP_BLOB, 0, "c", U32(2), -1, 9)}))})},
        {"table claims 2^31 x 2^31 cells", Doc({Entry(PROP_TABLE, 0, "t", Table(0x7FFFFFFF, 0x7FFFFFFF, {goodInt}))})},
        {"table claims 2^31 rows without columns", Doc({Entry(PROP_TABLE, 0, "t", Table(0x7FFFFFFF, 0, {}))})},
        {"table claims 1025 rows without columns", Doc({Entry(PROP_TABLE, 0, "t", Table(1025, 0, {}))})},
        {"nested table past the cell's data", Doc({Entry(PROP_TABLE, 0, "t", Table(1, 1, {Entry(PROP_TABLE, 0, "in", goodTable, -1, 12)}))})},
    };
    for (const Case& c : cases)
        EXPECT_FALSE(Parse(c.bytes)) << c.what;

    // Sanity: the good pieces are accepted on their own.
    EXPECT_TRUE(Parse(Doc({goodInt, Entry(PROP_TABLE, 0, "t", goodTable)})));
}

TEST(PropListParse, TableParserDistinguishesIncompleteFromMalformed)
{
    Bytes incomplete = Table(1, 1, {Entry(PROP_TEXTLIST, 0, "l", B({0, 0}))});
    PROPTABLE* t = reinterpret_cast<PROPTABLE*>(0x1);
    // An incomplete table is not malformed: the result is 0 with a null table, where malformed
    // input gives -1.
    EXPECT_EQ(PropTableParse(incomplete.data(), static_cast<int>(incomplete.size()), &t), 0);
    EXPECT_EQ(t, nullptr);

    // Bytes after the last cell, inside the table's length, are ignored.
    Bytes padded = Table(1, 1, {Entry(PROP_TEXT, 0, "c", Text("a\0b")), B({0xEE, 0xEE})});
    ASSERT_EQ(PropTableParse(padded.data(), static_cast<int>(padded.size()), &t), 0);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->cells[0][0].size, 1);  // an unflagged text cell is cut at its zero byte
    PropTableFree(t);

    // Rows without columns need no cell bytes; the rows are still kept.
    Bytes fewRows = Table(3, 0, {});
    ASSERT_EQ(PropTableParse(fewRows.data(), static_cast<int>(fewRows.size()), &t), 0);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->rows, 3);
    PropTableFree(t);

    // Found by fuzzing: a table without columns, padded with ignored bytes, must still parse once
    // serialised to its bare header.
    Bytes padded0 = Table(1024, 0, {B({1, 2, 3})});
    // 1024 rows with no columns, plus 3 ignored bytes, serialise back to the bare 12-byte head,
    // and that head must parse again.
    ASSERT_EQ(PropTableParse(padded0.data(), static_cast<int>(padded0.size()), &t), 0);
    ASSERT_NE(t, nullptr);
    unsigned char* buf = nullptr;
    int len = 0;
    ASSERT_EQ(PropTableSerialize(t, &buf, &len), 0);
    EXPECT_EQ(Bytes(buf, buf + len), Table(1024, 0, {}));
    PropTableFree(t);
    ASSERT_EQ(PropTableParse(buf, len, &t), 0);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->rows, 1024);
    PropTableFree(t);
    PropBufferFree(buf);

    // A payload of 0 cannot hold the one cell a 1 x 1 table needs, so this is malformed: -1 and
    // null.
    Bytes bad = Table(1, 1, {}, 0);
    EXPECT_EQ(PropTableParse(bad.data(), static_cast<int>(bad.size()), &t), -1);
    EXPECT_EQ(t, nullptr);
}

TEST(PropListParse, DeeplyNestedTablesAreRefusedWithoutExhaustingTheStack)
{
    // Each level is a 1 x 1 table whose only cell "in" holds the next one; written front to back
    // from the known sizes, so that deep nesting stays cheap to build.
    auto nest = [](int depth) {
        // The leaf is 12 head bytes plus a 10-byte entry head, the 4-byte name "leaf" and 4 data
        // bytes: 30 bytes.
        const Bytes leaf = Table(1, 1, {Entry(PROP_INT, 0, "leaf", U32(1))});
        // Each wrapping level adds a 12-byte table head, a 10-byte entry head and the 2-byte name
        // "in", which is 24 bytes.
        const uint32_t level = 12 + 10 + 2;
        Bytes body;
        body.reserve(leaf.size() + static_cast<size_t>(depth) * level);
        auto put32 = [&body](uint32_t v) {
            for (int k = 0; k < 4; ++k)
                body.push_back(static_cast<unsigned char>(v >> (8 * k)));
        };
        // Written outermost first; inner is the size of everything after the current "in" head.
        // For depth 3: d = 2 gives inner 54 and table payload 66, then d = 1 gives inner 30 and
        // payload 42.
        for (int d = depth - 1; d >= 1; --d) {
            const uint32_t inner = static_cast<uint32_t>(leaf.size()) + static_cast<uint32_t>(d - 1) * level;
            put32(1);
            put32(1);
            put32(10 + 2 + inner);
            body.push_back(PROP_TABLE);
            body.push_back(0);
            put32(2);
            put32(inner);
            body.push_back('i');
            body.push_back('n');
        }
        body.insert(body.end(), leaf.begin(), leaf.end());
        // The whole nest becomes one table item "t", which is the outermost of the depth levels.
        return Doc({Entry(PROP_TABLE, 0, "t", body)});
    };
    ListPtr moderate = Parse(nest(8));
    ASSERT_TRUE(moderate);
    EXPECT_EQ(Serialize(moderate.get()), nest(8));
    // Eight levels round-trip exactly, while 100000 levels must be refused with -1 instead of
    // parsed.
    EXPECT_FALSE(Parse(nest(100000)));
}

// ---- out of memory ----

class PropListOutOfMemory : public ::testing::Test {
protected:
    // Clearing the injected failure here keeps a failing test from breaking the ones after it.
    void TearDown() override { PropFailAllocationAfter(-1); }
};

TEST_F(PropListOutOfMemory, ParseFailsCleanlyAtEveryAllocation)
{
    ListPtr rich = RichList();
    const Bytes bytes = Serialize(rich.get());
    int failures = 0;
    // k is how many allocations succeed before one fails. The loop raises k until the parse
    // succeeds, and each earlier attempt must fail with -1 and a null output. More than 20
    // distinct failure points are expected, and 10000 caps a runaway loop.
    for (long k = 0;; ++k) {
        PropFailAllocationAfter(k);
        PROPLIST* out = reinterpret_cast<PROPLIST*>(0x1);
        int rc = PropListParse(bytes.data(), static_cast<int>(bytes.size()), &out);
        // Disarmed straight after the parse, so Serialize and the checks below can allocate.
        PropFailAllocationAfter(-1);
        if (rc == 0) {
            ListPtr parsed(out);
            // The first successful parse must still reproduce the original bytes exactly.
            EXPECT_EQ(Serialize(parsed.get()), bytes);
            break;
        }
        ++failures;
        EXPECT_EQ(rc, -1) << "allocation " << k;
        EXPECT_EQ(out, nullptr) << "allocation " << k;
        ASSERT_LT(k, 10000);
    }
    EXPECT_GT(failures, 20);
}

TEST_F(PropListOutOfMemory, SerialiseAndAddersReportFailure)
{
    ListPtr rich = RichList();
    // With 0, the very first allocation fails.
    PropFailAllocationAfter(0);
    unsigned char* buf = reinterpret_cast<unsigned char*>(0x1);
    int len = 5;
    EXPECT_EQ(PropListSerialize(rich.get(), &buf, &len), -1);
    EXPECT_EQ(buf, nullptr);
    EXPECT_EQ(len, 0);

    // Adders that fail add nothing and say so.
    ListPtr list = NewList();
    PropListAddInt(list.get(), 1, "keep", 0);
    // Each adder is re-armed so it meets the same failure point, either its first or its second
    // allocation, and must return -1 without adding anything.
    for (long k = 0; k < 2; ++k) {
        PropFailAllocationAfter(k);
        EXPECT_EQ(PropListAddInt(list.get(), 2, "n", 0), -1);
        PropFailAllocationAfter(k);
        EXPECT_EQ(PropListAddText(list.get(), "t", "n", 0), -1);
        PropFailAllocationAfter(k);
        EXPECT_EQ(PropListAddBlob(list.get(), "b", 1, "n", 0), -1);
        PropFailAllocationAfter(k);
        EXPECT_EQ(PropListAddTextBytes(list.get(), "tb", 2, "n", 0), -1);
    }
    PropFailAllocationAfter(-1);
    // Only the item added before injection remains.
    EXPECT_EQ(list->count, 1);
    PropFailAllocationAfter(0);
    PROPLIST* none = reinterpret_cast<PROPLIST*>(0x1);
    // A failed create reports -1 and nulls the output pointer.
    EXPECT_EQ(PropListCreate(&none), -1);
    EXPECT_EQ(none, nullptr);
}

TEST_F(PropListOutOfMemory, GrowthFailureLeavesTheTableAsItWas)
{
    CPropTable builder;
    ASSERT_EQ(builder.Create(2, 2), 0);
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 2; ++c)
            builder.SetCellInt(r, c, r * 2 + c, "v");
    PROPTABLE* table = builder.GetTable();
    // The allowance is raised until growing to 4 x 4 succeeds. Each failed attempt must leave the
    // table 2 x 2 and still complete, so GetTable keeps returning the same pointer.
    for (long k = 0;; ++k) {
        PropFailAllocationAfter(k);
        int rc = builder.SetCellText(3, 3, "far", "v", 0);
        PropFailAllocationAfter(-1);
        if (rc == 0)
            break;
        EXPECT_EQ(table->rows, 2) << "allocation " << k;
        EXPECT_EQ(table->cols, 2) << "allocation " << k;
        EXPECT_EQ(builder.GetTable(), table);
        ASSERT_LT(k, 100);
    }
    EXPECT_EQ(table->rows, 4);
    // After the growth succeeds, old cell (1, 1) still holds 1 * 2 + 1 = 3.
    EXPECT_EQ(*static_cast<int32_t*>(table->cells[1][1].data), 3);
    PropTableFree(table);
}
