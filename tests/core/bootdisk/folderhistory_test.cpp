// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/bootdisk/folderhistory.h"

#include <gtest/gtest.h>
#include <map>

namespace {

// An in-memory HistoryStore. Read gives an empty string for any name never written, and that empty
// value is what ends the list when it is loaded.
class MapStore : public HistoryStore {
public:
    std::map<std::string, std::string> values;
    std::string Read(const std::string& name) override {
        const auto found = values.find(name);
        return found == values.end() ? std::string() : found->second;
    }
    void Write(const std::string& name, const std::string& value) override { values[name] = value; }
};

// Loading stops at the first name whose value is empty. "Boot Files Path2" is absent, so the loop
// never reaches "Boot Files Path3" and "/stale" stays out.
TEST(FolderHistory, LoadsUpToTheFirstEmptyValue) {
    MapStore store;
    store.values = {{"Boot Files Path0", "/a"}, {"Boot Files Path1", "/b"}, {"Boot Files Path3", "/stale"}};
    FolderHistory history("Boot Files Path");
    history.Load(store);
    EXPECT_EQ(history.Entries(), (std::vector<std::string>{"/a", "/b"}));
}

// There are 600 consecutive names, P0 to P599. Only the first 500 are taken, so the last entry is
// "/f499".
TEST(FolderHistory, LoadsAtMost500) {
    MapStore store;
    for (int i = 0; i < 600; ++i) {
        store.values["P" + std::to_string(i)] = "/f" + std::to_string(i);
    }
    FolderHistory history("P");
    history.Load(store);
    ASSERT_EQ(history.Entries().size(), 500u);
    EXPECT_EQ(history.Entries().back(), "/f499");
}

TEST(FolderHistory, SaveAddsNewTextsAndEndsTheListWithAnEmptyValue) {
    MapStore store;
    store.values = {{"P0", "/a"}, {"P1", "/b"}, {"P2", "/c"}};
    FolderHistory history("P");
    history.Load(store);
    // Removing index 1 drops "/b" and leaves "/a", "/c". Index 7 is past the end.
    history.Remove(1);
    history.Remove(7); // out of range: nothing
    // Save stores the entries under P0, P1 and so on, in order. It puts an empty value under the
    // next name, P3 here, and that value is what stops the reload below at three entries.
    history.Save(store, "/d");
    history.Save(store, "/a"); // already there
    history.Save(store, "");   // nothing to add
    EXPECT_EQ(history.Entries(), (std::vector<std::string>{"/a", "/c", "/d"}));
    EXPECT_EQ(store.values["P0"], "/a");
    EXPECT_EQ(store.values["P1"], "/c");
    EXPECT_EQ(store.values["P2"], "/d");
    EXPECT_EQ(store.values["P3"], "");
    FolderHistory reloaded("P");
    reloaded.Load(store);
    EXPECT_EQ(reloaded.Entries(), history.Entries());
}

} // namespace
