#include "component/kestrune_object.h"

#include "dom_backends/platform_dom_document.h"
#include "engine/byte_array.h"
#include "platform/critical_section_scope.h"
#include "platform/errors.h"

namespace kestrune {
namespace {

std::unique_ptr<CWbxmlConverter> MakeEngine() { return std::make_unique<CWbxmlConverter>(CreatePlatformDomDocument); }

}  // namespace

CKestrune::CKestrune() noexcept : CKestrune(MakeEngine) {}

CKestrune::CKestrune(EngineFactory createEngine) noexcept {
  try {
    m_pEngine = createEngine();
  } catch (...) {
    // The object still serves: the engine-backed methods report E_FAIL.
  }
}

template <class Work>
HRESULT CKestrune::Forward(Work&& work) noexcept {
  return CatchingEveryException([&]() -> HRESULT {
    if (!m_pEngine) return E_FAIL;
    const CriticalSectionScope turn(m_callLock);
    return work(*m_pEngine);
  });
}

HRESULT CKestrune::CreateExecutePackage(BSTR bstrXml, VARIANT* pvarWbxml) {
  return Forward([&](CWbxmlConverter& engine) { return engine.BuildExecutePackage(bstrXml, Required(pvarWbxml)); });
}

HRESULT CKestrune::CreateGetStatusPackage(ULONG dwID, VARIANT* pvarWbxml) {
  return Forward([&](CWbxmlConverter& engine) { return engine.BuildGetStatusPackage(dwID, Required(pvarWbxml)); });
}

HRESULT CKestrune::CreateSupplyDataPackage(BSTR bstrXml, ULONG dwID, ULONG dwMaxObjSize, VARIANT* pvarData,
                                           VARIANT* pvarWbxml) {
  return Forward([&](CWbxmlConverter& engine) {
    return engine.BuildSupplyDataPackage(bstrXml, dwID, dwMaxObjSize, Required(pvarData), Required(pvarWbxml));
  });
}

HRESULT CKestrune::CreateRequestDataPackage(BSTR bstrXml, ULONG dwID, VARIANT* pvarWbxml) {
  return Forward(
      [&](CWbxmlConverter& engine) { return engine.BuildRequestDataPackage(bstrXml, dwID, Required(pvarWbxml)); });
}

HRESULT CKestrune::GetStatus(VARIANT varWbxml, ULONG* lpdwID, ULONG* lpdwStatus, BSTR* pbstrXml, VARIANT* pvarData) {
  return Forward([&](CWbxmlConverter& engine) -> HRESULT {
    if (varWbxml.vt == VT_EMPTY) return E_FAIL;
    std::int32_t count = 0;
    const TaskMemBytes reply = VariantToBytes(varWbxml, &count);
    if (!reply) return E_FAIL;
    return engine.ReadStatusReply(reply.get(), count, lpdwID, lpdwStatus, pbstrXml, pvarData);
  });
}

HRESULT CKestrune::SetVersion(ULONG /*dwVersion*/) { return S_OK; }

HRESULT CKestrune::ConvertToXML(VARIANT varWbxml, BSTR* pbstrXml) {
  return Forward([&](CWbxmlConverter& engine) -> HRESULT {
    if (varWbxml.vt == VT_EMPTY) return E_FAIL;
    std::int32_t count = 0;
    const TaskMemBytes wbxml = VariantToBytes(varWbxml, &count);
    if (!wbxml) return E_FAIL;
    return engine.WbxmlToXml(wbxml.get(), count, nullptr, Required(pbstrXml));
  });
}

HRESULT CKestrune::ConvertToWBXML(BSTR bstrXml, VARIANT* pvarWbxml) {
  return Forward([&](CWbxmlConverter& engine) { return engine.XmlToWbxml(bstrXml, Required(pvarWbxml)); });
}

}  // namespace kestrune
