#include "tests/differential/case_runner.h"

#include <cstring>
#include <utility>

#include "platform/automation_holders.h"

namespace kestrune::differential {
namespace {

// Values the outputs hold before a call, so that an output the call leaves
// alone shows as untouched.
constexpr LONG kUntouchedVariant = 0x5EED5EED;
// A method that really returned this number would be printed as untouched too.
constexpr ULONG kUntouchedNumber = 0xA5A5A5A5;

// A VARIANT argument built from its description; owns what it refers to.
class VariantHolder {
 public:
  explicit VariantHolder(const VariantArgument& argument) {
    const ByteString& bytes = argument.bytes;
    switch (argument.shape) {
      case VariantShape::Empty: break;
      case VariantShape::Bytes:
        m_variant.Get()->vt = VT_ARRAY | VT_UI1;
        m_variant.Get()->parray = ByteArray(bytes, argument.lowerBound);
        break;
      case VariantShape::Int32Elements: {
        m_variant.Get()->vt = VT_ARRAY | VT_I4;
        m_variant.Get()->parray = SafeArrayCreateVector(VT_I4, 0, static_cast<ULONG>((bytes.size() + 3) / 4));
        Fill(m_variant.Get()->parray, bytes);
        break;
      }
      case VariantShape::TwoDimensions: {
        SAFEARRAYBOUND bounds[2] = {{2, 0}, {static_cast<ULONG>((bytes.size() + 1) / 2), 0}};
        m_variant.Get()->vt = VT_ARRAY | VT_UI1;
        m_variant.Get()->parray = SafeArrayCreate(VT_UI1, 2, bounds);
        Fill(m_variant.Get()->parray, bytes);
        break;
      }
      case VariantShape::ByReference:
        m_referred = ByteArray(bytes, 0);
        m_variant.Get()->vt = VT_BYREF | VT_ARRAY | VT_UI1;
        m_variant.Get()->pparray = &m_referred;
        break;
      case VariantShape::Int32Scalar:
        m_variant.Get()->vt = VT_I4;
        m_variant.Get()->lVal = 0x01020304;
        break;
      case VariantShape::String: {
        OleString text(bytes.begin(), bytes.end());
        for (OLECHAR& unit : text) unit = static_cast<OLECHAR>(unit & 0xFF);
        m_variant.Get()->vt = VT_BSTR;
        m_variant.Get()->bstrVal = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
        break;
      }
    }
  }
  ~VariantHolder() {
    VariantClear(m_variant.Get());
    if (m_referred != nullptr) SafeArrayDestroy(m_referred);
  }
  VariantHolder(const VariantHolder&) = delete;
  VariantHolder& operator=(const VariantHolder&) = delete;

  VARIANT* Get() { return m_variant.Get(); }

 private:
  static SAFEARRAY* ByteArray(const ByteString& bytes, LONG lowerBound) {
    SAFEARRAY* array = SafeArrayCreateVector(VT_UI1, lowerBound, static_cast<ULONG>(bytes.size()));
    Fill(array, bytes);
    return array;
  }
  // Copies the bytes into the array's storage whatever its element type, so the array must hold at
  // least bytes.size() bytes; the callers size it by rounding up. Empty input skips the copy.
  static void Fill(SAFEARRAY* array, const ByteString& bytes) {
    SafeArrayDataAccess access(array);
    if (access.Ok() && !bytes.empty()) std::memcpy(access.Data(), bytes.data(), bytes.size());
  }

  ScopedVariant m_variant;
  SAFEARRAY* m_referred = nullptr;
};

// A BSTR argument; null when the case says so.
UniqueBstr MakeText(const TextArgument& argument) {
  if (argument.null) return UniqueBstr();
  // The explicit length keeps NULs inside the text, and empty units give a zero-length BSTR, which
  // is not the null returned above.
  return UniqueBstr(SysAllocStringLen(argument.units.data(), static_cast<UINT>(argument.units.size())));
}

// An [out] VARIANT that starts as a marker value.
class OutVariant {
 public:
  // A VT_I4 owns nothing, so a method may overwrite this [out] value without clearing it and
  // nothing leaks.
  OutVariant() {
    m_variant.Get()->vt = VT_I4;
    m_variant.Get()->lVal = kUntouchedVariant;
  }
  VARIANT* Get(bool null) { return null ? nullptr : m_variant.Get(); }
  std::string Render(const Rendering& rendering) const {
    const VARIANT& v = m_variant.Ref();
    if (v.vt == VT_I4 && v.lVal == kUntouchedVariant) return "untouched";
    return rendering.Variant(v);
  }

