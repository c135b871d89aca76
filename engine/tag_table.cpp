#include "engine/tag_table.h"

namespace kestrune {
namespace {

struct FixedTag {
  const OLECHAR* name;
  BYTE token;
};

constexpr FixedTag kCodePage[] = {
    {OLESTR("All"), 0x05},
    {OLESTR("Application"), 0x06},
    {OLESTR("Applications"), 0x07},
    {OLESTR("BUROptions"), 0x08},
    {OLESTR("Cancel"), 0x09},
    {OLESTR("Complete"), 0x0A},
    {OLESTR("Vornal"), 0x0B},
    {OLESTR("Data"), 0x0C},
    {OLESTR("DataOwners"), 0x0D},
    {OLESTR("DataOwnerStatus"), 0x0E},
    {OLESTR("DelayToPrepareData"), 0x0F},
    {OLESTR("DeviceInfo"), 0x10},
    {OLESTR("Drive"), 0x11},
    {OLESTR("Drives"), 0x12},
    {OLESTR("Execute"), 0x13},
    {OLESTR("File"), 0x14},
    {OLESTR("Files"), 0x15},
    {OLESTR("GetDataOwnerStatus"), 0x16},
    {OLESTR("GetDataSize"), 0x17},
    {OLESTR("GetStatus"), 0x18},
    {OLESTR("HasFiles"), 0x19},
    {OLESTR("ID"), 0x1A},
    {OLESTR("IncType"), 0x1B},
    {OLESTR("Install"), 0x1C},
    {OLESTR("InstParams"), 0x1D},
    {OLESTR("ListDataOwners"), 0x1E},
    {OLESTR("ListInstalledApps"), 0x1F},
    {OLESTR("ListPublicFiles"), 0x20},
    {OLESTR("MaxObjectSize"), 0x21},
    {OLESTR("Modified"), 0x22},
    {OLESTR("MoreData"), 0x23},
    {OLESTR("Name"), 0x24},
    {OLESTR("PackageInfo"), 0x25},
    {OLESTR("Param"), 0x26},
    {OLESTR("PartialType"), 0x27},
    {OLESTR("Progress"), 0x28},
    {OLESTR("Reboot"), 0x29},
    {OLESTR("RequestData"), 0x2A},
    {OLESTR("RequiresReboot"), 0x2B},
    {OLESTR("Results"), 0x2C},
    {OLESTR("SetBURMode"), 0x2D},
    {OLESTR("SetInstParams"), 0x2E},
    {OLESTR("SID"), 0x2F},
    {OLESTR("Size"), 0x30},
    {OLESTR("Status"), 0x31},
    {OLESTR("SupplyData"), 0x32},
    {OLESTR("SupportedMethods"), 0x33},
    {OLESTR("SupportsInc"), 0x34},
    {OLESTR("Task"), 0x35},
    {OLESTR("TransferDataType"), 0x36},
    {OLESTR("Type"), 0x37},
    {OLESTR("UID"), 0x38},
    {OLESTR("UnInstall"), 0x39},
    {OLESTR("UpdateDeviceInfo"), 0x3A},
    {OLESTR("UserPerm"), 0x3B},
    {OLESTR("Value"), 0x3C},
    {OLESTR("Version"), 0x3D},
};

}  // namespace

CTagTable::CTagTable() {
  for (const FixedTag& tag : kCodePage) {
    auto entry = m_entries.emplace(OleString(tag.name), tag.token).first;
    m_nameByToken[tag.token] = &entry->first;
    AddToBucket(entry);
  }
}

std::size_t CTagTable::BucketOf(OleStringView name) {
  if (name.empty()) return 0;
  return (name.size() * 7 + static_cast<std::size_t>(name.front()) * 3 + static_cast<std::size_t>(name.back())) %
         kBuckets;
}

void CTagTable::AddToBucket(Entries::const_iterator entry) { m_buckets[BucketOf(entry->first)].push_back(entry); }

CTagTable::Entries::const_iterator CTagTable::Lookup(OleStringView name) const {
  for (const Entries::const_iterator entry : m_buckets[BucketOf(name)]) {
    if (entry->first == name) return entry;
  }
  return m_entries.end();
}

BYTE CTagTable::TokenOf(OleStringView name) {
  const auto found = Lookup(name);
  if (found != m_entries.end()) return found->second;
  auto entry = m_entries.emplace(OleString(name), kUnknownToken).first;
  // Recorded whole or not at all: without room in its bucket it goes again.
  try {
    AddToBucket(entry);
  } catch (...) {
    m_entries.erase(entry);
    throw;
  }
  const OleString*& first = m_nameByToken[kUnknownToken];
  if (first == nullptr || entry->first < *first) first = &entry->first;
  return kUnknownToken;
}

std::optional<BYTE> CTagTable::Find(OleStringView name) const {
  const auto found = Lookup(name);
  if (found == m_entries.end()) return std::nullopt;
  return found->second;
}

const OleString* CTagTable::NameOf(BYTE token) const { return m_nameByToken[token & wbxml::kTokenBits]; }

}  // namespace kestrune
