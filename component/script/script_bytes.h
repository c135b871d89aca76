// Bytes as scripts pass them: a byte array (VT_ARRAY | VT_UI1) as it is, or
// an array of numbers, each a whole number from 0 to 255: VT_ARRAY |
// VT_VARIANT (what VBScript's Array() and BytesToArray give) or an array
// object (a JScript array); any of them by reference too. An empty value
// stands for no bytes.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "platform/automation.h"
#include "platform/automation_holders.h"

namespace kestrune {

class ScriptBytes {
 public:
  // name: the argument's name in errors. Throws ScriptError(E_INVALIDARG)
  // for anything else, naming the first element out of range.
  ScriptBytes(const VARIANT& value, std::string_view name);
  ScriptBytes(const ScriptBytes&) = delete;
  ScriptBytes& operator=(const ScriptBytes&) = delete;

  // A byte array (the caller's own or a new one), or VT_EMPTY for an empty
  // value; it belongs to this object.
  const VARIANT& Variant() const noexcept { return m_borrowed ? m_view : m_owned.Ref(); }
  // The bytes, valid while this object lives.
  const BYTE* Data() const noexcept { return m_access ? m_access->Data() : nullptr; }
  std::size_t Size() const noexcept { return m_size; }

 private:
  // Takes the numbers' values into m_owned.
  void StoreNumbers(SAFEARRAY& numbers, std::string_view name);
  // Counts the bytes of Variant() and opens them for reading.
  void OpenBytes();

  bool m_borrowed = false;
  VARIANT m_view{};  // the caller's array, not released
  ScopedVariant m_owned;
  std::optional<SafeArrayDataAccess> m_access;
  std::size_t m_size = 0;
};

// A new byte array of size bytes in *out (whose value is not released); an
// empty array for none. Throws ScriptError(E_OUTOFMEMORY).
void StoreScriptBytes(const BYTE* bytes, std::size_t size, VARIANT* out);

}  // namespace kestrune
