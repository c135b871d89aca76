// Generated documents of the dialect: a small XML text writer, and the file
// listing reply that the benchmarks measure. The fuzzers build their
// fragments with the same writer.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

#include "platform/ole_string.h"

namespace kestrune::testdocs {

// Appends XML text of the dialect as 16-bit characters.
class XmlWriter {
 public:
  XmlWriter& Open(OleStringView name) {
    m_text += u'<';
    m_text += name;
    m_text += u'>';
    return *this;
  }
  XmlWriter& Close(OleStringView name) {
    m_text += OLESTR("</");
    m_text += name;
    m_text += u'>';
    return *this;
  }
  XmlWriter& Empty(OleStringView name) {
    m_text += u'<';
    m_text += name;
    m_text += OLESTR("/>");
    return *this;
  }
  // Character data, with the characters that markup would take escaped.
  XmlWriter& Text(OleStringView text) {
    for (OLECHAR c : text) {
      switch (c) {
        case u'<': m_text += OLESTR("&lt;"); break;
        case u'>': m_text += OLESTR("&gt;"); break;
        case u'&': m_text += OLESTR("&amp;"); break;
        default: m_text += c;
      }
    }
    return *this;
  }
  XmlWriter& Leaf(OleStringView name, OleStringView text) { return Open(name).Text(text).Close(name); }
  // Markup written as given (comments, CDATA, deliberate faults).
  XmlWriter& Raw(OleStringView markup) {
    m_text += markup;
    return *this;
  }

  OleString Take() { return std::move(m_text); }

 private:
  OleString m_text;
};

inline OleString Decimal(std::uint64_t value) {
  const std::string digits = std::to_string(value);
  return OleString(digits.begin(), digits.end());
}

// A status reply for task 7 whose ListPublicFiles results list `files` File
// elements, each with a Name and a Size, followed by a Data element holding
// payloadUnits characters (encoded as that many placeholder bytes).
inline OleString FileListingReply(std::size_t files, std::size_t payloadUnits = 0) {
  XmlWriter xml;
  xml.Open(OLESTR("Vornal")).Open(OLESTR("Status")).Open(OLESTR("Task")).Leaf(OLESTR("ID"), OLESTR("7"));
  xml.Open(OLESTR("ListPublicFiles")).Open(OLESTR("Results"));
  xml.Open(OLESTR("Progress")).Leaf(OLESTR("Value"), OLESTR("100")).Close(OLESTR("Progress"));
  xml.Open(OLESTR("Files"));
  std::uint64_t state = 0x9E3779B97F4A7C15u;  // a fixed linear congruential sequence
  for (std::size_t i = 0; i < files; ++i) {
    state = state * 6364136223846793005u + 1442695040888963407u;
    const OleString number = Decimal(i);
    OleString name = OLESTR("\\Documents\\report-");
    name.append(6 - std::min<std::size_t>(6, number.size()), u'0');
    name += number;
    name += (state >> 61) < 4 ? OLESTR(".txt") : OLESTR("_final&v2.docx");
    xml.Open(OLESTR("File")).Leaf(OLESTR("Name"), name);
    xml.Leaf(OLESTR("Size"), Decimal((state >> 33) % 50'000'000)).Close(OLESTR("File"));
  }
  xml.Close(OLESTR("Files"));
  if (payloadUnits > 0) xml.Leaf(OLESTR("Data"), OleString(payloadUnits, u'x'));
  xml.Close(OLESTR("Results")).Close(OLESTR("ListPublicFiles"));
  xml.Close(OLESTR("Task")).Close(OLESTR("Status")).Close(OLESTR("Vornal"));
  return xml.Take();
}

}  // namespace kestrune::testdocs
