#include <gtest/gtest.h>

#include <cstdio>
#include <limits>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "dom_backends/platform_dom_document.h"
#include "engine/utf8.h"
#include "engine/wbxml_converter.h"
#include "packages/decimal_text.h"
#include "platform/errors.h"
#include "tests/counting_dom.h"
#include "tests/fault_injecting_dom.h"
#include "tests/test_support.h"

namespace kestrune {
namespace {

using test::BytesOf;
using test::Data;
using test::Hex;
using test::ToHex;

// Short text as OPAQUE.
ByteString Opaque(const std::string& text) { return Hex("C3") + static_cast<char>(text.size()) + text; }

// Vornal, Status, Task around the Task's content.
ByteString Reply(const ByteString& task) { return Hex("02 81 0F 6A 00 4B 71 75") + task + Hex("01 01 01"); }

const ByteString kId7 = Hex("5A C3 01 37 01");

// Install holding Results, Progress, Value with the text.
ByteString InstallWithValue(const std::string& value) {
  return Hex("5C 6C 68 7C") + Opaque(value) + Hex("01 01 01 01");
}

constexpr ULONG kUnwritten = 0xDEADBEEF;

struct Read {
  HRESULT hr;
  ULONG value;
};

Read TaskStatus(CWbxmlConverter& engine, const ByteString& reply) {
  ULONG value = kUnwritten;
  const HRESULT hr = engine.ReadTaskStatus(Data(reply), static_cast<std::int32_t>(reply.size()), &value);
  return {hr, value};
}

Read TaskId(CWbxmlConverter& engine, const ByteString& reply) {
  ULONG id = kUnwritten;
  const HRESULT hr = engine.ReadTaskId(Data(reply), static_cast<std::int32_t>(reply.size()), &id);
  return {hr, id};
}

struct ReplyCase {
  const char* name;
  ByteString reply;
  Read status;
  Read id;
};

const ReplyCase kReplyCases[] = {
    {"Proper", Reply(kId7 + InstallWithValue("50")), {S_OK, 50}, {S_OK, 7}},
    {"IdAfterInstall", Reply(InstallWithValue("50") + kId7), {S_OK, 50}, {S_OK, 7}},
    {"NoOtherChild", Reply(kId7), {S_OK, kUnwritten}, {S_OK, 7}},
    {"OnlyFirstOtherChildIsTried",
     Reply(kId7 + Hex("1C 49 6C 68 7C") + Opaque("99") + Hex("01 01 01 01")),
     {S_OK, kUnwritten},
     {S_OK, 7}},
    {"TextChildSelectsNothing", Reply(Opaque("x") + kId7 + InstallWithValue("50")), {S_OK, kUnwritten}, {S_OK, 7}},
    {"LeadingDigits", Reply(kId7 + InstallWithValue("42%")), {S_OK, 42}, {S_OK, 7}},
    {"Negative", Reply(kId7 + InstallWithValue("-1")), {S_OK, 0xFFFFFFFF}, {S_OK, 7}},
    {"EmptyValue", Reply(kId7 + Hex("5C 6C 68 3C 01 01 01")), {S_OK, 0}, {S_OK, 7}},
    {"AboveRangeSaturates", Reply(kId7 + InstallWithValue("4294967297")), {S_OK, 0x7FFFFFFF}, {S_OK, 7}},
    {"BelowRangeSaturates", Reply(kId7 + InstallWithValue("-2147483649")), {S_OK, 0x80000000}, {S_OK, 7}},
    {"IdWithoutDigits", Reply(Hex("5A") + Opaque("abc") + Hex("01") + InstallWithValue("50")), {S_OK, 50}, {S_OK, 0}},
    {"TenDigitId", Reply(Hex("5A") + Opaque("4000000000") + Hex("01")), {S_OK, kUnwritten}, {S_OK, 0x7FFFFFFF}},
    {"NoId", Reply(InstallWithValue("50")), {S_OK, 50}, {E_FAIL, kUnwritten}},
    {"NoStatus", Hex("02 81 0F 6A 00 4B 5A C3 01 37 01 01"), {E_FAIL, kUnwritten}, {E_FAIL, kUnwritten}},
    {"RootNotVornal",
     Hex("02 81 0F 6A 00 53 71 75") + kId7 + InstallWithValue("50") + Hex("01 01 01"),
     {S_OK, 50},
     {S_OK, 7}},
    {"NotWellFormed", Hex("02 81 0F 6A 00 4B 71 75") + kId7 + Hex("01 01"), {E_FAIL, kUnwritten}, {E_FAIL, kUnwritten}},
    // A device's C-string terminator in a text is U+FFFD, where the number ends.
    {"TerminatorsInTexts",
     Reply(Hex("5A") + Opaque(std::string("7\0", 2)) + Hex("01") + InstallWithValue(std::string("50\0", 3))),
     {S_OK, 50},
     {S_OK, 7}},
    {"ZeroByteInALaterText",
     Reply(kId7 + InstallWithValue("50") + Hex("64") + Opaque(std::string("a\0b", 3)) + Hex("01")),
     {S_OK, 50},
     {S_OK, 7}},
};

class ReplyTable : public testing::TestWithParam<ReplyCase> {};

TEST_P(ReplyTable, ReadsProgressAndId) {
  CWbxmlConverter engine(CreatePlatformDomDocument);
  const Read status = TaskStatus(engine, GetParam().reply);
  EXPECT_EQ(status.hr, GetParam().status.hr);
  EXPECT_EQ(status.value, GetParam().status.value);
  const Read id = TaskId(engine, GetParam().reply);
  EXPECT_EQ(id.hr, GetParam().id.hr);
  EXPECT_EQ(id.value, GetParam().id.value);
}

INSTANTIATE_TEST_SUITE_P(StatusReply, ReplyTable, testing::ValuesIn(kReplyCases), test::CaseName());

TEST(StatusReply, ChildNameIsMatchedExactly) {
  CWbxmlConverter engine(CreatePlatformDomDocument);
  // The encoder records the unknown name, which the decoder then gives token 0x40.
  ScopedVariant recorded;
  ASSERT_EQ(engine.XmlToWbxml(UniqueBstr::Copy(OLESTR("<x.y-z_1/>")).Get(), recorded.Get()), S_FALSE);
  const ByteString reply = Reply(kId7 + Hex("40 6C 68 7C") + Opaque("64") + Hex("01 01 01 01"));
  const Read status = TaskStatus(engine, reply);
  EXPECT_EQ(status.hr, S_OK);
  EXPECT_EQ(status.value, 64u);
}

TEST(StatusReply, GoodReplyReadsAfterOneThatDidNotLoad) {
  CWbxmlConverter engine(CreatePlatformDomDocument);
  const ByteString good = Reply(kId7 + InstallWithValue("50"));
  const ByteString truncated = good.substr(0, good.size() - 1);
  EXPECT_EQ(TaskStatus(engine, truncated).hr, E_FAIL);
  EXPECT_EQ(TaskId(engine, truncated).hr, E_FAIL);
  const Read status = TaskStatus(engine, good);
  EXPECT_EQ(status.hr, S_OK);
  EXPECT_EQ(status.value, 50u);
  const Read id = TaskId(engine, good);
  EXPECT_EQ(id.hr, S_OK);
  EXPECT_EQ(id.value, 7u);
}

TEST(StatusReply, ExtractDataCapturesThePayload) {
  CWbxmlConverter engine(CreatePlatformDomDocument);
  const ByteString withData = Reply(kId7 + Hex("5C 6C 68 7C") + Opaque("50") + Hex("01 01 01 4C C3 03 0A 0B 0C 01 01"));
  EXPECT_EQ(TaskStatus(engine, withData).value, 50u);
  ScopedVariant data;
  EXPECT_EQ(engine.ExtractData(Data(withData), static_cast<std::int32_t>(withData.size()), data.Get()), S_OK);
  EXPECT_EQ(ToHex(BytesOf(data.Ref())), "0A 0B 0C");

  const ByteString without = Reply(kId7 + InstallWithValue("50"));
  ScopedVariant none;
  EXPECT_EQ(engine.ExtractData(Data(without), static_cast<std::int32_t>(without.size()), none.Get()), S_OK);
  EXPECT_EQ(none.Ref().vt, VT_EMPTY);
}

TEST(StatusReply, EngineWithoutDocumentFails) {
  CWbxmlConverter engine([] { return DomDocumentPtr(); });
  const ByteString reply = Reply(kId7 + InstallWithValue("50"));
  EXPECT_EQ(TaskStatus(engine, reply).hr, E_FAIL);
  EXPECT_EQ(TaskId(engine, reply).hr, E_FAIL);
}

TEST(StatusReply, DomExceptionsLeaveTheReader) {
  auto faults = std::make_shared<test::DomFaults>();
  faults->nodeNameThrows = OLESTR("Install");
  CWbxmlConverter engine(test::FaultInjectingDocuments(faults));
  const ByteString reply = Reply(kId7 + InstallWithValue("50"));
  ULONG value = kUnwritten;
  EXPECT_THROW(engine.ReadTaskStatus(Data(reply), static_cast<std::int32_t>(reply.size()), &value), _com_error);
  EXPECT_EQ(value, kUnwritten);
}

// Task 7 with progress 50 and, after Install's Results, Name elements
// nested so that the reply is depth elements deep; then a payload AA.
ByteString DeepReply(std::size_t depth) {
  // Vornal, Status, Task and Install hold the Names.
  constexpr std::size_t kAbove = 4;
  ByteString reply = Hex("02 81 0F 6A 00 4B 71 75") + kId7 + Hex("5C 6C 68 7C") + Opaque("50") + Hex("01 01 01");
  for (std::size_t i = kAbove; i < depth; ++i) reply += Hex("64");
  for (std::size_t i = kAbove; i < depth; ++i) reply += Hex("01");
  return reply + Hex("01 4C C3 01 AA 01 01 01 01");
}

TEST(StatusReply, ReplyAsDeepAsTheStackReads) {
  CWbxmlConverter engine(CreatePlatformDomDocument);
  const ByteString reply = DeepReply(CWbxmlConverter::kMaxOpenElements);
  const Read status = TaskStatus(engine, reply);
  EXPECT_EQ(status.hr, S_OK);
  EXPECT_EQ(status.value, 50u);
  const Read id = TaskId(engine, reply);
  EXPECT_EQ(id.hr, S_OK);
  EXPECT_EQ(id.value, 7u);
  ScopedVariant data;
  EXPECT_EQ(engine.ExtractData(Data(reply), static_cast<std::int32_t>(reply.size()), data.Get()), S_OK);
  EXPECT_EQ(ToHex(BytesOf(data.Ref())), "AA");
  EXPECT_TRUE(engine.OpenElements().empty());
}

// The calls GetStatus makes, in its order, on a reply that would put one
// name more on the stack than it holds, on a fresh engine and on one that
// carries a name: each fails, or for the payload writes nothing, and the
// stack is left as it was, call after call.
TEST(StatusReply, ReplyDeeperThanTheStackFailsAndChangesNothing) {
  for (const std::size_t carried : {0u, 1u}) {
    CWbxmlConverter engine(CreatePlatformDomDocument);
    if (carried == 1) {
      ASSERT_EQ(engine.OpenElement(0x55), "<Files>");
    }
    const std::vector<std::string> before = engine.OpenElements();
    const ByteString reply = DeepReply(CWbxmlConverter::kMaxOpenElements + 1 - carried);
    for (int call = 0; call < 2; ++call) {
      const Read status = TaskStatus(engine, reply);
      EXPECT_EQ(status.hr, E_FAIL) << carried;
      EXPECT_EQ(status.value, kUnwritten) << carried;
      const Read id = TaskId(engine, reply);
      EXPECT_EQ(id.hr, E_FAIL) << carried;
      EXPECT_EQ(id.value, kUnwritten) << carried;
      UniqueBstr xml;
      EXPECT_EQ(engine.WbxmlToXml(Data(reply), static_cast<std::int32_t>(reply.size()), nullptr, xml.Out()), E_FAIL);
      EXPECT_EQ(xml.Get(), nullptr);
      ScopedVariant data;
      EXPECT_EQ(engine.ExtractData(Data(reply), static_cast<std::int32_t>(reply.size()), data.Get()), S_OK);
      EXPECT_EQ(data.Ref().vt, VT_EMPTY);
      EXPECT_EQ(engine.OpenElements(), before) << carried;
    }
  }
}

// GetStatus as its four steps, each a call of its own; an output is
// required when its step begins, the payload's when it is stored.
template <class T>
T* Required(T* out) {
  if (out == nullptr) throw HResultException(E_POINTER);
  return out;
}

HRESULT StepByStep(CWbxmlConverter& engine, const BYTE* bytes, std::int32_t count, ULONG* id, ULONG* value, BSTR* xml,
                   VARIANT* data) {
  HRESULT hr = engine.ReadTaskStatus(bytes, count, Required(value));
  if (FAILED(hr)) return hr;
  hr = engine.ReadTaskId(bytes, count, Required(id));
  if (FAILED(hr)) return hr;
  hr = engine.WbxmlToXml(bytes, count, nullptr, Required(xml));
  if (FAILED(hr)) return hr;
  ScopedVariant payload;
  hr = engine.ExtractData(bytes, count, payload.Get());
  if (FAILED(hr)) return hr;
  VARIANT* const out = Required(data);
  *out = payload.Release();
  return hr;
}

HRESULT OneCall(CWbxmlConverter& engine, const BYTE* bytes, std::int32_t count, ULONG* id, ULONG* value, BSTR* xml,
                VARIANT* data) {
  return engine.ReadStatusReply(bytes, count, id, value, xml, data);
}

using GetStatusCall = HRESULT (*)(CWbxmlConverter&, const BYTE*, std::int32_t, ULONG*, ULONG*, BSTR*, VARIANT*);

std::string Code(HRESULT hr) {
  char text[9];
  std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(hr));
  return text;
}

// Elements as <name>...</name>, other nodes as their text.
void AppendNode(DomNode& node, std::string& out) {
  if (node.Kind() != DomNodeKind::kElement) {
    out += ToUtf8(node.Text());
    return;
  }
  const std::string name = ToUtf8(node.NodeName());
  out += "<" + name + ">";
  if (DomNodeListPtr children = node.ChildNodes()) {
    while (DomNodePtr child = children->NextNode()) AppendNode(*child, out);
  }
  out += "</" + name + ">";
}

std::string DocumentText(CWbxmlConverter& engine) {
  DomDocument* document = engine.Document();
  if (document == nullptr) return "no document";
  std::string text;
  if (DomNodePtr first = document->FirstChild()) AppendNode(*first, text);
  return text;
}

enum class NullOutput { kNone, kValue, kId, kXml, kData };

// All that a GetStatus call shows: its result, its outputs, and the
// engine's open-element stack and document after it.
struct StatusOutcome {
  std::string result;  // the HRESULT, or "raises" and the code of the exception
  ULONG id = kUnwritten;
  ULONG value = kUnwritten;
  std::string xml;   // "null" when not written
  std::string data;  // the payload, "empty" when not written
  std::vector<std::string> open;
  std::string document;
};

StatusOutcome Outcome(CWbxmlConverter& engine, test::DomFaults& faults, const OleString& nodeNameThrows,
                      GetStatusCall call, const ByteString& reply, NullOutput null) {
  StatusOutcome outcome;
  UniqueBstr xml;
  ScopedVariant data;
  faults.nodeNameThrows = nodeNameThrows;
  try {
    const HRESULT hr =
        call(engine, Data(reply), static_cast<std::int32_t>(reply.size()),
             null == NullOutput::kId ? nullptr : &outcome.id, null == NullOutput::kValue ? nullptr : &outcome.value,
             null == NullOutput::kXml ? nullptr : xml.Out(), null == NullOutput::kData ? nullptr : data.Get());
    outcome.result = Code(hr);
  } catch (const HResultException& e) {
    outcome.result = "raises " + Code(e.Error());
  }
  faults.nodeNameThrows.clear();
  outcome.xml = xml.Get() == nullptr ? "null" : ToUtf8(xml.View());
  outcome.data = data.Ref().vt == VT_EMPTY ? "empty" : ToHex(BytesOf(data.Ref()));
  outcome.open = engine.OpenElements();
  outcome.document = DocumentText(engine);
  return outcome;
}

// The result, the numbers written, whether the text was, the payload and
// the stack's height.
std::string Summary(const StatusOutcome& o) {
  const auto number = [](ULONG n) { return n == kUnwritten ? std::string("-") : std::to_string(n); };
  return o.result + " id " + number(o.id) + " value " + number(o.value) + " xml " + (o.xml == "null" ? "no" : "yes") +
         " data " + o.data + " open " + std::to_string(o.open.size());
}

// Vornal, Status, Task, ID 7 and Install, then Data holding a copy of the
// names open before it and a Data with the payload AA; the Results with the
// value 50 follow, closing the copied names. The first Data and the copies
// stay open, so every decode leaves kMirrorGrowth names more on the stack,
// while cutting the content of the first Data out of the text leaves a
// reply that loads and reads as task 7 at 50.
const ByteString kMirrorReply =
    Hex("02 81 0F 6A 00 4B 71 75 5A C3 01 37 01 5C 4C 4B 71 75 5C 4C C3 01 AA 01 "
        "6C 68 7C C3 02 35 30 01 01 01 01 01 01 01");
constexpr std::size_t kMirrorGrowth = 5;
// Names a decode of it holds open at most, beyond those open before.
constexpr std::size_t kMirrorDepth = 12;
// Names open before the calls for decode k of GetStatus's four to be the
// first to find no room.
constexpr std::size_t FirstFailingDecode(std::size_t k) {
  return CWbxmlConverter::kMaxOpenElements - kMirrorDepth - kMirrorGrowth * (k - 1) + 1;
}

// The depth of Reply(kId7 + InstallWithValue(...)).
constexpr std::size_t kProperDepth = 7;

struct SequenceCase {
  const char* name;
  ByteString reply;
  std::size_t carried;  // names open before the calls
  const char* first;    // Summary of the first call, all outputs given
  bool withoutDocument = false;
  const OLECHAR* nodeNameThrows = OLESTR("");
};

const ByteString kWithPayload =
    Reply(kId7 + Hex("5C 6C 68 7C") + Opaque("50") + Hex("01 01 01 4C C3 03 0A 0B 0C 01 01"));

const SequenceCase kSequenceCases[] = {
    {"Proper", Reply(kId7 + InstallWithValue("50")), 0, "00000000 id 7 value 50 xml yes data empty open 0"},
    {"WithPayload", kWithPayload, 0, "00000000 id 7 value 50 xml yes data 0A 0B 0C open 0"},
    {"NoProgress", Reply(kId7), 0, "00000000 id 7 value - xml yes data empty open 0"},
    {"NoId", Reply(InstallWithValue("50")), 0, "80004005 id - value 50 xml no data empty open 0"},
    {"NoStatus", Hex("02 81 0F 6A 00 4B 5A C3 01 37 01 01"), 0, "80004005 id - value - xml no data empty open 0"},
    {"LastEndMissing", Hex("02 81 0F 6A 00 4B 71 75") + kId7 + Hex("01 01"), 0,
     "80004005 id - value - xml no data empty open 1"},
    {"NotAStream", Hex("C3 7F"), 0, "80004005 id - value - xml no data empty open 0"},
    {"WithNamesOpenBefore", kWithPayload, 3, "00000000 id 7 value 50 xml yes data 0A 0B 0C open 3"},
    {"FillsTheStack", kWithPayload, CWbxmlConverter::kMaxOpenElements - kProperDepth,
     "00000000 id 7 value 50 xml yes data 0A 0B 0C open 249"},
    {"OneNameTooDeep", kWithPayload, CWbxmlConverter::kMaxOpenElements - kProperDepth + 1,
     "80004005 id - value - xml no data empty open 250"},
    {"ClosesANameOpenBefore", kWithPayload + Hex("01"), 1, "80004005 id - value - xml no data empty open 0"},
    {"LeavesNamesOpen", kMirrorReply, 0, "00000000 id 7 value 50 xml yes data AA open 20"},
    {"SecondDecodeFindsNoRoom", kMirrorReply, FirstFailingDecode(2),
     "80004005 id - value 50 xml no data empty open 245"},
    {"ThirdDecodeFindsNoRoom", kMirrorReply, FirstFailingDecode(3),
     "80004005 id 7 value 50 xml no data empty open 245"},
    {"FourthDecodeFindsNoRoom", kMirrorReply, FirstFailingDecode(4),
     "00000000 id 7 value 50 xml yes data empty open 245"},
    {"FirstDecodeFindsNoRoom", kMirrorReply, FirstFailingDecode(1), "80004005 id - value - xml no data empty open 245"},
    {"EngineWithoutDocument", kWithPayload, 0, "80004005 id - value - xml no data empty open 0", true},
    {"DomRaisesInTheFirstRead", kWithPayload, 0, "raises 80004005 id - value - xml no data empty open 0", false,
     OLESTR("Install")},
    {"DomRaisesInTheFirstReadLeavingNamesOpen", kMirrorReply, 0,
     "raises 80004005 id - value - xml no data empty open 5", false, OLESTR("Install")},
};

void PrintTo(const SequenceCase& c, std::ostream* out) { *out << c.name; }

class SequenceTable : public testing::TestWithParam<SequenceCase> {};

// An engine whose document holds an earlier text, with the case's names
// open.
struct CaseEngine {
  explicit CaseEngine(const SequenceCase& c)
      : engine(c.withoutDocument ? DomDocumentFactory([] { return DomDocumentPtr(); })
                                 : test::FaultInjectingDocuments(faults)) {
    ScopedVariant earlier;
    EXPECT_EQ(engine.XmlToWbxml(UniqueBstr::Copy(OLESTR("<Vornal><Cancel/></Vornal>")).Get(), earlier.Get()),
              c.withoutDocument ? E_FAIL : S_FALSE);
    for (std::size_t i = 0; i < c.carried; ++i) EXPECT_EQ(engine.OpenElement(0x55), "<Files>");
  }
  std::shared_ptr<test::DomFaults> faults = std::make_shared<test::DomFaults>();
  CWbxmlConverter engine;
};

// Each output left out in turn, and two calls in a row on one engine, the
// second on what the first left.
TEST_P(SequenceTable, OneCallGivesWhatTheFourStepsGive) {
  const SequenceCase& c = GetParam();
  for (const NullOutput null :
       {NullOutput::kNone, NullOutput::kValue, NullOutput::kId, NullOutput::kXml, NullOutput::kData}) {
    SCOPED_TRACE(static_cast<int>(null));
    CaseEngine steps(c);
    CaseEngine one(c);
    for (int call = 0; call < 2; ++call) {
      SCOPED_TRACE(call);
      const StatusOutcome expected = Outcome(steps.engine, *steps.faults, c.nodeNameThrows, StepByStep, c.reply, null);
      const StatusOutcome actual = Outcome(one.engine, *one.faults, c.nodeNameThrows, OneCall, c.reply, null);
      if (null == NullOutput::kNone && call == 0) {
        EXPECT_EQ(Summary(expected), c.first);
      }
      EXPECT_EQ(actual.result, expected.result);
      EXPECT_EQ(actual.id, expected.id);
      EXPECT_EQ(actual.value, expected.value);
      EXPECT_EQ(actual.xml, expected.xml);
      EXPECT_EQ(actual.data, expected.data);
      EXPECT_EQ(actual.open, expected.open);
      EXPECT_EQ(actual.document, expected.document);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(StatusReply, SequenceTable, testing::ValuesIn(kSequenceCases), test::CaseName());

// A reply that leaves the stack as it was is loaded once; one that leaves
// names open is loaded by ReadTaskId again.
TEST(StatusReply, OneCallLoadsABalancedReplyOnce) {
  for (const auto& [reply, loads] : {std::pair{kWithPayload, 1}, std::pair{kMirrorReply, 2}}) {
    int counted = 0;
    CWbxmlConverter engine([&counted] { return std::make_unique<test::CountingDocument>(counted); });
    ULONG id = kUnwritten;
    ULONG value = kUnwritten;
    UniqueBstr xml;
    ScopedVariant data;
    EXPECT_EQ(engine.ReadStatusReply(Data(reply), static_cast<std::int32_t>(reply.size()), &id, &value, xml.Out(),
                                     data.Get()),
              S_OK);
    EXPECT_EQ(counted, loads);
  }
}

TEST(DecimalText, ReadsAsAtoiAndSaturates) {
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
  const struct {
    const OLECHAR* text;
    std::int32_t value;
  } cases[] = {
      {OLESTR(""), 0},
      {OLESTR("abc"), 0},
      {OLESTR("12abc"), 12},
      {OLESTR(" \t\n\v\f\r7"), 7},
      {OLESTR("+7"), 7},
      {OLESTR("-0"), 0},
      {OLESTR("--1"), 0},
      {OLESTR("- 1"), 0},
      {OLESTR("007"), 7},
      {OLESTR("2147483647"), kMax},
      {OLESTR("2147483648"), kMax},
      {OLESTR("-2147483648"), kMin},
      {OLESTR("-2147483649"), kMin},
      {OLESTR("99999999999999999999999"), kMax},
      {OLESTR("\x0661\x0662"), 0},  // digits of another script
  };
  for (const auto& c : cases) EXPECT_EQ(packages::ReadDecimal(c.text), c.value) << test::Ascii(c.text);
}

}  // namespace
}  // namespace kestrune
