// Owners for libxml2's objects, and a view of its strings.
#pragma once

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <memory>
#include <string_view>

namespace kestrune::dom_backend {

// xmlFreeDoc, node by node, so that the allocator merges the freed blocks
// while they are still in the cache (see libxml2_tree_free.cpp).
void FreeDocument(xmlDoc* doc) noexcept;

struct XmlDocFree {
  void operator()(xmlDoc* doc) const noexcept { FreeDocument(doc); }
};
using XmlDocHolder = std::unique_ptr<xmlDoc, XmlDocFree>;

struct XmlParserContextFree {
  void operator()(xmlParserCtxt* context) const noexcept { xmlFreeParserCtxt(context); }
};
using XmlParserContextHolder = std::unique_ptr<xmlParserCtxt, XmlParserContextFree>;

// A node outside any tree, freed with its subtree.
struct XmlNodeFree {
  void operator()(xmlNode* node) const noexcept { xmlFreeNode(node); }
};
using XmlNodeHolder = std::unique_ptr<xmlNode, XmlNodeFree>;

struct XmlStringFree {
  void operator()(xmlChar* text) const noexcept { xmlFree(text); }
};
using XmlStringHolder = std::unique_ptr<xmlChar, XmlStringFree>;

// libxml2's UTF-8 text; null reads as empty.
inline std::string_view Utf8View(const xmlChar* text) {
  return text == nullptr ? std::string_view() : std::string_view(reinterpret_cast<const char*>(text));
}

}  // namespace kestrune::dom_backend
