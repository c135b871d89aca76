/*
 * Saves the thread's libxml2 handlers, installs callbacks that do no more than set flags, and
 * restores the saved pairs at destruction, so nested captures must end innermost first.
 */
#include "dom_backends/libxml2/libxml2_error_capture.h"

namespace kestrune::dom_backend {

Libxml2ErrorCapture::Libxml2ErrorCapture() noexcept
    : m_structured(xmlStructuredError),
      m_structuredContext(xmlStructuredErrorContext),
      m_generic(xmlGenericError),
      m_genericContext(xmlGenericErrorContext) {
  // The initializers have already read the former handlers, which these calls overwrite.
  xmlSetStructuredErrorFunc(this, &Structured);
  xmlSetGenericErrorFunc(this, &Generic);
}

Libxml2ErrorCapture::~Libxml2ErrorCapture() {
  xmlSetStructuredErrorFunc(m_structuredContext, m_structured);
  xmlSetGenericErrorFunc(m_genericContext, m_generic);
}

void Libxml2ErrorCapture::Structured(void* capture, xmlErrorPtr error) {
  auto& self = *static_cast<Libxml2ErrorCapture*>(capture);
  // A report without details counts as a failure; XML_ERR_WARNING (1) stays below XML_ERR_ERROR
  // (2), while XML_ERR_FATAL (3) passes it.
  if (error == nullptr || error->level >= XML_ERR_ERROR) self.m_failed = true;
  if (error != nullptr && error->code == XML_ERR_NO_MEMORY) self.m_outOfMemory = true;
}

// Only failures take the generic channel while a structured handler is set.
void Libxml2ErrorCapture::Generic(void* capture, const char*, ...) {
  static_cast<Libxml2ErrorCapture*>(capture)->m_failed = true;
}

}  // namespace kestrune::dom_backend
