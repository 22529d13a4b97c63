#include "eng/settings_store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>

#include "eng/event_sink.h"
#include "eng/file_utils.h"
#include "engine/temp_folder.h"

namespace {

using eng::EventRecorder;
using eng::FieldValue;
using eng::FileUtils;
using eng::SettingsStore;
using testing_support::TempFolder;

class SettingsStoreTest : public ::testing::Test {
  protected:
    void SetUp() override {
        FileUtils::instance().setWritablePath(folder.path());
        store.reloadFromDisk();
    }
    void TearDown() override {
        store.flush();  // the test's writes land in its own folder, before the folder goes
        FileUtils::reset();
    }

    // What a new run of the program sees.
    void restart() { store.reloadFromDisk(); }
    bool logged(const EventRecorder& events, const std::string& part) const {
        for (const eng::Event& e : events.named("log")) {
            if (e.text("text").find(part) != std::string::npos)
                return true;
        }
        return false;
    }

    TempFolder folder;
    SettingsStore& store = SettingsStore::instance();
};

TEST_F(SettingsStoreTest, TypedValuesSurviveARestart) {
    store.setBool("soundState", true);
    store.setBool("scaleY", false);
    store.setInt("totalCoins", 20);
    store.setInt("low", INT32_MIN);
    store.setString("rulesMetaResponce", "NULL");
    // The length is given because the text has a null byte inside; taken as a plain C string it
    // would end after 27 bytes.
    store.setString("text", std::string("line\nwith \"quotes\", \xc3\xa9 and \0 inside", 33));
    restart();
    EXPECT_TRUE(store.getBool("soundState"));
    EXPECT_FALSE(store.getBool("scaleY", true));
    EXPECT_EQ(store.getInt("totalCoins"), 20);
    EXPECT_EQ(store.getInt("low"), INT32_MIN);
    EXPECT_EQ(store.getString("rulesMetaResponce"), "NULL");
    EXPECT_EQ(store.getString("text"),
              std::string("line\nwith \"quotes\", \xc3\xa9 and \0 inside", 33));
    EXPECT_EQ(store.filePath(), folder / "settings.json");
}

TEST_F(SettingsStoreTest, AbsentKeysAndKeysOfAnotherTypeReadAsTheDefault) {
    store.setInt("number", 7);
    EXPECT_FALSE(store.has("absent"));
    EXPECT_TRUE(store.has("number"));
    EXPECT_FALSE(store.getBool("absent"));
    EXPECT_TRUE(store.getBool("absent", true));
    EXPECT_EQ(store.getInt("absent"), 0);
    EXPECT_EQ(store.getInt("absent", 5), 5);
    EXPECT_EQ(store.getString("absent"), "");
    EXPECT_EQ(store.getString("absent", "NULL"), "NULL");
    EXPECT_TRUE(store.getBool("number", true));
    // The stored 7 is not turned into text: a string read of an int gives the default.
    EXPECT_EQ(store.getString("number", "x"), "x");
}

TEST_F(SettingsStoreTest, EveryWriteIsASetEventWithItsTypedValue) {
    EventRecorder events;
    store.setBool("touchState", true);
    store.setBool("touchState", true);  // unchanged, still reported
    store.setInt("useCase", 2);
    store.setString("exitImagePath", "NULL");
    std::vector<eng::Event> sets = events.named("set");
    ASSERT_EQ(sets.size(), 4u);
    EXPECT_EQ(sets[0].text("key"), "touchState");
    EXPECT_EQ(*sets[1].field("value"), FieldValue(true));
    EXPECT_EQ(*sets[2].field("value"), FieldValue(int64_t{2}));
    EXPECT_EQ(sets[3].text("key"), "exitImagePath");
    EXPECT_EQ(sets[3].text("value"), "NULL");
}

TEST_F(SettingsStoreTest, LeftoverTemporaryFileOfATornWriteKeepsThePreviousValue) {
    store.setInt("load", 5);
    store.flush();  // the files are looked at once the writes are on disk
    folder.write("settings.json.tmp", "{\"load\": 9");
    restart();
    EXPECT_EQ(store.getInt("load"), 5);
    EXPECT_FALSE(folder.exists("settings.json.tmp"));
}

TEST_F(SettingsStoreTest, TruncatedMainFileFallsBackToTheValueBeforeTheLastWrite) {
    store.setInt("show", 1);
    store.setInt("show", 3);
    store.flush();  // the files are looked at once the writes are on disk
    std::string whole = folder.read("settings.json");
    folder.write("settings.json", whole.substr(0, whole.size() / 2));
    EventRecorder events;
    restart();
    EXPECT_EQ(store.getInt("show"), 1);
    EXPECT_TRUE(folder.exists("settings.json.corrupt-1"));
    EXPECT_TRUE(logged(events, "moved aside"));
    restart();  // the fallback was written back as the main file
    EXPECT_EQ(store.getInt("show"), 1);
}

TEST_F(SettingsStoreTest, CorruptStoreIsMovedAsideAndTheGameStartsEmpty) {
    const std::string garbage = "\x01not json at all";
    // The first corrupt file stays where it was moved, so the second gets the next number.
    for (const char* aside : {"settings.json.corrupt-1", "settings.json.corrupt-2"}) {
        folder.write("settings.json", garbage);
        EventRecorder events;
        restart();
        // The second time round the store held "soundState" before it was spoilt.
        EXPECT_FALSE(store.has("soundState"));
        EXPECT_EQ(folder.read(aside), garbage);
        EXPECT_TRUE(logged(events, aside));
        store.setBool("soundState", true);
        restart();
        EXPECT_TRUE(store.getBool("soundState"));
        // Without a backup the next round has nothing to fall back on and must start empty.
        std::filesystem::remove(folder / "settings.json.bak");
    }
}

TEST_F(SettingsStoreTest, StoreThatIsNotAnObjectCountsAsCorrupt) {
    // This is valid JSON, but an array has no named keys, so it is moved aside like garbage.
    folder.write("settings.json", "[1, 2]");
    restart();
    EXPECT_FALSE(store.has("1"));
    EXPECT_TRUE(folder.exists("settings.json.corrupt-1"));
}

TEST_F(SettingsStoreTest, UnchangedWriteDoesNotRewriteTheFile) {
    store.setInt("a", 1);
    store.setInt("b", 2);
    store.flush();  // the files are looked at once the writes are on disk
    std::string backup = folder.read("settings.json.bak");
    store.setInt("b", 2);
    store.flush();
    EXPECT_EQ(folder.read("settings.json.bak"), backup);
    store.setInt("b", 3);
    store.flush();
    EXPECT_NE(folder.read("settings.json.bak"), backup);
}

TEST_F(SettingsStoreTest, StoreFollowsTheWritableFolder) {
    store.setString("where", "first");
    TempFolder second;
    FileUtils::instance().setWritablePath(second.path());
    // No reload is called: the store follows the new folder by itself, and later finds "first"
    // again in the old one.
    EXPECT_FALSE(store.has("where"));
    store.setString("where", "second");
    FileUtils::instance().setWritablePath(folder.path());
    EXPECT_EQ(store.getString("where"), "first");
}

TEST_F(SettingsStoreTest, WriteThatCannotReachTheDiskKeepsTheValueAndRetries) {
    // A regular file stands where a folder is needed, so blocker/data cannot be created and the
    // write fails.
    folder.write("blocker", "a file where the folder should be");
    FileUtils::instance().setWritablePath(folder / "blocker/data");
    EventRecorder events;
    store.setInt("adData", 50);
    EXPECT_EQ(store.getInt("adData"), 50);
    EXPECT_FALSE(store.isSavedToDisk());
    EXPECT_TRUE(logged(events, "cannot write"));
    std::filesystem::remove(folder / "blocker");
    std::filesystem::create_directories(folder / "blocker/data");
    store.setInt("adData", 50);  // the same value, but the disk has not got it yet
    EXPECT_TRUE(store.isSavedToDisk());
    restart();
    EXPECT_EQ(store.getInt("adData"), 50);
}

TEST_F(SettingsStoreTest, FolderRemovedUnderTheGameIsMadeAgainOnTheNextWrite) {
    store.setInt("currentLevel", 0);
    store.flush();  // the files are looked at once the writes are on disk
    std::filesystem::remove_all(folder.path());
    store.setInt("currentLevel", 1);
    EXPECT_TRUE(store.isSavedToDisk());
    restart();
    EXPECT_EQ(store.getInt("currentLevel"), 1);
}

TEST_F(SettingsStoreTest, BytesThatAreNotUtf8CannotSpoilTheFile) {
    store.setString("rulesExitMetaResponce", "ok \xff\xfe end");
    restart();
    // Each invalid byte is replaced by U+FFFD, which is ef bf bd in UTF-8, so two bytes become six
    // and the file still parses.
    EXPECT_EQ(store.getString("rulesExitMetaResponce"), "ok \xef\xbf\xbd\xef\xbf\xbd end");
    EXPECT_FALSE(folder.exists("settings.json.corrupt-1"));
}

// Only regular files are opened, and never with a wait: a FIFO in the main file's place hung the
// launch. What cannot be read is moved aside under a name and with a line that say so.
TEST_F(SettingsStoreTest, FilesThatAreNoRegularFilesAreMovedAsideSayingWhy) {
    struct Case {
        const char* what;
        std::function<void(const std::string& path)> make;
        std::string reason;
    };
    const Case cases[] = {
        {"FIFO", [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); },
         "not a regular file but a FIFO"},
        {"folder", [](const std::string& path) { std::filesystem::create_directory(path); },
         "not a regular file but a folder"},
        {"dangling link",
         [](const std::string& path) { std::filesystem::create_symlink("gone.json", path); },
         "a symbolic link to a file that does not exist"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        store.setInt("show", 4);
        store.setInt("show", 5);
        store.flush();
        const std::string main = folder / "settings.json";
        std::filesystem::remove(main);
        c.make(main);
        EventRecorder events;
        restart();
        EXPECT_EQ(store.getInt("show"), 4) << "the backup";
        EXPECT_TRUE(logged(events, main + " cannot be read: " + c.reason + "; moved aside to " +
                                       main + ".unreadable-1"));
        EXPECT_FALSE(logged(events, "corrupt"));
        std::filesystem::remove_all(main + ".unreadable-1");
    }
}

// With the main file unusable, a whole temporary file is the newest write there was (stopped
// just before the rename that would have put it in place), so it wins over the backup.
TEST_F(SettingsStoreTest, AWholeTemporaryFileWinsOverTheBackupWhenTheMainFileIsUnusable) {
    store.setInt("load", 1);
    store.setInt("load", 2);
    store.flush();  // the files are looked at once the writes are on disk
    folder.write("settings.json.tmp", "{\"load\": 3}\n");
    folder.write("settings.json", "{\"lo");
    EventRecorder events;
    restart();
    EXPECT_EQ(store.getInt("load"), 3);
    EXPECT_TRUE(logged(events, "recovered the store from the finished write"));
    EXPECT_FALSE(folder.exists("settings.json.tmp"));
    restart();
    EXPECT_EQ(store.getInt("load"), 3);
    // Torn, it is dropped and the backup holds what the write before left.
    store.setInt("load", 4);
    store.flush();
    folder.write("settings.json.tmp", "{\"load\": 5");
    std::filesystem::remove(folder / "settings.json");
    restart();
    EXPECT_EQ(store.getInt("load"), 3);
    EXPECT_FALSE(folder.exists("settings.json.tmp"));
}

// Temporary files carry the writing process's id. Of those a process that is gone left, the one
// written last wins over a missing main file and the rest are dropped; a running process's file
// is its write in progress and is left alone.
TEST_F(SettingsStoreTest, LeftoversOfProcessesGoneAreRecoveredOrDroppedAndLiveOnesKept) {
    pid_t gone = fork();
    if (gone == 0)
        _exit(0);
    ASSERT_GT(gone, 0);
    ASSERT_EQ(waitpid(gone, nullptr, 0), gone);
    const std::string ofGone = "settings.json.tmp-" + std::to_string(gone);
    const std::string ofLive = "settings.json.tmp-" + std::to_string(getppid());
    folder.write("settings.json.tmp", "{\"load\": 6}\n");
    folder.write(ofGone, "{\"load\": 7}\n");
    folder.write(ofLive, "{\"load\": 8}\n");
    const auto now = std::filesystem::file_time_type::clock::now();
    std::filesystem::last_write_time(folder / "settings.json.tmp", now - std::chrono::seconds(9));
    std::filesystem::last_write_time(folder / ofGone, now - std::chrono::seconds(5));
    std::filesystem::remove(folder / "settings.json");
    restart();
    EXPECT_EQ(store.getInt("load"), 7) << "the newest whole write of a process gone";
    EXPECT_FALSE(folder.exists("settings.json.tmp"));
    EXPECT_FALSE(folder.exists(ofGone));
    EXPECT_TRUE(folder.exists(ofLive)) << "another process's write in progress";

    store.setInt("load", 9);
    store.flush();
    folder.write(ofGone, "{\"load\": 10}\n");
    restart();
    EXPECT_EQ(store.getInt("load"), 9) << "a readable main file wins";
    EXPECT_FALSE(folder.exists(ofGone));
    EXPECT_TRUE(folder.exists(ofLive));
}

}  // namespace
