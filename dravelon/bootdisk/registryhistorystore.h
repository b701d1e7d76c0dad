// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/bootdisk/folderhistory.h"
#include "dravelon/settings/myregistry.h"

#include <string>

// Where the boot disk wizard keeps its history of boot file folders, and the
// names of its values ("Boot Files Path0", ...).
inline constexpr const char* kBootFilesHistoryKey = "Settings\\Boot Disk Wizard\\Boot Files Path";
inline constexpr const char* kBootFilesHistoryPrefix = "Boot Files Path";

// A history's values in one key of the settings store, opened (and created)
// for as long as the object lives.
class RegistryHistoryStore final : public HistoryStore {
public:
    explicit RegistryHistoryStore(const std::string& key = kBootFilesHistoryKey);

    std::string Read(const std::string& name) override;
    void Write(const std::string& name, const std::string& value) override;

private:
    CMyRegistry m_registry;
};
