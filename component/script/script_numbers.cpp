#include "component/script/script_numbers.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "component/script/script_error.h"
#include "engine/utf8.h"
#include "platform/ole_string.h"

namespace kestrune {
namespace {

// VT_DISPATCH and VT_UNKNOWN, which the Linux stand-ins do not name.
constexpr VARTYPE kObject = 9;
constexpr VARTYPE kUnknownObject = 13;

// The value of an integer or floating type that value holds, or points to
// when it is by reference (a non-null pointer, see WholeValue).
template <class T>
T Held(const VARIANT& value) {
  T held;
  const void* from = (value.vt & VT_BYREF) != 0 ? value.byref : static_cast<const void*>(&value.llVal);
  std::memcpy(&held, from, sizeof held);
  return held;
}

bool IsSpace(OLECHAR c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// A decimal text with an optional sign and white space around it.
std::optional<std::int64_t> ParseDecimal(OleStringView text) {
  while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty() || text.size() > 18) return std::nullopt;
  std::int64_t value = 0;
  for (const OLECHAR c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return negative ? -value : value;
}

std::optional<std::int64_t> WholeOfDouble(double value) {
  // 2^62 bounds every range asked for and keeps the cast defined.
  if (!std::isfinite(value) || std::trunc(value) != value || std::fabs(value) > 4611686018427387904.0) {
    return std::nullopt;
  }
  return static_cast<std::int64_t>(value);
}

OleStringView TextOf(const VARIANT& value) {
  const BSTR text = (value.vt & VT_BYREF) != 0 ? *value.pbstrVal : value.bstrVal;
  return OleStringView(text == nullptr ? OLESTR("") : text, SysStringLen(text));
}

}  // namespace

std::optional<std::int64_t> ScriptWholeValue(const VARIANT& value) {
  if ((value.vt & VT_BYREF) != 0 && value.byref == nullptr) return std::nullopt;
  switch (value.vt & ~VT_BYREF) {
    case VT_I1: return Held<signed char>(value);
    case VT_UI1: return Held<BYTE>(value);
    case VT_I2: return Held<SHORT>(value);
    case VT_UI2: return Held<USHORT>(value);
    case VT_I4:
    case VT_INT: return Held<LONG>(value);
    case VT_UI4:
    case VT_UINT: return Held<ULONG>(value);
    case VT_I8: return Held<LONGLONG>(value);
    case VT_UI8: {
      const ULONGLONG unsignedValue = Held<ULONGLONG>(value);
      if (unsignedValue > 0x7FFFFFFFFFFFFFFFull) return std::nullopt;
      return static_cast<std::int64_t>(unsignedValue);
    }
    case VT_R4: return WholeOfDouble(Held<float>(value));
    case VT_R8: return WholeOfDouble(Held<double>(value));
    case VT_BSTR: return ParseDecimal(TextOf(value));
    default: return std::nullopt;
  }
}

namespace {

// Non-finite values by their script names: printf's differ between C runtimes.
std::string DoubleText(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  char text[32];
  std::snprintf(text, sizeof text, "%.15g", value);
  return text;
}

}  // namespace

const VARIANT& Dereferenced(const VARIANT& value) {
  const VARIANT* current = &value;
  while (current->vt == (VT_BYREF | VT_VARIANT) && current->byref != nullptr) {
    current = static_cast<const VARIANT*>(current->byref);
  }
  return *current;
}

std::string DescribeValue(const VARIANT& given) {
  const VARIANT& value = Dereferenced(given);
  if ((value.vt & VT_ARRAY) != 0) return "an array";
  if ((value.vt & VT_BYREF) != 0 && value.byref == nullptr) return "a null reference";
  switch (value.vt & ~VT_BYREF) {
    case VT_EMPTY: return "an empty value";
    case VT_NULL: return "Null";
    case VT_BOOL: return Held<VARIANT_BOOL>(value) != 0 ? "True" : "False";
    case VT_R4: return DoubleText(Held<float>(value));
    case VT_R8: return DoubleText(Held<double>(value));
    case VT_UI8: return std::to_string(Held<ULONGLONG>(value));
    case VT_BSTR: {
      const OleStringView text = TextOf(value);
      constexpr std::size_t kShown = 40;
      return "'" + ToUtf8(text.substr(0, kShown)) + (text.size() > kShown ? "...'" : "'");
    }
    case VT_ERROR: return "a missing value";
    case kObject:
    case kUnknownObject: return "an object";
    default: break;
  }
  if (const std::optional<std::int64_t> whole = ScriptWholeValue(value)) return std::to_string(*whole);
  return "a value of type " + std::to_string(value.vt);
}

std::int64_t ScriptWholeNumber(const VARIANT& given, std::string_view name, std::int64_t min, std::int64_t max) {
  const VARIANT& value = Dereferenced(given);
  const std::optional<std::int64_t> whole = ScriptWholeValue(value);
  if (!whole || *whole < min || *whole > max) {
    ThrowInvalidArgument(std::string(name) + " must be a whole number from " + std::to_string(min) + " to " +
                         std::to_string(max) + ", not " + DescribeValue(value));
  }
  return *whole;
}

ULONG ScriptUnsigned32(const VARIANT& value, std::string_view name) {
  return static_cast<ULONG>(ScriptWholeNumber(value, name, 0, 0xFFFFFFFFll));
}

}  // namespace kestrune
