#pragma once

// The settings of both programs: one enciphered container document in the value "sysdata" of a key of
// the settings store, with its length in "sysdatasize".

#include "core/PropList.h"

#include <cstddef>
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

// Enciphers (or deciphers) bytes in place with the suite's key and a fresh key schedule.
void EncipherSettingsBytes(unsigned char* bytes, size_t length);

// Serialises the document and enciphers it with the suite's key; the document is freed either way.
// False when it cannot be serialised (memory ran out).
bool EncipherSettingsDocument(PROPLIST* doc, std::vector<unsigned char>& enciphered);

// Stores an enciphered document under the key, making the key when it is missing. The value and its
// length are written one after the other; when the length cannot follow its value, the previous value
// goes back, so the pair stays one that the next start can read. 0, or -1 when the settings could not
// be stored, after SettingsNotStored's message.
int StoreSettingsDocument(const std::string& keyPath, const std::vector<unsigned char>& enciphered);

// Tells the user that settings could not be stored, whole or in part ("Write reg error,maybe you have
// not enough rights!"); returns -1, the code of a settings save that failed.
int SettingsNotStored();

// Copies the document's text of that name into a field: decoded (Windows-1252 when it is not UTF-8)
// and cut on a character. A document without it leaves the field as it is.
void ReadSettingsText(const PROPLIST* doc, const char* name, char* field, size_t width);
