#include "dom_backends/msxml/msxml_content_stream.h"

#include <atomic>
#include <exception>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dom_backends/msxml/msxml_load_turn.h"
#include "dom_backends/xml_space.h"
#include "engine/utf8.h"
#include "platform/errors.h"

namespace kestrune::dom_backend {

// The reader's events told to a sink as the tree would show them: adjacent
// character runs (references included) join into one text, as do adjacent
// CDATA sections; a text is whole when anything else comes, and whitespace
// alone is withdrawn then unless xml:space="preserve" applies. Nothing
// thrown crosses back into the reader: what the sink throws is kept, the
// sink told nothing more, and the parse goes on to its verdict.
class SaxContentReader final : public ISAXContentHandler, public ISAXLexicalHandler, public ISAXErrorHandler {
 public:
  // Ready for one parse of a text into sink.
  void Begin(DomContentSink& sink, bool spaceAttributesPossible) noexcept {
    m_sink = &sink;
    m_spaceAttributesPossible = spaceAttributesPossible;
    m_sinkError = nullptr;
    m_preserves.clear();
    m_skipped = 0;
    m_open = OpenText::kNone;
    m_inCdata = false;
    m_heldUnit = 0;
    m_depth = 0;
    m_started = 0;
    m_failed = false;
  }
  // The parse's verdict besides the reader's result: no error reported,
  // every element closed, and as many started as the guard counted (Wine's
  // msxml3 can stop a parse that ran out of memory as if it had ended).
  bool Whole(std::size_t elements) const { return !m_failed && m_depth == 0 && m_started == elements; }
  std::exception_ptr SinkError() const { return m_sinkError; }
  // The parse is over: its names are let go of, so that nothing is held
  // between calls.
  void End() noexcept {
    m_sink = nullptr;
    m_names.clear();
  }

