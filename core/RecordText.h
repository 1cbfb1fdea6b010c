#pragma once

#include "core/TextUtil.h"

#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

// A text field of a record that a project holds by the hundred thousand: the text lives in a heap
// block of its own length (none for an empty text), so that a record costs what its texts hold rather
// than the width of its fields. It holds what a fixed field of Width bytes holds: at most Width - 1
// bytes of UTF-8, cut on a character boundary and at a NUL, and it always reads as a terminated text.
template <size_t Width>
class RecordText {
public:
    static constexpr size_t kWidth = Width;

    RecordText() = default;
    RecordText(const RecordText& other) { Assign(other.view()); }
    RecordText(RecordText&&) noexcept = default;
    RecordText& operator=(const RecordText& other)
    {
        if (this != &other)
            Assign(other.view());
        return *this;
    }
    RecordText& operator=(RecordText&&) noexcept = default;

    const char* c_str() const { return m_text ? m_text.get() : ""; }
    std::string_view view() const { return m_text ? std::string_view(m_text.get()) : std::string_view(); }
    bool empty() const { return !m_text; }
    operator const char*() const { return c_str(); }
    operator std::string_view() const { return view(); }

    void Assign(std::string_view text)
    {
        const size_t nul = text.find('\0');
        if (nul != std::string_view::npos)
            text = text.substr(0, nul);
        const size_t n = Utf8CutLength(text, Width - 1);
        if (n == 0) {
            m_text.reset();
            return;
        }
        auto block = std::make_unique_for_overwrite<char[]>(n + 1);
        std::memcpy(block.get(), text.data(), n);
        block[n] = '\0';
        m_text = std::move(block);
    }

private:
    std::unique_ptr<char[]> m_text;
};

// The field's text, as FieldText gives a fixed field's.
template <size_t Width>
std::string FieldText(const RecordText<Width>& field)
{
    return std::string(field.view());
}

// Stores src as CopyField stores it in a fixed field of the same width.
template <size_t Width>
void CopyField(RecordText<Width>& field, std::string_view src)
{
    field.Assign(src);
}
