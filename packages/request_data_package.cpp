#include "packages/package_steps.h"

namespace kestrune {

HRESULT CWbxmlConverter::BuildRequestDataPackage(BSTR bstrXml, ULONG dwID, VARIANT* pvarWbxml) {
  KeptBuffers buffers(*this);
  const OleStringView text =
      packages::JoinTextInto({OLESTR("<Vornal><Execute>"), packages::IdFragment(dwID), OLESTR("<RequestData>"),
                              ViewOf(bstrXml), OLESTR("</RequestData></Execute></Vornal>")},
                             buffers.Text());
  return packages::BuildPackage(*this, text, packages::DataCut::kRefused, pvarWbxml, buffers);
}

}  // namespace kestrune
