// Node kinds by the names MSXML's nodeTypeString gives them.
#pragma once

#include <iterator>

#include "engine/dom.h"
#include "platform/ole_string.h"

namespace kestrune::dom_backend {

// The name of a node kind numbered as the W3C DOM numbers them (1 element,
// 3 text, ... 12 notation; MSXML's DOMNodeType and libxml2's node types agree
// on these); empty for any other number.
inline OleString NodeTypeStringOf(int type) {
  static constexpr OleStringView kNames[] = {
      OLESTR("element"),
      OLESTR("attribute"),
      OLESTR("text"),
      OLESTR("cdatasection"),
      OLESTR("entityreference"),
      OLESTR("entity"),
      OLESTR("processinginstruction"),
      OLESTR("comment"),
      OLESTR("document"),
      OLESTR("documenttype"),
      OLESTR("documentfragment"),
      OLESTR("notation"),
  };
  if (type < 1 || type > static_cast<int>(std::size(kNames))) return OleString();
  return OleString(kNames[type - 1]);
}

// The kind of a node numbered as above, as NodeTypeStringOf names it.
inline DomNodeKind NodeKindOf(int type) {
  constexpr int kElement = 1;
  constexpr int kText = 3;
  constexpr int kCdataSection = 4;
  if (type == kElement) return DomNodeKind::kElement;
  if (type == kText) return DomNodeKind::kText;
  if (type == kCdataSection) return DomNodeKind::kCdataSection;
  return DomNodeKind::kOther;
}

}  // namespace kestrune::dom_backend
