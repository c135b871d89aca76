// kestrune_read_status: GetStatus, its outputs stored all at once.
#include "bindings/c/arguments.h"
#include "bindings/c/results_out.h"
#include "bindings/c/session.h"
#include "engine/utf8.h"

using kestrune::CWbxmlConverter;
using kestrune::ScopedVariant;
using kestrune::TaskMemBytes;
using kestrune::UniqueBstr;
using namespace kestrune::capi;

namespace {

constexpr const char* kNotAStatusReply =
    "the reply is not a status reply: no bytes, bytes that do not decode as WBXML, a text that does not load, "
    "or no Status/Task/ID element";

}  // namespace

kestrune_result kestrune_read_status(kestrune_session* session, const uint8_t* reply, size_t reply_size,
                                     kestrune_status* status) {
  return Run(session, [&](kestrune_session& s) {
    Outcome outcome = NonNull(status);
    std::int32_t count = 0;
    if (SUCCEEDED(outcome.result)) outcome = BytesArgument(reply, reply_size, count);
    if (FAILED(outcome.result)) return outcome;
    if (count == 0) return Outcome{E_FAIL, kNotAStatusReply};
    ULONG id = 0;
    ULONG progress = 0;
    bool progressRead = false;
    UniqueBstr xml;
    ScopedVariant data;
    outcome = InTurn(s, [&](CWbxmlConverter& engine) {
      return Explain(engine.ReadStatusReply(reply, count, &id, &progress, xml.Out(), data.Get(), &progressRead),
                     kNotAStatusReply);
    });
    if (FAILED(outcome.result)) return outcome;
    kestrune_status read{};
    const kestrune::ByteString utf8 = kestrune::ToUtf8(xml.View());
    TaskMemBytes text = CopyText(utf8);
    TaskMemBytes payload = CopyBytes(data.Ref(), read.data_size);
    read.task_id = id;
    read.progress = progressRead ? progress : 0;
    read.has_progress = progressRead ? 1 : 0;
    read.xml_size = utf8.size();
    Give(std::move(text), &read.xml);
    Give(std::move(payload), &read.data);
    *status = read;
    return outcome;
  });
}
