#include "WebQueries.h"

#include "TextUtil.h"
#include "UrlParts.h"
#include "platform/HttpClient.h"
#include "platform/SettingsStore.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

namespace {

constexpr char kAgent[] = "Microsoft Internet Explorer";
constexpr char kPageRankValue[] = "pagerankurl";
constexpr size_t kPageRankAnswerSize = 16384;

bool IsAsciiLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Two classic string hashes over the text's bytes.
uint32_t HashTimes33(std::string_view text)
{
    uint32_t h = 5381;
    for (unsigned char c : text)
        h = h * 33u + c;
    return h;
}

uint32_t HashShiftAdd(std::string_view text)
{
    uint32_t h = 0;
    for (unsigned char c : text)
        h = c + (h << 6) + (h << 16) - h;
    return h;
}

// Luhn check digit of a decimal digit string.
char LuhnCheckDigit(const std::string& digits)
{
    unsigned sum = 0;
    bool doubled = true;  // the rightmost payload digit is doubled
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
        unsigned d = static_cast<unsigned>(*it - '0');
        if (doubled) {
            d *= 2;
            if (d > 9)
                d -= 9;
        }
        sum += d;
        doubled = !doubled;
    }
    return static_cast<char>('0' + (10 - sum % 10) % 10);
}

}  // namespace

const char kDefaultPageRankEndpoint[] = "http://toolbarqueries.google.com/";

int HttpGetToBuffer(const char* url, char* buffer, size_t capacity, size_t* stored, char* errorText)
{
    return HttpGetToBufferWith(url, buffer, capacity, stored, errorText, nullptr);
}

int HttpGetToBufferWith(const char* url, char* buffer, size_t capacity, size_t* stored, char* errorText,
                        HttpCancelToken* cancel, long* status)
{
    size_t count = 0;
    if (stored)
        *stored = 0;
    auto sink = [&](const char* data, size_t size) {
        // A piece that would fill the buffer is dropped whole, so one byte always stays free.
        if (count + size >= capacity)
            return false;
        std::memcpy(buffer + count, data, size);
        count += size;
        if (stored)
            *stored = count;
        // A short pause between reads, as the Windows client made, keeps many workers from hogging the CPU.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return true;
    };
    const HttpGetResult got = HttpGetWith(url ? url : "", kAgent, sink, GetHttpClientOptions(), cancel);
    if (status)
        *status = got.status;
    switch (got.failure) {
    case HttpFailure::None:
        return HTTPGET_OK;
    case HttpFailure::ClientInit:
        return HTTPGET_CLIENT_FAILED;
    case HttpFailure::BadRequest:
        if (errorText)
            GetInternetErrorText(errorText);
        return HTTPGET_REQUEST_FAILED;
    case HttpFailure::Connect:
        if (errorText)
            GetInternetErrorText(errorText);
        return HTTPGET_CONNECT_FAILED;
    case HttpFailure::Send:
        if (errorText)
            GetInternetErrorText(errorText);
        return HTTPGET_TRANSFER_FAILED;
    case HttpFailure::Cancelled:
        if (errorText)
            GetInternetErrorText(errorText);
        return HTTPGET_TRANSFER_FAILED;
    case HttpFailure::Receive:
        break;
    }
    return HTTPGET_TRANSFER_FAILED;
}

int GetInternetErrorText(char* buffer)
{
    const std::string text = Trim(HttpLastErrorText());
    if (buffer && !text.empty())
        CopyField(buffer, kInternetErrorTextSize, text);
    return 0;
}

