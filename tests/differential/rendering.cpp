#include "tests/differential/rendering.h"

#include <cstdio>

namespace kestrune::differential {
namespace {

constexpr std::size_t kShortBytes = 256, kHeadBytes = 96, kTailBytes = 32;
constexpr std::size_t kShortUnits = 400, kHeadUnits = 160, kTailUnits = 60;

std::string Format(const char* format, unsigned long long value) {
  char text[32];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

template <class Unit>
std::uint64_t Fnv1a(const Unit* units, std::size_t count) {
  std::uint64_t hash = 0xCBF29CE484222325ull;
  for (std::size_t i = 0; i < count; ++i) {
    hash ^= static_cast<std::uint64_t>(units[i]);
    hash *= 0x100000001B3ull;
  }
  return hash;
}

std::string Hex(const BYTE* bytes, std::size_t count) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  for (std::size_t i = 0; i < count; ++i) {
    if (i != 0) out.push_back(' ');
    out.push_back(digits[bytes[i] >> 4]);
    out.push_back(digits[bytes[i] & 15]);
  }
  return out;
}

std::string Escaped(OleStringView units) {
  std::string out;
  for (const OLECHAR unit : units) {
    switch (unit) {
      case '\\': out += "\\\\"; break;
      case '"': out += "\\\""; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (unit >= 0x20 && unit < 0x7F) {
          out.push_back(static_cast<char>(unit));
        } else {
          out += Format("\\u%04X", static_cast<unsigned>(unit));
        }
    }
  }
  return out;
}

std::string ByteBlock(const BYTE* bytes, std::size_t count, bool full) {
  const std::string size = "[" + std::to_string(count) + "]";
  if (full || count <= kShortBytes) return size + " " + Hex(bytes, count);
  return size + " " + Hex(bytes, kHeadBytes) + " ... fnv " + Format("%016llX", Fnv1a(bytes, count)) + " ... " +
         Hex(bytes + count - kTailBytes, kTailBytes);
}

}  // namespace

std::string Rendering::Result(HRESULT hr) const { return Format("%08X", static_cast<std::uint32_t>(hr)); }

std::string Rendering::Text(OleStringView units) const {
  if (full || units.size() <= kShortUnits) return "\"" + Escaped(units) + "\"";
  return std::to_string(units.size()) + " units \"" + Escaped(units.substr(0, kHeadUnits)) + "\" ... fnv " +
         Format("%016llX", Fnv1a(units.data(), units.size())) + " ... \"" +
         Escaped(units.substr(units.size() - kTailUnits)) + "\"";
}

std::string Rendering::Bytes(const ByteString& bytes) const {
  return ByteBlock(reinterpret_cast<const BYTE*>(bytes.data()), bytes.size(), full);
}

std::string Rendering::Array(const SAFEARRAY* array) const {
  if (array == nullptr) return "null array";
  SAFEARRAY* psa = const_cast<SAFEARRAY*>(array);
  std::string out;
  const UINT dims = SafeArrayGetDim(psa);
  std::uint64_t elements = dims == 0 ? 0 : 1;
  for (UINT dim = 1; dim <= dims; ++dim) {
    LONG lower = 0, upper = 0;
    SafeArrayGetLBound(psa, dim, &lower);
    SafeArrayGetUBound(psa, dim, &upper);
    out += "[" + std::to_string(lower) + ".." + std::to_string(upper) + "]";
    elements *= static_cast<std::uint64_t>(static_cast<std::int64_t>(upper) - lower + 1);
  }
  const UINT size = SafeArrayGetElemsize(psa);
  if (size != 1) out += " x" + std::to_string(size);
  if (array->cLocks != 0) out += " locked " + std::to_string(array->cLocks);
  void* data = nullptr;
  if (FAILED(SafeArrayAccessData(psa, &data))) return out + " no data";
  out += " " + ByteBlock(static_cast<const BYTE*>(data), static_cast<std::size_t>(elements * size), full);
  SafeArrayUnaccessData(psa);
  return out;
}

std::string Rendering::Variant(const VARIANT& variant) const {
  const VARTYPE vt = variant.vt;
  if (vt == VT_EMPTY) return "empty";
  if (vt == VT_I4) return Format("I4 %08X", static_cast<std::uint32_t>(variant.lVal));
  if (vt == VT_BSTR) return "BSTR " + Text(OleStringView(variant.bstrVal, SysStringLen(variant.bstrVal)));
  if (vt == (VT_ARRAY | VT_UI1)) return "bytes " + Array(variant.parray);
  if ((vt & VT_ARRAY) != 0 && (vt & VT_BYREF) == 0) {
    return Format("array of vt %04X ", vt & VT_TYPEMASK) + Array(variant.parray);
  }
  if (vt == (VT_BYREF | VT_ARRAY | VT_UI1)) {
    return "byref " + (variant.pparray == nullptr ? std::string("null") : Array(*variant.pparray));
  }
  return Format("vt %04X", vt);
}

}  // namespace kestrune::differential
