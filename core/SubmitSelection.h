#pragma once

#include <string>
#include <vector>

// The sites an automatic submission run takes, in list order: every site record (nmethod, szstate) not
// submitted by hand; with unsuccessfulOnly, only those whose state is not exactly the success state
// (letter case counts). Empty slots are passed over.
template <class Record>
std::vector<Record*> SelectSitesToSubmit(const std::vector<Record*>& records, int manualMethod,
                                         const std::string& successState, bool unsuccessfulOnly)
{
    std::vector<Record*> sites;
    for (Record* record : records) {
        if (!record || record->nmethod == manualMethod)
            continue;
        if (unsuccessfulOnly && successState == record->szstate)
            continue;
        sites.push_back(record);
    }
    return sites;
}
