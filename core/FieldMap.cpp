#include "core/FieldMap.h"

#include "core/TextUtil.h"

bool LookupFieldMap(const std::vector<std::string>& fieldMap, std::string& name)
{
    const std::string key = "&" + name;
    for (size_t i = 0; i < fieldMap.size(); ++i) {
        if (EqualsNoCase(fieldMap[i], key)) {
            // A key must have its item word after it.
            if (i + 1 >= fieldMap.size())
                return false;
            name = fieldMap[i + 1];
            return true;
        }
    }
    return false;
}
