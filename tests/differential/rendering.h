// Canonical ASCII forms of arguments and results, the same on every target.
// A long value shows its head, its size, a hash of the whole and its tail,
// unless the full form is asked for.
#pragma once

#include <string>

#include "platform/automation.h"
#include "platform/ole_string.h"

namespace kestrune::differential {

struct Rendering {
  bool full = false;

  std::string Result(HRESULT hr) const;
  // Quoted, with \\ \" \n \r \t and \uXXXX for everything outside printable ASCII.
  std::string Text(OleStringView units) const;
  std::string Bytes(const ByteString& bytes) const;
  // Type, bounds, element size, lock count and data of any VARIANT the cases meet.
  std::string Variant(const VARIANT& variant) const;

 private:
  std::string Array(const SAFEARRAY* array) const;
};

}  // namespace kestrune::differential
