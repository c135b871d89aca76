#include "packages/package_steps.h"

namespace kestrune {

using packages::BuildPackage;
using packages::DataCut;
using packages::JoinText;

HRESULT CWbxmlConverter::BuildExecutePackage(BSTR bstrXml, VARIANT* pvarWbxml) {
  return CatchingEveryException([&] {
    const OleString text = JoinText({OLESTR("<Vornal><Execute>"), ViewOf(bstrXml), OLESTR("</Execute></Vornal>")});
    return BuildPackage(*this, text, DataCut::kAllowed, pvarWbxml);
  });
}

HRESULT CWbxmlConverter::BuildGetStatusPackage(ULONG dwID, VARIANT* pvarWbxml) {
  return CatchingEveryException([&] {
    const OleString id = packages::IdFragment(dwID);
    const OleStringView selector = dwID == 0 ? OleStringView(OLESTR("<All/>")) : OleStringView(id);
    const OleString text = JoinText({OLESTR("<Vornal><GetStatus>"), selector, OLESTR("</GetStatus></Vornal>")});
    return BuildPackage(*this, text, DataCut::kRefused, pvarWbxml);
  });
}

}  // namespace kestrune
