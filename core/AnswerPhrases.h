#pragma once

#include <string>
#include <vector>

// Puts a site's own success and already-listed words (upper-cased; empty ones left out) before the
// classifier's phrases. False when one of them cannot be matched in the page exactly as the classifier
// matches it (not UTF-8, or holding the replacement character that stands for what could not be read):
// every text must be read then.
bool AddSiteWordPhrases(const std::string& success, const std::string& already,
                        std::vector<std::vector<std::string>>& phrases);