  // IUnknown: the reader holds the object while it is set as its handler.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) noexcept override {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    if (IsEqualGUID(iid, IID_IUnknown) || IsEqualGUID(iid, IID_ISAXContentHandler)) {
      *out = static_cast<ISAXContentHandler*>(this);
    } else if (IsEqualGUID(iid, IID_ISAXLexicalHandler)) {
      *out = static_cast<ISAXLexicalHandler*>(this);
    } else if (IsEqualGUID(iid, IID_ISAXErrorHandler)) {
      *out = static_cast<ISAXErrorHandler*>(this);
    } else {
      return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() noexcept override { return ++m_references; }
  ULONG STDMETHODCALLTYPE Release() noexcept override {
    const ULONG count = --m_references;
    if (count == 0) delete this;
    return count;
  }

  // ISAXContentHandler
  HRESULT STDMETHODCALLTYPE putDocumentLocator(ISAXLocator*) noexcept override { return S_OK; }
  HRESULT STDMETHODCALLTYPE startDocument() noexcept override { return S_OK; }
  HRESULT STDMETHODCALLTYPE endDocument() noexcept override { return S_OK; }
  HRESULT STDMETHODCALLTYPE startPrefixMapping(const wchar_t*, int, const wchar_t*, int) noexcept override {
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE endPrefixMapping(const wchar_t*, int) noexcept override { return S_OK; }
  HRESULT STDMETHODCALLTYPE startElement(const wchar_t*, int, const wchar_t*, int, const wchar_t* qName,
                                         int qNameLength, ISAXAttributes* attributes) noexcept override {
    ++m_started;
    ++m_depth;
    if (m_skipped > 0) {
      ++m_skipped;
      return S_OK;
    }
    Told([&] { Start(View(qName, qNameLength), attributes); });
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE endElement(const wchar_t*, int, const wchar_t*, int, const wchar_t*,
                                       int) noexcept override {
    --m_depth;
    if (m_skipped > 0) {
      --m_skipped;
      return S_OK;
    }
    Told([&] {
      CloseText();
      m_preserves.pop_back();
      m_sink->EndElement();
    });
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE characters(const wchar_t* chars, int length) noexcept override {
    Told([&] { Append(m_inCdata ? OpenText::kCdata : OpenText::kText, View(chars, length)); });
    return S_OK;
  }
  // Without a DTD no white space is ignorable: it is text like any other.
  HRESULT STDMETHODCALLTYPE ignorableWhitespace(const wchar_t* chars, int length) noexcept override {
    return characters(chars, length);
  }
  HRESULT STDMETHODCALLTYPE processingInstruction(const wchar_t*, int, const wchar_t*, int) noexcept override {
    Other();
    return S_OK;
  }
  // No entity is declared (the guard refuses a DOCTYPE), so none is skipped
  // in a text that loads.
  HRESULT STDMETHODCALLTYPE skippedEntity(const wchar_t*, int) noexcept override { return Fail(); }

  // ISAXLexicalHandler
  HRESULT STDMETHODCALLTYPE startDTD(const wchar_t*, int, const wchar_t*, int, const wchar_t*, int) noexcept override {
    return Fail();
  }
  HRESULT STDMETHODCALLTYPE endDTD() noexcept override { return S_OK; }
  HRESULT STDMETHODCALLTYPE startEntity(const wchar_t*, int) noexcept override { return S_OK; }
  HRESULT STDMETHODCALLTYPE endEntity(const wchar_t*, int) noexcept override { return S_OK; }
  // A CDATA section is a node even when empty: it opens here.
  HRESULT STDMETHODCALLTYPE startCDATA() noexcept override {
    m_inCdata = true;
    Told([&] { Append(OpenText::kCdata, {}); });
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE endCDATA() noexcept override {
    m_inCdata = false;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE comment(const wchar_t*, int) noexcept override {
    Other();
    return S_OK;
  }

  // ISAXErrorHandler: any error fails the load, as it fails loadXML.
  HRESULT STDMETHODCALLTYPE error(ISAXLocator*, const wchar_t*, HRESULT) noexcept override { return Fail(); }
  HRESULT STDMETHODCALLTYPE fatalError(ISAXLocator*, const wchar_t*, HRESULT) noexcept override { return Fail(); }
  HRESULT STDMETHODCALLTYPE ignorableWarning(ISAXLocator*, const wchar_t*, HRESULT) noexcept override { return S_OK; }

 private:
  enum class OpenText { kNone, kText, kCdata };
  static constexpr std::size_t kKeptNames = 1024;

  ~SaxContentReader() = default;

  static OleStringView View(const wchar_t* text, int length) {
    return length <= 0 || text == nullptr ? OleStringView() : OleStringView(text, static_cast<std::size_t>(length));
  }

  // Recorded, and the parse stopped.
  HRESULT Fail() noexcept {
    m_failed = true;
    return E_FAIL;
  }

  // Runs tell unless the sink failed or the content is not wanted.
  template <typename Tell>
  void Told(Tell&& tell) noexcept {
    if (m_sinkError != nullptr || m_skipped > 0 || m_sink == nullptr) return;
    try {
      tell();
    } catch (...) {
      m_sinkError = std::current_exception();
    }
  }

  // The element's own xml:space, as the tree reads it (see SpacePreserveSetting).
  std::optional<bool> OwnSpacePreserve(ISAXAttributes* attributes) const {
    if (!m_spaceAttributesPossible || attributes == nullptr) return std::nullopt;
    static constexpr OleStringView kXmlSpace = OLESTR("xml:space");
    const wchar_t* value = nullptr;
    int length = 0;
    const HRESULT hr =
        attributes->getValueFromQName(kXmlSpace.data(), static_cast<int>(kXmlSpace.size()), &value, &length);
    if (hr == E_INVALIDARG) return std::nullopt;
    ThrowIfDomFailed(hr);
    return SpacePreserveSetting(View(value, length));
  }

  void Start(OleStringView name, ISAXAttributes* attributes) {
    CloseText();
    const bool enclosing = !m_preserves.empty() && m_preserves.back();
    const bool preserves = OwnSpacePreserve(attributes).value_or(enclosing);
    m_preserves.push_back(preserves);
    if (!StartElementNamed(name)) {
      m_preserves.pop_back();
      m_skipped = 1;
    }
  }

  // The sink told of an element: its name in UTF-8 is kept for the parse,
  // and the entry's address is the name's key (DomNode::NameKey), so that
  // the sink looks each name up once; past kKeptNames names, with no key.
  bool StartElementNamed(OleStringView name) {
    auto found = m_names.find(name);
    if (found == m_names.end()) {
      if (m_names.size() >= kKeptNames) {
        m_utf8.clear();
        AppendUtf8(name, m_utf8);
        return m_sink->StartElement(m_utf8, nullptr);
      }
      found = m_names.emplace(OleString(name), ToUtf8(name)).first;
    }
    return m_sink->StartElement(found->second, &*found);
  }

  // Text outside the document element is never a node of the tree.
  void Append(OpenText kind, OleStringView piece) {
    if (m_preserves.empty()) return;
    if (m_open != kind) {
      CloseText();
      m_sink->StartText();
      m_open = kind;
      m_blank = true;
    }
    m_blank = m_blank && IsBlank(piece);
    AppendUnits(piece);
  }

  // A surrogate pair cut between two pieces is joined again.
  void AppendUnits(OleStringView piece) {
    m_utf8.clear();
    if (m_heldUnit != 0) {
      const bool paired = !piece.empty() && IsLowSurrogate(piece.front());
      const OLECHAR pair[] = {m_heldUnit, paired ? piece.front() : OLECHAR(0)};
      m_heldUnit = 0;
      AppendUtf8(OleStringView(pair, paired ? 2 : 1), m_utf8);
      if (paired) piece.remove_prefix(1);
    }
    if (!piece.empty() && IsHighSurrogate(piece.back())) {
      m_heldUnit = piece.back();
      piece.remove_suffix(1);
    }
    AppendUtf8(piece, m_utf8);
    if (!m_utf8.empty()) m_sink->AppendText(m_utf8);
  }

  void Other() noexcept {
    Told([&] {
      if (m_preserves.empty()) return;
      CloseText();
      m_sink->OtherNode();
    });
  }

  void CloseText() {
    if (m_open == OpenText::kNone) return;
    if (m_heldUnit != 0) AppendUnits({});
    const bool keep = m_open == OpenText::kCdata || !m_blank || m_preserves.back();
    m_open = OpenText::kNone;
    m_sink->EndText(keep);
  }

  std::atomic<ULONG> m_references{1};
  DomContentSink* m_sink = nullptr;
  bool m_spaceAttributesPossible = false;
  std::exception_ptr m_sinkError;
  // Per open element: whether xml:space="preserve" applies inside it.
  std::vector<bool> m_preserves;
  // Depth inside an element whose content the sink did not want.
  int m_skipped = 0;
  OpenText m_open = OpenText::kNone;
  bool m_blank = false;
  bool m_inCdata = false;
  OLECHAR m_heldUnit = 0;
  std::map<OleString, ByteString, std::less<>> m_names;
  ByteString m_utf8;
  // Elements open and started, and whether the reader reported an error.
  std::size_t m_depth = 0;
  std::size_t m_started = 0;
  bool m_failed = false;
};

namespace {

// Any execution context the platform offers: in-process server or handler,
// local or remote server.
constexpr DWORD kAnyContext = 23;

constexpr OLECHAR kByteOrderMark = 0xFEFF;

// Wine's reader works out a position for every event by reading the text
// back to the last line break, and back to the last ">" for characters, so
// that a parse costs the square of the text without line breaks. The text
// it parses gets a line break after each start tag's name (where the tag
// may hold white space, which changes nothing in the document), and a text
// that may run for more than this many units without a start tag is loaded
// as a tree instead.
constexpr std::size_t kMaxUnitsBetweenStartTags = 512;

// Whether a character reference, its text from after "&#", names U+000D.
bool RefersToCarriageReturn(OleStringView reference) {
  const bool hex = !reference.empty() && reference.front() == OLECHAR('x');
  if (hex) reference.remove_prefix(1);
  unsigned value = 0;
  for (const OLECHAR c : reference) {
    unsigned digit = 0;
    if (c >= '0' && c <= '9') {
      digit = static_cast<unsigned>(c - '0');
    } else if (hex && (c | 0x20) >= 'a' && (c | 0x20) <= 'f') {
      digit = static_cast<unsigned>((c | 0x20) - 'a' + 10);
    } else {
      break;
    }
    value = value * (hex ? 16u : 10u) + digit;
    if (value > 13) return false;
  }
  return value == 13;
}

bool EqualsIgnoringCase(OleStringView text, std::string_view ascii) {
  if (text.size() != ascii.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const OLECHAR c = text[i] >= 'a' && text[i] <= 'z' ? static_cast<OLECHAR>(text[i] - 0x20) : text[i];
    if (c != static_cast<OLECHAR>(ascii[i])) return false;
  }
  return true;
}

// Whether text has no XML declaration, or one that names no encoding, UTF-8
// or UTF-16.
bool DeclaresUnicodeIfAny(OleStringView text) {
  constexpr OleStringView kStart = OLESTR("<?xml");
  constexpr OleStringView kEncoding = OLESTR("encoding");
  if (text.substr(0, kStart.size()) != kStart || text.size() <= kStart.size() || !IsXmlSpace(text[kStart.size()])) {
    return true;
  }
  const OleStringView declaration = text.substr(0, text.find(OLESTR("?>")));
  std::size_t at = declaration.find(kEncoding);
  if (at == OleStringView::npos) return true;
  at += kEncoding.size();
  while (at < declaration.size() && (IsXmlSpace(declaration[at]) || declaration[at] == OLECHAR('='))) ++at;
  if (at >= declaration.size() || (declaration[at] != OLECHAR('"') && declaration[at] != OLECHAR('\''))) return false;
  const std::size_t end = declaration.find(declaration[at], at + 1);
  if (end == OleStringView::npos) return false;
  const OleStringView name = declaration.substr(at + 1, end - at - 1);
  return EqualsIgnoringCase(name, "UTF-8") || EqualsIgnoringCase(name, "UTF-16");
}

// No external entity or DTD is fetched; a reader that cannot promise that
// is not used. DTDs are prohibited where the reader knows the feature; the
// guard keeps a DOCTYPE from it anyway.
bool SetUp(ISAXXMLReader& reader, SaxContentReader& events) {
  if (FAILED(reader.putFeature(L"http://xml.org/sax/features/external-general-entities", VARIANT_FALSE)) ||
      FAILED(reader.putFeature(L"http://xml.org/sax/features/external-parameter-entities", VARIANT_FALSE))) {
    return false;
  }
  reader.putFeature(L"prohibit-dtd", VARIANT_TRUE);
  // Lent: the reader takes its own reference.
  VARIANT lexical;
  lexical.vt = VT_UNKNOWN;
  lexical.punkVal = static_cast<ISAXLexicalHandler*>(&events);
  return SUCCEEDED(reader.putContentHandler(&events)) && SUCCEEDED(reader.putErrorHandler(&events)) &&
         SUCCEEDED(reader.putProperty(L"http://xml.org/sax/properties/lexical-handler", lexical));
}

}  // namespace

MsxmlSaxStream::MsxmlSaxStream(ComPtr<ISAXXMLReader> reader, ComPtr<SaxContentReader> events) noexcept
    : m_reader(std::move(reader)), m_events(std::move(events)) {}

MsxmlSaxStream::~MsxmlSaxStream() = default;

std::unique_ptr<MsxmlSaxStream> MsxmlSaxStream::Create() {
  ComPtr<ISAXXMLReader> reader;
  if (FAILED(CoCreateInstance(CLSID_SAXXMLReader30, nullptr, kAnyContext, IID_ISAXXMLReader, reader.OutVoid())) ||
      !reader) {
    return nullptr;
  }
  ComPtr<SaxContentReader> events(new SaxContentReader);
  if (!SetUp(*reader.Get(), *events.Get())) return nullptr;
  return std::unique_ptr<MsxmlSaxStream>(new MsxmlSaxStream(std::move(reader), std::move(events)));
}

// Wine's reader takes a text that does not begin with "<" for UTF-8, tells
// no processing instruction, tells a line feed for a reference to a carriage
// return, and decodes the rest of the text by a declared encoding that
// loadXML passes over. Texts with comments or CDATA sections are loaded as
// trees too: every "<" of the others but a declaration's begins a tag (or
// makes the text fail), which bounds the reader's reading back.
bool MsxmlSaxStream::Reads(OleStringView text) {
  if (!text.empty() && text.front() == kByteOrderMark) text.remove_prefix(1);
  if (text.empty() || text.front() != OLECHAR('<') || !DeclaresUnicodeIfAny(text)) return false;
  std::size_t lastStartTag = 0;
  for (std::size_t i = 1; i < text.size(); ++i) {
    const OLECHAR c = text[i];
    if (c == OLECHAR('#')) {
      if (text[i - 1] == OLECHAR('&') && RefersToCarriageReturn(text.substr(i + 1))) return false;
    } else if (c == OLECHAR('<')) {
      const OLECHAR next = i + 1 < text.size() ? text[i + 1] : OLECHAR(0);
      if (next == OLECHAR('!') || next == OLECHAR('?')) return false;
      if (next == OLECHAR('/')) continue;
      if (i - lastStartTag > kMaxUnitsBetweenStartTags) return false;
      lastStartTag = i;
    }
  }
  return text.size() - lastStartTag <= kMaxUnitsBetweenStartTags;
}

std::size_t MsxmlSaxStream::BreakStartTags(OleStringView text, OLECHAR* out) noexcept {
  std::size_t size = 0;
  const auto put = [&](OLECHAR c) {
    if (out != nullptr) out[size] = c;
    ++size;
  };
  bool inName = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const OLECHAR c = text[i];
    if (inName && (IsXmlSpace(c) || c == OLECHAR('>') || c == OLECHAR('/'))) {
      put(OLECHAR('\n'));
      inName = false;
    } else if (c == OLECHAR('<')) {
      const OLECHAR next = i + 1 < text.size() ? text[i + 1] : OLECHAR(0);
      inName = next != OLECHAR('/') && next != OLECHAR('?') && next != OLECHAR('!');
    }
    put(c);
  }
  return size;
}

bool MsxmlSaxStream::Stream(const GuardedText& text, DomContentSink& sink) {
  SaxContentReader& events = *m_events.Get();
  events.Begin(sink, text.spaceAttributesPossible);
  HRESULT hr = E_FAIL;
  {
    VARIANT input;
    input.vt = VT_BSTR;
    input.bstrVal = text.xml;
    // The reader's parse is loadXML's parser, with its one error record.
    const MsxmlLoadTurn turn;
    hr = m_reader->parse(input);
  }
  events.End();
  if (hr != S_OK || !events.Whole(text.elements)) return false;
  if (const std::exception_ptr error = events.SinkError()) std::rethrow_exception(error);
  return true;
}

}  // namespace kestrune::dom_backend
