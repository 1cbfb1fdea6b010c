#include "updater/WebUpdater.h"

#include "updater/CabExtractor.h"
#include "updater/UpdateEvents.h"
#include "core/MessageBox.h"
#include "platform/AtomicFile.h"
#include "platform/VersionStampReader.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// The version file is read once, as at most this many bytes.
constexpr size_t kVersionFileMax = 8192;
// The package is copied in chunks of this size.
constexpr size_t kChunk = 8192;
constexpr const char* kInstalledVersionWhenUnknown = "1.0.0.0";
constexpr const char* kPackageName = "halvyn.cab";
constexpr const char* kSignatureSuffix = ".sig";

bool EnsureSodium()
{
    static int state = -1;
    static std::once_flag once;
    std::call_once(once, [] { state = sodium_init(); });
    return state >= 0;
}

std::string WithSlash(std::string folder)
{
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return folder;
}

bool IsRegularFile(const std::string& path)
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Reads the decimal number at the start of text as the C library's atoi does (white space, a sign,
// digits), held to the 32-bit range instead of overflowing.
int32_t ToInt32(const std::string& text)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r')))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    int64_t value = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        value = value * 10 + (text[i++] - '0');
        if (value > static_cast<int64_t>(INT32_MAX) + 1)
            value = static_cast<int64_t>(INT32_MAX) + 1;
    }
    if (negative)
        return static_cast<int32_t>(-value);
    return value > INT32_MAX ? INT32_MAX : static_cast<int32_t>(value);
}

// Splits at runs of dots into at most four numeric parts.
bool SplitVersion(const std::string& v, std::vector<std::string>& parts)
{
    parts.clear();
    size_t pos = 0;
    while (pos < v.size()) {
        size_t start = v.find_first_not_of('.', pos);
        if (start == std::string::npos)
            break;
        size_t end = v.find('.', start);
        if (end == std::string::npos)
            end = v.size();
        parts.push_back(v.substr(start, end - start));
        pos = end;
    }
    if (parts.empty() || parts.size() > 4)
        return false;
    for (const std::string& p : parts) {
        if (!CWebUpdater::IsNumeric(p))
            return false;
    }
    while (parts.size() < 4)
        parts.emplace_back("0");
    return true;
}

// Compares two runs of decimal digits by value, however long they are.
int CompareDigits(const std::string& a, const std::string& b)
{
    size_t ia = a.find_first_not_of('0');
    size_t ib = b.find_first_not_of('0');
    std::string_view va = ia == std::string::npos ? std::string_view() : std::string_view(a).substr(ia);
    std::string_view vb = ib == std::string::npos ? std::string_view() : std::string_view(b).substr(ib);
    if (va.size() != vb.size())
        return va.size() > vb.size() ? 1 : -1;
    int c = va.compare(vb);
    return c > 0 ? 1 : (c < 0 ? -1 : 0);
}

// Moves a file to a name that must not exist yet.
bool MoveNoReplace(const std::string& from, const std::string& to)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // A file system without the no-replace flag.
    struct stat st {};
    if (::lstat(to.c_str(), &st) == 0)
        return false;
    return ::rename(from.c_str(), to.c_str()) == 0;
}

// Copies a regular file into a new hidden file in folder; the copy's path goes to out.
bool CopyIntoFolder(const std::string& from, const std::string& folder, const std::string& name, std::string& out)
{
    int in = ::open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (in < 0)
        return false;
    std::string tmpl = folder + "." + name + ".new-XXXXXX";
    int fd = ::mkostemp(tmpl.data(), O_CLOEXEC);
    if (fd < 0) {
        ::close(in);
        return false;
    }
    bool ok = true;
    char buf[65536];
    for (;;) {
        ssize_t r = ::read(in, buf, sizeof buf);
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0) {
            ok = r == 0;
            break;
        }
        if (!WriteAll(fd, buf, static_cast<size_t>(r))) {
            ok = false;
            break;
        }
    }
    ok = ok && ::fsync(fd) == 0;
    if (::close(fd) != 0)
        ok = false;
    ::close(in);
    if (!ok) {
        ::unlink(tmpl.c_str());
        return false;
    }
    out = tmpl;
    return true;
}

