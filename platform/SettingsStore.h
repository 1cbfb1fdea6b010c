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
    // Opens an existing key folder for reading only: a folder the user may read but not write will do.
    // The key's writes then fail without touching anything.
    static std::optional<CSettingsKey> OpenForReading(const std::string& keyPath);

    bool Writable() const { return m_writable; }

    const std::string& Folder() const { return m_folder; }
    std::string ValuePath(const std::string& name) const;

    // Values are read whole, up to `limit` bytes; a longer one reads as absent.
    bool ReadBinary(const std::string& name, std::vector<unsigned char>& out, size_t limit = kValueReadLimit) const;
    bool ReadNumber(const std::string& name, uint32_t& out) const;
    bool ReadText(const std::string& name, std::string& out) const;

    // Whether the key holds an entry of that name, of whatever kind.
    bool HasValue(const std::string& name) const;
    // Renames a value that cannot be used to a new name beside it ("<name>.unreadable", then
    // "<name>.unreadable-2", ...), never over an earlier one, so the user keeps what was there. The new
    // path, or empty when it could not be moved.
    std::string MoveValueAside(const std::string& name) const;

    bool WriteBinary(const std::string& name, const void* data, size_t size) const;
    bool WriteNumber(const std::string& name, uint32_t value) const;
    bool WriteText(const std::string& name, const std::string& text) const;

    // Numbers and texts are small: a value file beyond this is not one of ours.
    static constexpr size_t kValueReadLimit = size_t(1) << 20;

private:
    CSettingsKey(std::string folder, bool writable) : m_folder(std::move(folder)), m_writable(writable) {}
    std::string m_folder;
    bool m_writable = true;
};
