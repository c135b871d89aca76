// Texts of about a given size, each of one shape: a plain reply of the
// dialect, and the shapes that a hostile text can take within the load
// guard's limits. The load benchmarks compare their cost per MB.
#pragma once

#include <cstddef>
#include <string>

#include "dom_backends/xml_load_guard.h"
#include "platform/ole_string.h"

namespace kestrune::bench {

// The size of the texts that the benchmarks load, in characters.
inline constexpr std::size_t kHostileShapeSize = 4'000'000;
// The benchmarks' names: this prefix and the shape's name.
inline constexpr char kLoadShapePrefix[] = "LoadShape/";

struct HostileShape {
  const char* name;
  OleString (*make)(std::size_t size);
};

namespace shapes {

inline OleString Ole(const std::string& ascii) { return OleString(ascii.begin(), ascii.end()); }

// <Vornal>, unit repeated until the text holds size characters, </Vornal>.
inline OleString Repeated(const std::string& unit, std::size_t size) {
  std::string text = "<Vornal>";
  while (text.size() < size) text += unit;
  return Ole(text + "</Vornal>");
}

// One start tag with as many attributes as the guard lets through.
inline std::string WidestTag(const std::string& prefix, const std::string& quote) {
  std::string tag = "<e";
  for (int i = 0; i < dom_backend::kMaxAttributes; ++i) tag += " " + prefix + std::to_string(i) + "=" + quote;
  return tag + "/>";
}

// A file listing reply.
inline OleString Plain(std::size_t size) {
  std::string text = "<Vornal><Status><Task><ID>7</ID><ListPublicFiles><Results><Files>";
  for (unsigned i = 0; text.size() < size; ++i) {
    text += "<File><Name>\\Documents\\report-" + std::to_string(i) + ".txt</Name><Size>" +
            std::to_string(i * 7919u % 50'000'000u) + "</Size></File>";
  }
  return Ole(text + "</Files></Results></ListPublicFiles></Task></Status></Vornal>");
}
inline OleString NamespaceDeclarations(std::size_t size) { return Repeated(WidestTag("xmlns:p", "'urn:k'"), size); }
inline OleString Attributes(std::size_t size) { return Repeated(WidestTag("a", "\"v\""), size); }
inline OleString LongName(std::size_t size) {
  const std::string name(size, 'n');
  return Ole("<Vornal><" + name + ">x</" + name + "></Vornal>");
}
inline OleString LongText(std::size_t size) { return Ole("<Vornal>" + std::string(size, 'x') + "</Vornal>"); }
inline OleString Siblings(std::size_t size) { return Repeated("<a/>", size); }
inline OleString CharacterReferences(std::size_t size) { return Repeated("&#65;", size); }
inline OleString EntityReferences(std::size_t size) { return Repeated("&lt;", size); }
inline OleString Comments(std::size_t size) { return Repeated("<!---->", size); }
inline OleString DeepNesting(std::size_t size) {
  std::string chain;
  for (int i = 1; i < dom_backend::kMaxElementDepth; ++i) chain += "<e>";
  for (int i = 1; i < dom_backend::kMaxElementDepth; ++i) chain += "</e>";
  return Repeated(chain, size);
}

}  // namespace shapes

inline const HostileShape kHostileShapes[] = {
    {"plain", shapes::Plain},
    {"namespace_declarations", shapes::NamespaceDeclarations},
    {"attributes", shapes::Attributes},
    {"long_name", shapes::LongName},
    {"long_text", shapes::LongText},
    {"siblings", shapes::Siblings},
    {"character_references", shapes::CharacterReferences},
    {"entity_references", shapes::EntityReferences},
    {"comments", shapes::Comments},
    {"deep_nesting", shapes::DeepNesting},
};

}  // namespace kestrune::bench
