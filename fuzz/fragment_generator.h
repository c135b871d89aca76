// Dialect XML chosen by a fuzzer's bytes: elements of the code page and a few
// foreign names, text that needs escaping, Data in each of its forms,
// comments, CDATA and now and then a deliberate fault.
#pragma once

#include <fuzzer/FuzzedDataProvider.h>

#include <vector>

#include "bench/test_documents.h"
#include "engine/tag_table.h"
#include "platform/ole_string.h"

namespace kestrune::fuzz {

inline OleString GenerateFragment(FuzzedDataProvider& input) {
  static const CTagTable codePage;
  static const OleStringView kForeign[] = {u"data", u"Unknown", u"x:SID", u"\u00c9l\u00e9ment"};
  static const OleStringView kTexts[] = {u"7", u"a<b&c>\"'", u" \t\r\n ", u"\u00e9\u4e2d\U0001F600", u"L\u00c3"};
  static const OleStringView kMarkup[] = {u"<Data/>",
                                          u"<Data></Data>",
                                          u"<Data>x</Data>",
                                          u"<!-- c -->",
                                          u"<![CDATA[<Data>]]>",
                                          u"<?pi x?>",
                                          u"&amp;&#x41;",
                                          u"<",
                                          u"<SID xml:space=\"preserve\">  </SID>"};
  testdocs::XmlWriter xml;
  std::vector<OleString> open;
  const int items = input.ConsumeIntegralInRange(0, 40);
  for (int i = 0; i < items && input.remaining_bytes() > 0; ++i) {
    switch (input.ConsumeIntegralInRange(0, 6)) {
      case 0:
      case 1: {
        const OleString* name = codePage.NameOf(input.ConsumeIntegralInRange<BYTE>(0x05, 0x3D));
        open.push_back(*name);
        xml.Open(open.back());
        break;
      }
      case 2:
        open.emplace_back(kForeign[input.ConsumeIntegralInRange<std::size_t>(0, std::size(kForeign) - 1)]);
        xml.Open(open.back());
        break;
      case 3:
        if (!open.empty()) {
          xml.Close(open.back());
          open.pop_back();
        }
        break;
      case 4: xml.Empty(*codePage.NameOf(input.ConsumeIntegralInRange<BYTE>(0x05, 0x3D))); break;
      case 5: xml.Text(kTexts[input.ConsumeIntegralInRange<std::size_t>(0, std::size(kTexts) - 1)]); break;
      case 6: xml.Raw(kMarkup[input.ConsumeIntegralInRange<std::size_t>(0, std::size(kMarkup) - 1)]); break;
    }
  }
  while (!open.empty()) {
    xml.Close(open.back());
    open.pop_back();
  }
  return xml.Take();
}

}  // namespace kestrune::fuzz
