// SPDX-License-Identifier: GPL-3.0-or-later
#include "dravelon/settings/myregistry.h"

#include <QSettings>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace {

constexpr const char* kOrganisation = "Kelvane Software";
constexpr const char* kApplication = "Dravelon";

// std::string texts are taken as UTF-8, with their explicit length.
QString ToQt(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// A fresh QSettings for each open, per user, in INI format; the organisation and application names
// choose the file.
std::unique_ptr<QSettings> OpenStore() {
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, kOrganisation,
                                       kApplication);
}

// Any status other than the three listed maps to kInvalidData.
long StoreStatus(const QSettings& settings) {
    switch (settings.status()) {
    case QSettings::NoError:
        return CMyRegistry::kSuccess;
    case QSettings::AccessError:
        return CMyRegistry::kAccessDenied;
    case QSettings::FormatError:
        return CMyRegistry::kInvalidData;
    }
    return CMyRegistry::kInvalidData;
}

// Existence is judged by content, since the INI store keeps no empty groups. beginGroup is
// relative to any group already begun, so with a key open the path lies below that key.
bool GroupExists(QSettings& settings, const QString& path) {
    settings.beginGroup(path);
    const bool exists = !settings.childKeys().isEmpty() || !settings.childGroups().isEmpty();
    settings.endGroup();
    return exists;
}

} // namespace

CMyRegistry::CMyRegistry() = default;

CMyRegistry::~CMyRegistry() {
    CloseKey();
}

// "\Software\<org>\<app>\Settings//Application\" splits at both slash kinds, drops the empty
// levels, then loses the program's own prefix, giving "Settings/Application"; the program key
// alone gives "", the store's root.
std::string CMyRegistry::NormalizeKey(std::string_view key) {
    std::string path;
    std::string level;
    auto flush = [&] {
        if (!level.empty()) {
            if (!path.empty()) {
                path += '/';
            }
            path += level;
            level.clear();
        }
    };
    for (char c : key) {
        if (c == '/' || c == '\\') {
            flush();
        } else {
            level += c;
        }
    }
    flush();
    const std::string own = std::string("Software/") + kOrganisation + "/" + kApplication;
    if (path == own) {
        return {};
    }
    // The trailing "/" keeps a sibling such as ".../DravelonX" from being cut.
    if (path.starts_with(own + "/")) {
        return path.substr(own.size() + 1);
    }
    return path;
}

// The previous key is closed first, which writes its changes. A missing key that is not to be
// created returns kNotFound and leaves the object closed; the root path always opens.
long CMyRegistry::Open(const std::string& key, bool create) {
    CloseKey();
    std::string path = NormalizeKey(key);
    std::unique_ptr<QSettings> settings = OpenStore();
    if (!create && !path.empty() && !GroupExists(*settings, ToQt(path))) {
        return Done(kNotFound);
    }
    // The INI store has no empty keys: a created key comes into being with
    // its first value.
    m_settings = std::move(settings);
    m_key = std::move(path);
    if (!m_key.empty()) {
        m_settings->beginGroup(ToQt(m_key));
    }
    return Done(StoreStatus(*m_settings));
}

long CMyRegistry::CloseKey() {
    if (!m_settings) {
        return Done(kNotOpen);
    }
    long status = kSuccess;
    // The file is written only when a value was set or removed; closing after reads touches
    // nothing.
    if (m_changed) {
        m_settings->sync();
        status = StoreStatus(*m_settings);
    }
    m_settings.reset();
    m_key.clear();
    m_changed = false;
    return Done(status);
}

long CMyRegistry::ReadDword(const std::string& name, std::uint32_t& value, std::uint32_t defaultValue) {
    // Set before any check, so every failure path leaves the default.
    value = defaultValue;
    if (!m_settings) {
        return Done(kNotOpen);
    }
    const QVariant stored = m_settings->value(ToQt(name));
    if (!stored.isValid()) {
        return Done(kNotFound);
    }
    bool ok = false;
    // Values are read as trimmed text and parsed as 64-bit unsigned, so "4294967296" is refused as
    // kInvalidData and keeps the default.
    const qulonglong number = stored.toString().trimmed().toULongLong(&ok);
    if (!ok || number > 0xFFFFFFFFull) {
        return Done(kInvalidData);
    }
    value = static_cast<std::uint32_t>(number);
    return Done(kSuccess);
}

long CMyRegistry::WriteDword(const std::string& name, std::uint32_t value) {
    if (!m_settings) {
        return Done(kNotOpen);
    }
    if (!Writable()) {
        return Done(kAccessDenied);
    }
    m_settings->setValue(ToQt(name), static_cast<quint32>(value));
    m_changed = true;
    return Done(kSuccess);
}

long CMyRegistry::ReadString(const std::string& name, std::string& value, const std::string& defaultValue) {
    value = defaultValue;
    if (!m_settings) {
        return Done(kNotOpen);
    }
    const QVariant stored = m_settings->value(ToQt(name));
    if (!stored.isValid()) {
        return Done(kNotFound);
    }
    // A hand-edited INI line with unquoted commas reads back as a list.
    const QString text = stored.typeId() == QMetaType::QStringList
                             ? stored.toStringList().join(QStringLiteral(", "))
                             : stored.toString();
    value = text.toStdString();
    return Done(kSuccess);
}

long CMyRegistry::WriteString(const std::string& name, const std::string& value) {
    if (!m_settings) {
        return Done(kNotOpen);
    }
    if (!Writable()) {
        return Done(kAccessDenied);
    }
    m_settings->setValue(ToQt(name), ToQt(value));
    m_changed = true;
    return Done(kSuccess);
}

long CMyRegistry::DeleteValue(const std::string& name) {
    if (!m_settings) {
        return Done(kNotOpen);
    }
    if (!Writable()) {
        return Done(kAccessDenied);
    }
    const QString key = ToQt(name);
    // An empty name is kNotFound; otherwise the name must exist as a value or as a group.
    if (name.empty() || (!m_settings->contains(key) && !GroupExists(*m_settings, key))) {
        return Done(kNotFound);
    }
    // Removes the value and the sub-key of that name in one step.
    m_settings->remove(key);
    m_changed = true;
    return Done(kSuccess);
}

// The access check comes before the existence check. With a key open, the path is below that key
// and written at CloseKey. Without one, a store of its own is opened, and the removal is written
// and its status returned at once.
long CMyRegistry::DeleteKeyTree(const std::string& subKey) {
    const std::string path = NormalizeKey(subKey);
    if (path.empty()) {
        return Done(kBadKey);
    }
    if (!Writable()) {
        return Done(kAccessDenied);
    }
    std::unique_ptr<QSettings> own;
    QSettings* settings = m_settings.get();
    if (!settings) {
        own = OpenStore();
        settings = own.get();
    }
    if (!GroupExists(*settings, ToQt(path))) {
        return Done(kNotFound);
    }
    settings->remove(ToQt(path));
    if (own) {
        own->sync();
        return Done(StoreStatus(*own));
    }
    m_changed = true;
    return Done(kSuccess);
}
