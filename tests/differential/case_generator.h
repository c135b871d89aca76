// The generated cases: the same sequence from the same start on every target.
#pragma once

#include <cstdint>

#include "tests/differential/case_model.h"
#include "tests/differential/portable_random.h"
#include "tests/differential/wbxml_generator.h"
#include "tests/differential/xml_generator.h"

namespace kestrune::differential {

// The start of the sequence and its length that the comparisons run.
constexpr std::uint64_t kCasesStart = 0x4B65737472756E65ull;
constexpr std::uint32_t kCaseCount = 5000;

class CaseGenerator {
 public:
  explicit CaseGenerator(std::uint64_t start) : m_random(start), m_xml(m_random), m_wbxml(m_random) {}

  // Case number index; cycles through every shape.
  Case Next(std::uint32_t index);

 private:
  Call ToWbxml(OleString xml);
  Call ToXml(const ByteString& wbxml);
  Call Status(const ByteString& reply);
  Call Supply(OleString xml, ULONG maxObjSize, std::uint32_t payloadSize);
  ULONG Id();
  ULONG MaxObjSize();
  VariantShape OddShape();
  OleString SupplyFragment();
  OleString RequestFragment();

  // Shapes take no arguments because Next calls them through one member pointer type. A new one
  // runs only once it is in the table there.
  Case Document();
  Case BrokenDocument();
  Case AnyRoot();
  Case SpaceOnAncestors();
  Case DecodeTree();
  Case DecodeBroken();
  Case DecodeVariants();
  Case ManyLeftOpen();
  Case UnknownNamesBothWays();
  Case Execute();
  Case StatusQuery();
  Case RequestData();
  Case SupplyData();
  Case PlaceholderLookAlike();
  Case StatusReply();
  Case BrokenReply();
  Case StatusVariants();
  Case Version();
  Case NullOutputs();
  Case Nesting();
  Case NullAndEmbeddedNul();

  // Must stay declared before the two generators: members are initialised in declaration order,
  // and both take m_random in their initialisers.
  PortableRandom m_random;
  XmlGenerator m_xml;
  WbxmlGenerator m_wbxml;
};

}  // namespace kestrune::differential
