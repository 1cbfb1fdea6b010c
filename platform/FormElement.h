#pragma once

#include <string>

// The element operations the form-fill rules need. The page snapshot implements them over what the
// browser reported; tests implement them over plain values.
class IFormElement {
public:
    virtual ~IFormElement() = default;

    virtual std::string GetName() const = 0;
    virtual std::string GetType() const = 0;   // the browser's type text; empty for a text area
    virtual std::string GetValue() const = 0;
    virtual std::string GetSrc() const = 0;    // image source of an input
    virtual void SetValue(const std::string& value) = 0;

    virtual int GetOptionCount() const = 0;
    virtual std::string GetOptionText(int index) const = 0;
    virtual void SelectOption(int index) = 0;
};
