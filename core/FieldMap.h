#pragma once

#include <string>
#include <vector>

// A site's field map: pairs of "&" + a form field's name and the rule word to use for that field.

// Looks up "&" + name in a field map (case-insensitive); a hit replaces name with the token after the key.
bool LookupFieldMap(const std::vector<std::string>& fieldMap, std::string& name);
