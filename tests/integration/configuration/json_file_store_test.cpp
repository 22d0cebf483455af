/*
 * Checks a JSON-backed key-value store against real files, by driving it through its shared
 * handles and then reading the disk directly. The fixture gives each test a fresh temporary
 * folder, and small helpers read, write and list files without going through the store. Tests hand
 * the store to AppSettings where typed values and defaults matter, and use raw keys elsewhere.
 * Handle lifetime steers most of them: while one handle to a path lives, further requests return
 * the same store, so a test must drop every handle before it can see the file read again.
 */
#include "platform/configuration/json_file_store.hpp"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>

#include <gtest/gtest.h>

#include "core/configuration/app_config.hpp"
#include "core/configuration/app_settings.hpp"

namespace quendra {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps the bytes exact, so damaged texts can be compared as they were written. A file
// that cannot be opened gives an empty string, the same result as an empty file.
std::string readFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(const fs::path& file, const std::string& text) {
    // The temporary stream is flushed and closed at the end of this statement, so a store opened
    // next sees the whole text. The parent folder must already exist, because a stream does not
    // create it.
    std::ofstream(file, std::ios::binary) << text;
}

// Lists one level only. The set gives a fixed order, since directory iteration promises none.
std::set<std::string> namesIn(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

class JsonFileStoreTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp overwrites the six X characters in place, so the pattern must be a writable
        // string, and it holds the real folder name afterwards.
        std::string pattern = (fs::temp_directory_path() / "quendra-store-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root = pattern;
        // Only root exists on disk after setup. The two levels below it are left out so that tests
        // can see whether the store or the test creates them.
        folder = root / "config" / "app";
        file = folder / "settings.json";
    }
    void TearDown() override { fs::remove_all(root); }

    // A damaged file under the store's name, for the store to find when it opens.
    void placeFile(const std::string& text) {
        fs::create_directories(folder);
        writeFile(file, text);
    }

    fs::path root;
    fs::path folder;
    fs::path file;
};

TEST_F(JsonFileStoreTest, ValuesOutliveTheStoreThroughTheFile) {
    {
        auto store = JsonFileStore::shared(file);
        store->setValue("qd.settings.lastKnownUserName", "Ada");
        store->setValue("qd.settings.showToolbar", false);
        store->setValue("qd.settings.openLinksInTabs", true);
        store->removeValue("qd.settings.openLinksInTabs");
    }
    // Comparing the whole object also proves that the removed key is gone from the file, not kept
    // as null.
    EXPECT_EQ(nlohmann::json::parse(readFile(file)),
              (nlohmann::json{{"qd.settings.lastKnownUserName", "Ada"},
                              {"qd.settings.showToolbar", false}}));

    // Every holder let go, so this store reads the file afresh.
    auto reopened = JsonFileStore::shared(file);
    EXPECT_EQ(reopened->value("qd.settings.lastKnownUserName"), nlohmann::json("Ada"));
    EXPECT_EQ(reopened->value("qd.settings.showToolbar"), nlohmann::json(false));
    EXPECT_FALSE(reopened->value("qd.settings.openLinksInTabs"));
}

TEST_F(JsonFileStoreTest, EveryHolderOfTheFileSharesOneStore) {
    auto first = JsonFileStore::shared(file);
    // The extra folder makes the "sub/.." spelling a path that really resolves on disk.
    fs::create_directories(folder / "sub");
    for (const fs::path& spelling :
         {file, folder / "." / "settings.json", folder / "sub" / ".." / "settings.json"}) {
        auto other = JsonFileStore::shared(spelling);
        EXPECT_EQ(other.get(), first.get()) << spelling;
    }
    auto second = JsonFileStore::shared(file);
    first->setValue("qd.settings.touchIDLockEnabled", false);
    EXPECT_EQ(second->value("qd.settings.touchIDLockEnabled"), nlohmann::json(false));
    // The first store is still held here, so its address cannot be reused and different addresses
    // mean different stores.
    EXPECT_NE(JsonFileStore::shared(folder / "other.json").get(), first.get());
}

TEST_F(JsonFileStoreTest, AFileOnDiskIsReadWhenTheStoreOpens) {
    placeFile(R"({"qd.settings.autoLockPolicy": "manualOnly", "unrelated": [1, 2]})");
    auto store = JsonFileStore::shared(file);
    EXPECT_EQ(AppSettings(*store).autoLockPolicy(), AutoLockPolicy::manualOnly);
}

TEST_F(JsonFileStoreTest, DamagedFilesAreKeptAsideAndReadAsDefaults) {
    // The cases are no text, a literal cut short, two valid JSON documents that are not objects,
    // raw bytes, and an object nested 100000 levels deep. The explicit length 5 is needed because
    // the byte string starts with a NUL, which would otherwise end it at once.
    const std::string damaged[] = {
        "",
        "{\"qd.settings.showToolbar\": fal",
        "[{\"qd.settings.showToolbar\": false}]",
        "\"qd.settings.showToolbar\"",
        std::string("\x00\xff\xfe{}", 5),
        "{\"qd.settings.showToolbar\": false, \"deep\": " + std::string(100000, '[') +
            std::string(100000, ']') + "}",
    };
    for (const std::string& text : damaged) {
        SCOPED_TRACE(text.substr(0, 40));
        // Clearing the folder restarts the numbering, so each case expects the suffix damaged-1.
        // The previous pass has already released its store, so the next request opens the new
        // text.
        fs::remove_all(folder);
        placeFile(text);
        auto store = JsonFileStore::shared(file);
        AppSettings settings(*store);
        // The default is true while several of the texts say false, so this fails if any part of a
        // damaged file is taken over.
        EXPECT_TRUE(settings.showToolbar());
        EXPECT_FALSE(fs::exists(file));
        EXPECT_EQ(readFile(folder / "settings.json.damaged-1"), text);

        settings.setShowToolbar(false);
        EXPECT_EQ(nlohmann::json::parse(readFile(file)),
                  (nlohmann::json{{"qd.settings.showToolbar", false}}));
    }
}

TEST_F(JsonFileStoreTest, ALaterDamageNeverReplacesAnEarlierCopy) {
    placeFile("first damage");
    // The returned handle is dropped at the end of the statement. Were it kept, the later calls
    // would return this same store and never look at the new damage.
    JsonFileStore::shared(file);
    writeFile(file, "second damage");
    JsonFileStore::shared(file);
    // Occupies the next free number with a file the store did not make. Copies 1 and 2 exist by
    // now, so the third damage has to skip 3 and land on 4.
    writeFile(folder / "settings.json.damaged-3", "someone else's file");
    writeFile(file, "third damage");
    JsonFileStore::shared(file);

    EXPECT_EQ(readFile(folder / "settings.json.damaged-1"), "first damage");
    EXPECT_EQ(readFile(folder / "settings.json.damaged-2"), "second damage");
    EXPECT_EQ(readFile(folder / "settings.json.damaged-3"), "someone else's file");
    EXPECT_EQ(readFile(folder / "settings.json.damaged-4"), "third damage");
}

TEST_F(JsonFileStoreTest, AnUnreadableFileIsKeptAside) {
    // A folder under the file's name cannot be read as a file, even by root.
    fs::create_directories(file / "inside");
    auto store = JsonFileStore::shared(file);
    EXPECT_FALSE(store->value("qd.settings.showToolbar"));
    // The folder is moved whole, with its contents, just as a damaged file would be.
    EXPECT_TRUE(fs::is_directory(folder / "settings.json.damaged-1" / "inside"));
    store->setValue("qd.settings.showToolbar", false);
    EXPECT_TRUE(fs::is_regular_file(file));
}

TEST_F(JsonFileStoreTest, EachWriteReplacesTheWholeFileAndLeavesNoTemporaryFile) {
    auto store = JsonFileStore::shared(file);
    store->setValue("qd.settings.lastKnownUserEmail", "ada@example.com");
    const std::string before = readFile(file);
    // A link to the old file keeps the old text only if the new one was written beside
    // it and renamed over, never into the old file.
    fs::create_hard_link(file, root / "observer.json");

    // Repeated writes would pile up leftovers if any write failed to tidy up. The last pass has i
    // = 19, hence "Ada 19" below.
    for (int i = 0; i < 20; ++i)
        store->setValue("qd.settings.lastKnownUserName", "Ada " + std::to_string(i));

    EXPECT_EQ(readFile(root / "observer.json"), before);
    EXPECT_EQ(nlohmann::json::parse(readFile(file))["qd.settings.lastKnownUserName"], "Ada 19");
    EXPECT_EQ(namesIn(folder), std::set<std::string>{"settings.json"});
    // It holds the last signed-in e-mail: for the user's eyes only.
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(JsonFileStoreTest, AMissingFolderIsCreatedOnTheFirstWrite) {
    const fs::path deep = root / "a" / "b" / "c" / "settings.json";
    auto store = JsonFileStore::shared(deep);
    // Opening a store must not touch the disk; three missing levels appear only with the first
    // write.
    EXPECT_FALSE(fs::exists(deep.parent_path()));
    store->setValue("qd.settings.showToolbar", true);
    EXPECT_EQ(nlohmann::json::parse(readFile(deep)),
              (nlohmann::json{{"qd.settings.showToolbar", true}}));
}

TEST_F(JsonFileStoreTest, AFolderThatCannotBeMadeKeepsValuesInMemory) {
    // A plain file where the folder should be: no write can succeed, even as root.
    fs::create_directories(root / "config");
    writeFile(root / "config" / "app", "in the way");
    auto store = JsonFileStore::shared(file);
    AppSettings settings(*store);

    EXPECT_NO_THROW(settings.setShowToolbar(false));
    EXPECT_NO_THROW(settings.setLastKnownUserEmail("ada@example.com"));

    // The first handle is still alive, so this one reaches the same store and reads values that
    // exist only in memory.
    auto otherStore = JsonFileStore::shared(file);
    AppSettings other(*otherStore);
    EXPECT_FALSE(other.showToolbar());
    EXPECT_EQ(other.lastKnownUserEmail(), "ada@example.com");
    EXPECT_EQ(readFile(root / "config" / "app"), "in the way");
}

TEST_F(JsonFileStoreTest, AFailedReplaceKeepsValuesAndLeavesNoTemporaryFile) {
    auto store = JsonFileStore::shared(file);
    store->setValue("qd.settings.showToolbar", true);
    // A non-empty folder under the file's name cannot be renamed over.
    fs::remove(file);
    fs::create_directories(file / "inside");

    EXPECT_NO_THROW(store->setValue("qd.settings.showToolbar", false));
    EXPECT_EQ(store->value("qd.settings.showToolbar"), nlohmann::json(false));
    // The one name left is the blocking folder itself, so the failed write removed its temporary
    // file.
    EXPECT_EQ(namesIn(folder), std::set<std::string>{"settings.json"});

    // Once the way is clear, the next write saves everything held in memory.
    fs::remove_all(file);
    // Sets a different key on purpose: the false for showToolbar can reach the file only if the
    // failed write left it in memory.
    store->setValue("qd.settings.openLinksInTabs", false);
    EXPECT_EQ(nlohmann::json::parse(readFile(file)),
              (nlohmann::json{{"qd.settings.showToolbar", false},
                              {"qd.settings.openLinksInTabs", false}}));
}

TEST_F(JsonFileStoreTest, InvalidTextInAValueStillWritesAReadableFile) {
    auto store = JsonFileStore::shared(file);
    // The bytes ff and fe never occur in valid UTF-8, and the JSON library by default throws when
    // asked to serialize such text.
    EXPECT_NO_THROW(store->setValue("qd.settings.lastKnownUserName", std::string("Ad\xff\xfe")));
    store->setValue("qd.settings.showToolbar", false);
    // With exceptions off, a parse failure yields a discarded value, which is not an object and
    // stops the test at the assertion. The name is checked only for being a string, leaving open
    // how the bad bytes are replaced.
    const auto written = nlohmann::json::parse(readFile(file), nullptr, false);
    ASSERT_TRUE(written.is_object());
    EXPECT_EQ(written["qd.settings.showToolbar"], false);
    EXPECT_TRUE(written["qd.settings.lastKnownUserName"].is_string());
}

TEST_F(JsonFileStoreTest, SettingsPersistThroughTheStore) {
    {
        auto store = JsonFileStore::shared(file);
        AppSettings settings(*store);
        settings.setShowToolbar(false);
        settings.setHasDeclinedQuickSignInOffer(true);
        settings.setAutoLockPolicy(AutoLockPolicy::after30Minutes);
        settings.setLastKnownUserEmail("ada@example.com");
        settings.setLastKnownUserName("Ada");
        // An empty optional clears the name set just before, so the reopened store must report
        // none.
        settings.setLastKnownUserName(std::nullopt);
    }
    auto reopened = JsonFileStore::shared(file);
    AppSettings settings(*reopened);
    EXPECT_FALSE(settings.showToolbar());
    // Never set in this test, so it shows that an absent key still falls back to its default of
    // true.
    EXPECT_TRUE(settings.touchIDLockEnabled());
    EXPECT_TRUE(settings.hasDeclinedQuickSignInOffer());
    EXPECT_EQ(settings.autoLockPolicy(), AutoLockPolicy::after30Minutes);
    EXPECT_EQ(settings.lastKnownUserEmail(), "ada@example.com");
    EXPECT_FALSE(settings.lastKnownUserName());
    // The policy is stored by name rather than number, so reordering the enum does not change the
    // meaning of saved files.
    EXPECT_EQ(nlohmann::json::parse(readFile(file))["qd.settings.autoLockPolicy"],
              "after30Minutes");
}

TEST_F(JsonFileStoreTest, TheStandardStoreLivesInTheUsersConfigFolder) {
    // The only test that asks for the config folder: GLib reads XDG_CONFIG_HOME once.
    ASSERT_EQ(::setenv("XDG_CONFIG_HOME", (root / "xdg").c_str(), 1), 0);
    const fs::path expected =
        root / "xdg" / std::string(AppConfig::bundleIdentifier()) / "settings.json";
    EXPECT_EQ(JsonFileStore::standardPath(), expected);

    auto store = JsonFileStore::standard();
    // The standard store goes through the same sharing as an explicit path, so both requests meet
    // in one object while the handle above is held.
    EXPECT_EQ(store.get(), JsonFileStore::shared(expected).get());
    store->setValue("qd.settings.showToolbar", false);
    EXPECT_TRUE(fs::is_regular_file(expected));
}

}  // namespace
}  // namespace quendra
