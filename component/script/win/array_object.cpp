#include "component/script/array_object.h"

#include <oaidl.h>

#include <limits>
#include <string>

#include "component/script/script_error.h"
#include "component/script/script_numbers.h"
#include "platform/automation_holders.h"

namespace kestrune {
namespace {

IDispatch* ObjectOf(const VARIANT& value) {
  if (value.vt == VT_DISPATCH) return value.pdispVal;
  if (value.vt == (VT_BYREF | VT_DISPATCH) && value.ppdispVal != nullptr) return *value.ppdispVal;
  return nullptr;
}

// The member called name, read as a property; false when there is none.
bool ReadMember(IDispatch& object, const std::wstring& member, VARIANT* out) {
  LPOLESTR names[] = {const_cast<LPOLESTR>(member.c_str())};
  DISPID id = 0;
  if (FAILED(object.GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id))) return false;
  DISPPARAMS none = {nullptr, nullptr, 0, 0};
  return SUCCEEDED(
      object.Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &none, out, nullptr, nullptr));
}

}  // namespace

bool ArrayObjectBytes(const VARIANT& value, std::string_view name, ByteString& bytes) {
  IDispatch* object = ObjectOf(value);
  if (object == nullptr) return false;
  ScopedVariant length;
  if (!ReadMember(*object, L"length", length.Get())) {
    ThrowInvalidArgument(std::string(name) +
                         " must be a byte array or an array of whole numbers from 0 to 255, not "
                         "an object without a length");
  }
  const auto count = static_cast<std::size_t>(
      ScriptWholeNumber(length.Ref(), std::string(name) + " length", 0, std::numeric_limits<std::int32_t>::max()));
  for (std::size_t i = 0; i < count; ++i) {
    ScopedVariant element;
    const std::string elementName = std::string(name) + " element " + std::to_string(i);
    if (!ReadMember(*object, std::to_wstring(i), element.Get())) {
      ThrowInvalidArgument(elementName + " must be a whole number from 0 to 255, not missing");
    }
    bytes += static_cast<char>(ScriptWholeNumber(element.Ref(), elementName, 0, 255));
  }
  return true;
}

}  // namespace kestrune
