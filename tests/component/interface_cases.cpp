#include "tests/component/interface_cases.h"

#include <cstdio>
#include <iterator>

#include "platform/automation_holders.h"
#include "tests/test_support.h"

namespace kestrune::test {
namespace {

// A std::string, not a literal pointer, so that the expected texts can be joined with +. The space
// at the end separates it from the first body byte.
const std::string kHeader = "02 81 0F 6A 00 ";
// Vornal > Status > Task > (ID 7, Install > Results > Progress > Value 50).
constexpr const char* kReply = "02 81 0F 6A 00 4B 71 75 5A C3 01 37 01 5C 6C 68 7C C3 02 35 30 01 01 01 01 01 01 01";
// The same with Data 0A 0B 0C after Results.
constexpr const char* kReplyWithData =
    "02 81 0F 6A 00 4B 71 75 5A C3 01 37 01 5C 6C 68 7C C3 02 35 30 01 01 01 4C C3 03 0A 0B 0C 01 01 01 01 01";
// The same without ID.
constexpr const char* kReplyWithoutId = "02 81 0F 6A 00 4B 71 75 5C 6C 68 7C C3 02 35 30 01 01 01 01 01 01 01";

// The cast keeps the bits of a negative HRESULT: E_FAIL prints as 80004005 and S_FALSE as
// 00000001. Eight digits and the terminator fit the 16 characters.
std::string ResultText(HRESULT hr) {
  char text[16];
  std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(hr));
  return text;
}

// An unexpected type is shown by its decimal number instead of being read as bytes, so a BSTR
// would give "vt 8".
std::string VariantText(const VARIANT& variant) {
  if (variant.vt == VT_EMPTY) return "empty";
  if (variant.vt != (VT_ARRAY | VT_UI1)) return "vt " + std::to_string(variant.vt);
  return "[" + ToHex(BytesOf(variant)) + "]";
}

// A null BSTR counts as an empty string by convention; showing "null" keeps an output that was
// never set apart from an empty text.
std::string BstrText(const UniqueBstr& text) { return text.Get() == nullptr ? "null" : Ascii(text.View()); }

std::string Package(HRESULT hr, const ScopedVariant& wbxml) { return ResultText(hr) + " " + VariantText(wbxml.Ref()); }

std::string Execute(IKestrune& kestrune, const char* xml) {
  ScopedVariant wbxml;
  // The temporary BSTR lives until the end of the full expression, so it outlasts the call but
  // nothing after it.
  const HRESULT hr = kestrune.CreateExecutePackage(Bstr(xml).Get(), wbxml.Get());
  return Package(hr, wbxml);
}

// The id ends up in the package as decimal text: 300 is expected as the digits 33 30 30, while 0
// gives a different, shorter body without digits.
std::string StatusQuery(IKestrune& kestrune, ULONG id) {
  ScopedVariant wbxml;
  const HRESULT hr = kestrune.CreateGetStatusPackage(id, wbxml.Get());
  return Package(hr, wbxml);
}

std::string ToXml(IKestrune& kestrune, VARIANT& wbxml) {
  UniqueBstr xml;
  const HRESULT hr = kestrune.ConvertToXML(wbxml, xml.Out());
  return ResultText(hr) + " " + BstrText(xml);
}

// An empty hex text asks for an array of no bytes, which is a different input from the untouched
// VARIANT that another case hands to ToXml directly.
std::string ToXmlFromBytes(IKestrune& kestrune, const char* hex) {
  ScopedVariant wbxml;
  SetBytes(wbxml.Get(), Hex(hex));
  return ToXml(kestrune, *wbxml.Get());
}

std::string ToWbxml(IKestrune& kestrune, const char* xml) {
  ScopedVariant wbxml;
  const HRESULT hr = kestrune.ConvertToWBXML(Bstr(xml).Get(), wbxml.Get());
  return Package(hr, wbxml);
}

// Outputs start as id 999, status 999, no text and an empty VARIANT.
std::string Status(IKestrune& kestrune, const char* replyHex) {
  ScopedVariant reply;
  SetBytes(reply.Get(), Hex(replyHex));
  // 999 shows which outputs a failed call wrote. The reply without an ID expects id 999 but status
  // 50, so the status is stored even though the call fails.
  ULONG id = 999, status = 999;
  UniqueBstr xml;
  ScopedVariant data;
  const HRESULT hr = kestrune.GetStatus(*reply.Get(), &id, &status, xml.Out(), data.Get());
  return ResultText(hr) + " id " + std::to_string(id) + " status " + std::to_string(status) + " " + BstrText(xml) +
         " " + VariantText(data.Ref());
}

// One SupplyData call; data holds the bytes still to send.
std::string Supply(IKestrune& kestrune, ScopedVariant& data) {
  // The call takes what it sends out of data. Of AA BB CC DD EE the first call packs three bytes
  // and leaves DD EE; the second packs those and leaves data empty.
  ScopedVariant wbxml;
  const HRESULT hr = kestrune.CreateSupplyDataPackage(Bstr("<SID>7</SID>").Get(), 3, 259, data.Get(), wbxml.Get());
  return Package(hr, wbxml) + " rest " + VariantText(data.Ref());
}

std::string Repeated(const std::string& text, std::size_t times) {
  std::string repeated;
  for (std::size_t i = 0; i < times; ++i) repeated += text;
  return repeated;
}

// Not well-formed alone nor inside a package's document.
constexpr const char* kMalformedTexts[] = {"<Vornal><ID>1</ID>", "<Vornal></ID>", "<ID>&bogus;</ID>", "<ID>1</Id>",
                                           "<"};

// Leaves Vornal, Status, Task and Install open, and kStatusXmlEnd closes them in reverse order.
// The payload case puts an empty Data element between the two, since its bytes come back in the
// VARIANT instead.
const std::string kStatusXmlStart =
    "<Vornal><Status><Task><ID>7</ID><Install><Results><Progress><Value>50</Value></Progress></Results>";
const std::string kStatusXmlEnd = "</Install></Task></Status></Vornal>";

const std::vector<InterfaceCase> kCases = {
    {"ExecuteListing", [](IKestrune& k) { return Execute(k, "<ListDataOwners/>"); },
     "00000001 [" + kHeader + "4B 53 1E 01 01]"},
    {"ExecuteWithDataContent", [](IKestrune& k) { return Execute(k, "<Install><Data>xyz</Data></Install>"); },
     "00000001 [" + kHeader + "4B 53 5C 4C C3 03 01 01 01 01 01 01 01]"},
    {"ExecuteEmpty", [](IKestrune& k) { return Execute(k, ""); }, "00000001 [" + kHeader + "4B 13 01]"},
    {"ExecuteNotWellFormedFailsAndTheObjectStaysUsable",
     [](IKestrune& k) { return Execute(k, "<Install>") + "; " + Execute(k, "<ListDataOwners/>"); },
     "80004005 empty; 00000001 [" + kHeader + "4B 53 1E 01 01]"},
    {"StatusQueryForAll", [](IKestrune& k) { return StatusQuery(k, 0); }, "00000001 [" + kHeader + "4B 58 05 01 01]"},
    {"StatusQueryForOneTask", [](IKestrune& k) { return StatusQuery(k, 300); },
     "00000001 [" + kHeader + "4B 58 5A C3 03 33 30 30 01 01 01]"},
    {"RequestData",
     [](IKestrune& k) {
       ScopedVariant wbxml;
       const HRESULT hr = k.CreateRequestDataPackage(Bstr("<SID>7</SID>").Get(), 3, wbxml.Get());
       return Package(hr, wbxml);
     },
     "00000001 [" + kHeader + "4B 53 5A C3 01 33 01 6A 6F C3 01 37 01 01 01 01]"},
    {"SupplyDataInTwoChunks",
     [](IKestrune& k) {
       ScopedVariant data;
       SetBytes(data.Get(), Hex("AA BB CC DD EE"));
       const std::string first = Supply(k, data);
       return first + "; " + Supply(k, data);
     },
     "00000001 [" + kHeader +
         "4B 53 5A C3 01 33 01 72 6F C3 01 37 4C C3 03 AA BB CC 01 23 01 01 01 01] rest [DD EE]; "
         "00000001 [" +
         kHeader + "4B 53 5A C3 01 33 01 72 6F C3 01 37 4C C3 02 DD EE 01 01 01 01 01] rest empty"},
    {"StatusReply", [](IKestrune& k) { return Status(k, kReply); },
     "00000000 id 7 status 50 " + kStatusXmlStart + kStatusXmlEnd + " empty"},
    {"StatusReplyWithPayload", [](IKestrune& k) { return Status(k, kReplyWithData); },
     "00000000 id 7 status 50 " + kStatusXmlStart + "<Data></Data>" + kStatusXmlEnd + " [0A 0B 0C]"},
    {"StatusReplyWithoutIdKeepsTheProgressValue", [](IKestrune& k) { return Status(k, kReplyWithoutId); },
     "80004005 id 999 status 50 null empty"},
    {"StatusReplyEmptyVariant",
     [](IKestrune& k) {
       ScopedVariant reply;
       ULONG id = 999, status = 999;
       UniqueBstr xml;
       ScopedVariant data;
       const HRESULT hr = k.GetStatus(*reply.Get(), &id, &status, xml.Out(), data.Get());
       return ResultText(hr) + " " + std::to_string(id) + " " + std::to_string(status) + " " + BstrText(xml);
     },
     "80004005 999 999 null"},
    {"ConvertToXml", [](IKestrune& k) { return ToXmlFromBytes(k, "02 81 0F 6A 00 4B 5A C3 02 31 32 01 01"); },
     "00000000 <Vornal><ID>12</ID></Vornal>"},
    {"ConvertToXmlEmptyVariant",
     [](IKestrune& k) {
       ScopedVariant wbxml;
       return ToXml(k, *wbxml.Get());
     },
     "80004005 null"},
    {"ConvertToXmlEmptyArray", [](IKestrune& k) { return ToXmlFromBytes(k, ""); }, "80004005 null"},
    {"ConvertToWbxml", [](IKestrune& k) { return ToWbxml(k, "<Vornal><Execute><Cancel/></Execute></Vornal>"); },
     "00000001 [" + kHeader + "4B 53 09 01 01]"},
    {"MalformedTextsBetweenGoodOnesFailOnlyThemselves",
     [](IKestrune& k) {
       std::string results;
       for (const char* malformed : kMalformedTexts) {
         results += ToWbxml(k, malformed) + "; " + Execute(k, malformed) + "; ";
         results += ToWbxml(k, "<Vornal><ID>1</ID></Vornal>") + "; ";
       }
       return results;
     },
     Repeated("80004005 empty; 80004005 empty; 00000001 [" + kHeader + "4B 5A C3 01 31 01 01]; ",
              std::size(kMalformedTexts))},
};

}  // namespace

// Do not call this from another file's static initialisers: their order is not fixed, and the
// table might not be built yet.
const std::vector<InterfaceCase>& InterfaceCases() { return kCases; }

}  // namespace kestrune::test
