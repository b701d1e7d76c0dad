// SPDX-License-Identifier: GPL-3.0-or-later
#include "privateconfig.h"

#include <QSettings>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

// The folder goes under TMPDIR when that is set and non-empty, else under /tmp; mkdtemp replaces
// the six X characters in place and creates the folder, so the returned string is the real path.
std::string MakePrivateHome() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/dravelon-config-XXXXXX";
    if (!mkdtemp(pattern.data())) {
        throw std::runtime_error("mkdtemp failed");
    }
    ::setenv("XDG_CONFIG_HOME", pattern.c_str(), 1);
    return pattern;
}

class RemovePrivateHome : public ::testing::Environment {
public:
    void TearDown() override {
        std::error_code ignored;
        // Errors are collected into the error code and dropped, so a folder that is already gone
        // or half-removed never fails the run at its end.
        std::filesystem::remove_all(PrivateConfigHome(), ignored);
    }
};

// Runs while the program starts, before main and before Qt has looked up the
// configuration folder.
const bool kPrepared = [] {
    PrivateConfigHome();
    ::testing::AddGlobalTestEnvironment(new RemovePrivateHome);
    return true;
}();

} // namespace

const std::string& PrivateConfigHome() {
    // The function-local static builds the folder on the first call only; kPrepared makes that
    // call at start-up, so XDG_CONFIG_HOME is set before any test reads it.
    static const std::string home = MakePrivateHome();
    return home;
}

std::string StoreFile() {
    return PrivateConfigHome() + "/Kelvane Software/Dravelon.ini";
}

void ClearStore() {
    QSettings store(QSettings::IniFormat, QSettings::UserScope, "Kelvane Software", "Dravelon");
    store.clear();
    store.sync();
}
