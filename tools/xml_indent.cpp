#include "tools/xml_indent.h"

#include <vector>

namespace kestrune::cli {
namespace {

enum class ItemKind { kStartTag, kEndTag, kEmptyTag, kText };

struct Item {
  ItemKind kind;
  std::string_view text;
};

// Tags run from "<" to ">"; text runs between them. The decoder escapes "<"
// and ">" in text, so tags are never ambiguous; a "<" left unclosed starts
// text up to the end.
std::vector<Item> SplitItems(std::string_view xml) {
  std::vector<Item> items;
  std::size_t i = 0;
  while (i < xml.size()) {
    if (xml[i] != '<') {
      const std::size_t next = xml.find('<', i);
      const std::size_t end = next == std::string_view::npos ? xml.size() : next;
      items.push_back({ItemKind::kText, xml.substr(i, end - i)});
      i = end;
      continue;
    }
    const std::size_t close = xml.find('>', i);
    if (close == std::string_view::npos) {
      items.push_back({ItemKind::kText, xml.substr(i)});
      break;
    }
    const std::string_view tag = xml.substr(i, close + 1 - i);
    const ItemKind kind = tag.size() > 2 && tag[1] == '/'                ? ItemKind::kEndTag
                          : tag.size() > 2 && tag[tag.size() - 2] == '/' ? ItemKind::kEmptyTag
                                                                         : ItemKind::kStartTag;
    items.push_back({kind, tag});
    i = close + 1;
  }
  return items;
}

// Deeper levels are not indented further, so the output stays linear in size.
constexpr std::size_t kMaxIndentLevels = 64;

void AppendLine(std::size_t depth, std::string_view text, std::string& out) {
  out.append(2 * (depth < kMaxIndentLevels ? depth : kMaxIndentLevels), ' ');
  out += text;
  out += '\n';
}

bool IsKind(const std::vector<Item>& items, std::size_t index, ItemKind kind) {
  return index < items.size() && items[index].kind == kind;
}

}  // namespace

std::string IndentXml(std::string_view xml) {
  const std::vector<Item> items = SplitItems(xml);
  std::string out;
  out.reserve(xml.size() + xml.size() / 2);
  std::size_t depth = 0;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const Item& item = items[i];
    switch (item.kind) {
      case ItemKind::kStartTag:
        // <a>text</a> and <a></a> stay on one line.
        if (IsKind(items, i + 1, ItemKind::kText) && IsKind(items, i + 2, ItemKind::kEndTag)) {
          AppendLine(depth, std::string(item.text) + std::string(items[i + 1].text) + std::string(items[i + 2].text),
                     out);
          i += 2;
        } else if (IsKind(items, i + 1, ItemKind::kEndTag)) {
          AppendLine(depth, std::string(item.text) + std::string(items[i + 1].text), out);
          i += 1;
        } else {
          AppendLine(depth++, item.text, out);
        }
        break;
      case ItemKind::kEndTag:
        if (depth > 0) --depth;
        AppendLine(depth, item.text, out);
        break;
      case ItemKind::kEmptyTag:
      case ItemKind::kText: AppendLine(depth, item.text, out); break;
    }
  }
  return out;
}

}  // namespace kestrune::cli
