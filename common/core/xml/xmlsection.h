// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

// Largest XML section or settings file the program reads. Every section it
// writes is a few kilobytes; the cap keeps a damaged trailer from asking for
// gigabytes.
inline constexpr std::uint64_t kMaxSectionSize = 4u << 20;

// Writes one XML section with the exact bytes image files and settings files
// use: the declaration line, CR LF after every line, no indentation, elements
// with empty text as empty-element tags, and "&", "<", ">" escaped in text.
class XmlSectionWriter {
public:
    XmlSectionWriter(std::string_view root, std::string_view version);

    void Text(std::string_view name, std::string_view text);
    void Number(std::string_view name, std::uint64_t value);
    void BeginGroup(std::string_view name);
    void EndGroup(std::string_view name);
    // The whole document; a root without children is one empty-element tag.
    std::string Finish();

private:
    std::string m_root;
    std::string m_rootStart;
    std::string m_body;
};

std::string EscapeXmlText(std::string_view text);
std::string EscapeXmlAttribute(std::string_view text);

// Reads one XML section. Children are looked up by name in the order the caller
// asks for them, each search starting after the element found last; an absent
// element reads as empty text (0 for numbers) and leaves the search position.
class XmlSectionReader {
public:
    XmlSectionReader();
    ~XmlSectionReader();
    XmlSectionReader(const XmlSectionReader&) = delete;
    XmlSectionReader& operator=(const XmlSectionReader&) = delete;

    // Parses the text and finds the root element `root`. False when the text is
    // not XML or its root is another element.
    bool Parse(std::string_view text, std::string_view root);
    // The root's version attribute as a number (0 when absent or not a number).
    std::uint32_t Version() const;

    // Text of the next child `name`, or nothing when there is none.
    std::optional<std::string> Find(std::string_view name);
    std::string Text(std::string_view name) { return Find(name).value_or(std::string()); }
    // The child's text as an unsigned decimal number; 0 when absent or empty.
    // False when the text is not a number or does not fit 64 bits.
    bool Number(std::string_view name, std::uint64_t& value);

    // Steps into the next child `name` (a grouping element); its children are
    // then searched until LeaveGroup. False when there is no such child.
    bool EnterGroup(std::string_view name);
    void LeaveGroup();
    // The next search among the current element's children starts again at its
    // first child (for documents whose groups may come in any order).
    void Rewind();

private:
    struct State;
    std::unique_ptr<State> m_state;
};

// Parses a decimal text the way the sections hold numbers: optional blanks
// around the digits, nothing else. Empty text is 0.
bool ParseDecimal(std::string_view text, std::uint64_t& value);
