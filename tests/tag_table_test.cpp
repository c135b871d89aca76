#include "engine/tag_table.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>
#include <vector>

namespace kestrune {
namespace {

const std::vector<std::pair<OleString, BYTE>>& CodePage() {
  static const std::vector<std::pair<OleString, BYTE>> page = {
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
  return page;
}

TEST(TagTable, EveryNameMapsToItsTokenAndBack) {
  CTagTable table;
  ASSERT_EQ(CodePage().size(), 57u);
  for (const auto& [name, token] : CodePage()) {
    EXPECT_EQ(table.TokenOf(name), token);
    const OleString* back = table.NameOf(token);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(*back, name);
  }
  EXPECT_EQ(table.Size(), 57u);
}

TEST(TagTable, NamesAreCaseSensitiveAndUnknownNamesAreRecordedOnce) {
  CTagTable table;
  EXPECT_EQ(table.TokenOf(OLESTR("data")), 0x00);
  EXPECT_EQ(table.Size(), 58u);
  EXPECT_EQ(table.TokenOf(OLESTR("data")), 0x00);
  EXPECT_EQ(table.Size(), 58u);
  EXPECT_EQ(table.TokenOf(OLESTR("Data")), 0x0C);
}

TEST(TagTable, NameOfIgnoresContentAndAttributeFlags) {
  CTagTable table;
  EXPECT_EQ(*table.NameOf(0x4C), OLESTR("Data"));
  EXPECT_EQ(*table.NameOf(0xCC), OLESTR("Data"));
  EXPECT_EQ(*table.NameOf(0x7D), OLESTR("Version"));
}

TEST(TagTable, UnassignedTokensNameNothing) {
  CTagTable table;
  for (const BYTE token : std::initializer_list<BYTE>{0x00, 0x01, 0x02, 0x03, 0x04, 0x3E, 0x3F, 0x40, 0x7F, 0xFF}) {
    EXPECT_EQ(table.NameOf(token), nullptr) << int(token);
  }
}

TEST(TagTable, TokenZeroNamesTheSmallestRecordedName) {
  CTagTable table;
  table.TokenOf(OLESTR("Zeta"));
  EXPECT_EQ(*table.NameOf(0x00), OLESTR("Zeta"));
  table.TokenOf(OLESTR("Beta"));
  table.TokenOf(OLESTR("Gamma"));
  EXPECT_EQ(*table.NameOf(0x00), OLESTR("Beta"));
  EXPECT_EQ(*table.NameOf(0x40), OLESTR("Beta"));
  EXPECT_EQ(*table.NameOf(0xC0), OLESTR("Beta"));
  // Ordinal order: upper-case letters sort before lower-case ones, and a
  // prefix before the longer name.
  table.TokenOf(OLESTR("Bet"));
  EXPECT_EQ(*table.NameOf(0x00), OLESTR("Bet"));
  table.TokenOf(OLESTR("alpha"));
  EXPECT_EQ(*table.NameOf(0x00), OLESTR("Bet"));
  // Code units compare as unsigned numbers.
  const OLECHAR high[] = {0xFFFF, 0};
  table.TokenOf(high);
  EXPECT_EQ(*table.NameOf(0x00), OLESTR("Bet"));
}

TEST(TagTable, TablesAreSeparate) {
  CTagTable first;
  CTagTable second;
  first.TokenOf(OLESTR("Zeta"));
  EXPECT_EQ(second.NameOf(0x00), nullptr);
  EXPECT_EQ(second.Size(), 57u);
}

}  // namespace
}  // namespace kestrune
