#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "dom_backends/platform_dom_document.h"
#include "engine/wbxml_converter.h"
#include "packages/decimal_text.h"
#include "platform/errors.h"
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
ByteString InstallWithValue(const std::string& value) { return Hex("5C 6C 68 7C") + Opaque(value) + Hex("01 01 01 01"); }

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
    {"OnlyFirstOtherChildIsTried", Reply(kId7 + Hex("1C 49 6C 68 7C") + Opaque("99") + Hex("01 01 01 01")),
     {S_OK, kUnwritten}, {S_OK, 7}},
    {"TextChildSelectsNothing", Reply(Opaque("x") + kId7 + InstallWithValue("50")), {S_OK, kUnwritten}, {S_OK, 7}},
    {"LeadingDigits", Reply(kId7 + InstallWithValue("42%")), {S_OK, 42}, {S_OK, 7}},
    {"Negative", Reply(kId7 + InstallWithValue("-1")), {S_OK, 0xFFFFFFFF}, {S_OK, 7}},
    {"EmptyValue", Reply(kId7 + Hex("5C 6C 68 3C 01 01 01")), {S_OK, 0}, {S_OK, 7}},
    {"AboveRangeSaturates", Reply(kId7 + InstallWithValue("4294967297")), {S_OK, 0x7FFFFFFF}, {S_OK, 7}},
    {"BelowRangeSaturates", Reply(kId7 + InstallWithValue("-2147483649")), {S_OK, 0x80000000}, {S_OK, 7}},
    {"IdWithoutDigits", Reply(Hex("5A") + Opaque("abc") + Hex("01") + InstallWithValue("50")), {S_OK, 50},
     {S_OK, 0}},
    {"TenDigitId", Reply(Hex("5A") + Opaque("4000000000") + Hex("01")), {S_OK, kUnwritten}, {S_OK, 0x7FFFFFFF}},
    {"NoId", Reply(InstallWithValue("50")), {S_OK, 50}, {E_FAIL, kUnwritten}},
    {"NoStatus", Hex("02 81 0F 6A 00 4B 5A C3 01 37 01 01"), {E_FAIL, kUnwritten}, {E_FAIL, kUnwritten}},
    {"RootNotVornal", Hex("02 81 0F 6A 00 53 71 75") + kId7 + InstallWithValue("50") + Hex("01 01 01"), {S_OK, 50},
     {S_OK, 7}},
    {"NotWellFormed", Hex("02 81 0F 6A 00 4B 71 75") + kId7 + Hex("01 01"), {E_FAIL, kUnwritten},
     {E_FAIL, kUnwritten}},
    // A device's C-string terminator in a text is U+FFFD, where the number ends.
    {"TerminatorsInTexts",
     Reply(Hex("5A") + Opaque(std::string("7\0", 2)) + Hex("01") + InstallWithValue(std::string("50\0", 3))),
     {S_OK, 50}, {S_OK, 7}},
    {"ZeroByteInALaterText", Reply(kId7 + InstallWithValue("50") + Hex("64") + Opaque(std::string("a\0b", 3)) + Hex("01")),
     {S_OK, 50}, {S_OK, 7}},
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

INSTANTIATE_TEST_SUITE_P(StatusReply, ReplyTable, testing::ValuesIn(kReplyCases),
                         [](const auto& info) { return std::string(info.param.name); });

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
  const ByteString withData =
      Reply(kId7 + Hex("5C 6C 68 7C") + Opaque("50") + Hex("01 01 01 4C C3 03 0A 0B 0C 01 01"));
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
  for (const std::size_t carried : {0, 1}) {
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

TEST(DecimalText, ReadsAsAtoiAndSaturates) {
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
  const struct {
    const OLECHAR* text;
    std::int32_t value;
  } cases[] = {
      {OLESTR(""), 0},          {OLESTR("abc"), 0},         {OLESTR("12abc"), 12},
      {OLESTR(" \t\n\v\f\r7"), 7}, {OLESTR("+7"), 7},          {OLESTR("-0"), 0},
      {OLESTR("--1"), 0},       {OLESTR("- 1"), 0},         {OLESTR("007"), 7},
      {OLESTR("2147483647"), kMax}, {OLESTR("2147483648"), kMax}, {OLESTR("-2147483648"), kMin},
      {OLESTR("-2147483649"), kMin}, {OLESTR("99999999999999999999999"), kMax},
      {OLESTR("\x0661\x0662"), 0},  // digits of another script
  };
  for (const auto& c : cases) EXPECT_EQ(packages::ReadDecimal(c.text), c.value) << test::Ascii(c.text);
}

}  // namespace
}  // namespace kestrune
