// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/xml/xmlsection.h"

#include <charconv>
#include <pugixml.hpp>
#include <vector>

namespace {
constexpr std::string_view kCrLf = "\r\n";
}

namespace {

// XML 1.0 holds no control character but tab, line feed and carriage return,
// not even as a character reference: a document with one is refused by every
// reader.
bool XmlCanHold(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 0x20 || c == '\t' || c == '\n' || c == '\r';
}

// Escapes "&", "<", ">" and, for attribute values, also both quote characters;
// drops the characters XML cannot hold.
std::string Escape(std::string_view text, bool quotes) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (!XmlCanHold(c)) {
            continue;
        }
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '\'':
            out += quotes ? "&apos;" : "'";
            break;
        case '"':
            out += quotes ? "&quot;" : "\"";
            break;
        default:
            out.push_back(c);
            break;
        }
    }
    return out;
}

} // namespace

std::string EscapeXmlText(std::string_view text) {
    return Escape(text, false);
}

std::string EscapeXmlAttribute(std::string_view text) {
    return Escape(text, true);
}

XmlSectionWriter::XmlSectionWriter(std::string_view root, std::string_view version)
    : m_root(root),
      m_rootStart("<" + std::string(root) + " version=\"" + EscapeXmlAttribute(version) + "\"") {}

void XmlSectionWriter::Text(std::string_view name, std::string_view text) {
    m_body += '<';
    m_body += name;
    if (text.empty()) {
        m_body += "/>";
    } else {
        m_body += '>';
        m_body += EscapeXmlText(text);
        m_body += "</";
        m_body += name;
        m_body += '>';
    }
    m_body += kCrLf;
}

void XmlSectionWriter::Number(std::string_view name, std::uint64_t value) {
    Text(name, std::to_string(value));
}

void XmlSectionWriter::BeginGroup(std::string_view name) {
    m_body += '<';
    m_body += name;
    m_body += '>';
    m_body += kCrLf;
}

void XmlSectionWriter::EndGroup(std::string_view name) {
    m_body += "</";
    m_body += name;
    m_body += '>';
    m_body += kCrLf;
}

std::string XmlSectionWriter::Finish() {
    std::string doc = "<?xml version=\"1.0\"?>";
    doc += kCrLf;
    doc += m_rootStart;
    if (m_body.empty()) {
        doc += "/>";
        doc += kCrLf;
        return doc;
    }
    doc += '>';
    doc += kCrLf;
    doc += m_body;
    doc += "</" + m_root + ">";
    doc += kCrLf;
    return doc;
}

bool ParseDecimal(std::string_view text, std::uint64_t& value) {
    auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && isBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isBlank(text.back())) {
        text.remove_suffix(1);
    }
    if (text.empty()) {
        value = 0;
        return true;
    }
    std::uint64_t parsed = 0;
    auto result = std::from_chars(text.data(), text.data() + text.size(), parsed, 10);
    if (result.ec != std::errc() || result.ptr != text.data() + text.size()) {
        return false;
    }
    value = parsed;
    return true;
}

struct XmlSectionReader::State {
    pugi::xml_document doc;
    pugi::xml_node root;
    // The element whose children are searched, and the child found last there.
    struct Level {
        pugi::xml_node parent;
        pugi::xml_node last;
    };
    std::vector<Level> levels;

    pugi::xml_node Next(std::string_view name) {
        Level& level = levels.back();
        pugi::xml_node node = level.last ? level.last.next_sibling() : level.parent.first_child();
        for (; node; node = node.next_sibling()) {
            if (node.type() == pugi::node_element && name == node.name()) {
                level.last = node;
                return node;
            }
        }
        return {};
    }
};

XmlSectionReader::XmlSectionReader() : m_state(std::make_unique<State>()) {}
XmlSectionReader::~XmlSectionReader() = default;

bool XmlSectionReader::Parse(std::string_view text, std::string_view root) {
    m_state = std::make_unique<State>();
    // Line ends inside texts are kept as written (a description may hold CR LF),
    // and a text of blanks alone is a text, not layout.
    unsigned options = (pugi::parse_default & ~pugi::parse_eol) | pugi::parse_ws_pcdata_single;
    pugi::xml_parse_result result =
        m_state->doc.load_buffer(text.data(), text.size(), options, pugi::encoding_utf8);
    if (!result) {
        return false;
    }
    m_state->root = m_state->doc.document_element();
    if (!m_state->root || root != m_state->root.name()) {
        return false;
    }
    m_state->levels.push_back({m_state->root, {}});
    return true;
}

std::uint32_t XmlSectionReader::Version() const {
    if (!m_state->root) {
        return 0;
    }
    // The leading digits count, as a C integer conversion reads them: "5x" is
    // version 5 and refused as newer, not read as version 0.
    std::string_view text = m_state->root.attribute("version").value();
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    std::uint64_t version = 0;
    for (char c : text) {
        if (c < '0' || c > '9') {
            break;
        }
        version = version * 10 + static_cast<std::uint64_t>(c - '0');
        if (version > UINT32_MAX) {
            return UINT32_MAX;
        }
    }
    return static_cast<std::uint32_t>(version);
}

std::optional<std::string> XmlSectionReader::Find(std::string_view name) {
    if (m_state->levels.empty()) {
        return std::nullopt;
    }
    pugi::xml_node node = m_state->Next(name);
    if (!node) {
        return std::nullopt;
    }
    // What the writer cannot put into a document is not read out of one
    // either: a value read can always be written back as it was read.
    std::string value;
    for (const char* c = node.child_value(); *c != '\0'; ++c) {
        if (XmlCanHold(*c)) {
            value.push_back(*c);
        }
    }
    return value;
}

bool XmlSectionReader::Number(std::string_view name, std::uint64_t& value) {
    value = 0;
    std::optional<std::string> text = Find(name);
    return !text || ParseDecimal(*text, value);
}

bool XmlSectionReader::EnterGroup(std::string_view name) {
    if (m_state->levels.empty()) {
        return false;
    }
    pugi::xml_node node = m_state->Next(name);
    if (!node) {
        return false;
    }
    m_state->levels.push_back({node, {}});
    return true;
}

void XmlSectionReader::Rewind() {
    if (!m_state->levels.empty()) {
        m_state->levels.back().last = pugi::xml_node();
    }
}

void XmlSectionReader::LeaveGroup() {
    if (m_state->levels.size() > 1) {
        m_state->levels.pop_back();
    }
}
