#pragma once

#include <cstddef>

class wxTextCtrl;

// Keeps a text control within a fixed-width field of `width` bytes, which holds width - 1 bytes of
// UTF-8: of a text typed, pasted or set, only the start that fits is taken, never a part of a
// character, so that what the control shows is what the field stores. The toolkit's own limit
// (SetMaxLength) counts characters, which a field of bytes may not hold. Single- and multi-line.
void LimitToFieldWidth(wxTextCtrl* edit, size_t width);
