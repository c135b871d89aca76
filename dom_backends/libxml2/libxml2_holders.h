// Owners for libxml2's objects, and a view of its strings.
#pragma once

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <string_view>

#include "platform/unique_resource.h"

namespace kestrune::dom_backend {

// xmlFreeDoc, node by node, so that the allocator merges the freed blocks
// while they are still in the cache (see libxml2_tree_free.cpp).
void FreeDocument(xmlDoc* doc) noexcept;

using XmlDocHolder = UniqueResource<xmlDoc, FreeDocument>;
using XmlParserContextHolder = UniqueResource<xmlParserCtxt, xmlFreeParserCtxt>;
// A node outside any tree, freed with its subtree.
using XmlNodeHolder = UniqueResource<xmlNode, xmlFreeNode>;

// xmlFree is a variable that holds libxml2's free function.
inline void FreeXmlString(xmlChar* text) noexcept { xmlFree(text); }
using XmlStringHolder = UniqueResource<xmlChar, FreeXmlString>;

// libxml2's UTF-8 text; null reads as empty.
inline std::string_view Utf8View(const xmlChar* text) {
  return text == nullptr ? std::string_view() : std::string_view(reinterpret_cast<const char*>(text));
}

}  // namespace kestrune::dom_backend
