#include "platform/AtomicFile.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

TEST(AtomicFile, ReplacesContentsAndLeavesNoTemporaryFile)
{
    TempDir dir;
    std::string path = dir / "project.qmk";
    ASSERT_TRUE(WriteFileAtomic(path, "first", 5));
    ASSERT_TRUE(WriteFileAtomic(path, "second!", 7));
    std::vector<unsigned char> data;
    ASSERT_TRUE(ReadWholeFile(path, data));
    EXPECT_EQ(std::string(data.begin(), data.end()), "second!");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);
}

TEST(AtomicFile, FailedWriteKeepsThePreviousFile)
{
    TempDir dir;
    std::string path = dir / "project.qmk";
    ASSERT_TRUE(WriteFileAtomic(path, "keep me", 7));
    // The target's name is taken by a folder: the rename fails and the folder must survive.
    std::string folderTarget = dir / "sub";
    std::filesystem::create_directory(folderTarget);
    std::ofstream(folderTarget + "/inside") << "x";
    EXPECT_FALSE(WriteFileAtomic(folderTarget, "zz", 2));
    EXPECT_TRUE(std::filesystem::exists(folderTarget + "/inside"));
    // A target in a folder that does not exist cannot be written.
    EXPECT_FALSE(WriteFileAtomic(dir / "missing/project.qmk", "zz", 2));

    std::vector<unsigned char> data;
    ASSERT_TRUE(ReadWholeFile(path, data));
    EXPECT_EQ(std::string(data.begin(), data.end()), "keep me");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 2);
}

TEST(AtomicFile, KeepsPermissionBitsAndReplacesSymlinkInsteadOfFollowingIt)
{
    TempDir dir;
    std::string path = dir / "prog";
    ASSERT_TRUE(WriteFileAtomic(path, "a", 1));
    ::chmod(path.c_str(), 0750);
    ASSERT_TRUE(WriteFileAtomic(path, "b", 1));
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0750u);

    std::string victim = dir / "victim";
    ASSERT_TRUE(WriteFileAtomic(victim, "untouched", 9));
    std::string link = dir / "link";
    std::filesystem::create_symlink(victim, link);
    ASSERT_TRUE(WriteFileAtomic(link, "new", 3));
    std::vector<unsigned char> data;
    ASSERT_TRUE(ReadWholeFile(victim, data));
    EXPECT_EQ(std::string(data.begin(), data.end()), "untouched");
    EXPECT_FALSE(std::filesystem::is_symlink(link));
}

// The temporary file's name stays within the longest file name; the target's own name is kept whole.
TEST(AtomicFile, WritesTheLongestFileNames)
{
    TempDir dir;
    std::string accented;
    while (accented.size() + 2 <= 250)
        accented += "\xc3\xa9";  // two bytes each: a cut must not split one
    const struct {
        const char* what;
        std::string name;
        bool written;
    } cases[] = {
        {"250 bytes and an extension", std::string(250, 'r') + ".HTML", true},
        {"255 bytes", std::string(255, 'n'), true},
        {"two-byte characters", accented + ".HTML", true},
        {"249 bytes", std::string(249, 's'), true},
        {"over the longest name", std::string(256, 'o'), false},
    };
    for (const auto& c : cases) {
        const std::string path = dir / c.name;
        EXPECT_EQ(WriteFileAtomic(path, "report", 6), c.written) << c.what;
        EXPECT_EQ(WriteFileAtomic(path, "again", 5), c.written) << c.what << " (replacing)";
        std::error_code tooLong;
        EXPECT_EQ(std::filesystem::exists(path, tooLong), c.written) << c.what;
    }
    // Nothing but the targets is left behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 4);
}

// A file the user may not write is not replaced, though the folder may be written; the superuser
// keeps off a file without any write bit.
TEST(AtomicFile, AFileTheUserMayNotWriteIsNotReplaced)
{
    TempDir dir;
    ::chmod(dir.Path().c_str(), 0777);
    const struct {
        const char* what;
        mode_t mode;
        bool asRoot;      // the superuser replaces it
        bool asBound;     // a user whom permissions bind ("nobody", not the owner) replaces it
    } cases[] = {
        {"read-only for everyone", 0444, false, false},
        {"the owner's alone", 0644, true, false},
        {"writable for everyone", 0666, true, true},
    };
    for (const auto& c : cases) {
        for (const bool root : {true, false}) {
            const std::string path = dir / (std::string(c.what) + (root ? " root" : " bound"));
            std::ofstream(path) << "kept";
            ::chmod(path.c_str(), c.mode);
            const bool expected = root ? c.asRoot : c.asBound;
            auto write = [&] {
                errno = 0;
                const bool written = WriteFileAtomic(path, "new", 3);
                return written ? 0 : (errno == EACCES ? 1 : 2);
            };
            if (root && ::geteuid() != 0)
                continue;  // the superuser's case needs the superuser
            EXPECT_EQ(root ? write() : AsBoundUser(write), expected ? 0 : 1) << c.what << (root ? " (root)" : "");
            std::vector<unsigned char> data;
            ASSERT_TRUE(ReadWholeFile(path, data)) << c.what;
            EXPECT_EQ(std::string(data.begin(), data.end()), expected ? "new" : "kept") << c.what;
            struct stat st {};
            ASSERT_EQ(::stat(path.c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 0777, c.mode) << c.what;
        }
    }
}

TEST(AtomicFile, ReadRefusesFoldersAndMissingFiles)
{
    TempDir dir;
    std::vector<unsigned char> data{1, 2};
    EXPECT_FALSE(ReadWholeFile(dir.Path(), data));
    EXPECT_FALSE(ReadWholeFile(dir / "nope", data));
    EXPECT_EQ(data.size(), 2u);
}

TEST(AtomicFile, ReadsOnlyRegularFilesAndStopAtTheLimit)
{
    TempDir dir;
    const std::string small = dir / "small";
    ASSERT_TRUE(WriteFileAtomic(small, "0123456789", 10));
    // A sparse file of 4 TiB: no read of it may try to hold it.
    const std::string sparse = dir / "sparse";
    std::ofstream(sparse).close();
    ASSERT_EQ(::truncate(sparse.c_str(), off_t(4) << 40), 0);
    // A named pipe with no writer: opening it for a plain read would wait for ever.
    const std::string pipe = dir / "pipe";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);

    struct Case {
        const char* what;
        std::string path;
        size_t limit;
        FileReadResult result;
        size_t size;
    } cases[] = {
        {"exactly the limit", small, 10, FileReadResult::Ok, 10},
        {"one byte over", small, 9, FileReadResult::TooLarge, 3},
        {"sparse under the format's limit", sparse, size_t(INT32_MAX), FileReadResult::TooLarge, 3},
        {"sparse under the default limit", sparse, kDefaultReadLimit, FileReadResult::TooLarge, 3},
        {"a folder", dir.Path(), 100, FileReadResult::Unreadable, 3},
        {"a named pipe", pipe, 100, FileReadResult::Unreadable, 3},
        {"a character device", "/dev/zero", 100, FileReadResult::Unreadable, 3},
    };
    for (const Case& c : cases) {
        std::vector<unsigned char> data{1, 2, 3};
        EXPECT_EQ(ReadFileWithin(c.path, c.limit, data), c.result) << c.what;
        EXPECT_EQ(data.size(), c.size) << c.what;
    }
    std::vector<unsigned char> data;
    EXPECT_FALSE(ReadWholeFile(sparse, data));
}
