// The tag code page: the dialect's element names and their one-byte tokens.
#pragma once

#include <array>
#include <cstddef>
#include <map>
#include <optional>
#include <vector>

#include "engine/wbxml_framing.h"
#include "platform/ole_string.h"

namespace kestrune {

class CTagTable {
 public:
  // Token 0 names no element of the code page; unknown names are recorded with it.
  static constexpr BYTE kUnknownToken = 0x00;

  CTagTable();
  CTagTable(const CTagTable&) = delete;
  CTagTable& operator=(const CTagTable&) = delete;

  // The token of name (exact, case-sensitive); an unknown name yields 0x00
  // and is recorded with that token.
  BYTE TokenOf(OleStringView name);
  // The token of name when the table holds it, recording nothing.
  std::optional<BYTE> Find(OleStringView name) const;

  // The name of the first entry, in ascending ordinal name order, whose token
  // equals token & 0x3F; null when there is none. The string belongs to the table.
  const OleString* NameOf(BYTE token) const;

  std::size_t Size() const { return m_entries.size(); }

 private:
  using Entries = std::map<OleString, BYTE, std::less<>>;
  // The entry of name, or end: a look-up compares the names of one bucket,
  // a name or two, instead of walking the ordered map.
  Entries::const_iterator Lookup(OleStringView name) const;
  void AddToBucket(Entries::const_iterator entry);
  static constexpr std::size_t kBuckets = 64;
  static std::size_t BucketOf(OleStringView name);

  Entries m_entries;
  std::array<std::vector<Entries::const_iterator>, kBuckets> m_buckets;
  // NameOf's answer for each six-bit token, kept in step with m_entries.
  std::array<const OleString*, wbxml::kTokenBits + 1> m_nameByToken{};
};

}  // namespace kestrune
