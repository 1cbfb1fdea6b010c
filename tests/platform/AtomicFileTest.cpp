#include "platform/AtomicFile.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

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
