#pragma once

#include "updater/HttpRequest.h"
#include "updater/UpdaterConfig.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

class CUpdateTarget;

// Results of CWebUpdater::Run.
enum {
    UPDATE_DONE = 0,             // program files replaced
    UPDATE_NO_REQUEST = 2,       // a request could not be opened (connection failure, status 400 or 500)
    UPDATE_NO_VERSION_TEXT = 3,  // the version file's answer was empty
    UPDATE_DOWNLOAD_FAILED = 4,  // download failed or cancelled, wrong size, or a missing or wrong signature
    UPDATE_NOT_NEWER = 6,        // the offered version is not newer, or a version is malformed
    UPDATE_NOT_INSTALLED = 7,    // declined, not unpacked, not the version offered, or not replaced
};

// One update run: reads the server's version file, compares the offered version with the installed
// one, asks the user, downloads the package with progress, checks its size and its detached Ed25519
// signature, unpacks it into a private temporary folder and replaces the suite's programs in the
// program folder, keeping one backup of each. Runs on the updater's worker thread.
class CWebUpdater {
public:
    CWebUpdater(CUpdateTarget* owner, const std::string& versionUrl, const std::string& packageUrl);
    virtual ~CWebUpdater();

    // The program folder, temporary folder, public key and time-outs of config (its server address
    // is not used: the URLs are the constructor's).
    void Configure(const UPDATERCONFIG& config);

    int Run();

    // Sends a GET; null when no answer can be had. Status 400 and 500 show a message and give null;
    // every other status is an answer whose body the caller reads.
    std::unique_ptr<CHttpRequest> OpenRequest(const std::string& url);
    // Copies the answer's body into the file with progress and cancellation; true only when exactly
    // the announced number of bytes arrived.
    bool DownloadToFile(CHttpRequest& request, const std::string& path);
    // 1, 0 or -1 as a is newer than, equal to or older than b; -21 / -22 when a / b is malformed.
    static int CompareVersions(std::string a, std::string b);
    static bool IsNumeric(const std::string& text);
    // Backs the installed file up as "<base name>_old.bak" beside it and moves the new one in, with
    // the installed file's permission bits. False with the installed file in place on failure.
    bool ReplaceWithBackup(const std::string& installed, const std::string& newFile);
    // Replaces the suite's three programs in programFolder by those in sourceFolder (both ending in
    // "/"): all or none.
    bool ReplaceProgramFiles(const std::string& programFolder, const std::string& sourceFolder);

    const std::string& NewVersion() const { return m_strNewVersion; }
    int32_t PackageSize() const { return m_nPackageSize; }

    // The programs the update replaces, in this order; the first one's stamp is the installed version.
    static const char* const kProgramFiles[3];
    static std::string BackupPathOf(const std::string& installed);

private:
    void ReadVersionText(const char* text);
    bool VerifyPackage(const std::string& path);
    // The unpacked program's stamp equals the offered version and is newer than the installed one.
    bool HoldsOfferedVersion(const std::string& newProgram, const std::string& installed) const;
    std::string ProgramFolder() const;
    bool CancelRequested() const;

    CUpdateTarget* m_hWndOwner;
    std::string m_strPackageUrl;
    std::string m_strVersionUrl;
    std::string m_strNewVersion;
    int32_t m_nPackageSize = 0;

    std::string m_programFolder;
    std::string m_tempRoot;
    std::array<unsigned char, 32> m_publicKey;
    CHttpRequest::Timeouts m_timeouts;
};

// A program file's version from its stamp: "a.b.c.d" when the third or fourth number is not 0, else
// "a.b" when the first or second is not 0, else empty; empty when the file has no stamp.
std::string GetFileVersionString(const std::string& path);
