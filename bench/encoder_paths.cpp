// XmlToWbxml on the listing's text, the walk alone, a bare load of the same
// text into the same DOM backend, and a bare parse of its UTF-8 form.
#include <stdexcept>

#include "bench/bare_parse.h"
#include "bench/bench_path.h"
#include "bench/listing_case.h"
#include "dom_backends/platform_dom_document.h"
#include "engine/dom.h"
#include "engine/wbxml_converter.h"

namespace kestrune::bench {
namespace {

double TextBytes(const ListingCase& listing) {
  return static_cast<double>(listing.xml.View().size() * sizeof(OLECHAR));
}

class Encode final : public PathRun {
 public:
  explicit Encode(std::size_t files) : m_listing(Listing(files)) {}
  bool Once() override {
    ScopedVariant stream;
    return m_engine.XmlToWbxml(m_listing.xml.Get(), stream.Get()) == S_FALSE;
  }
  double Bytes() const override { return TextBytes(m_listing); }

 private:
  const ListingCase& m_listing;
  CWbxmlConverter m_engine{CreatePlatformDomDocument};
};

// Two conversions of the listing on a new engine, so that its peak heap
// shows what the second call holds beside what the first one left.
class EncodeTwice final : public PathRun {
 public:
  explicit EncodeTwice(std::size_t files) : m_listing(Listing(files)) {}
  bool Once() override {
    CWbxmlConverter engine(CreatePlatformDomDocument);
    for (int call = 0; call < 2; ++call) {
      ScopedVariant stream;
      if (engine.XmlToWbxml(m_listing.xml.Get(), stream.Get()) != S_FALSE) return false;
    }
    return true;
  }
  // The text's bytes, which the peak is read against.
  double Bytes() const override { return TextBytes(m_listing); }
  double InputHeld() const override { return TextBytes(m_listing); }

 private:
  const ListingCase& m_listing;
};

// EncodeNode on the listing, loaded once.
class EncodeWalk final : public PathRun {
 public:
  explicit EncodeWalk(std::size_t files) : m_listing(Listing(files)) {
    DomDocument* document = m_engine.PrepareDocument(m_listing.xml.View(), &m_content);
    m_root = document == nullptr ? nullptr : document->FirstChild();
    if (m_root == nullptr) throw std::runtime_error("PrepareDocument failed");
  }
  bool Once() override {
    KeepValue(m_engine.EncodeNode(*m_root, 0).size());
    return true;
  }
  double Bytes() const override { return TextBytes(m_listing); }
  // The tree it walks is its own, loaded before the call.
  bool HeldCounts() const override { return false; }

 private:
  const ListingCase& m_listing;
  CWbxmlConverter m_engine{CreatePlatformDomDocument};
  OleString m_content;
  DomNodePtr m_root;
};

class LoadXml final : public PathRun {
 public:
  explicit LoadXml(std::size_t files) : m_listing(Listing(files)), m_document(CreatePlatformDomDocument()) {
    if (!m_document) throw std::runtime_error("no DOM document");
  }
  bool Once() override { return m_document->LoadXml(m_listing.xml.View()); }
  double Bytes() const override { return TextBytes(m_listing); }

 private:
  const ListingCase& m_listing;
  DomDocumentPtr m_document;
};

// The target's own parser on the listing's UTF-8 form (see bare_parse.h).
class BareParse final : public PathRun {
 public:
  explicit BareParse(std::size_t files) : m_listing(Listing(files)), m_parser(m_listing.xml.View()) {}
  bool Once() override { return m_parser.Parse(); }
  double Bytes() const override { return TextBytes(m_listing); }

 private:
  const ListingCase& m_listing;
  BareParser m_parser;
};

[[maybe_unused]] const bool kPaths[] = {
    AddSizedPath<Encode>("Encode", kSmallFiles),         AddSizedPath<Encode>("Encode", kLargeFiles),
    AddSizedPath<Encode>("Encode", kHugeFiles),          AddSizedPath<EncodeTwice>("EncodeTwice", kHeapFiles),
    AddSizedPath<EncodeWalk>("EncodeWalk", kSmallFiles), AddSizedPath<EncodeWalk>("EncodeWalk", kLargeFiles),
    AddSizedPath<EncodeWalk>("EncodeWalk", kHugeFiles),  AddSizedPath<LoadXml>("LoadXml", kSmallFiles, true),
    AddSizedPath<LoadXml>("LoadXml", kLargeFiles, true), AddSizedPath<LoadXml>("LoadXml", kHugeFiles, true),
    AddSizedPath<BareParse>("BareParse", kLargeFiles, true),
};

}  // namespace
}  // namespace kestrune::bench
