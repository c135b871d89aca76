#include "component/script/script_calls.h"

#include <algorithm>
#include <string>

#include "component/kestrune_object.h"
#include "component/script/script_bytes.h"
#include "component/script/script_error.h"
#include "component/script/script_numbers.h"
#include "engine/byte_array.h"
#include "engine/wbxml_converter.h"
#include "platform/errors.h"

namespace kestrune {
namespace {

constexpr const char* kXmlDoesNotLoad = "not well-formed XML, or it has a DOCTYPE or nests deeper than 256 levels";
constexpr HRESULT kParameterNotFound = static_cast<HRESULT>(0x80020004u);  // DISP_E_PARAMNOTFOUND

std::string XmlRejected(const char* element, const char* more = "") {
  return std::string("the package's text with the XML inside ") + element + " is " + kXmlDoesNotLoad + more;
}

const char* GeneralReason(HRESULT hr) {
  switch (hr) {
    case E_INVALIDARG: return "an argument is out of range";
    case E_OUTOFMEMORY: return "out of memory";
    case E_POINTER: return "a missing pointer";
    case E_CAUGHT_EXCEPTION: return "the component caught an exception (out of memory?)";
    default: return "an unknown failure";
  }
}

// Throws ScriptError for a failed call: failReason explains E_FAIL.
void Check(HRESULT hr, const std::string& failReason) {
  if (SUCCEEDED(hr)) return;
  throw ScriptError(hr, hr == E_FAIL ? failReason : GeneralReason(hr));
}

void Check(HRESULT hr, const std::string& failReason, HRESULT otherCode, const std::string& otherReason) {
  if (hr == otherCode) throw ScriptError(hr, otherReason);
  Check(hr, failReason);
}

// Moves a result out to the caller only once the call has succeeded.
void HandOver(ScopedVariant& result, VARIANT* out) { *Required(out) = result.Release(); }

ULONG TaskIdOf(const VARIANT& taskId) { return ScriptUnsigned32(taskId, "TaskId"); }

bool IsMissing(const VARIANT& value) { return value.vt == VT_ERROR && value.scode == kParameterNotFound; }

// A byte array with a copy of size bytes, or VT_EMPTY as the caller gave it.
void CopyForCall(const ScriptBytes& data, std::size_t offset, std::size_t size, VARIANT* out) {
  if (data.Variant().vt == VT_EMPTY) return;
  StoreScriptBytes(data.Data() + offset, size, out);
}

ByteString BytesHeld(const VARIANT& variant) {
  std::int32_t count = 0;
  const TaskMemBytes bytes = VariantToBytes(variant, &count);
  if (!bytes) return ByteString();
  return ByteString(reinterpret_cast<const char*>(bytes.get()), static_cast<std::size_t>(count));
}

const std::string kSupplyRejected =
    XmlRejected("SupplyData",
                ", or the XML has no SID element at its top, or holds a Data element with start and "
                "end tags (write <Data/>)");
const std::string kSupplyMaxReason = "MaxObjSize must leave room for payload: more than 256, or 256 with no Data";

}  // namespace

ScriptCalls::ScriptCalls() {
  const HRESULT hr = CKestrune::CreateInstance(nullptr, IID_IKestrune, m_kestrune.OutVoid());
  if (FAILED(hr)) throw ScriptError(hr, "the object cannot be made");
}

void ScriptCalls::ConvertToWbxml(BSTR xml, VARIANT* wbxml) {
  ScopedVariant result;
  Check(m_kestrune->ConvertToWBXML(xml, result.Get()),
        std::string("the text is ") + kXmlDoesNotLoad + ", or \"</Data>\" comes before \"<Data>\"");
  HandOver(result, wbxml);
}

void ScriptCalls::ConvertToXml(const VARIANT& wbxml, BSTR* xml) {
  const ScriptBytes bytes(wbxml, "Wbxml");
  UniqueBstr result;
  Check(m_kestrune->ConvertToXML(bytes.Variant(), result.Out()),
        bytes.Size() == 0 ? "empty input, no WBXML to read"
                          : "the stream is malformed: an OPAQUE runs past its end or is longer than 2147483647 "
                            "bytes, or it opens more than 256 elements");
  *Required(xml) = result.Release();
}

void ScriptCalls::CreateExecutePackage(BSTR xml, VARIANT* package) {
  ScopedVariant result;
  Check(m_kestrune->CreateExecutePackage(xml, result.Get()), XmlRejected("Execute"));
  HandOver(result, package);
}

void ScriptCalls::CreateGetStatusPackage(const VARIANT& taskId, VARIANT* package) {
  const ULONG id = IsMissing(taskId) ? 0 : TaskIdOf(taskId);
  ScopedVariant result;
  Check(m_kestrune->CreateGetStatusPackage(id, result.Get()), "the package cannot be built");
  HandOver(result, package);
}

void ScriptCalls::CreateRequestDataPackage(BSTR xml, const VARIANT& taskId, VARIANT* package) {
  const ULONG id = TaskIdOf(taskId);
  ScopedVariant result;
  Check(m_kestrune->CreateRequestDataPackage(xml, id, result.Get()),
        XmlRejected("RequestData", ", or the XML holds a Data element with start and end tags (write <Data/>)"));
  HandOver(result, package);
}

void ScriptCalls::CreateSupplyDataPackage(BSTR xml, const VARIANT& taskId, const VARIANT& data,
                                          const VARIANT& maxObjSize, VARIANT* package, VARIANT* remainder) {
  const ULONG id = TaskIdOf(taskId);
  const ScriptBytes bytes(data, "Data");
  const ULONG max = ScriptUnsigned32(maxObjSize, "MaxObjSize");
  ScopedVariant rest;
  CopyForCall(bytes, 0, bytes.Size(), rest.Get());
  ScopedVariant result;
  Check(m_kestrune->CreateSupplyDataPackage(xml, id, max, rest.Get(), result.Get()), kSupplyRejected, E_INVALIDARG,
        kSupplyMaxReason);
  HandOver(result, package);
  HandOver(rest, remainder);
}

std::vector<ByteString> ScriptCalls::SupplyDataPackages(BSTR xml, const VARIANT& taskId, const VARIANT& data,
                                                        const VARIANT& maxObjSize) {
  const ULONG id = TaskIdOf(taskId);
  const ScriptBytes bytes(data, "Data");
  const ULONG max = ScriptUnsigned32(maxObjSize, "MaxObjSize");
  // A window of one byte more than a package carries hands back one byte.
  const std::size_t window =
      max > CWbxmlConverter::kSupplyDataAllowance ? std::size_t{max} - CWbxmlConverter::kSupplyDataAllowance + 1 : 1;
  std::vector<ByteString> packages;
  std::size_t offset = 0;
  do {
    const std::size_t size = std::min(window, bytes.Size() - offset);
    ScopedVariant pending;
    CopyForCall(bytes, offset, size, pending.Get());
    ScopedVariant package;
    const HRESULT hr = m_kestrune->CreateSupplyDataPackage(xml, id, max, pending.Get(), package.Get());
    const std::string which = "package " + std::to_string(packages.size() + 1) + ": ";
    Check(hr, which + kSupplyRejected, E_INVALIDARG, which + kSupplyMaxReason);
    const std::size_t rest = BytesHeld(pending.Ref()).size();
    if (size > 0 && rest >= size) throw ScriptError(E_FAIL, which + "the call carried no bytes");
    offset += size - rest;
    packages.push_back(BytesHeld(package.Ref()));
  } while (offset < bytes.Size());
  return packages;
}

void ScriptCalls::GetStatus(const VARIANT& reply, StatusReading& reading) {
  const ScriptBytes bytes(reply, "Reply");
  const std::string failReason =
      bytes.Size() == 0 ? "empty input, no WBXML to read"
                        : "the reply is malformed WBXML, or its XML is not well-formed, or has no Status/Task "
                          "with an ID";
  // The progress value is left as it was when the reply gives none: two
  // different starting values tell that apart.
  ULONG progress = 0xFFFFFFFFu;
  Check(m_kestrune->GetStatus(bytes.Variant(), &reading.taskId, &progress, reading.xml.Out(), reading.data.Get()),
        failReason);
  reading.progress = progress;
  if (progress != 0xFFFFFFFFu) return;
  ULONG probe = 0;
  UniqueBstr xml;
  ScopedVariant payload;
  ULONG id = 0;
  Check(m_kestrune->GetStatus(bytes.Variant(), &id, &probe, xml.Out(), payload.Get()), failReason);
  if (probe == 0) reading.progress.reset();
}

void ScriptCalls::SetVersion(const VARIANT& version) {
  Check(m_kestrune->SetVersion(ScriptUnsigned32(version, "Version")), "the call failed");
}

}  // namespace kestrune
