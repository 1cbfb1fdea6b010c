#pragma once

// The settings of both programs: one enciphered container document in the value "sysdata" of a key of
// the settings store, with its length in "sysdatasize".

#include "PropList.h"

#include <functional>
#include <string>
#include <vector>

// Builds the program's default document, serialised and enciphered; false when it cannot be built.
using SettingsDefaults = std::function<bool(std::vector<unsigned char>& enciphered)>;

// Reads and parses the stored document into *doc (released by the caller with PropListFree). Reading
// needs no right to write; with create, a missing key is made. A key without the value gets the
// default document. A value that is there but cannot be used (not a regular file, unreadable, longer
// than its stated length, or no document) is moved aside beside it, kept for the user, and the default
// document takes its place; a message says where it was kept.
// 0, or a negative code after which the program does not start: -1 the key can neither be opened nor
// created ("Read reg error,maybe you have not enough rights!" is shown); -5 the default value cannot be
// made (nor the unusable one moved aside); -6 its length cannot be written; -7 the document does not
// parse.
int LoadSettingsDocument(const std::string& keyPath, bool create, const SettingsDefaults& defaults, PROPLIST** doc);