// Moves a file over another, copying when they are on different file systems; the target is
// replaced in one step either way.
bool MoveReplacing(const std::string& from, const std::string& to)
{
    if (::rename(from.c_str(), to.c_str()) == 0)
        return true;
    if (errno != EXDEV)
        return false;
    std::string folder = to.substr(0, to.rfind('/') + 1);
    std::string name = to.substr(to.rfind('/') + 1);
    std::string copy;
    struct stat st {};
    if (::stat(from.c_str(), &st) != 0 || !CopyIntoFolder(from, folder, name, copy))
        return false;
    if (::chmod(copy.c_str(), st.st_mode & 07777) != 0 || ::rename(copy.c_str(), to.c_str()) != 0) {
        ::unlink(copy.c_str());
        return false;
    }
    ::unlink(from.c_str());
    return true;
}

// A private folder for one run, removed with what it holds when the run ends.
class CRunFolder {
public:
    explicit CRunFolder(const std::string& root)
    {
        std::string tmpl = WithSlash(root) + "tideturn-XXXXXX";
        if (::mkdtemp(tmpl.data()))
            m_path = WithSlash(tmpl);
    }
    ~CRunFolder()
    {
        if (!m_path.empty()) {
            std::error_code ec;
            std::filesystem::remove_all(m_path, ec);
        }
    }
    CRunFolder(const CRunFolder&) = delete;
    CRunFolder& operator=(const CRunFolder&) = delete;
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

}  // namespace

const char* const CWebUpdater::kProgramFiles[3] = {"ferncliff", "quillmark", "tideturn"};

CWebUpdater::CWebUpdater(CUpdateTarget* owner, const std::string& versionUrl, const std::string& packageUrl)
    : m_hWndOwner(owner), m_strPackageUrl(packageUrl), m_strVersionUrl(versionUrl), m_publicKey(BuiltInUpdateKey())
{
}

CWebUpdater::~CWebUpdater() = default;

void CWebUpdater::Configure(const UPDATERCONFIG& config)
{
    m_programFolder = config.programFolder.empty() ? std::string() : WithSlash(config.programFolder);
    m_tempRoot = config.tempRoot;
    m_publicKey = config.publicKey;
    m_timeouts = config.timeouts;
}

bool CWebUpdater::CancelRequested() const
{
    return g_eventCancel.IsSet();
}

std::string CWebUpdater::ProgramFolder() const
{
    if (!m_programFolder.empty())
        return m_programFolder;
    std::error_code ec;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec)
        return "./";
    return WithSlash(self.parent_path().string());
}

int CWebUpdater::Run()
{
    std::unique_ptr<CHttpRequest> request = OpenRequest(m_strVersionUrl);
    if (!request)
        return UPDATE_NO_REQUEST;
    // One byte more than is read, so the text always ends inside the buffer.
    char text[kVersionFileMax + 1] = {};
    size_t got = 0;
    bool readOk = request->ReadFull(text, kVersionFileMax, got);
    request.reset();
    if (!readOk || got == 0)
        return UPDATE_NO_VERSION_TEXT;

    std::string programFolder = ProgramFolder();
    std::string installed = GetFileVersionString(programFolder + kProgramFiles[0]);
    if (installed.empty())
        installed = kInstalledVersionWhenUnknown;

    ReadVersionText(text);
    if (CompareVersions(m_strNewVersion, installed) != 1)
        return UPDATE_NOT_NEWER;

    std::string tempRoot = m_tempRoot;
    if (tempRoot.empty()) {
        const char* tmp = std::getenv("TMPDIR");
        tempRoot = tmp && tmp[0] == '/' ? tmp : "/tmp";
    }

    std::unique_ptr<CHttpRequest> package = OpenRequest(m_strPackageUrl);
    if (!package)
        return UPDATE_NO_REQUEST;

    char question[256];
    std::snprintf(question, sizeof question, "An update of Version %s is now available. Proceed with the update?",
                  m_strNewVersion.c_str());
    if (!m_hWndOwner || !m_hWndOwner->AskYesNo(question))
        return UPDATE_NOT_INSTALLED;

    // The package and what it holds stay in a folder of this run's own, where nobody else can
    // place or swap a file.
    CRunFolder run(tempRoot);
    if (run.Path().empty())
        return UPDATE_DOWNLOAD_FAILED;
    std::string packagePath = run.Path() + kPackageName;
    bool downloaded = DownloadToFile(*package, packagePath);
    package.reset();
    if (!downloaded || CancelRequested())
        return UPDATE_DOWNLOAD_FAILED;

    // Nothing from the server is unpacked before its signature has been checked. A cancel during the
    // check is the user's own doing and needs no word.
    if (!VerifyPackage(packagePath)) {
        if (!CancelRequested())
            ShowMessage("The update package could not be verified.");
        return UPDATE_DOWNLOAD_FAILED;
    }
    if (CancelRequested())
        return UPDATE_DOWNLOAD_FAILED;

    std::string unpacked = run.Path() + "files/";
    CCabExtractor extractor;
    if (::mkdir(unpacked.c_str(), 0700) != 0 || !extractor.Extract(packagePath.c_str(), unpacked.c_str())) {
        ShowMessage("Error in decompress the update file!");
        return UPDATE_NOT_INSTALLED;
    }

    // The signature covers the package, not the version file: an older signed package offered under
    // a newer number must not be installed. What it holds has to be the version offered.
    if (!HoldsOfferedVersion(unpacked + kProgramFiles[0], installed))
        return UPDATE_NOT_INSTALLED;

    // The last point at which a cancel stops the run; the replacement below is never broken off.
    if (CancelRequested())
        return UPDATE_DOWNLOAD_FAILED;
    return ReplaceProgramFiles(programFolder, unpacked) ? UPDATE_DONE : UPDATE_NOT_INSTALLED;
}

