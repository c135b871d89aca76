#include "tests/differential/case_generator.h"

#include <algorithm>

#include "tests/differential/wine_limits.h"

namespace kestrune::differential {
namespace {

// The false marks the text as present, so empty units reach the method as a zero-length BSTR and
// not as null.
TextArgument Text(OleString units) { return TextArgument{false, std::move(units)}; }

VariantArgument Bytes(ByteString bytes) { return VariantArgument{VariantShape::Bytes, std::move(bytes), 0}; }

// Fields not set here keep Call's defaults: an Empty payload, one round and no null outputs.
// Callers that need more set it on the returned value.
Call Package(Method method, OleString xml, ULONG id = 0) {
  Call call;
  call.method = method;
  call.xml = Text(std::move(xml));
  call.id = id;
  return call;
}

// Nested elements of the code page, depth levels in all.
OleString Nested(int depth) {
  // Opening tags, one x, then as many closing tags: Nested(2) puts x inside two Drive elements,
  // and a depth of 0 would give the bare text.
  OleString text;
  for (int i = 0; i < depth; ++i) text += Units("<Drive>");
  text += Units("x");
  for (int i = 0; i < depth; ++i) text += Units("</Drive>");
  return text;
}

}  // namespace

// The list holds edges that a free draw would hardly hit: 999999999 and 1000000000, where the
// decimal length grows from nine to ten digits, and 4294967295, the largest 32-bit value. 0 is
// listed twice to make it likelier.
ULONG CaseGenerator::Id() {
  if (m_random.Chance(30)) return static_cast<ULONG>(m_random.Next());
  return m_random.Pick({0u, 0u, 1u, 7u, 300u, 999999999u, 1000000000u, 4294967295u});
}

ULONG CaseGenerator::MaxObjSize() {
  if (m_random.Chance(20)) return m_random.Between(257, 2000);
  return m_random.Pick({0u, 255u, 256u, 257u, 259u, 260u, 300u, 384u, 385u, 512u, 1000u, 4096u, 65536u, 2147483903u,
                        2147483904u, 0xFFFFFFFFu});
}

// Bytes is left out. Callers that want a byte array with an unusual lower bound set that shape
// themselves after the draw.
VariantShape CaseGenerator::OddShape() {
  return m_random.Pick({VariantShape::Empty, VariantShape::Int32Elements, VariantShape::TwoDimensions,
                        VariantShape::ByReference, VariantShape::Int32Scalar, VariantShape::String});
}

Call CaseGenerator::ToWbxml(OleString xml) { return Package(Method::ConvertToWBXML, std::move(xml)); }

Call CaseGenerator::ToXml(const ByteString& wbxml) {
  Call call;
  call.method = Method::ConvertToXML;
  call.data = Bytes(wbxml);
  return call;
}

Call CaseGenerator::Status(const ByteString& reply) {
  Call call;
  call.method = Method::GetStatus;
  call.data = Bytes(reply);
  return call;
}

Call CaseGenerator::Supply(OleString xml, ULONG maxObjSize, std::uint32_t payloadSize) {
  Call call = Package(Method::CreateSupplyDataPackage, std::move(xml), Id());
  call.maxObjSize = maxObjSize;
  call.data = Bytes(m_wbxml.Payload(payloadSize));
  // Nothing to send can be a byte array of no elements or VT_EMPTY. The second draw is made only
  // for an empty payload, because && stops early.
  if (payloadSize == 0 && m_random.Chance(50)) call.data.shape = VariantShape::Empty;
  // With chunks of n bytes, n at least 1, the largest size SupplyData draws is 4 * n + 1, which
  // takes five calls, so six rounds let the remainder run out.
  call.rounds = 6;
  return call;
}

OleString CaseGenerator::SupplyFragment() {
  switch (m_random.Below(10)) {
    case 0: return Units("<SID>7<Data/></SID>");
    case 1: return Units("<SID/>");
    case 2: return Units("<SID>7<Data></Data></SID>");
    case 3:  // two SIDs; the second holds the Data element
      return Units("<SID>1</SID><SID>2<Data/></SID>");
    case 4:  // a SID that is not SupplyData's child first
      return Units("<Name><SID>1</SID></Name><SID>7</SID>");
    case 5: return Units("<Name>x</Name>");
    case 6: {
      // One statement per draw: the order of operands is not fixed by the language.
      OleString fragment = m_xml.Content(2);
      fragment += Units("<SID>") + m_xml.Content(2);
      fragment += Units("</SID>") + m_xml.Content(1);
      return fragment;
    }
    case 7: return Units("<SID xml:space=\"preserve\"> 7 </SID>");
    default: return Units("<SID>") + m_xml.Text() + Units("</SID>");
  }
}

OleString CaseGenerator::RequestFragment() {
  switch (m_random.Below(5)) {
    case 0: return Units("<SID>7</SID>");
    case 1: return Units("<SID>7<Data/></SID>");
    case 2: return Units("<SID><Data>1</Data></SID>");
    default: return m_xml.Content(3);
  }
}

Case CaseGenerator::Document() { return {"ConvertToWBXML of a document", {ToWbxml(m_xml.Document())}}; }

// Both calls run on one object, so the good document shows whether the broken one left state
// behind. Braced lists are evaluated left to right, so the broken document's draws come first with
// every compiler.
Case CaseGenerator::BrokenDocument() {
  return {"ConvertToWBXML of a broken document, then of a good one",
          {ToWbxml(m_xml.Break(m_xml.Document())), ToWbxml(m_xml.Document())}};
}

// Text other than white space outside the root element is not well-formed XML, so this shape also
// covers input the converter may refuse.
Case CaseGenerator::AnyRoot() {
  OleString xml = m_xml.Element(3);
  if (m_random.Chance(40)) xml = m_xml.Text() + xml;
  if (m_random.Chance(40)) xml += m_xml.Text();
  return {"ConvertToWBXML of any element, with text around", {ToWbxml(std::move(xml))}};
}

Case CaseGenerator::SpaceOnAncestors() {
  // Levels that set, override or inherit xml:space, each holding white space
  // alone or around other text, innermost first in the text.
  static constexpr const char* kSpace[] = {"", "", " xml:space=\"preserve\"", " xml:space=\"default\"",
                                           " xml:space=\"other\""};
  static constexpr const char* kWhite[] = {" ", "\r\n", "\t", "\n  ", " \t\r\n "};
  const std::uint32_t levels = m_random.Between(1, 4);
  // Built from the inside out: each pass wraps the result of the one before, so the first name
  // drawn is the innermost element. Two levels named A, then B, give B holding white space, A and
  // white space again.
  OleString inner;
  for (std::uint32_t level = 0; level < levels; ++level) {
    const OleString name = m_xml.Name();
    OleString element = XmlGenerator::OpenTag(name);
    // The tag is still without its closing bracket here, so an attribute can follow the name. An
    // empty entry of kSpace leaves the element to inherit the setting.
    AppendText(element, m_random.Pick(kSpace));
    element += Units(">");
    AppendText(element, m_random.Pick(kWhite));
    if (m_random.Chance(30)) element += m_xml.Text();
    element += inner;
    AppendText(element, m_random.Pick(kWhite));
    inner = element + Units("</") + name + Units(">");
  }
  // The elements go either into a document whose added root sets no xml:space, or into an execute
  // package as its fragment.
  if (m_random.Chance(50)) {
    return {"xml:space on ancestors", {ToWbxml(Units("<Vornal>") + inner + Units("</Vornal>"))}};
  }
  return {"xml:space on ancestors", {Package(Method::CreateExecutePackage, std::move(inner))}};
}

Case CaseGenerator::DecodeTree() {
  return {"ConvertToXML of a dialect tree", {ToXml(WbxmlGenerator::Header() + m_wbxml.Tree(4))}};
}

Case CaseGenerator::DecodeBroken() {
  // The second stream closes what the first may have left open.
  ByteString closing = WbxmlGenerator::Header() + WbxmlGenerator::Opaque("z") + ByteString(3, '\x01');
  // The order matters: both streams go to the same object, and the three ENDs can only close
  // elements that the first one left open.
  return {"ConvertToXML of a broken stream, then of ENDs",
          {ToXml(m_wbxml.Break(WbxmlGenerator::Header() + m_wbxml.Tree(3))), ToXml(closing)}};
}

Case CaseGenerator::DecodeVariants() {
  Call call = ToXml(WbxmlGenerator::Header() + m_wbxml.Tree(2));
  call.data.shape = OddShape();
  // The odd shape is drawn even when a byte array then replaces it. A lower bound other than 0
  // shows whether the data is read from its first element or from index 0.
  if (m_random.Chance(30)) {
    call.data.shape = VariantShape::Bytes;
    call.data.lowerBound = m_random.Pick({LONG{-3}, LONG{1}, LONG{5}});
  }
  // The shape stays, so an array shape becomes an array of no elements.
  if (m_random.Chance(10)) call.data.bytes.clear();
  return {"ConvertToXML of other VARIANT shapes", {call}};
}

Case CaseGenerator::ManyLeftOpen() {
  // Elements left open by one stream stay open for the next, up to the
  // stack's bound; a run of ENDs closes them.
  const ByteString open = WbxmlGenerator::Header() + ByteString(m_random.Between(240, 260), '\x4B');
  // The count runs from far too few to more than enough: after 250 opened elements, 100 ENDs leave
  // some open, while 300 go on past the last one.
  const ByteString ends = WbxmlGenerator::Header() + ByteString(m_random.Between(1, 300), '\x01');
  // The replies before and after the ENDs show what elements still open do to GetStatus on the
  // same object.
  return {"elements left open up to the stack's bound, then a reply, then ENDs",
          {ToXml(open), Status(m_wbxml.Reply()), ToXml(ends), Status(m_wbxml.Reply())}};
}

Case CaseGenerator::UnknownNamesBothWays() {
  // Unknown names recorded by the encoder give token 0 a name in the decoder.
  OleString xml = Units("<Vornal>") + m_xml.Content(2);
  xml += Units("<Zeta>1</Zeta>") + m_xml.StartTag(m_xml.Name()) + Units("/><Beta/></Vornal>");
  // The length 11 is needed because the stream contains a zero byte; without it the string would
  // end after the first six bytes.
  const ByteString stream = WbxmlGenerator::Header() + ByteString("\x4B\x40\xC3\x01\x41\x01\x00\x80\xC0\x01\x01", 11);
  return {"unknown names recorded, then token 0 decoded", {ToWbxml(std::move(xml)), ToXml(stream)}};
}

Case CaseGenerator::Execute() {
  OleString fragment = m_xml.Content(3);
  if (m_random.Chance(15)) fragment = m_xml.Break(std::move(fragment));
  return {"CreateExecutePackage", {Package(Method::CreateExecutePackage, std::move(fragment))}};
}

Case CaseGenerator::StatusQuery() {
  Call call;
  call.method = Method::CreateGetStatusPackage;
  call.id = Id();
  return {"CreateGetStatusPackage", {call}};
}

Case CaseGenerator::RequestData() {
  OleString fragment = RequestFragment();
  if (m_random.Chance(10)) fragment = m_xml.Break(std::move(fragment));
  return {"CreateRequestDataPackage", {Package(Method::CreateRequestDataPackage, std::move(fragment), Id())}};
}

Case CaseGenerator::SupplyData() {
  const ULONG maxObjSize = MaxObjSize();
  // n is the payload room of one package: 300 gives 44. Below 256 the subtraction would wrap
  // around, so those values, and the ones that leave kLargestPayload or more, use 1000 instead.
  const std::uint32_t n = maxObjSize >= 256 && maxObjSize - 256 < kLargestPayload ? maxObjSize - 256 : 1000;
  // The sizes sit on the edges of chunks: for n = 44 they are 0, 1, 43, 44, 45, 88, 89 and 134
  // before the clamp. At maxObjSize 256, n is 0 and n - 1 wraps to the largest 32-bit value, which
  // the clamp brings down to kLargestPayload.
  std::uint32_t size = m_random.Pick({0u, 1u, n - 1, n, n + 1, 2 * n, 2 * n + 1, 3 * n + 2});
  if (m_random.Chance(20)) size = m_random.Below(4 * n + 2);
  size = std::min<std::uint32_t>(size, kLargestPayload);
  Call call = Supply(SupplyFragment(), maxObjSize, size);
  if (m_random.Chance(15)) {
    call.data.shape = m_random.Chance(40) ? VariantShape::Bytes : OddShape();
    // VariantHolder uses the lower bound for Bytes alone, so the other shapes get 0 and the report
    // prints no bound that was not applied.
    call.data.lowerBound = call.data.shape == VariantShape::Bytes ? 2 : 0;
  }
  return {"CreateSupplyDataPackage, called again with what comes back", {call}};
}

Case CaseGenerator::PlaceholderLookAlike() {
  // A text ending in "L", a character U+00C1..U+00FF and maybe an ASCII
  // character encodes as 4C C3 xx [yy], which an END or two complete into
  // the placeholder pattern of a chunk of c bytes.
  const std::uint32_t latin = m_random.Between(0xC1, 0xFF);
  const bool ascii = m_random.Chance(50);
  const std::uint32_t last = m_random.Pick<std::uint32_t>({'y', '7', ' ', '~'});
  OleString text = Units("x");
  text.push_back('L');
  text.push_back(static_cast<OLECHAR>(latin));
  const std::uint32_t high = (0x80 | (latin & 0x3F)) & 0x7F;
  std::uint32_t c = high * 128 + 1;
  OleString element;
  if (ascii) {
    text.push_back(static_cast<OLECHAR>(last));
    c = high * 128 + last;
    element = Units("<Name>") + text + Units("</Name>");
  } else {
    element = Units("<Name><Type>") + text + Units("</Type></Name>");
  }
  OleString xml = m_random.Chance(50) ? Units("<SID>") + element + Units("</SID>")
                                      : element + Units("<SID>7") +
                                            (m_random.Chance(50) ? Units("<Data/>") : OleString()) + Units("</SID>");
  const std::uint32_t size = m_random.Chance(60) ? c : c + m_random.Between(1, 300);
  return {"CreateSupplyDataPackage with text that looks like the placeholder", {Supply(std::move(xml), c + 256, size)}};
}

Case CaseGenerator::StatusReply() { return {"GetStatus of a status reply", {Status(m_wbxml.Reply())}}; }

Case CaseGenerator::BrokenReply() {
  ByteString reply = m_random.Chance(70) ? m_wbxml.Break(m_wbxml.Reply()) : WbxmlGenerator::Header() + m_wbxml.Tree(4);
  return {"GetStatus of a broken reply or another stream", {Status(reply), Status(m_wbxml.Reply())}};
}

Case CaseGenerator::StatusVariants() {
  Call call = Status(m_wbxml.Reply());
  call.data.shape = OddShape();
  if (m_random.Chance(30)) {
    call.data.shape = VariantShape::Bytes;
    call.data.lowerBound = m_random.Pick({LONG{-1}, LONG{1}, LONG{100}});
  }
  return {"GetStatus of other VARIANT shapes", {call}};
}

Case CaseGenerator::Version() {
  Call version;
  version.method = Method::SetVersion;
  // The random entry is drawn before Pick chooses, even when a fixed value wins.
  version.version = m_random.Pick<ULONG>({0, 1, 2, 0xFFFFFFFF, static_cast<ULONG>(m_random.Next())});
  Call query;
  query.method = Method::CreateGetStatusPackage;
  query.id = Id();
  // Repeating the same SetVersion after a package was built shows whether its result depends on
  // what ran before.
  return {"SetVersion, then a call", {version, query, version}};
}

Case CaseGenerator::NullOutputs() {
  Call call;
  switch (m_random.Below(6)) {
    case 0: call = Package(Method::CreateExecutePackage, m_xml.Content(2)); break;
    case 1: call.method = Method::CreateGetStatusPackage; break;
    case 2:
      call = Supply(Units("<SID>7</SID>"), 259, m_random.Below(8));
      call.rounds = 1;
      break;
    case 3: call = Package(Method::CreateRequestDataPackage, Units("<SID>7</SID>"), 3); break;
    case 4: call = ToXml(WbxmlGenerator::Header() + m_wbxml.Tree(2)); break;
    default: call = ToWbxml(m_xml.Document());
  }
  call.nullOutputs = kNullResult;
  if (call.method == Method::CreateSupplyDataPackage) call.nullOutputs = m_random.Between(1, 3);
  Call status = Status(m_wbxml.Reply());
  status.nullOutputs = m_random.Between(1, 31);
  return {"null output pointers", {call, status}};
}

Case CaseGenerator::Nesting() {
  const int depth = static_cast<int>(m_random.Between(250, 258));
  if (m_random.Chance(50)) {
    return {"nesting near the depth limit", {ToWbxml(Units("<Vornal>") + Nested(depth - 1) + Units("</Vornal>"))}};
  }
  return {"nesting near the depth limit", {Package(Method::CreateExecutePackage, Nested(depth - 2))}};
}

Case CaseGenerator::NullAndEmbeddedNul() {
  static constexpr Method kXmlMethods[] = {Method::CreateExecutePackage, Method::CreateSupplyDataPackage,
                                           Method::CreateRequestDataPackage, Method::ConvertToWBXML};
  Call call = Package(m_random.Pick(kXmlMethods), OleString());
  // Set for all four methods, though the runner passes it to CreateSupplyDataPackage alone.
  call.maxObjSize = 300;
  if (m_random.Chance(50)) {
    call.xml.null = true;
  } else {
    // What follows the NUL is malformed, so a method that stops at the NUL and one that reads the
    // whole BSTR give different results.
    call.xml.units = Units("<SID>7</SID>");
    call.xml.units.push_back(0);
    call.xml.units += Units("<Broken");
  }
  return {"null BSTR, and a NUL inside one", {call}};
}

Case CaseGenerator::Next(std::uint32_t index) {
  using Shape = Case (CaseGenerator::*)();
  // Text-heavy shapes appear more than once.
  static constexpr Shape kShapes[] = {
      &CaseGenerator::Document,
      &CaseGenerator::Document,
      &CaseGenerator::Document,
      &CaseGenerator::BrokenDocument,
      &CaseGenerator::AnyRoot,
      &CaseGenerator::SpaceOnAncestors,
      &CaseGenerator::DecodeTree,
      &CaseGenerator::DecodeTree,
      &CaseGenerator::DecodeBroken,
      &CaseGenerator::DecodeVariants,
      &CaseGenerator::ManyLeftOpen,
      &CaseGenerator::UnknownNamesBothWays,
      &CaseGenerator::Execute,
      &CaseGenerator::Execute,
      &CaseGenerator::StatusQuery,
      &CaseGenerator::RequestData,
      &CaseGenerator::SupplyData,
      &CaseGenerator::SupplyData,
      &CaseGenerator::PlaceholderLookAlike,
      &CaseGenerator::StatusReply,
      &CaseGenerator::StatusReply,
      &CaseGenerator::StatusReply,
      &CaseGenerator::BrokenReply,
      &CaseGenerator::StatusVariants,
      &CaseGenerator::Version,
      &CaseGenerator::NullOutputs,
      &CaseGenerator::Nesting,
      &CaseGenerator::NullAndEmbeddedNul,
  };
  return (this->*kShapes[index % std::size(kShapes)])();
}

}  // namespace kestrune::differential
