// Each of IKestrune's eight methods on a small input, through an object of
// the component that the run keeps, and a bare parse of the text each one
// loads: the small-call table holds the two against each other. Each run is
// kSmallCalls calls, so that the clock's own cost does not count.
#include <memory>
#include <string>

#include "bench/bare_parse.h"
#include "bench/bench_path.h"
#include "bench/small_call_table.h"
#include "component/com_object.h"
#include "component/kestrune_object.h"
#include "engine/byte_array.h"
#include "platform/automation_holders.h"
#include "platform/com_ptr.h"

namespace kestrune::bench {
namespace {

// A 58-byte command, the bundled status reply, and the texts they make.
constexpr OLECHAR kCommand[] = OLESTR("<GetDataSize><SID>1</SID><Name>photos</Name></GetDataSize>");
constexpr OLECHAR kSid[] = OLESTR("<SID>7</SID>");
constexpr BYTE kReply[] = {0x02, 0x81, 0x0F, 0x6A, 0x00, 0x4B, 0x71, 0x75, 0x5A, 0xC3, 0x01, 0x37,
                           0x01, 0x5C, 0x6C, 0x68, 0x7C, 0xC3, 0x02, 0x35, 0x30, 0x01, 0x01, 0x01,
                           0x4C, 0xC3, 0x03, 0x0A, 0x0B, 0x0C, 0x01, 0x01, 0x01, 0x01, 0x01};
constexpr OLECHAR kExecuteText[] =
    OLESTR("<Vornal><Execute><GetDataSize><SID>1</SID><Name>photos</Name></GetDataSize></Execute></Vornal>");
constexpr OLECHAR kGetStatusText[] = OLESTR("<Vornal><GetStatus><ID>7</ID></GetStatus></Vornal>");
constexpr OLECHAR kRequestDataText[] =
    OLESTR("<Vornal><Execute><ID>7</ID><RequestData><SID>7</SID></RequestData></Execute></Vornal>");
constexpr OLECHAR kSupplyDataText[] =
    OLESTR("<Vornal><Execute><ID>3</ID><SupplyData><SID>7</SID></SupplyData></Execute></Vornal>");
constexpr OLECHAR kReplyText[] = OLESTR(
    "<Vornal><Status><Task><ID>7</ID><Install><Results><Progress><Value>50</Value></Progress></Results>"
    "<Data></Data></Install></Task></Status></Vornal>");

ComPtr<IKestrune> NewKestrune() {
  auto* object = new CComObject<CKestrune>();
  object->AddRef();
  return ComPtr<IKestrune>(object);
}

// One method's call on the run's inputs: its text as a BSTR, and the reply
// in a VARIANT as a host passes it.
using SmallCall = HRESULT (*)(IKestrune& kestrune, BSTR text, const VARIANT& reply);

class CallMethod final : public PathRun {
 public:
  CallMethod(SmallCall call, const OLECHAR* text) : m_call(call), m_text(UniqueBstr::Copy(text)) {
    BytesToVariant(kReply, sizeof kReply, m_reply.Get());
  }
  bool Once() override {
    for (int i = 0; i < kSmallCalls; ++i) {
      if (FAILED(m_call(*m_kestrune.Get(), m_text.Get(), m_reply.Ref()))) return false;
    }
    return true;
  }
  double Bytes() const override { return 0; }

 private:
  ComPtr<IKestrune> m_kestrune = NewKestrune();
  SmallCall m_call;
  UniqueBstr m_text;
  ScopedVariant m_reply;
};

class ParseText final : public PathRun {
 public:
  explicit ParseText(OleStringView text) : m_parser(text) {}
  bool Once() override {
    for (int i = 0; i < kSmallCalls; ++i) {
      if (!m_parser.Parse()) return false;
    }
    return true;
  }
  double Bytes() const override { return 0; }

 private:
  BareParser m_parser;
};

struct Method {
  const char* name;
  const OLECHAR* loads;  // the text the method loads; null for none
  const OLECHAR* text;   // the text passed to it
  SmallCall call;
};

const Method kMethods[] = {
    {"CreateExecutePackage", kExecuteText, kCommand,
     [](IKestrune& k, BSTR command, const VARIANT&) {
       ScopedVariant package;
       return k.CreateExecutePackage(command, package.Get());
     }},
    {"CreateGetStatusPackage", kGetStatusText, OLESTR(""),
     [](IKestrune& k, BSTR, const VARIANT&) {
       ScopedVariant package;
       return k.CreateGetStatusPackage(7, package.Get());
     }},
    {"CreateRequestDataPackage", kRequestDataText, kSid,
     [](IKestrune& k, BSTR sid, const VARIANT&) {
       ScopedVariant package;
       return k.CreateRequestDataPackage(sid, 7, package.Get());
     }},
    {"CreateSupplyDataPackage", kSupplyDataText, kSid,
     [](IKestrune& k, BSTR sid, const VARIANT&) {
       ScopedVariant data;
       BytesToVariant(kReply, sizeof kReply, data.Get());
       ScopedVariant package;
       return k.CreateSupplyDataPackage(sid, 3, 65'536, data.Get(), package.Get());
     }},
    {"GetStatus", kReplyText, OLESTR(""),
     [](IKestrune& k, BSTR, const VARIANT& reply) {
       ULONG id = 0, value = 0;
       UniqueBstr xml;
       ScopedVariant data;
       return k.GetStatus(reply, &id, &value, xml.Out(), data.Get());
     }},
    {"SetVersion", nullptr, OLESTR(""), [](IKestrune& k, BSTR, const VARIANT&) { return k.SetVersion(1); }},
    {"ConvertToXML", kReplyText, OLESTR(""),
     [](IKestrune& k, BSTR, const VARIANT& reply) {
       UniqueBstr xml;
       return k.ConvertToXML(reply, xml.Out());
     }},
    {"ConvertToWBXML", kExecuteText, kExecuteText,
     [](IKestrune& k, BSTR text, const VARIANT&) {
       ScopedVariant stream;
       return k.ConvertToWBXML(text, stream.Get());
     }},
};

// The builders and GetStatus take at most one bare parse's time.
bool HasTarget(const std::string& name) { return name.rfind("Create", 0) == 0 || name == "GetStatus"; }

[[maybe_unused]] const bool kRegistered = [] {
  for (const Method& method : kMethods) {
    const std::string call = std::string("Small/") + method.name;
    const std::string parse = method.loads == nullptr ? std::string() : std::string("SmallBareParse/") + method.name;
    if (!parse.empty()) AddPath({parse, [&method] { return std::make_unique<ParseText>(method.loads); }, false, true});
    AddPath({call, [&method] { return std::make_unique<CallMethod>(method.call, method.text); }, false, false});
    AddSmallCallRow({call, parse, HasTarget(method.name) ? 1.0 : 0.0});
  }
  return true;
}();

}  // namespace
}  // namespace kestrune::bench
