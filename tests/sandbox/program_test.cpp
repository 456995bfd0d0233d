// The program as ./play and scripts start it: its settings file, its log and its exit.
#include "engine/system/settings.h"
#include "sandbox.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <sys/wait.h>
#include <toml++/toml.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <sstream>
#include <thread>

namespace wobbletrek::sandbox::testing {
namespace {

/// The file's strings by "table.key", as the game names its settings.
std::map<std::string, std::string> readSettings(const std::filesystem::path& file) {
    // Keys join the table's name and the entry's name with a dot. A top-level value outside a
    // table is skipped, and an entry that is no string is kept as "(not text)", so it still shows
    // up in the checks.
    std::map<std::string, std::string> values;
    const toml::table root = toml::parse_file(file.string());
    for (const auto& [table, members] : root)
        if (const auto* entries = members.as_table())
            for (const auto& [key, value] : *entries)
                values[std::string(table.str()) + "." + std::string(key.str())] =
                    value.value_or(std::string("(not text)"));
    return values;
}

// A file that cannot be opened yields an empty string, so the caller can poll before the child has
// created it.
std::string slurp(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(SandboxProgram, WritesSettingsThatPointEveryHostAtItAndLogsEachRequest) {
    // The process id in the name keeps test runs at the same time out of each other's folder.
    const auto folder =
        std::filesystem::temp_directory_path() / ("sandbox-program-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    // Only the outer folder is created here; "data" is left for the program to make.
    const auto settingsFile = folder / "data" / "settings.toml";
    const auto out = folder / "out.txt";

    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // The redirect comes before execl because the new program inherits the open descriptor. If
        // execl fails, _exit ends the child with 127 without running the rest of the test a second
        // time.
        std::freopen(out.c_str(), "w", stdout);
        ::execl(SANDBOX_PROGRAM, SANDBOX_PROGRAM, "--port", "0", "--write-settings",
                settingsFile.c_str(), "--refuse", "/__utm.gif=404", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    // Waits at most 500 × 10 ms = 5 s. Running out of time does not fail here; the assertions
    // below decide.
    for (int i = 0; i < 500 && slurp(out).find("listening on") == std::string::npos; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(std::filesystem::exists(settingsFile));
    // The mask leaves just the permission bits, which must be read and write for the owner and
    // nothing for group or others.
    EXPECT_EQ(std::filesystem::status(settingsFile).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

    const auto settings = readSettings(settingsFile);
    const auto found = settings.find(std::string(setting::timeHost));
    ASSERT_NE(found, settings.end());
    // Port 0 lets the system pick a free port, so the address can be learned only from the written
    // settings.
    const std::string time = found->second;
    EXPECT_TRUE(time.starts_with("http://127.0.0.1:"));
    for (const auto& [name, value] : settings) {
        EXPECT_NE(std::find(std::begin(setting::NAMES), std::end(setting::NAMES), name),
                  std::end(setting::NAMES))
            << name << " is no setting of the game";
        if (name.starts_with("hosts.")) {
            EXPECT_EQ(value, time) << name;
        }
    }
    for (const auto name :
         {setting::socialGraphHost, setting::microblogApiHost, setting::pushHost,
          setting::objectHost, setting::analyticsHost, setting::socialAppId,
          setting::microblogConsumerSecret, setting::pushAppCode, setting::trackerAccount})
        EXPECT_TRUE(settings.contains(std::string(name))) << name;
    // The newsletter and the support desk are written to, not visited.
    for (const auto name : {setting::newsletterAddress, setting::supportEmail}) {
        const auto address = settings.find(std::string(name));
        ASSERT_NE(address, settings.end()) << name;
        EXPECT_TRUE(address->second.find('@') != std::string::npos &&
                    address->second.find(':') == std::string::npos &&
                    address->second.find('/') == std::string::npos)
            << name << " = " << address->second;
    }

    httplib::Client client(time);
    const auto answered = client.Get("/time.php?probe=1");
    ASSERT_TRUE(answered);
    EXPECT_EQ(answered->status, 200);
    // The --refuse argument given at the start asks for this 404.
    EXPECT_EQ(client.Get("/__utm.gif")->status, 404);
    // The newlines on both sides make the match a whole log line, query included. The program is
    // still running, so the line must already have reached the file.
    EXPECT_NE(slurp(out).find("\nGET /time.php?probe=1\n"), std::string::npos) << slurp(out);
    EXPECT_NE(slurp(out).find("\nGET /__utm.gif\n"), std::string::npos);

    ::kill(pid, SIGTERM);
    int status = -1;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    // A process killed by the signal itself would fail WIFEXITED, so the program has to handle
    // SIGTERM and leave with 0.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    std::filesystem::remove_all(folder);
}

} // namespace
} // namespace wobbletrek::sandbox::testing
