// SPDX-License-Identifier: GPL-3.0-or-later
#include "dravelon/bootdisk/registryhistorystore.h"

RegistryHistoryStore::RegistryHistoryStore(const std::string& key) {
    // The key is passed as the argument of "%s", so a '%' in it is not read as a format.
    m_registry.CreateKey("%s", key);
}

std::string RegistryHistoryStore::Read(const std::string& name) {
    std::string value;
    // A value that is missing reads as an empty string.
    m_registry.ReadString(name, value, std::string());
    return value;
}

void RegistryHistoryStore::Write(const std::string& name, const std::string& value) {
    m_registry.WriteString(name, value);
}
