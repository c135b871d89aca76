// Registry scripts: keys under HKEY_CLASSES_ROOT written as nested blocks of
// 8-bit text, for example
//
//   HKCR
//   {
//   	NoRemove CLSID
//   	{
//   		ForceRemove {guid} = s 'Name'
//   		{
//   			InprocServer32 = s '%MODULE%'
//   			{
//   				val ThreadingModel = s 'Both'
//   			}
//   		}
//   	}
//   }
//
// Tokens are separated by white space (spaces, tabs, line ends); a text in
// single quotes may hold white space. A key is a name, optionally marked
// NoRemove (never removed) or ForceRemove (removed with everything below it
// before it is written), optionally followed by "= s 'text'" for its default
// value and by a block of subkeys and named values ("val Name = s 'text'").
// "%MODULE%" in a name or text stands for the module's full path.
#pragma once

#include <string_view>
#include <vector>

#include "platform/ole_string.h"

namespace kestrune {

struct RegistryValue {
  OleString name;  // empty for the key's default value
  OleString data;
};

struct RegistryKey {
  enum class Mark { None, NoRemove, ForceRemove };
  Mark mark = Mark::None;
  OleString name;
  std::vector<RegistryValue> values;
  std::vector<RegistryKey> subkeys;
};

// Fills keys with the keys under HKEY_CLASSES_ROOT; E_INVALIDARG, with keys
// left empty, for text that is not such a script. Throws std::bad_alloc.
HRESULT ParseRegistryScript(std::string_view script, OleStringView modulePath, std::vector<RegistryKey>& keys);

}  // namespace kestrune