 private:
  ScopedVariant m_variant;
};

// An [out] BSTR that starts as a marker string of ours.
class OutText {
 public:
  // Both pointers start equal, so a changed m_text means the method wrote it. Comparing addresses
  // and not characters keeps a returned text that reads "marker" from passing as untouched.
  OutText() : m_marker(SysAllocString(OLESTR("marker"))), m_text(m_marker) {}
  ~OutText() {
    // Frees the returned string only if it is a different one; otherwise the marker would be freed
    // twice. A null m_text is fine, as SysFreeString ignores null.
    if (m_text != m_marker) SysFreeString(m_text);
    SysFreeString(m_marker);
  }
  OutText(const OutText&) = delete;
  OutText& operator=(const OutText&) = delete;

  BSTR* Get(bool null) { return null ? nullptr : &m_text; }
  std::string Render(const Rendering& rendering) const {
    if (m_text == m_marker) return "untouched";
    if (m_text == nullptr) return "null";
    // Taking the length from the BSTR keeps characters after an embedded NUL in the report.
    return rendering.Text(OleStringView(m_text, SysStringLen(m_text)));
  }

 private:
  BSTR m_marker;
  BSTR m_text;
};

std::string Number(ULONG value) { return value == kUntouchedNumber ? "untouched" : std::to_string(value); }

std::string Describe(const Call& call, const Rendering& r) {
  const std::string xml = call.xml.null ? "null" : r.Text(call.xml.units);
  std::string data;
  if (call.data.shape == VariantShape::Empty) {
    data = "empty";
  } else {
    static const char* const kShapes[] = {"empty", "bytes", "I4 elements", "2 dimensions", "byref", "I4", "BSTR"};
    data = kShapes[static_cast<int>(call.data.shape)];
    if (call.data.lowerBound != 0) data += " from " + std::to_string(call.data.lowerBound);
    data += " " + r.Bytes(call.data.bytes);
  }
  std::string nulls;
  if (call.nullOutputs != 0) nulls = " null outputs " + std::to_string(call.nullOutputs);
  switch (call.method) {
    case Method::CreateExecutePackage: return "CreateExecutePackage(" + xml + ")" + nulls;
    case Method::CreateGetStatusPackage: return "CreateGetStatusPackage(" + std::to_string(call.id) + ")" + nulls;
    case Method::CreateSupplyDataPackage:
      return "CreateSupplyDataPackage(" + xml + ", id " + std::to_string(call.id) + ", max " +
             std::to_string(call.maxObjSize) + ", " + data + ") up to " + std::to_string(call.rounds) + " calls" +
             nulls;
    case Method::CreateRequestDataPackage:
      return "CreateRequestDataPackage(" + xml + ", id " + std::to_string(call.id) + ")" + nulls;
    case Method::GetStatus: return "GetStatus(" + data + ")" + nulls;
    case Method::SetVersion: return "SetVersion(" + std::to_string(call.version) + ")";
    case Method::ConvertToXML: return "ConvertToXML(" + data + ")" + nulls;
    case Method::ConvertToWBXML: return "ConvertToWBXML(" + xml + ")" + nulls;
  }
  return "unknown method";
}

// Whether a SupplyData remainder holds bytes to send.
bool HoldsBytes(const VARIANT& data) {
  // The type must match exactly, so a by-reference array or one of 32-bit elements ends the rounds
  // after the first call.
  return data.vt == (VT_ARRAY | VT_UI1) && data.parray != nullptr && data.parray->rgsabound[0].cElements > 0;
}

// An [in] VARIANT after the call: the same as before, or what it holds now.
std::string Input(const std::string& before, const VARIANT& input, const Rendering& r) {
  const std::string after = r.Variant(input);
  return after == before ? " input kept" : " input now " + after;
}

// The four methods whose one output is the WBXML VARIANT.
HRESULT CallForWbxml(IKestrune& k, const Call& call, BSTR xml, VARIANT* wbxml) {
  switch (call.method) {
    case Method::CreateExecutePackage: return k.CreateExecutePackage(xml, wbxml);
    case Method::CreateGetStatusPackage: return k.CreateGetStatusPackage(call.id, wbxml);
    case Method::CreateRequestDataPackage: return k.CreateRequestDataPackage(xml, call.id, wbxml);
    case Method::ConvertToWBXML: return k.ConvertToWBXML(xml, wbxml);
    default: return E_UNEXPECTED;
  }
}

std::string Run(IKestrune& k, const Call& call, const Rendering& r) {
  const bool nullResult = (call.nullOutputs & kNullResult) != 0;
  const UniqueBstr xml = MakeText(call.xml);
  switch (call.method) {
    case Method::CreateExecutePackage:
    case Method::CreateGetStatusPackage:
    case Method::CreateRequestDataPackage:
    case Method::ConvertToWBXML: {
      OutVariant wbxml;
      const HRESULT hr = CallForWbxml(k, call, xml.Get(), wbxml.Get(nullResult));
      return r.Result(hr) + " wbxml " + wbxml.Render(r);
    }
    case Method::CreateSupplyDataPackage: {
      VariantHolder data(call.data);
      VARIANT* pvarData = (call.nullOutputs & kNullData) != 0 ? nullptr : data.Get();
      std::string out;
      for (int round = 1; round <= call.rounds; ++round) {
        OutVariant wbxml;
        const HRESULT hr =
            k.CreateSupplyDataPackage(xml.Get(), call.id, call.maxObjSize, pvarData, wbxml.Get(nullResult));
        if (round > 1) out += "; ";
        out += r.Result(hr) + " wbxml " + wbxml.Render(r) + " data " + r.Variant(*data.Get());
        if (FAILED(hr) || pvarData == nullptr || !HoldsBytes(*data.Get())) break;
      }
      return out;
    }
    case Method::GetStatus: {
      VariantHolder reply(call.data);
      const std::string before = r.Variant(*reply.Get());
      ULONG id = kUntouchedNumber, status = kUntouchedNumber;
      OutText text;
      OutVariant data;
      const HRESULT hr = k.GetStatus(*reply.Get(), (call.nullOutputs & kNullId) ? nullptr : &id,
                                     (call.nullOutputs & kNullStatus) ? nullptr : &status,
                                     text.Get((call.nullOutputs & kNullXml) != 0), data.Get(nullResult));
      return r.Result(hr) + " id " + Number(id) + " status " + Number(status) + " xml " + text.Render(r) + " data " +
             data.Render(r) + Input(before, *reply.Get(), r);
    }
    case Method::SetVersion: return r.Result(k.SetVersion(call.version));
    case Method::ConvertToXML: {
      VariantHolder wbxml(call.data);
      const std::string before = r.Variant(*wbxml.Get());
      OutText text;
      const HRESULT hr = k.ConvertToXML(*wbxml.Get(), text.Get(nullResult));
      return r.Result(hr) + " xml " + text.Render(r) + Input(before, *wbxml.Get(), r);
    }
  }
  return "unknown method";
}

}  // namespace

std::string RunCase(IKestrune& kestrune, const Case& testCase, const Rendering& rendering) {
  std::string line;
  for (const Call& call : testCase.calls) {
    if (!line.empty()) line += '\t';
    // The language does not fix which operand runs first, but Describe only reads the call and
    // never touches the object, so the text is the same either way.
    line += Describe(call, rendering) + '\t' + Run(kestrune, call, rendering);
  }
  return line;
}

}  // namespace kestrune::differential
