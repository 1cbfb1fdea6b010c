#include "platform/AtomicFile.h"
#include "tests/platform/TempDir.h"
#include "tests/platform/UnwritableTargets.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iostream>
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

TEST(AtomicFile, KeepsPermissionBits)
{
    TempDir dir;
    std::string path = dir / "prog";
    ASSERT_TRUE(WriteFileAtomic(path, "a", 1));
    ::chmod(path.c_str(), 0750);
    ASSERT_TRUE(WriteFileAtomic(path, "b", 1));
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0750u);
}

std::string ContentsOf(const std::string& path)
{
    std::vector<unsigned char> data;
    if (!ReadWholeFile(path, data))
        return "<unreadable>";
    return std::string(data.begin(), data.end());
}

// A save through a symbolic link replaces the file at the end of the link (a chain followed to its
// end, relative links from their own folders) and leaves every link as it was.
TEST(AtomicFile, WritesThroughSymbolicLinksAndKeepsThem)
{
    const struct {
        const char* what;
        std::vector<std::pair<std::string, std::string>> links;  // link -> what it holds, made in order
        std::string written;                                      // the path handed to the writer
        std::string target;                                       // the file that must get the bytes
        long entriesInReal;                                       // what the target's folder holds after
    } cases[] = {
        {"an absolute link", {{"link.qmk", "@/real/target.qmk"}}, "link.qmk", "real/target.qmk", 1},
        {"a relative link", {{"link.qmk", "real/target.qmk"}}, "link.qmk", "real/target.qmk", 1},
        {"a relative link up and down", {{"sub/link.qmk", "../real/target.qmk"}}, "sub/link.qmk", "real/target.qmk", 1},
        {"a chain", {{"real/inner.qmk", "target.qmk"}, {"sub/middle.qmk", "../real/inner.qmk"}, {"link.qmk", "sub/middle.qmk"}},
         "link.qmk", "real/target.qmk", 2},
        {"a link to nothing yet", {{"link.qmk", "real/new.qmk"}}, "link.qmk", "real/new.qmk", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        std::filesystem::create_directory(dir / "real");
        std::filesystem::create_directory(dir / "sub");
        ASSERT_TRUE(WriteFileAtomic(dir / "real/target.qmk", "old bytes", 9));
        ::chmod((dir / "real/target.qmk").c_str(), 0640);
        for (const auto& [link, holds] : c.links)
            std::filesystem::create_symlink(holds[0] == '@' ? dir.Path() + holds.substr(1) : holds, dir / link);

        ASSERT_TRUE(WriteFileAtomic(dir / c.written, "new bytes!", 10));
        EXPECT_EQ(ContentsOf(dir / c.target), "new bytes!");
        for (const auto& [link, holds] : c.links) {
            EXPECT_TRUE(std::filesystem::is_symlink(dir / link)) << link;
            EXPECT_EQ(std::filesystem::read_symlink(dir / link).string(),
                      holds[0] == '@' ? dir.Path() + holds.substr(1) : holds) << link;
        }
        struct stat st {};
        ASSERT_EQ(::stat((dir / c.target).c_str(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode));
        if (c.target == "real/target.qmk")
            EXPECT_EQ(st.st_mode & 0777, 0640u);  // the replaced file keeps its permission bits
        // Nothing else appeared: no temporary file left, no file beside the link.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir / "real"), {}), c.entriesInReal);
    }
}

// The temporary file is made in the target's folder: a user who may write there but not in the
// link's folder saves through the link.
TEST(AtomicFile, TheTemporaryFileGoesBesideTheTarget)
{
    TempDir dir;
    std::filesystem::create_directory(dir / "real");
    std::filesystem::create_directory(dir / "links");
    ASSERT_TRUE(WriteFileAtomic(dir / "real/target.qmk", "old", 3));
    ::chmod((dir / "real/target.qmk").c_str(), 0666);
    std::filesystem::create_symlink("../real/target.qmk", dir / "links/link.qmk");
    ::chmod(dir.Path().c_str(), 0755);
    ::chmod((dir / "real").c_str(), 0777);
    ::chmod((dir / "links").c_str(), 0555);
    const std::string link = dir / "links/link.qmk";
    EXPECT_EQ(AsBoundUser([&] { return WriteFileAtomic(link, "new", 3) ? 0 : 1; }), 0);
    EXPECT_EQ(ContentsOf(dir / "real/target.qmk"), "new");
    EXPECT_TRUE(std::filesystem::is_symlink(link));
}

// Where the link cannot be followed to a file that may be written, nothing is written and every
// link and file stays as it was.
TEST(AtomicFile, ALinkThatCannotBeFollowedIsLeftAlone)
{
    TempDir dir;
    ASSERT_TRUE(WriteFileAtomic(dir / "readonly.qmk", "kept", 4));
    ::chmod((dir / "readonly.qmk").c_str(), 0444);
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
    std::filesystem::create_directory(dir / "folder");
    const struct {
        const char* what;
        std::string holds;
        int error;
    } cases[] = {
        {"a read-only file", "readonly.qmk", EACCES},
        {"a named pipe", "pipe", EINVAL},
        {"a folder", "folder", EINVAL},
        {"a file in a missing folder", "missing/new.qmk", ENOENT},
        {"itself", "loop.qmk", ELOOP},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string link = dir / "loop.qmk";
        std::filesystem::remove(link);
        std::filesystem::create_symlink(c.holds, link);
        errno = 0;
        EXPECT_FALSE(WriteFileAtomic(link, "new", 3));
        EXPECT_EQ(errno, c.error);
        EXPECT_TRUE(std::filesystem::is_symlink(link));
        EXPECT_EQ(std::filesystem::read_symlink(link).string(), c.holds);
    }
    EXPECT_EQ(ContentsOf(dir / "readonly.qmk"), "kept");
    struct stat st {};
    ASSERT_EQ(::stat((dir / "pipe").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
    // The links, the pipe, the folder and the read-only file: nothing left behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 4);
}

// Whatever stands at the target and is no regular file that may be written, whether there or at the
// end of the target's links, takes no write: the write fails at once (a pipe or device is never opened,
// so nothing waits for a reader) and every entry stays as it was. A file rewritten in part reads
// nothing from it either.
TEST(AtomicFile, ATargetThatTakesNoWriteIsLeftAsItIsAtOnce)
{
    for (const UnwritableKind& kind : UnwritableKinds()) {
        SCOPED_TRACE(kind.what);
        TempDir dir;
        const std::string target = dir / "target";
        if (const std::string why = kind.make(target); !why.empty()) {
            std::cout << "[ SKIPPED  ] " << kind.what << ": " << why << "\n";
            continue;
        }
        const auto before = FolderSnapshot(dir.Path());
        errno = 0;
        EXPECT_FALSE(WriteFileAtomic(target, "new", 3));
        EXPECT_EQ(errno, kind.writeError);
        std::vector<unsigned char> read{1};
        EXPECT_EQ(ReadFileToRewrite(target, 100, read), kind.readForRewrite != nullptr);
        EXPECT_EQ(std::string(read.begin(), read.end()), kind.readForRewrite ? kind.readForRewrite : "\x01");
        EXPECT_EQ(FolderSnapshot(dir.Path()), before);
    }
}

// A file rewritten in part is read where the write will land: through the links to the regular file at
// their end (40 links, as many as a path may pass through), nothing there yet reading as empty; one
// larger than the limit, or one the user may not read, is not read, so nothing is written over it.
TEST(AtomicFile, AFileRewrittenInPartIsReadWhereTheWriteLands)
{
    TempDir dir;
    ::chmod(dir.Path().c_str(), 0755);
    std::filesystem::create_directory(dir / "real");
    ASSERT_TRUE(WriteFileAtomic(dir / "real/list", "[group]\nkept=1\n", 15));
    for (int i = 0; i < 40; ++i)
        std::filesystem::create_symlink(i == 39 ? "real/list" : "chain" + std::to_string(i + 1), dir / ("chain" + std::to_string(i)));
    std::filesystem::create_symlink("real/none-yet", dir / "to-nothing");

    std::vector<unsigned char> read;
    ASSERT_TRUE(ReadFileToRewrite(dir / "chain0", 100, read));
    EXPECT_EQ(std::string(read.begin(), read.end()), "[group]\nkept=1\n");
    ASSERT_TRUE(WriteFileAtomic(dir / "chain0", "[group]\nkept=2\n", 15));
    EXPECT_EQ(ContentsOf(dir / "real/list"), "[group]\nkept=2\n");
    for (int i = 0; i < 40; ++i)
        EXPECT_TRUE(std::filesystem::is_symlink(dir / ("chain" + std::to_string(i)))) << i;

    read = {1};
    EXPECT_TRUE(ReadFileToRewrite(dir / "to-nothing", 100, read));
    EXPECT_TRUE(read.empty());
    EXPECT_TRUE(ReadFileToRewrite(dir / "absent", 100, read));
    EXPECT_TRUE(read.empty());

    read = {1};
    errno = 0;
    EXPECT_FALSE(ReadFileToRewrite(dir / "chain0", 14, read));
    EXPECT_EQ(errno, EFBIG);
    EXPECT_EQ(read, std::vector<unsigned char>{1});

    // A file that another user may write but not read (only the superuser can be that user here).
    if (::geteuid() == 0) {
        ::chmod((dir / "real").c_str(), 0777);
        ::chmod((dir / "real/list").c_str(), 0622);
        EXPECT_EQ(AsBoundUser([&] {
            std::vector<unsigned char> bytes;
            return ReadFileToRewrite(dir / "chain0", 100, bytes) ? 1 : 0;
        }), 0);
    }
}

// A folder that may only be read takes no file, through a link or not; nothing is left in it.
TEST(AtomicFile, AFolderThatMayOnlyBeReadTakesNoFile)
{
    TempDir dir;
    std::filesystem::create_directory(dir / "locked");
    ASSERT_TRUE(WriteFileAtomic(dir / "locked/list", "kept", 4));
    ::chmod((dir / "locked/list").c_str(), 0666);
    std::filesystem::create_symlink("locked/list", dir / "link");
    const auto before = FolderSnapshot(dir.Path());
    const int result = WithoutWriteRights(dir.Path(), dir / "locked", [&] {
        int failures = 0;
        for (const char* name : {"locked/list", "locked/new", "link"})
            failures += WriteFileAtomic(dir / name, "new", 3) ? 0 : 1;
        return failures == 3 ? 0 : 1;
    });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(FolderSnapshot(dir.Path()), before);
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
