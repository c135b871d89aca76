#include "packages/package_steps.h"

namespace kestrune {

HRESULT CWbxmlConverter::BuildRequestDataPackage(BSTR bstrXml, ULONG dwID, VARIANT* pvarWbxml) {
  const OleString text =
      packages::JoinText({OLESTR("<Vornal><Execute>"), packages::IdFragment(dwID), OLESTR("<RequestData>"),
                          ViewOf(bstrXml), OLESTR("</RequestData></Execute></Vornal>")});
  return packages::BuildPackage(*this, text, packages::DataCut::kRefused, pvarWbxml);
}

}  // namespace kestrune
