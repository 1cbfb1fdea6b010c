#pragma once

#include <cstdlib>
#include <cstring>
#include <vector>

// Both programs keep their site records as zero-filled heap blocks (calloc) in vectors of pointers,
// each filled by copying its built-in row and released with free by the array's owner.

// Appends one copy of every row of a built-in table that ends with a row whose szname is empty. False
// when memory ran out for a row (that row is left out).
template <class Record>
bool AppendRecordCopies(const Record* rows, std::vector<Record*>& records)
{
    bool all = true;
    for (const Record* row = rows; row->szname[0] != '\0'; ++row) {
        auto* record = static_cast<Record*>(std::calloc(1, sizeof(Record)));
        if (!record) {
            all = false;
            continue;
        }
        std::memcpy(record, row, sizeof(Record));
        records.push_back(record);
    }
    return all;
}

// Frees every record and empties the array.
template <class Record>
void FreeRecords(std::vector<Record*>& records)
{
    for (Record* record : records)
        std::free(record);
    records.clear();
}
