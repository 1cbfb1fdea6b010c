/*
 * Looks up the text for a failed navigation's status in a table that ends with a zero code.
 * GetNavigateErrorText scans the table in order and copies out the matching text.
 */
#include "core/AnswerCodes.h"

#include <cstring>

// Fixes the record size at 264 bytes, so a change to NAVIGATEERROR's layout stops the build
// instead of silently altering the table.
static_assert(sizeof(NAVIGATEERROR) == 264);

// HTTP statuses and the URL-moniker codes the browser reports for a failed navigation.
const NAVIGATEERROR g_navigateErrors[] = {
    {400, "Invalid syntax."},
    {401, "Access denied."},
    {402, "Payment required."},
    {403, "Request forbidden."},
    {404, "Object not found."},
    {405, "Method is not allowed."},
    {406, "No response acceptable to client found."},
    {407, "Proxy authentication required."},
    {408, "Server timed out waiting for request."},
    {409, "User should resubmit with more info."},
    {410, "Resource is no longer available."},
    {411, "Server refused to accept request without a length."},
    {412, "Precondition given in request failed."},
    {413, "Request entity was too large."},
    {414, "Request Uniform Resource Identifier (URI) too long."},
    {415, "Unsupported media type."},
    {449, "Retry after doing the appropriate action."},
    {500, "Internal server error."},
    {501, "Server does not support the functionality required to fulfill the request."},
    {502, "Error response received from gateway."},
    {503, "Temporarily overloaded."},
    {504, "Timed out waiting for gateway."},
    {505, "HTTP version not supported."},
    {0x800C0002, "URL string is not valid."},
    {0x800C0003, "No session found."},
    {0x800C0004, "Unable to connect to server."},
    {0x800C0005, "Requested resource is not found."},
    {0x800C0006, "Requested object is not found."},
    {0x800C0007, "Requested data is not available."},
    {0x800C0008, "Failure occurred during download."},
    {0x800C0009, "Requested navigation requires authentication."},
    {0x800C000A, "Required media not available or valid."},
    {0x800C000B, "Connection timed out."},
    {0x800C000C, "Request is invalid."},
    {0x800C000D, "Protocol is not recognized."},
    {0x800C000E, "Navigation request has encountered a security issue."},
    {0x800C000F, "Unable to load data from the server."},
    {0x800C0010, "Unable to create an instance of the object."},
    {0x800C0014, "Attempt to redirect the navigation failed."},
    {0x800C0015, "Navigation redirected to a directory."},
    {0x800C0016, "Unable to lock request with the server."},
    {0x800C0017, "Reissue request with extended binding."},
    {0x800C0018, "Binding is terminated."},
    {0x800C0100, "Permission to download is declined."},
    {0x800C0200, "Result is dispatched."},
    {0x800C0300, "Cannot replace a protected System File Protection (SFP) file."},
    {0, ""},
};

bool GetNavigateErrorText(uint32_t code, char* destination)
{
    // The zero row ends the scan, so code 0 itself is never found and yields false.
    for (const NAVIGATEERROR* row = g_navigateErrors; row->code != 0; ++row) {
        if (row->code == code) {
            // A null destination turns the call into a plain test of whether the code is known.
            // Otherwise the destination needs room for the whole text and its terminator, for
            // example 18 bytes for 404's "Object not found.".
            if (destination)
                std::memcpy(destination, row->text, std::strlen(row->text) + 1);
            return true;
        }
    }
    // An unlisted code, such as 0x800C0011 between the listed 0x800C0010 and 0x800C0014, returns
    // false and leaves the destination untouched.
    return false;
}
