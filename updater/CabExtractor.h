#pragma once

#include <string>

// Unpacks every file of a Microsoft Cabinet file into a folder, giving each its stored modification
// time and read-only bit. Built on libmspack's cabinet decoder (stored, MSZIP, Quantum and LZX
// folders), which reads and writes through the suite's own file layer (platform/CabinetBinding.h).
//
// Stored names must be plain file names: a name that is empty, ".", "..", holds "/" or "\" or a
// control character fails the whole extraction before anything is written. Each file is written
// under a hidden name and takes its own name only once it has been decoded and checked whole, so a
// damaged or truncated cabinet never leaves a half-written file; files completed before a failure
// stay. Nothing is written outside the destination folder and no symbolic link is followed there.
// A cabinet that is part of a multi-cabinet set is refused.
class CCabExtractor {
public:
    CCabExtractor() = default;
    virtual ~CCabExtractor() = default;

    // destination: the folder to unpack into; null or empty means the cabinet's own folder (the
    // current folder for a path without one). True when every file was unpacked.
    bool Extract(const char* cabinetPath, const char* destination = nullptr);

    // The name a stored file gets, or empty when the stored name is not a plain file name. Names
    // stored without the cabinet's UTF-8 flag are in the Windows code page and are converted.
    static std::string PlainFileName(const char* storedName, bool utf8Flag);
};
