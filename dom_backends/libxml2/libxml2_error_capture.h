// A scope in which libxml2 reports to us instead of printing.
#pragma once

#include <libxml/xmlerror.h>

namespace kestrune::dom_backend {

// Takes every report libxml2 makes on this thread while it lives, in place of
// its default of printing to stderr (which it does for some parser errors
// even with XML_PARSE_NOERROR, and for errors outside a parser context, such
// as memory that runs out while a tree is built), and puts the thread's
// former handlers back. Scopes may nest.
class Libxml2ErrorCapture {
 public:
  Libxml2ErrorCapture() noexcept;
  ~Libxml2ErrorCapture();
  Libxml2ErrorCapture(const Libxml2ErrorCapture&) = delete;
  Libxml2ErrorCapture& operator=(const Libxml2ErrorCapture&) = delete;

  // Whether an error (not a warning) was reported.
  bool Failed() const { return m_failed; }
  // Whether memory ran out.
  bool OutOfMemory() const { return m_outOfMemory; }

 private:
  static void Structured(void* capture, xmlErrorPtr error);
  static void Generic(void* capture, const char* message, ...);

  xmlStructuredErrorFunc m_structured;
  void* m_structuredContext;
  xmlGenericErrorFunc m_generic;
  void* m_genericContext;
  bool m_failed = false;
  bool m_outOfMemory = false;
};

}  // namespace kestrune::dom_backend
