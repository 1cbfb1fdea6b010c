#include "quillmark/core/LinkServices.h"

#include "core/TextUtil.h"
#include "platform/SettingsStore.h"

#include <cstdint>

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
    auto key = CSettingsKey::Open(kSettingsKey, true);
    return key && key->WriteText(Info(service).valueName, address);
}

namespace {
constexpr char kPageLimitValue[] = "linksearchmaxpages";
constexpr int kMinPageLimit = 5;
}  // namespace

int GetLinkSearchPageLimit()
{
    uint32_t pages = 0;
    auto key = CSettingsKey::OpenForReading(kSettingsKey);
    if (!key || !key->ReadNumber(kPageLimitValue, pages) || pages == 0)
        return kDefaultLinkSearchPageLimit;
    // The first pages are always requested; a smaller value would change the paging rule itself.
    if (pages < static_cast<uint32_t>(kMinPageLimit))
        return kMinPageLimit;
    return pages > 100000u ? 100000 : static_cast<int>(pages);
}

bool SetLinkSearchPageLimit(int pages)
{
    auto key = CSettingsKey::Open(kSettingsKey, true);
    return key && key->WriteNumber(kPageLimitValue, static_cast<uint32_t>(pages < 0 ? 0 : pages));
}
