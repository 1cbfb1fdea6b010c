#include "core/OpenForUser.h"

#include "core/MessageBox.h"
#include "platform/ExternalOpen.h"

namespace {

// The opener ran and failed: the desktop has no application for the address, or it could not be
// started. The toolkit's own error box is never shown for it (the launcher shows none).
void SayNoApplication(const std::string& target)
{
    ShowMessage("No application could open \"" + target + "\".");
}

}  // namespace

bool OpenWebAddressForUser(const std::string& url)
{
    if (!IsOpenableWebAddress(url))
        return false;
    if (OpenWebAddress(url))
        return true;
    SayNoApplication(url);
    return false;
}

bool OpenMailToForUser(const std::string& address)
{
    if (!IsPlainMailAddress(address))
        return false;
    if (OpenMailTo(address))
        return true;
    SayNoApplication("mailto:" + address);
    return false;
}
