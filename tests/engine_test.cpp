/*
 * Checks the state a CWbxmlConverter has right after construction, with document factories that
 * succeed, return null or throw. The tests read it through TagTable(), OpenElements() and
 * Document(), without converting anything.
 */
#include "engine/wbxml_converter.h"

#include <gtest/gtest.h>

#include "dom_backends/platform_dom_document.h"
#include "platform/errors.h"

namespace kestrune {
namespace {

TEST(Engine, NewEngineHasTableEmptyStackAndDocument) {
  CWbxmlConverter engine(CreatePlatformDomDocument);
  ASSERT_NE(engine.TagTable(), nullptr);
  EXPECT_EQ(engine.TagTable()->Size(), 57u);
  EXPECT_TRUE(engine.OpenElements().empty());
  EXPECT_NE(engine.Document(), nullptr);
}

TEST(Engine, EngineWithoutDocumentIsConstructedAndDestroyed) {
  CWbxmlConverter engine([] { return DomDocumentPtr(); });
  EXPECT_EQ(engine.Document(), nullptr);
  EXPECT_NE(engine.TagTable(), nullptr);
}

TEST(Engine, FactoryThatThrowsLeavesNoDocument) {
  CWbxmlConverter engine([]() -> DomDocumentPtr { throw _com_error(E_FAIL); });
  EXPECT_EQ(engine.Document(), nullptr);
}

TEST(Engine, EnginesHaveSeparateTables) {
  CWbxmlConverter first(CreatePlatformDomDocument);
  CWbxmlConverter second(CreatePlatformDomDocument);
  // Looking up an unknown name adds it, so this table grows from 57 to 58. A table shared between
  // engines would show 58 for the second one too.
  first.TagTable()->TokenOf(OLESTR("Zeta"));
  EXPECT_EQ(first.TagTable()->Size(), 58u);
  EXPECT_EQ(second.TagTable()->Size(), 57u);
}

}  // namespace
}  // namespace kestrune
