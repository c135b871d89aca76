#include "packages/package_steps.h"

namespace kestrune {

using packages::BuildPackage;
using packages::DataCut;
using packages::JoinTextInto;

HRESULT CWbxmlConverter::BuildExecutePackage(BSTR bstrXml, VARIANT* pvarWbxml) {
  return CatchingEveryException([&] {
    KeptBuffers buffers(*this);
    const OleStringView text =
        JoinTextInto({OLESTR("<Vornal><Execute>"), ViewOf(bstrXml), OLESTR("</Execute></Vornal>")}, buffers.Text());
    return BuildPackage(*this, text, DataCut::kAllowed, pvarWbxml, buffers);
  });
}

HRESULT CWbxmlConverter::BuildGetStatusPackage(ULONG dwID, VARIANT* pvarWbxml) {
  return CatchingEveryException([&] {
    const OleString id = packages::IdFragment(dwID);
    const OleStringView selector = dwID == 0 ? OleStringView(OLESTR("<All/>")) : OleStringView(id);
    KeptBuffers buffers(*this);
    const OleStringView text =
        JoinTextInto({OLESTR("<Vornal><GetStatus>"), selector, OLESTR("</GetStatus></Vornal>")}, buffers.Text());
    return BuildPackage(*this, text, DataCut::kRefused, pvarWbxml, buffers);
  });
}

}  // namespace kestrune
