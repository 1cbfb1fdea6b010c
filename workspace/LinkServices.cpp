/*
 * Maps each link service to the settings value that holds its address and to a default address.
 * Addresses are read from and written to one settings key.
 */
#include "LinkServices.h"

#include "core/TextUtil.h"
#include "platform/SettingsStore.h"

namespace {

constexpr char kSettingsKey[] = "Software\\Corvessa\\Quillmark";

struct ServiceInfo {
    const char* valueName;
    const char* defaultAddress;
};

const ServiceInfo& Info(LinkService service)
{
    static const ServiceInfo infos[] = {
        {"linksearchgoogleurl", "http://www.google.com"},
        {"linksearchyahoourl", "http://siteexplorer.search.yahoo.com"},
        {"websearchurl", "http://www.google.com"},
    };
    // The enum value is used directly as the index, so the order of infos must follow the order of
    // LinkService.
    return infos[static_cast<int>(service)];
}

}  // namespace

const char* LinkServiceValueName(LinkService service)
{
    return Info(service).valueName;
}

const char* LinkServiceDefault(LinkService service)
{
    return Info(service).defaultAddress;
}

std::string GetLinkServiceAddress(LinkService service)
{
    std::string address;
    if (auto key = CSettingsKey::OpenForReading(kSettingsKey))
        key->ReadText(Info(service).valueName, address);
    address = Trim(address);
    while (!address.empty() && address.back() == '/')
        address.pop_back();
    if (address.empty())
        address = Info(service).defaultAddress;
    return address;
}

bool SetLinkServiceAddress(LinkService service, const std::string& address)
{
    // The address is stored as given; trimming happens only when it is read. The result is false
    // when the key cannot be opened or the write fails.
    auto key = CSettingsKey::Open(kSettingsKey, true);
    return key && key->WriteText(Info(service).valueName, address);
}
