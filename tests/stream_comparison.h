// XmlToWbxml of one text through two engines that must stay alike: one
// whose document streams (DomDocument::ContentStream), one walking its tree.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "dom_backends/platform_dom_document.h"
#include "engine/wbxml_converter.h"
#include "platform/errors.h"
#include "tests/test_support.h"
#include "tests/tree_only_document.h"

namespace kestrune::test {

// What one call gave: its result or what it raised, and the stream.
inline std::string Outcome(CWbxmlConverter& engine, const UniqueBstr& xml) {
  ScopedVariant out;
  try {
    const HRESULT hr = engine.XmlToWbxml(xml.Get(), out.Get());
    return std::to_string(hr) + (SUCCEEDED(hr) ? " " + ToHex(BytesOf(out.Ref())) : std::string());
  } catch (const HResultException& error) {
    return "raised " + std::to_string(error.Error());
  }
}

// Two engines that must stay alike, one streaming, one walking its tree.
struct EnginePair {
  CWbxmlConverter streaming{CreatePlatformDomDocument};
  CWbxmlConverter tree{CreateTreeOnlyDocument};

  // Texts compared, and how many of them the streaming engine streamed
  // rather than loading their tree (DocumentStreams).
  std::size_t compared = 0;
  std::size_t streamed = 0;

  void ExpectSame(const UniqueBstr& xml) {
    ASSERT_NE(streaming.Document()->ContentStream(), nullptr);
    ASSERT_EQ(tree.Document()->ContentStream(), nullptr);
    ++compared;
    if (streaming.DocumentStreams(xml.View())) ++streamed;
    EXPECT_EQ(Outcome(streaming, xml), Outcome(tree, xml));
    // Unknown names recorded alike: the decoder names token 0 by them.
    ASSERT_EQ(streaming.TagTable()->Size(), tree.TagTable()->Size());
    const OleString* streamingName = streaming.TagTable()->NameOf(CTagTable::kUnknownToken);
    const OleString* treeName = tree.TagTable()->NameOf(CTagTable::kUnknownToken);
    ASSERT_EQ(streamingName == nullptr, treeName == nullptr);
    if (streamingName != nullptr) {
      EXPECT_EQ(*streamingName, *treeName);
    }
  }
  void ExpectSame(OleStringView xml) { ExpectSame(UniqueBstr::Copy(xml)); }
};

}  // namespace kestrune::test
