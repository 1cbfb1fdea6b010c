#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The settings store that stands in for the registry: the key "Software\X\Y" is the folder X/Y under
// $XDG_CONFIG_HOME (default ~/.config); a value is a file of its name in that folder. Binary values hold
// their bytes, numbers are kept as decimal text.
class CSettingsKey {
public:
    // The folder of a key path such as "Software\\Corvessa\\Quillmark" (a leading "Software" is dropped).
    static std::string FolderOf(const std::string& keyPath);
    static std::string ConfigRoot();

    // Opens an existing key folder that can be read and written; with create, makes it when missing.
    static std::optional<CSettingsKey> Open(const std::string& keyPath, bool create);

    const std::string& Folder() const { return m_folder; }
    std::string ValuePath(const std::string& name) const;

    bool ReadBinary(const std::string& name, std::vector<unsigned char>& out) const;
    bool ReadNumber(const std::string& name, uint32_t& out) const;
    bool ReadText(const std::string& name, std::string& out) const;

    bool WriteBinary(const std::string& name, const void* data, size_t size) const;
    bool WriteNumber(const std::string& name, uint32_t value) const;
    bool WriteText(const std::string& name, const std::string& text) const;

private:
    explicit CSettingsKey(std::string folder) : m_folder(std::move(folder)) {}
    std::string m_folder;
};
