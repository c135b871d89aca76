#include "dom_backends/libxml2/libxml2_content_stream.h"

#include <libxml/SAX2.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <exception>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "dom_backends/libxml2/libxml2_holders.h"
#include "dom_backends/libxml2/libxml2_parse.h"
#include "dom_backends/xml_space.h"
#include "platform/errors.h"

namespace kestrune::dom_backend {
namespace {

std::string_view View(const xmlChar* text, int length) {
  return {reinterpret_cast<const char*>(text), static_cast<std::size_t>(length)};
}

// The parser's SAX2 events told to a sink as the tree would show them:
// adjacent character runs (references included) join into one text, as do
// adjacent CDATA sections; a text is whole when anything else comes, and
// whitespace alone is withdrawn then unless xml:space="preserve" applies.
class ContentReader {
 public:
  explicit ContentReader(DomContentSink& sink) noexcept : m_sink(sink) {}

  void Install(xmlParserCtxt& context) {
    context._private = this;
    xmlSAXHandler& sax = *context.sax;
    sax.startElementNs = &StartElement;
    sax.endElementNs = &EndElement;
    // The same handler for both keeps the parser from judging blanks itself.
    sax.characters = &Characters;
    sax.ignorableWhitespace = &Characters;
    sax.cdataBlock = &Cdata;
    sax.comment = &Comment;
    sax.processingInstruction = &ProcessingInstruction;
  }

  // What the sink threw, if it did.
  std::exception_ptr SinkError() const { return m_sinkError; }
  // Whether the text failed where the tree's building reports an error.
  bool Refused() const { return m_refused; }

 private:
  enum class OpenText { kNone, kText, kCdata };

  static ContentReader& Of(void* context) {
    return *static_cast<ContentReader*>(static_cast<xmlParserCtxt*>(context)->_private);
  }

  // Runs tell unless the sink failed or the content is not wanted; nothing
  // thrown crosses the parser.
  template <typename Tell>
  void Told(Tell&& tell) noexcept {
    if (m_sinkError != nullptr || m_skipped > 0) return;
    try {
      tell();
    } catch (...) {
      m_sinkError = std::current_exception();
    }
  }

  static void StartElement(void* context, const xmlChar* localName, const xmlChar* prefix, const xmlChar*, int,
                           const xmlChar**, int attributes, int, const xmlChar** fields) {
    ContentReader& self = Of(context);
    self.CheckIds(attributes, fields);
    if (self.m_skipped > 0) {
      ++self.m_skipped;
      return;
    }
    self.Told([&] { self.Start(localName, prefix, attributes, fields); });
  }

  static void EndElement(void* context, const xmlChar*, const xmlChar*, const xmlChar*) {
    ContentReader& self = Of(context);
    if (self.m_skipped > 0) {
      --self.m_skipped;
      return;
    }
    self.Told([&] {
      self.CloseText();
      self.m_preserves.pop_back();
      self.m_sink.EndElement();
    });
  }

  static void Characters(void* context, const xmlChar* text, int length) {
    ContentReader& self = Of(context);
    self.Told([&] { self.Append(OpenText::kText, View(text, length)); });
  }

  static void Cdata(void* context, const xmlChar* text, int length) {
    ContentReader& self = Of(context);
    self.Told([&] { self.Append(OpenText::kCdata, View(text, length)); });
  }

  static void Comment(void* context, const xmlChar*) { Of(context).Other(); }
  static void ProcessingInstruction(void* context, const xmlChar*, const xmlChar*) { Of(context).Other(); }

  static constexpr int kFields = 5;  // local name, prefix, URI, value start, value end

  static std::string_view ValueOf(const xmlChar* const* attribute) {
    return View(attribute[3], static_cast<int>(attribute[4] - attribute[3]));
  }

  // The tree registers each xml:id, and reports an error for a value that is
  // not an NCName or names a second element; so does this, for every element.
  void CheckIds(int attributes, const xmlChar** fields) noexcept {
    for (int i = 0; i < attributes && !m_refused; ++i) {
      const xmlChar* const* attribute = fields + i * kFields;
      if (!xmlStrEqual(attribute[1], BAD_CAST "xml") || !xmlStrEqual(attribute[0], BAD_CAST "id")) continue;
      try {
        const std::string value(ValueOf(attribute));
        m_refused = xmlValidateNCName(BAD_CAST value.c_str(), 1) != 0 || !m_ids.insert(value).second;
      } catch (...) {
        m_refused = true;
      }
    }
  }

  // The element's own xml:space, as the tree reads it (see OwnSpacePreserve).
  static std::optional<bool> OwnSpacePreserve(int attributes, const xmlChar** fields) {
    for (int i = 0; i < attributes; ++i) {
      const xmlChar* const* attribute = fields + i * kFields;
      if (!xmlStrEqual(attribute[1], BAD_CAST "xml") || !xmlStrEqual(attribute[0], BAD_CAST "space")) continue;
      return SpacePreserveSetting(ValueOf(attribute));
    }
    return std::nullopt;
  }

  void Start(const xmlChar* localName, const xmlChar* prefix, int attributes, const xmlChar** fields) {
    CloseText();
    const bool enclosing = !m_preserves.empty() && m_preserves.back();
    const bool preserves = OwnSpacePreserve(attributes, fields).value_or(enclosing);
    // The parser keeps one copy of each name, and a prefix would be a second.
    const void* key = localName;
    std::string_view name = Utf8View(localName);
    if (prefix != nullptr) {
      m_name.assign(Utf8View(prefix)).append(1, ':').append(name);
      name = m_name;
      key = nullptr;
    }
    m_preserves.push_back(preserves);
    if (!m_sink.StartElement(name, key)) {
      m_preserves.pop_back();
      m_skipped = 1;
    }
  }

  // Text outside the document element is never a node of the tree.
  void Append(OpenText kind, std::string_view piece) {
    if (m_preserves.empty()) return;
    if (m_open != kind) {
      CloseText();
      m_sink.StartText();
      m_open = kind;
      m_blank = true;
    }
    m_blank = m_blank && IsBlank(piece);
    m_sink.AppendText(piece);
  }

  void Other() noexcept {
    Told([&] {
      if (m_preserves.empty()) return;
      CloseText();
      m_sink.OtherNode();
    });
  }

  void CloseText() {
    if (m_open == OpenText::kNone) return;
    const bool keep = m_open == OpenText::kCdata || !m_blank || m_preserves.back();
    m_open = OpenText::kNone;
    m_sink.EndText(keep);
  }

  DomContentSink& m_sink;
  std::exception_ptr m_sinkError;
  // Per open element: whether xml:space="preserve" applies inside it.
  std::vector<bool> m_preserves;
  // Depth inside an element whose content the sink did not want.
  int m_skipped = 0;
  OpenText m_open = OpenText::kNone;
  bool m_blank = false;
  std::string m_name;
  std::set<std::string, std::less<>> m_ids;
  bool m_refused = false;
};

}  // namespace

bool StreamText(Libxml2Parser& parser, OleStringView text, DomContentSink& sink, XmlLoadGuard& guard) {
  ContentReader reader(sink);
  try {
    // The document holds no node: the parser's own start of it alone.
    const auto install = [&reader](xmlParserCtxt& context) { reader.Install(context); };
    if (parser.ParseWith(text, install, &guard) == nullptr || reader.Refused()) return false;
  } catch (...) {
    return false;
  }
  if (const std::exception_ptr error = reader.SinkError()) std::rethrow_exception(error);
  return true;
}

}  // namespace kestrune::dom_backend