bool CWebUpdater::HoldsOfferedVersion(const std::string& newProgram, const std::string& installed) const
{
    std::string stamped = GetFileVersionString(newProgram);
    return !stamped.empty() && CompareVersions(stamped, m_strNewVersion) == 0 &&
           CompareVersions(stamped, installed) == 1;
}

void CWebUpdater::ReadVersionText(const char* text)
{
    std::string s(text);
    size_t start = s.find_first_not_of(',');
    if (start == std::string::npos)
        return;
    size_t end = s.find(',', start);
    std::string first = s.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (first.size() < 2)
        return;
    m_strNewVersion = first;
    if (end == std::string::npos)
        return;
    size_t next = s.find_first_not_of(',', end);
    if (next == std::string::npos)
        return;
    size_t nextEnd = s.find(',', next);
    m_nPackageSize = ToInt32(s.substr(next, nextEnd == std::string::npos ? std::string::npos : nextEnd - next));
}

std::unique_ptr<CHttpRequest> CWebUpdater::OpenRequest(const std::string& url)
{
    std::unique_ptr<CHttpRequest> request = CHttpRequest::Open(url, m_timeouts, &g_eventCancel);
    if (!request)
        return nullptr;
    long status = request->Status();
    if (status == 400) {
        ShowMessage("Network error in server receiving data. ");
        return nullptr;
    }
    if (status == 500) {
        char text[64];
        std::snprintf(text, sizeof text, "HTTP server error: %d. Server failure.", 500);
        ShowMessage(text);
        return nullptr;
    }
    return request;
}

bool CWebUpdater::DownloadToFile(CHttpRequest& request, const std::string& path)
{
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    int64_t total = 0;
    std::vector<char> chunk(kChunk);
    for (;;) {
        if (CancelRequested())
            break;
        size_t got = 0;
        if (!request.Read(chunk.data(), chunk.size(), got))
            break;
        if (got == 0) {
            bool complete = total == m_nPackageSize;
            return ::close(fd) == 0 && complete;
        }
        if (!WriteAll(fd, chunk.data(), got))
            break;
        total += static_cast<int64_t>(got);
        // More than announced can never pass the size check: stop instead of filling the disk.
        if (total > m_nPackageSize)
            break;
        if (m_nPackageSize > 0 && m_hWndOwner)
            m_hWndOwner->PostMessage(WM_UPDATE_PROGRESS, static_cast<uintptr_t>(total * 100 / m_nPackageSize), 0);
    }
    ::close(fd);
    return false;
}

