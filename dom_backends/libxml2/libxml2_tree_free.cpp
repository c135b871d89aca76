#include <cstdlib>

#include "dom_backends/libxml2/libxml2_holders.h"

namespace kestrune::dom_backend {
namespace {

// glibc keeps freed blocks of up to 128 bytes, which nodes and most of their
// strings are, apart until a request of 1 KiB or more merges them all at
// once. After a large tree is freed in one go, that merge reads hundreds of
// thousands of them again, long after they left the cache, and costs more
// than the freeing did. Such a request every few hundred nodes has them
// merged while they are still in the cache; other allocators lose nothing.
constexpr std::size_t kNodesPerMerge = 512;
constexpr std::size_t kMergingRequest = 2048;

void LetAllocatorMerge() {
  void* volatile block = std::malloc(kMergingRequest);
  std::free(block);
}

}  // namespace

void FreeDocument(xmlDoc* doc) noexcept {
  if (doc == nullptr) return;
  const xmlNode* const top = reinterpret_cast<xmlNode*>(doc);
  std::size_t freed = 0;
  // Depth first, each node once its children are freed: no recursion.
  for (xmlNode* node = doc->children; node != nullptr;) {
    if (node->type == XML_ELEMENT_NODE && node->children != nullptr) {
      node = node->children;
      continue;
    }
    xmlNode* const parent = node->parent;
    xmlNode* const next = node->next;
    xmlUnlinkNode(node);
    xmlFreeNode(node);
    if (++freed % kNodesPerMerge == 0) LetAllocatorMerge();
    node = next != nullptr ? next : parent == top ? nullptr : parent;
  }
  xmlFreeDoc(doc);
}

}  // namespace kestrune::dom_backend
