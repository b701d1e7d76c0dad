// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/xml/xmlsection.h"

#include <cstdint>
#include <string>
#include <string_view>

// The two ends of the settings vocabularies. One description of a document's
// groups and members drives both: Group/EndGroup bracket a group's members, and
// Value moves one member between the record and the document.

// Parses a number the way the settings were always read: blanks, an optional
// sign and the leading digits; text after them is ignored and a text without
// digits is 0. Values beyond 64 bits saturate.
std::int64_t ParseLeadingInteger(std::string_view text);

class SettingsXmlWriter {
public:
    explicit SettingsXmlWriter(XmlSectionWriter& writer) : m_writer(writer) {}

    bool Group(std::string_view name) {
        m_writer.BeginGroup(name);
        return true;
    }
    void EndGroup(std::string_view name) { m_writer.EndGroup(name); }
    // Flags and numbers as unsigned decimal: a negative value is written as its
    // 32-bit pattern and reads back the same.
    void Value(std::string_view name, const std::int32_t& value) {
        m_writer.Number(name, static_cast<std::uint32_t>(value));
    }
    void Value(std::string_view name, const std::uint64_t& value) { m_writer.Number(name, value); }
    void Value(std::string_view name, const std::string& value) { m_writer.Text(name, value); }

private:
    XmlSectionWriter& m_writer;
};

// Groups are looked up from the root's first child, so they may come in any
// order; members are looked up in order after the member found last, so a
// member out of order is not found. A missing element leaves its member alone.
class SettingsXmlReader {
public:
    explicit SettingsXmlReader(XmlSectionReader& reader) : m_reader(reader) {}

    bool Group(std::string_view name) {
        m_reader.Rewind();
        return m_reader.EnterGroup(name);
    }
    void EndGroup(std::string_view) { m_reader.LeaveGroup(); }
    void Value(std::string_view name, std::int32_t& value) {
        if (auto text = m_reader.Find(name)) {
            // Only the low 32 bits are kept, as the members are 32-bit.
            value = static_cast<std::int32_t>(static_cast<std::uint32_t>(ParseLeadingInteger(*text)));
        }
    }
    void Value(std::string_view name, std::uint64_t& value) {
        if (auto text = m_reader.Find(name)) {
            value = static_cast<std::uint64_t>(ParseLeadingInteger(*text));
        }
    }
    void Value(std::string_view name, std::string& value) {
        if (auto text = m_reader.Find(name)) {
            value = std::move(*text);
        }
    }

private:
    XmlSectionReader& m_reader;
};
