// Documents on both sides of the limits Wine's msxml3 loads within
// (tests/differential/wine_limits.h): the Windows build under Wine refuses
// exactly those beyond them, the Linux build loads every one.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "dom_backends/platform_dom_document.h"
#include "engine/wbxml_converter.h"
#include "platform/automation_holders.h"
#include "tests/differential/wine_limits.h"

namespace kestrune {
namespace {

using differential::kWineLookupLimit;
using differential::kWineMarkupSpacing;
using differential::kWineMaxTextNodeBytes;

#if defined(_WIN32)
constexpr bool kUnderWine = true;
#else
constexpr bool kUnderWine = false;
#endif

OleString Units(const std::string& ascii) { return OleString(ascii.begin(), ascii.end()); }

// <Vornal> around count elements <name>, each holding text.
OleString Repeated(const char* name, const OleString& text, std::size_t count) {
  const OleString element = Units(std::string("<") + name + ">") + text + Units(std::string("</") + name + ">");
  OleString document = Units("<Vornal>");
  document.reserve(document.size() + element.size() * count + 9);
  for (std::size_t i = 0; i < count; ++i) document += element;
  return document + Units("</Vornal>");
}

constexpr OLECHAR kAscii = 'x', kNonAscii = 0xE9;             // é: 2 bytes of UTF-8
constexpr std::size_t kBefore = sizeof "<Vornal><Name>" - 1;  // bytes before the first text

struct LoadCase {
  const char* name;
  OleString document;
  bool loadsUnderWine;
};

TEST(LoadLimits, WineRefusesWhatItsParserLimitsRefuseAndLinuxLoadsAll) {
  const OleString inSpacing(kWineMarkupSpacing - (sizeof "<Name>" - 1), kAscii);
  const LoadCase cases[] = {
      {"an ASCII text from the start up to byte 10,000,000",
       Repeated("Name", OleString(kWineLookupLimit - kBefore, kAscii), 1), true},
      {"an ASCII text from the start up to byte 10,000,001",
       Repeated("Name", OleString(kWineLookupLimit - kBefore + 1, kAscii), 1), false},
      {"a text node of 10,000,000 bytes of non-ASCII past byte 10,000,000",
       Repeated("Name", OleString(kWineMaxTextNodeBytes / 2, kNonAscii), 1), true},
      {"a text node of 10,000,002 bytes of non-ASCII",
       Repeated("Name", OleString(kWineMaxTextNodeBytes / 2 + 1, kNonAscii), 1), false},
      {"21 MB with a '<' every 256 bytes", Repeated("Name", inSpacing, 80'000), true},
      {"20 MB with a '<' every 495 bytes", Repeated("Name", OleString(489, kAscii), 40'000), false},
      {"1,100,000 <ID>1</ID> (11 MB)", Repeated("ID", Units("1"), 1'100'000), true},
      {"11,000 texts of 1,000 bytes (11 MB)", Repeated("Name", OleString(1'000, kAscii), 11'000), false},
      {"9,860 texts of 1,000 bytes (under 10,000,000 bytes)", Repeated("Name", OleString(1'000, kAscii), 9'860), true},
  };
  CWbxmlConverter engine(CreatePlatformDomDocument);
  for (const LoadCase& c : cases) {
    const UniqueBstr xml = UniqueBstr::Copy(c.document);
    ScopedVariant out;
    const HRESULT hr = engine.XmlToWbxml(xml.Get(), out.Get());
    if (!kUnderWine || c.loadsUnderWine) {
      EXPECT_TRUE(SUCCEEDED(hr)) << c.name << ": 0x" << std::hex << hr;
    } else {
      EXPECT_EQ(hr, E_FAIL) << c.name;
    }
  }
}

}  // namespace
}  // namespace kestrune
