#include <atomic>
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
// Kept because it pays where a tree ships: GetStatus on the 10 MB reply of
// the benchmark takes about 0.87 of its time with plain xmlFreeDoc (1 MB:
// about 0.97), as does a bare load of the 100,000-file listing (0.82).
constexpr std::size_t kNodesPerMerge = 512;
constexpr std::size_t kMergingRequest = 2048;

void LetAllocatorMerge() {
  void* volatile block = std::malloc(kMergingRequest);
  std::free(block);
}

// Nodes freed by every thread: a count shared by all, since thread-local
// storage in a library loaded at run time is what leak checkers stumble on.
std::atomic<std::size_t> g_freed{0};

// Frees parent's first child with its subtree.
void FreeFirstChild(xmlNode& parent) noexcept {
  xmlNode* const child = parent.children;
  parent.children = child->next;
  if (child->next != nullptr) {
    child->next->prev = nullptr;
  } else {
    parent.last = nullptr;
  }
  xmlFreeNode(child);
  const std::size_t before = g_freed.fetch_add(1, std::memory_order_relaxed);
  if (before % kNodesPerMerge == kNodesPerMerge - 1) LetAllocatorMerge();
}

}  // namespace

void FreeDocument(xmlDoc* doc) noexcept {
  if (doc == nullptr) return;
  // The document's children hang from it as from a node.
  xmlNode* const top = reinterpret_cast<xmlNode*>(doc);
  // Depth first, each node once its children are freed: no recursion.
  for (xmlNode* node = top->children; node != nullptr;) {
    if (node->type == XML_ELEMENT_NODE && node->children != nullptr) {
      node = node->children;
      continue;
    }
    xmlNode* const parent = node->parent;
    FreeFirstChild(*parent);
    node = parent->children != nullptr ? parent->children : parent == top ? nullptr : parent;
  }
  xmlFreeDoc(doc);
}

}  // namespace kestrune::dom_backend
