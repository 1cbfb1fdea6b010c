#pragma once

#include <cstddef>

// The three built-in lists of the website-details dialog. Window-free data.
constexpr size_t kCountryCount = 25;
constexpr size_t kCategoryCount = 18;
constexpr size_t kCategoryAddonCount = 485;

// Country names; "Australia" stands twice (first and fifth).
extern const char* const g_countries[kCountryCount];
// Categories, each at most 63 characters.
extern const char* const g_categories[kCategoryCount];
// Directory paths, levels joined by " >> ", each at most 127 characters.
extern const char* const g_categoryAddons[kCategoryAddonCount];