int GetHostIPAddress(const char* url, char* address, size_t capacity)
{
    UrlParts parts;
    if (!url || !address || !ParseUrl(url, parts) || IsReservedInvalidHost(parts.host))
        return 0;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    // Only a host that starts with a letter is a name; anything else must be a dotted address, which is
    // taken as it stands without asking a name server.
    if (!IsAsciiLetter(parts.host[0]))
        hints.ai_flags = AI_NUMERICHOST;
    addrinfo* found = nullptr;
    if (::getaddrinfo(parts.host.c_str(), nullptr, &hints, &found) != 0 || !found)
        return 0;
    char dotted[INET_ADDRSTRLEN] = {};
    const auto* in = reinterpret_cast<const sockaddr_in*>(found->ai_addr);
    const bool ok = found->ai_family == AF_INET && ::inet_ntop(AF_INET, &in->sin_addr, dotted, sizeof dotted);
    ::freeaddrinfo(found);
    // A cut address would name another host, so one that does not fit is not written.
    if (ok && std::strlen(dotted) < capacity)
        std::memcpy(address, dotted, std::strlen(dotted) + 1);
    return 0;
}

std::string PageRankCheckValue(std::string_view text)
{
    const uint32_t hash = (HashTimes33(text) & 0x5A5A5A5Au) | (HashShiftAdd(text) & 0xA5A5A5A5u);
    const std::string digits = std::to_string(hash);
    return std::string("6") + LuhnCheckDigit(digits) + digits;
}

std::string GetPageRankEndpoint(const char* settingsKey)
{
    std::string address;
    if (auto key = CSettingsKey::OpenForReading(settingsKey))
        key->ReadText(kPageRankValue, address);
    address = Trim(address);
    if (address.empty())
        address = kDefaultPageRankEndpoint;
    if (address.back() != '/')
        address += '/';
    return address;
}

bool SetPageRankEndpoint(const char* settingsKey, const std::string& address)
{
    auto key = CSettingsKey::Open(settingsKey, true);
    return key && key->WriteText(kPageRankValue, address);
}

int GetPageRank(const char* settingsKey, const char* text, int* rank)
{
    return GetPageRankWith(settingsKey, text, rank, nullptr);
}

int GetPageRankWith(const char* settingsKey, const char* text, int* rank, HttpCancelToken* cancel)
{
    if (rank)
        *rank = 0;
    const std::string queried = text ? text : "";
    // The queried text goes into the request as it stands, as the service expects it.
    const std::string url = GetPageRankEndpoint(settingsKey) + "search?client=navclient-auto&ch=" +
                            PageRankCheckValue(queried) + "&features=Rank&q=info:" + queried;
    std::vector<char> answer(kPageRankAnswerSize);
    size_t stored = 0;
    char errorText[kInternetErrorTextSize] = "";
    long status = 0;
    if (HttpGetToBufferWith(url.c_str(), answer.data(), answer.size(), &stored, errorText, cancel, &status) !=
        HTTPGET_OK)
        return -1;
    // An error page is no answer of the service, whatever it says.
    if (status < 200 || status > 299)
        return -1;
    answer[stored] = '\0';
    const char* body = answer.data();
    if (std::strstr(body, "Rank_1")) {
        // The rank is the one character after the answer's last ":" (the first character without any ":").
        const char* colon = std::strrchr(body, ':');
        const char c = colon ? colon[1] : body[0];
        if (rank)
            *rank = (c >= '0' && c <= '9') ? c - '0' : 0;
    }
    return 0;
}

int ExpandUrlTemplate(char* templ, size_t capacity, const char* websiteUrl)
{
    if (!templ || capacity == 0)
        return 1;
    std::string escaped;
    for (const char* p = websiteUrl ? websiteUrl : ""; *p; ++p) {
        switch (*p) {
        case ' ': escaped += "%20"; break;
        case ':': escaped += "%3A"; break;
        case '/': escaped += "%2F"; break;
        default: escaped += *p; break;
        }
    }
    std::string result(templ, ::strnlen(templ, capacity));
    const size_t pos = result.find("%URL%");
    if (pos == std::string::npos)
        return 1;
    result.replace(pos, 5, escaped);
    CopyField(templ, capacity, result);
    return 1;
}
