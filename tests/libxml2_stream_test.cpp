// The stream under libxml2 running out of memory at each of its allocations.
#include <gtest/gtest.h>

#include <string>

#include "dom_backends/platform_dom_document.h"
#include "engine/wbxml_converter.h"
#include "tests/differential/xml_generator.h"
#include "tests/libxml2_failing_allocator.h"
#include "tests/stream_comparison.h"
#include "tests/test_support.h"

namespace kestrune {
namespace {

using differential::Units;
using test::Outcome;

// Whichever of the parser's allocations fails, the stream is whole or the
// call fails as a failed load does, out untouched and no name recorded.
TEST(Libxml2Stream, RunningOutOfMemoryNeverGivesPartOfTheStream) {
  std::string xml = "<Vornal xmlns:p=\"urn:p\">";
  for (int i = 0; i < 30; ++i) {
    xml += "<p:Q n=\"1\">t&amp;" + std::to_string(i) + "</p:Q> <Unknown" + std::to_string(i) + "/>";
  }
  xml += "<!--c--><Name><![CDATA[d]]></Name><Data>abc</Data></Vornal>";
  const UniqueBstr text = UniqueBstr::Copy(Units(xml));
  CWbxmlConverter engine(CreatePlatformDomDocument);
  // Taken before the first conversion, as the reference run below adds the unknown names to this
  // engine's table.
  const std::size_t names = engine.TagTable()->Size();
  const std::string whole = Outcome(engine, text);
  // A second engine, whose table does not yet hold the names, so that a failed call recording one
  // changes its size.
  CWbxmlConverter fresh(CreatePlatformDomDocument);
  testing::internal::CaptureStderr();
  int failures = 0;
  test::FailingAllocator allocator;
  // Each round fails a later allocation, until a call finishes without reaching the one chosen.
  for (long failing = 0;; ++failing) {
    allocator.Fail(failing);
    ScopedVariant out;
    const HRESULT hr = fresh.XmlToWbxml(text.Get(), out.Get());
    // Read before the allocator is set back to -1, which in turn comes before the checks, so that
    // they do not run with a failure still pending.
    const bool failed = test::FailingAllocator::Failed();
    allocator.Fail(-1);
    if (!failed) {
      EXPECT_EQ(hr, S_FALSE);
      break;
    }
    // A call may survive a failed allocation, but then its bytes must be complete. The string is
    // put together as Outcome does it, to compare with whole.
    if (hr == S_FALSE) {
      EXPECT_EQ(std::to_string(hr) + " " + test::ToHex(test::BytesOf(out.Ref())), whole) << "allocation " << failing;
    } else {
      ++failures;
      EXPECT_EQ(hr, E_FAIL) << "allocation " << failing;
      EXPECT_EQ(out.Ref().vt, VT_EMPTY);
      EXPECT_EQ(fresh.TagTable()->Size(), names) << "allocation " << failing;
    }
  }
  // Guards against a loop that ends without any call having failed, which would prove nothing.
  EXPECT_GT(failures, 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

}  // namespace
}  // namespace kestrune