bool CWebUpdater::VerifyPackage(const std::string& path)
{
    if (!EnsureSodium())
        return false;
    std::unique_ptr<CHttpRequest> request = OpenRequest(m_strPackageUrl + kSignatureSuffix);
    if (!request || request->Status() < 200 || request->Status() > 299)
        return false;
    unsigned char signature[crypto_sign_BYTES + 1];
    size_t got = 0;
    if (!request->ReadFull(signature, sizeof signature, got) || got != crypto_sign_BYTES)
        return false;
    request.reset();
    std::vector<unsigned char> package;
    if (!ReadWholeFile(path, package))
        return false;
    return crypto_sign_verify_detached(signature, package.data(), package.size(), m_publicKey.data()) == 0;
}

int CWebUpdater::CompareVersions(std::string a, std::string b)
{
    std::vector<std::string> pa;
    std::vector<std::string> pb;
    if (!SplitVersion(a, pa))
        return -21;
    if (!SplitVersion(b, pb))
        return -22;
    for (size_t i = 0; i < 4; ++i) {
        int c = CompareDigits(pa[i], pb[i]);
        if (c != 0)
            return c;
    }
    return 0;
}

bool CWebUpdater::IsNumeric(const std::string& text)
{
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

std::string CWebUpdater::BackupPathOf(const std::string& installed)
{
    size_t slash = installed.rfind('/');
    std::string folder = slash == std::string::npos ? std::string() : installed.substr(0, slash + 1);
    std::string name = slash == std::string::npos ? installed : installed.substr(slash + 1);
    size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0)
        name.resize(dot);
    return folder + name + "_old.bak";
}

bool CWebUpdater::ReplaceWithBackup(const std::string& installed, const std::string& newFile)
{
    struct stat st {};
    if (::lstat(installed.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || !IsRegularFile(newFile))
        return false;
    if (::chmod(newFile.c_str(), st.st_mode & 07777) != 0)
        return false;
    std::string backup = BackupPathOf(installed);
    ::unlink(backup.c_str());
    // A hard link makes the backup while the program keeps its name, so it is never missing; where
    // links are not to be had the program is moved to its backup name, never over an existing file.
    bool linked = ::link(installed.c_str(), backup.c_str()) == 0;
    if (!linked && !MoveNoReplace(installed, backup))
        return false;
    if (MoveReplacing(newFile, installed))
        return true;
    if (!linked)
        MoveNoReplace(backup, installed);
    return false;
}

bool CWebUpdater::ReplaceProgramFiles(const std::string& programFolder, const std::string& sourceFolder)
{
    std::string folder = WithSlash(programFolder);
    std::string source = WithSlash(sourceFolder);
    for (const char* name : kProgramFiles) {
        if (!IsRegularFile(folder + name) || !IsRegularFile(source + name))
            return false;
    }
    // Every new file is first copied beside the program it replaces, so that the replacement itself
    // is a rename on one file system that cannot run out of space half-way.
    std::vector<std::string> staged;
    for (const char* name : kProgramFiles) {
        std::string copy;
        if (!CopyIntoFolder(source + name, folder, name, copy)) {
            for (const std::string& s : staged)
                ::unlink(s.c_str());
            return false;
        }
        staged.push_back(copy);
    }
    for (size_t i = 0; i < staged.size(); ++i) {
        std::string installed = folder + kProgramFiles[i];
        if (ReplaceWithBackup(installed, staged[i]))
            continue;
        // The suite stays at one version: what was replaced already gets its backup back.
        for (size_t j = i; j-- > 0;) {
            std::string done = folder + kProgramFiles[j];
            ::rename(BackupPathOf(done).c_str(), done.c_str());
        }
        for (size_t j = i; j < staged.size(); ++j)
            ::unlink(staged[j].c_str());
        SyncFolder(folder);
        return false;
    }
    SyncFolder(folder);
    return true;
}

std::string GetFileVersionString(const std::string& path)
{
    std::array<uint16_t, 4> v{};
    if (!ReadVersionStamp(path, v))
        return {};
    char text[32];
    if (v[2] != 0 || v[3] != 0)
        std::snprintf(text, sizeof text, "%d.%d.%d.%d", v[0], v[1], v[2], v[3]);
    else if (v[0] != 0 || v[1] != 0)
        std::snprintf(text, sizeof text, "%d.%d", v[0], v[1]);
    else
        return {};
    return text;
}
