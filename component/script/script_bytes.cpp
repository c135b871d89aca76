/*
 * Brings the forms in which a script may pass bytes down to one open byte array. An array of bytes
 * is borrowed as it is, while numbers from a VARIANT array or an array object are copied into a
 * new array in m_owned. OpenBytes then runs last, on whichever array was chosen, and sets the
 * pointer and size that callers read.
 */
#include "component/script/script_bytes.h"

#include <limits>
#include <string>

#include "component/script/array_object.h"
#include "component/script/script_error.h"
#include "component/script/script_numbers.h"
#include "engine/byte_array.h"

namespace kestrune {
namespace {

// BytesToVariant takes its count as a 32-bit signed integer, so a larger size would not survive
// the cast.
constexpr std::size_t kMaxBytes = std::numeric_limits<std::int32_t>::max();

[[noreturn]] void ThrowNotBytes(std::string_view name, const VARIANT& value) {
  ThrowInvalidArgument(std::string(name) + " must be a byte array or an array of whole numbers from 0 to 255, not " +
                       DescribeValue(value));
}

// The array value holds directly or by reference, with the element type.
SAFEARRAY* ArrayOf(const VARIANT& value, VARTYPE elementType) {
  // The type must match exactly. A null array pointer counts as no match, so the constructor goes
  // on to the next form.
  if (value.vt == (VT_ARRAY | elementType)) return value.parray;
  if (value.vt == (VT_BYREF | VT_ARRAY | elementType) && value.pparray != nullptr) return *value.pparray;
  return nullptr;
}

// The elements of dimension 1 of a one-dimensional array.
std::size_t ElementCount(SAFEARRAY& array, std::string_view name) {
  if (SafeArrayGetDim(&array) != 1) ThrowInvalidArgument(std::string(name) + " must be an array of one dimension");
  LONG lower = 0, upper = -1;
  if (FAILED(SafeArrayGetLBound(&array, 1, &lower)) || FAILED(SafeArrayGetUBound(&array, 1, &upper))) {
    ThrowInvalidArgument(std::string(name) + " is an array whose bounds cannot be read");
  }
  // Computed in 64 bits because the full LONG range holds 4294967296 elements. An array with
  // bounds 0 and -1 gives 0.
  const std::int64_t count = std::int64_t{upper} - lower + 1;
  if (count > std::int64_t{kMaxBytes}) ThrowInvalidArgument(std::string(name) + " holds more than 2147483647 bytes");
  return count < 0 ? 0 : static_cast<std::size_t>(count);
}

}  // namespace

void StoreScriptBytes(const BYTE* bytes, std::size_t size, VARIANT* out) {
  if (size > kMaxBytes) throw ScriptError(E_INVALIDARG, "more than 2147483647 bytes");
  if (FAILED(BytesToVariant(bytes, static_cast<std::int32_t>(size), out))) {
    throw ScriptError(E_OUTOFMEMORY, "out of memory");
  }
}

ScriptBytes::ScriptBytes(const VARIANT& given, std::string_view name) {
  const VARIANT& value = Dereferenced(given);
  // m_access stays unset, so Data gives null and Size gives 0.
  if (value.vt == VT_EMPTY) return;
  if (SAFEARRAY* bytes = ArrayOf(value, VT_UI1)) {
    // Only the pointer is taken over, so the caller's array has to outlive this object.
    m_borrowed = true;
    m_view.vt = VT_ARRAY | VT_UI1;
    m_view.parray = bytes;
    // Called for its checks alone; the size comes from OpenBytes.
    ElementCount(*bytes, name);
  } else if (SAFEARRAY* numbers = ArrayOf(value, VT_VARIANT)) {
    StoreNumbers(*numbers, name);
  } else {
    ByteString elements;
    if (!ArrayObjectBytes(value, name, elements)) ThrowNotBytes(name, value);
    StoreScriptBytes(reinterpret_cast<const BYTE*>(elements.data()), elements.size(), m_owned.Get());
  }
  OpenBytes();
}

void ScriptBytes::StoreNumbers(SAFEARRAY& numbers, std::string_view name) {
  const std::size_t count = ElementCount(numbers, name);
  const SafeArrayDataAccess elements(&numbers);
  if (!elements.Ok()) ThrowInvalidArgument(std::string(name) + " is an array whose elements cannot be read");
  const auto* values = reinterpret_cast<const VARIANT*>(elements.Data());
  std::string bytes(count, '\0');
  for (std::size_t i = 0; i < count; ++i) {
    const std::optional<std::int64_t> number = ScriptWholeValue(Dereferenced(values[i]));
    if (!number || *number < 0 || *number > 255) {
      // The element's name is built only after a check has failed, so good elements cost no
      // string. The call must not return, since the store below reads number even when it is
      // empty.
      ScriptWholeNumber(values[i], std::string(name) + " element " + std::to_string(i), 0, 255);
    }
    // A value such as 200 may turn negative as a char, but its bits are the same when read back as
    // a BYTE.
    bytes[i] = static_cast<char>(*number);
  }
  StoreScriptBytes(reinterpret_cast<const BYTE*>(bytes.data()), count, m_owned.Get());
}

void ScriptBytes::OpenBytes() {
  SAFEARRAY* array = Variant().parray;
  // Access stays open as a member so that the data pointer remains valid. m_access is declared
  // after m_owned and so is destroyed first, closing the access before an owned array goes.
  m_access.emplace(array);
  if (!m_access->Ok()) ThrowInvalidArgument("the byte array's data cannot be read");
  m_size = static_cast<std::size_t>(BytesTaken(*array, m_access->Data()));
}

}  // namespace kestrune
