/*
 * Checks reading, writing and listing of files in the game's folders, and how those folders are
 * found and prepared. Each test works in a scratch folder of its own; prepareDataFolders comes
 * first, then Files works by folder and name. Several tests make the system itself fail, by a size
 * limit, a file in the way or a full disk, and then check that the old content is still there. The
 * last tests compare paths worked out from given environments.
 */
#include "engine/system/files.h"
#include "engine/system/roots.h"
#include "engine/system/scratch_folder.h"

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <fstream>
#include <memory>

namespace wobbletrek {
namespace {

mode_t modeOf(const std::filesystem::path& path) {
    // Zeroed, so a path that cannot be read gives mode 0 and matches none of the expected modes.
    // stat follows links, and the mask keeps the permission bits together with the sticky bit.
    struct stat info {};
    ::stat(path.c_str(), &info);
    return info.st_mode & 07777;
}

class FilesTest : public ::testing::Test {
protected:
    testing::ScratchFolder scratch;
    // The temporary folder lies inside the documents, which matters wherever their entries are
    // listed or counted.
    FolderRoots roots{.resources = scratch / "resources",
                      .documents = scratch / "documents",
                      .temporary = scratch / "documents/tmp"};
    Folders folders{roots};
    Files files{folders};
};

TEST_F(FilesTest, DocumentsArePrivateAndFilesReadBackWhole) {
    // With this mask a folder made without care would be 0755, so 0700 can only come from the
    // code. The mask belongs to the whole process and is put back at once.
    const mode_t oldMask = ::umask(022);
    prepareDataFolders(roots);
    ::umask(oldMask);
    EXPECT_EQ(modeOf(roots.documents), 0700u);
    EXPECT_EQ(modeOf(roots.temporary), 0700u) << "the cache holds friends' pictures";

    // The zero byte in the middle shows that the content is not cut off as a C string would be;
    // hence the length of 3.
    ASSERT_TRUE(files.write("db.sqlite", Folder::documents, std::string("a\0b", 3)));
    // The test does not make the cache folder first.
    ASSERT_TRUE(files.write("cache/friends.json", Folder::temporary, "{}"));
    EXPECT_EQ(modeOf(roots.documents / "db.sqlite"), 0600u);
    EXPECT_EQ(files.read("db.sqlite", Folder::documents), std::string("a\0b", 3));
    EXPECT_EQ(files.list(Folder::temporary, "cache"), std::vector<std::string>{"friends.json"});

    ASSERT_TRUE(files.write("db.sqlite", Folder::documents, "new"));
    EXPECT_EQ(files.read("db.sqlite", Folder::documents), "new");
    // A second write leaves no extra file behind, and the temporary folder, which is also in
    // there, is not listed.
    EXPECT_EQ(files.list(Folder::documents), std::vector<std::string>{"db.sqlite"});
    EXPECT_TRUE(files.remove("db.sqlite", Folder::documents));
    EXPECT_FALSE(files.exists("db.sqlite", Folder::documents));
    EXPECT_EQ(files.read("db.sqlite", Folder::documents), std::nullopt);
}

TEST_F(FilesTest, AFolderThatIsThereKeepsItsModeThroughALinkToo) {
    // A shared folder, as the system's temporary one is, and a link to it.
    std::filesystem::create_directories(scratch / "shared");
    // Set by chmod, since the umask would take bits away from a mode given at creation.
    ASSERT_EQ(::chmod((scratch / "shared").c_str(), 01777), 0);
    std::filesystem::create_symlink(scratch / "shared", scratch / "link");
    // The link stands for the temporary folder, so its target would lose the mode if preparing
    // followed it and set 0700.
    prepareDataFolders({.resources = roots.resources,
                        .documents = scratch / "shared",
                        .temporary = scratch / "link"});
    EXPECT_EQ(modeOf(scratch / "shared"), 01777u);
}

TEST_F(FilesTest, RefusesNamesOutsideTheFolderAndTheResourceFolder) {
    prepareDataFolders(roots);
    // Has to exist, because is_empty throws for a missing path.
    std::filesystem::create_directories(roots.resources);
    EXPECT_FALSE(files.write("../escaped", Folder::documents, "x"));
    EXPECT_FALSE(files.write("/etc/escaped", Folder::documents, "x"));
    EXPECT_FALSE(files.write("shipped.txt", Folder::resources, "x"));
    EXPECT_FALSE(files.remove("../documents/anything", Folder::temporary));
    // This is where "../escaped" would have landed, one level above the documents.
    EXPECT_FALSE(std::filesystem::exists(scratch / "escaped"));
    EXPECT_TRUE(std::filesystem::is_empty(roots.resources));
}

TEST_F(FilesTest, AFailedWriteLeavesTheOldFileAndNoTrace) {
    prepareDataFolders(roots);
    ASSERT_TRUE(files.write("fbqueue.json", Folder::documents, "old"));

    // A full disk, as far as this process can tell; permissions would not stop root.
    std::signal(SIGXFSZ, SIG_IGN);
    // As the signal is ignored, a write past the limit fails with an error instead of ending the
    // process.
    rlimit saved{};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    // Only the soft limit is lowered, so the process may raise it again without privileges.
    small.rlim_cur = 1024;
    ::setrlimit(RLIMIT_FSIZE, &small);
    // 8192 bytes do not fit under 1024, so the write fails. The result is kept in a variable so
    // that the checks run with the old limit back in place.
    const bool written = files.write("fbqueue.json", Folder::documents, std::string(8192, 'n'));
    ::setrlimit(RLIMIT_FSIZE, &saved);

    EXPECT_FALSE(written);
    EXPECT_FALSE(files.lastError().empty());
    EXPECT_EQ(files.read("fbqueue.json", Folder::documents), "old");
    int entries = 0;
    // Goes through the folder directly, because files.list leaves folders out.
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(roots.documents))
        ++entries;
    EXPECT_EQ(entries, 2); // the file and the temporary folder
}

TEST_F(FilesTest, AnUnusableDataFolderIsATypedError) {
    // A plain file stands where a parent folder is needed, which stops even root from making the
    // folders.
    std::ofstream(scratch / "plain-file") << "x";
    const FolderRoots blocked{.documents = scratch / "plain-file/documents",
                              .temporary = scratch / "plain-file/tmp"};
    try {
        prepareDataFolders(blocked);
        FAIL() << "no error";
    } catch (const DataFolderError& error) {
        EXPECT_NE(std::string(error.what()).find("plain-file/documents"), std::string::npos);
    }
}

TEST_F(FilesTest, AFullDiskLetsThePlayerInButKeepsItsFilesAsTheyWere) {
    // A small disk of its own, which only a privileged test run can mount.
    const auto disk = scratch / "disk";
    std::filesystem::create_directories(disk);
    if (::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "a small disk cannot be mounted here";
    // A shared_ptr calls its deleter even for a null pointer, so the disk is unmounted however the
    // test ends. It is made only once the mount has worked, and it goes before the fixture removes
    // the scratch folder.
    const std::shared_ptr<void> unmount(nullptr,
                                        [&](void*) { ::umount2(disk.c_str(), MNT_DETACH); });
    const FolderRoots full{.resources = roots.resources,
                           .documents = disk / "documents",
                           .temporary = disk / "documents/tmp"};
    prepareDataFolders(full);
    // writeWhole returns an error or nothing, so nullopt means success.
    ASSERT_EQ(writeWhole(full.documents / "db.sqlite", "saved"), std::nullopt);
    {
        std::ofstream filler(disk / "filler", std::ios::binary);
        const std::string block(4096, 'x');
        // Flushing each block brings the error of the full disk to light at once and ends the
        // loop.
        while (filler.write(block.data(), block.size()).flush()) {
        }
    }

    // The folders are already there, so a lack of space must not keep the game from starting.
    EXPECT_NO_THROW(prepareDataFolders(full));
    EXPECT_NE(writeWhole(full.documents / "db.sqlite", std::string(8192, 'y')), std::nullopt);
    EXPECT_EQ(readWhole(full.documents / "db.sqlite"), "saved");
}

TEST(FolderRoots, FollowTheBaseDirectoriesOrTheDataOption) {
    const Environment home({{"HOME", "/home/pat"}});
    const Environment xdg({{"HOME", "/home/pat"},
                           {"XDG_DATA_HOME", "/data"},
                           {"XDG_CACHE_HOME", "/cache"},
                           {"XDG_CONFIG_HOME", "/config"}});
    // A relative XDG value is invalid by the standard and must be ignored.
    const Environment relative({{"HOME", "/home/pat"}, {"XDG_DATA_HOME", "data"}});

    const auto plain = folderRoots(home, std::nullopt, "/res");
    EXPECT_EQ(plain.documents, "/home/pat/.local/share/wobbletrek");
    EXPECT_EQ(plain.temporary, "/home/pat/.cache/wobbletrek");
    EXPECT_EQ(plain.resources, "/res");
    EXPECT_EQ(settingsPath(home), "/home/pat/.config/wobbletrek/settings.toml");

    EXPECT_EQ(folderRoots(xdg, std::nullopt, "/res").documents, "/data/wobbletrek");
    EXPECT_EQ(folderRoots(xdg, std::nullopt, "/res").temporary, "/cache/wobbletrek");
    EXPECT_EQ(settingsPath(xdg), "/config/wobbletrek/settings.toml");
    EXPECT_EQ(folderRoots(relative, std::nullopt, "/res").documents,
              "/home/pat/.local/share/wobbletrek");

    // The data option wins over the XDG variables, and the temporary folder then lies below it
    // instead of in the cache.
    const auto given = folderRoots(xdg, "/runs/one/", "/res");
    EXPECT_EQ(given.documents, "/runs/one/");
    EXPECT_EQ(given.temporary, "/runs/one/tmp");
}

TEST(FolderRoots, ResourcesBesideTheBuildComeBeforeTheInstalledOnes) {
    testing::ScratchFolder scratch;
    std::filesystem::create_directories(scratch / "build/release");
    std::filesystem::create_directories(scratch / "share/wobbletrek");
    // Only the installed folder exists at this point, so it is taken; once build/resources is
    // there, next to the folder of the program, that one wins.
    EXPECT_EQ(findResources(scratch / "build/release", scratch / "share/wobbletrek"),
              scratch / "share/wobbletrek");
    std::filesystem::create_directories(scratch / "build/resources");
    EXPECT_EQ(findResources(scratch / "build/release", scratch / "share/wobbletrek"),
              scratch / "build/resources");
}

TEST(FolderRoots, AnInstallationMovedToAnotherPrefixFindsItsOwnResources) {
    testing::ScratchFolder scratch;
    std::filesystem::create_directories(scratch / "opt/bin");
    std::filesystem::create_directories(scratch / "opt/share/wobbletrek");
    // The share folder is found from the place of the program, one level up, and comes before the
    // fixed path passed as second argument.
    EXPECT_EQ(findResources(scratch / "opt/bin", "/usr/share/wobbletrek"),
              scratch / "opt/share/wobbletrek");
}

} // namespace
} // namespace wobbletrek
