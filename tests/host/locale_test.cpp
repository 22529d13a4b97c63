// The whole demo under a decimal-comma locale. Starting the JVM switches the C library to the
// user's locale; nothing the game writes (event log, shots) or reads (particle files, scripts)
// may change with it.

#include <gtest/gtest.h>
#include <langinfo.h>
#include <locale.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "program_run.h"
#include "support/file_text.h"

namespace {

namespace fs = std::filesystem;
using testing_support::fileLines;
using testing_support::fileText;

constexpr const char* kCommaLocale = "de_DE.UTF-8";

// True when kCommaLocale, looked up with LOCPATH `path` ("" for the installed ones), writes
// one half as "0,5".
bool hasDecimalComma(const std::string& path) {
    const char* saved = std::getenv("LOCPATH");
    const std::string before = saved != nullptr ? saved : "";
    if (path.empty())
        unsetenv("LOCPATH");
    else
        setenv("LOCPATH", path.c_str(), 1);
    locale_t locale = newlocale(LC_NUMERIC_MASK, kCommaLocale, static_cast<locale_t>(nullptr));
    if (before.empty())
        unsetenv("LOCPATH");
    else
        setenv("LOCPATH", before.c_str(), 1);
    if (locale == static_cast<locale_t>(nullptr))
        return false;
    const bool comma = std::string(nl_langinfo_l(RADIXCHAR, locale)) == ",";
    freelocale(locale);
    return comma;
}

class LocaleTest : public ::testing::Test {
  protected:
    void SetUp() override {
        folder = fs::temp_directory_path() / ("quillmarr-locale." + std::to_string(getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }

    // LOCPATH for kCommaLocale: "" when it is installed, else a folder where localedef (which
    // needs no root to write there) has made it; nullopt when neither works.
    std::optional<std::string> commaLocalePath() {
        if (hasDecimalComma(""))
            return std::string();
        const fs::path made = folder / "locales";
        fs::create_directories(made);
        const std::string command = "localedef -i de_DE -f UTF-8 '" +
                                    (made / kCommaLocale).string() + "' > '" +
                                    (folder / "localedef.txt").string() + "' 2>&1";
        if (std::system(command.c_str()) != 0 || !hasDecimalComma(made.string()))
            return std::nullopt;
        return made.string();
    }

    // The seeded demo with its shots, in `locale`, left in the folder `name`; returns the exit
    // status. Both runs play in the same place, so the paths they log are the same.
    int playDemo(const std::string& name, const std::map<std::string, std::string>& locale) {
        std::map<std::string, std::string> environment = {
            {"LANG", ""}, {"LANGUAGE", ""}, {"LC_NUMERIC", ""}, {"LOCPATH", ""}};
        for (const auto& [key, value] : locale)
            environment[key] = value;
        const fs::path run = folder / "run";
        const int status = host_testing::runProgram(
            {"--headless", "--autoplay", "--seed", "1", "--data-dir", (run / "data").string(),
             "--gallery", (run / "gallery").string(), "--events", (run / "events.jsonl").string(),
             "--shots", (run / "shots").string()},
            folder / (name + ".out"), host_testing::environmentWith(environment));
        fs::rename(run, folder / name);
        return status;
    }

    fs::path folder;
};

TEST_F(LocaleTest, TheDemoUnderADecimalCommaLocaleLogsAndShowsWhatItDoesInTheCLocale) {
    const std::optional<std::string> locales = commaLocalePath();
    if (!locales)
        GTEST_SKIP() << "no " << kCommaLocale << " locale, and localedef cannot make one: "
                     << fileText(folder / "localedef.txt");
    ASSERT_EQ(playDemo("c", {{"LC_ALL", "C"}}), 0) << fileText(folder / "c.out");
    ASSERT_EQ(playDemo("comma", {{"LC_ALL", kCommaLocale}, {"LOCPATH", *locales}}), 0)
        << fileText(folder / "comma.out");

    const std::vector<std::string> expected = fileLines(folder / "c" / "events.jsonl");
    const std::vector<std::string> actual = fileLines(folder / "comma" / "events.jsonl");
    ASSERT_GT(expected.size(), 1000u);
    for (size_t i = 0; i < std::max(expected.size(), actual.size()); ++i) {
        ASSERT_EQ(i < actual.size() ? actual[i] : "(none)",
                  i < expected.size() ? expected[i] : "(none)")
            << "event log line " << i + 1;
    }
    EXPECT_EQ(fileText(folder / "c.out").find("not a number"), std::string::npos);

    // The particle bursts are in the shots: every picture is the same, byte for byte.
    size_t shots = 0;
    for (const fs::directory_entry& shot : fs::directory_iterator(folder / "c" / "shots")) {
        ++shots;
        const fs::path other = folder / "comma" / "shots" / shot.path().filename();
        EXPECT_TRUE(fileText(shot.path()) == fileText(other)) << shot.path().filename();
    }
    EXPECT_GT(shots, 20u);
}

}  // namespace
