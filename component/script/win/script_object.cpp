#include "component/script/win/script_object.h"

#include "component/script/script_bytes.h"
#include "component/script/script_files.h"
#include "component/script/script_hex.h"
#include "component/script/win/script_results.h"

namespace kestrune {
namespace {

OleStringView TextOf(BSTR text) { return OleStringView(text == nullptr ? L"" : text, SysStringLen(text)); }

// A new array of the bytes as VARIANTs holding numbers, which JScript turns
// into an array with new VBArray(...).toArray().
void StoreNumbers(const ScriptBytes& bytes, VARIANT* out) {
  SAFEARRAY* array = SafeArrayCreateVector(VT_VARIANT, 0, static_cast<ULONG>(bytes.Size()));
  if (array == nullptr) throw ScriptError(E_OUTOFMEMORY, "out of memory");
  VARIANT* elements = nullptr;
  if (FAILED(SafeArrayAccessData(array, reinterpret_cast<void**>(&elements)))) {
    SafeArrayDestroy(array);
    throw ScriptError(E_OUTOFMEMORY, "out of memory");
  }
  for (std::size_t i = 0; i < bytes.Size(); ++i) {
    elements[i].vt = VT_I4;
    elements[i].lVal = bytes.Data()[i];
  }
  SafeArrayUnaccessData(array);
  VariantInit(out);
  out->vt = VT_ARRAY | VT_VARIANT;
  out->parray = array;
}

}  // namespace

CKestruneScript::CKestruneScript() noexcept {
  try {
    m_calls = std::make_unique<ScriptCalls>();
  } catch (...) {
    // The object still answers; its engine calls fail.
  }
}

ScriptCalls& CKestruneScript::Calls() {
  if (!m_calls) throw ScriptError(E_FAIL, "the object has no engine (out of memory when it was made)");
  return *m_calls;
}

HRESULT CKestruneScript::ConvertToWBXML(BSTR Xml, VARIANT* Wbxml) {
  return Call("ConvertToWBXML", [&] { Calls().ConvertToWbxml(Xml, Wbxml); });
}

HRESULT CKestruneScript::ConvertToXML(VARIANT Wbxml, BSTR* Xml) {
  return Call("ConvertToXML", [&] { Calls().ConvertToXml(Wbxml, Xml); });
}

HRESULT CKestruneScript::CreateExecutePackage(BSTR Xml, VARIANT* Package) {
  return Call("CreateExecutePackage", [&] { Calls().CreateExecutePackage(Xml, Package); });
}

HRESULT CKestruneScript::CreateGetStatusPackage(VARIANT TaskId, VARIANT* Package) {
  return Call("CreateGetStatusPackage", [&] { Calls().CreateGetStatusPackage(TaskId, Package); });
}

HRESULT CKestruneScript::CreateRequestDataPackage(BSTR Xml, VARIANT TaskId, VARIANT* Package) {
  return Call("CreateRequestDataPackage", [&] { Calls().CreateRequestDataPackage(Xml, TaskId, Package); });
}

HRESULT CKestruneScript::CreateSupplyDataPackage(BSTR Xml, VARIANT TaskId, VARIANT Data, VARIANT MaxObjSize,
                                                 IKestruneSupplyStep** Step) {
  return Call("CreateSupplyDataPackage", [&] {
    ScopedVariant package, remainder;
    Calls().CreateSupplyDataPackage(Xml, TaskId, Data, MaxObjSize, package.Get(), remainder.Get());
    NewResult<CSupplyStep>(Step, *package.Get(), *remainder.Get());
  });
}

HRESULT CKestruneScript::SupplyDataPackages(BSTR Xml, VARIANT TaskId, VARIANT Data, VARIANT MaxObjSize,
                                            IKestrunePackages** Packages) {
  return Call("SupplyDataPackages", [&] {
    auto packages =
        std::make_shared<const std::vector<ByteString>>(Calls().SupplyDataPackages(Xml, TaskId, Data, MaxObjSize));
    NewResult<CScriptPackages>(Packages, std::move(packages));
  });
}

HRESULT CKestruneScript::GetStatus(VARIANT Reply, IKestruneStatus** Status) {
  return Call("GetStatus", [&] {
    StatusReading reading;
    Calls().GetStatus(Reply, reading);
    NewResult<CScriptStatus>(Status, reading);
  });
}

HRESULT CKestruneScript::SetVersion(VARIANT Version) {
  return Call("SetVersion", [&] { Calls().SetVersion(Version); });
}

HRESULT CKestruneScript::ByteCount(VARIANT Bytes, LONG* Count) {
  return Call("ByteCount", [&] { *Required(Count) = static_cast<LONG>(ScriptBytes(Bytes, "Bytes").Size()); });
}

HRESULT CKestruneScript::BytesToHex(VARIANT Bytes, BSTR* Hex) {
  return Call("BytesToHex", [&] {
    const ScriptBytes bytes(Bytes, "Bytes");
    *Required(Hex) = UniqueBstr::Copy(BytesToHexText(bytes.Data(), bytes.Size())).Release();
  });
}

HRESULT CKestruneScript::HexToBytes(BSTR Hex, VARIANT* Bytes) {
  return Call("HexToBytes", [&] {
    const ByteString bytes = HexTextToBytes(TextOf(Hex));
    VARIANT* out = Required(Bytes);
    VariantInit(out);
    StoreScriptBytes(reinterpret_cast<const BYTE*>(bytes.data()), bytes.size(), out);
  });
}

HRESULT CKestruneScript::BytesToArray(VARIANT Bytes, VARIANT* Numbers) {
  return Call("BytesToArray", [&] { StoreNumbers(ScriptBytes(Bytes, "Bytes"), Required(Numbers)); });
}

HRESULT CKestruneScript::ReadFile(BSTR Path, VARIANT* Bytes) {
  return Call("ReadFile", [&] {
    const ByteString bytes = ReadFileBytes(TextOf(Path));
    VARIANT* out = Required(Bytes);
    VariantInit(out);
    StoreScriptBytes(reinterpret_cast<const BYTE*>(bytes.data()), bytes.size(), out);
  });
}

HRESULT CKestruneScript::WriteFile(BSTR Path, VARIANT Bytes) {
  return Call("WriteFile", [&] {
    const ScriptBytes bytes(Bytes, "Bytes");
    WriteFileBytes(TextOf(Path), bytes.Data(), bytes.Size());
  });
}

}  // namespace kestrune
