// The work behind the script class's methods. Each runs the IKestrune call
// of the same name on an object of its own, with the arguments taken as
// scripts pass them, and turns a failure into a ScriptError that says why in
// the words the tool uses. Outputs are written only on success.
#pragma once

#include <optional>
#include <vector>

#include "kestrune.h"
#include "platform/automation_holders.h"
#include "platform/com_ptr.h"
#include "platform/ole_string.h"

namespace kestrune {

struct StatusReading {
  ULONG taskId = 0;
  std::optional<ULONG> progress;  // none when the reply gives no value
  UniqueBstr xml;
  ScopedVariant data;  // the payload as GetStatus gives it
};

class ScriptCalls {
 public:
  // Throws ScriptError(E_OUTOFMEMORY) when its object cannot be made.
  ScriptCalls();

  void ConvertToWbxml(BSTR xml, VARIANT* wbxml);
  void ConvertToXml(const VARIANT& wbxml, BSTR* xml);
  void CreateExecutePackage(BSTR xml, VARIANT* package);
  // A missing TaskId (VT_ERROR with DISP_E_PARAMNOTFOUND) is 0, all tasks.
  void CreateGetStatusPackage(const VARIANT& taskId, VARIANT* package);
  void CreateRequestDataPackage(BSTR xml, const VARIANT& taskId, VARIANT* package);
  // One call: the package, and in remainder what is left to send (empty
  // when nothing is).
  void CreateSupplyDataPackage(BSTR xml, const VARIANT& taskId, const VARIANT& data, const VARIANT& maxObjSize,
                               VARIANT* package, VARIANT* remainder);
  // Every package of data in sending order, built the windowed way (each
  // call gets the next MaxObjSize - 255 bytes at most).
  std::vector<ByteString> SupplyDataPackages(BSTR xml, const VARIANT& taskId, const VARIANT& data,
                                             const VARIANT& maxObjSize);
  void GetStatus(const VARIANT& reply, StatusReading& reading);
  void SetVersion(const VARIANT& version);

 private:
  ComPtr<IKestrune> m_kestrune;
};

}  // namespace kestrune
