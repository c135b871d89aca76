#include <new>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "packages/decimal_text.h"
#include "packages/package_steps.h"
#include "packages/reply_events.h"
#include "platform/automation_holders.h"

namespace kestrune {
namespace {

// Paths from the reply's root element.
constexpr OLECHAR kTaskPath[] = OLESTR("Status/Task");
constexpr OLECHAR kTaskIdPath[] = OLESTR("Status/Task/ID");

// S_OK with the name of Task's first child not named "ID"; S_FALSE when it
// has no such child; E_FAIL when its children cannot be listed.
HRESULT ChooseChild(DomNode& task, OleString& name) {
  DomNodeListPtr children = task.ChildNodes();
  if (children == nullptr) return E_FAIL;
  for (DomNodePtr child = children->NextNode(); child != nullptr; child = children->NextNode()) {
    name = child->NodeName();
    if (name != OLESTR("ID")) return S_OK;
  }
  return S_FALSE;
}

void StoreDecimal(OleStringView text, ULONG* out) {
  const std::int32_t value = packages::ReadDecimal(text);
  *Required(out) = static_cast<ULONG>(value);
}

// What ReadTaskStatus reads from the reply node; *stored tells, when given,
// whether a value was stored.
HRESULT ReadProgress(DomNode& reply, ULONG* value, bool* stored = nullptr) {
  DomNodePtr task;
  if (reply.SelectSingleNode(kTaskPath, task) != S_OK || task == nullptr) return E_FAIL;
  OleString childName;
  const HRESULT chosen = ChooseChild(*task, childName);
  if (FAILED(chosen)) return E_FAIL;
  if (chosen == S_FALSE) return S_OK;
  const OleString path = packages::JoinText({kTaskPath, OLESTR("/"), childName, OLESTR("/Results/Progress/Value")});
  DomNodePtr progress;
  const HRESULT hr = reply.SelectSingleNode(path, progress);
  if (FAILED(hr)) return E_FAIL;
  if (progress == nullptr) return S_OK;
  StoreDecimal(progress->Text(), value);
  if (stored != nullptr) *stored = true;
  return S_OK;
}

// What ReadTaskId reads from the reply node.
HRESULT ReadId(DomNode& reply, ULONG* id) {
  DomNodePtr idNode;
  const HRESULT hr = reply.SelectSingleNode(kTaskIdPath, idNode);
  if (FAILED(hr)) return hr;
  if (idNode == nullptr) return E_FAIL;
  StoreDecimal(idNode->Text(), id);
  return S_OK;
}

// A decoded reply loaded for the reads: its tree's reply node, or, where the
// document streams, what its parser's events gave, with no tree.
class LoadedReply {
 public:
  explicit LoadedReply(DomNodePtr node) : m_node(std::move(node)) {}
  explicit LoadedReply(packages::ReplyFacts facts) : m_facts(std::move(facts)) {}

  // What ReadTaskStatus reads; *stored tells, when given, whether a value was stored.
  HRESULT Progress(ULONG* value, bool* stored = nullptr) {
    if (m_node != nullptr) return ReadProgress(*m_node, value, stored);
    if (!m_facts.hasTask) return E_FAIL;
    if (!m_facts.progress) return S_OK;
    StoreDecimal(*m_facts.progress, value);
    if (stored != nullptr) *stored = true;
    return S_OK;
  }
  // What ReadTaskId reads.
  HRESULT Id(ULONG* id) {
    if (m_node != nullptr) return ReadId(*m_node, id);
    if (!m_facts.id) return E_FAIL;
    StoreDecimal(*m_facts.id, id);
    return S_OK;
  }

 private:
  DomNodePtr m_node;
  packages::ReplyFacts m_facts;
};

// A decoded reply, loaded as PrepareDocument loads it (or read from the
// events of that load); none when the text does not load.
std::optional<LoadedReply> LoadReplyText(CWbxmlConverter& engine, OleStringView xml) {
  if (engine.DocumentStreams(xml)) {
    try {
      packages::ReplyFactsSink sink;
      const bool loaded = engine.StreamDocument(xml, CWbxmlConverter::DataCut::kAllowed,
                                                [&sink](std::size_t) -> DomContentSink* { return &sink; });
      if (!loaded) return std::nullopt;
      return LoadedReply(sink.Facts());
    } catch (const std::bad_alloc&) {
      ThrowOutOfMemory();
    }
  }
  OleString content;
  DomDocument* document = engine.PrepareDocument(xml, &content);
  if (document == nullptr) return std::nullopt;
  DomNodePtr reply = document->FirstChild();
  if (reply == nullptr) return std::nullopt;
  return LoadedReply(std::move(reply));
}

// The reply decoded and loaded; none when either fails.
std::optional<LoadedReply> LoadReplyBytes(CWbxmlConverter& engine, const BYTE* bytes, std::int32_t count) {
  UniqueBstr xml;
  if (FAILED(engine.WbxmlToXml(bytes, count, nullptr, xml.Out()))) return std::nullopt;
  return LoadReplyText(engine, xml.View());
}

}  // namespace

DomNodePtr CWbxmlConverter::LoadReply(const BYTE* bytes, std::int32_t count) {
  UniqueBstr xml;
  if (FAILED(WbxmlToXml(bytes, count, nullptr, xml.Out()))) return nullptr;
  OleString content;
  DomDocument* document = PrepareDocument(xml.View(), &content);
  return document == nullptr ? nullptr : document->FirstChild();
}

HRESULT CWbxmlConverter::ReadTaskStatus(const BYTE* bytes, std::int32_t count, ULONG* value) {
  const ScopedUnload unload(Document());
  std::optional<LoadedReply> reply = LoadReplyBytes(*this, bytes, count);
  if (!reply) return E_FAIL;
  return reply->Progress(value);
}

HRESULT CWbxmlConverter::ReadTaskId(const BYTE* bytes, std::int32_t count, ULONG* id) {
  const ScopedUnload unload(Document());
  std::optional<LoadedReply> reply = LoadReplyBytes(*this, bytes, count);
  if (!reply) return E_FAIL;
  return reply->Id(id);
}

HRESULT CWbxmlConverter::ExtractData(const BYTE* bytes, std::int32_t count, VARIANT* data) {
  UniqueBstr xml;
  WbxmlToXml(bytes, count, data, xml.Out());
  return S_OK;
}

// Each output is required when its step begins, the payload when it is
// stored: a null one raises E_POINTER there, after what earlier steps stored.
// A decode depends only on the bytes, the tag table and the open-element
// stack, and nothing here changes the table. When the first decode leaves
// the stack as it found it, each later decode would give the same text and
// payload, and loading that text again the same tree: the first decode's
// text, payload and tree then serve ReadTaskId, WbxmlToXml and ExtractData,
// which are not run. When the stack changed, the steps after the first run
// as they are.
HRESULT CWbxmlConverter::ReadStatusReply(const BYTE* bytes, std::int32_t count, ULONG* id, ULONG* value, BSTR* xml,
                                         VARIANT* data, bool* progressRead) {
  ULONG& progress = *Required(value);
  const ScopedUnload unload(Document());
  const std::vector<std::string> openBefore = m_openElements;
  UniqueBstr text;
  std::optional<ScopedVariant> payload(std::in_place);
  // LoadReply's text: the payload is left out of it, with a VARIANT or without.
  if (FAILED(WbxmlToXml(bytes, count, payload->Get(), text.Out()))) return E_FAIL;
  const bool sameStack = m_openElements == openBefore;
  if (!sameStack) payload.reset();
  std::optional<LoadedReply> reply = LoadReplyText(*this, text.View());
  if (!sameStack) text.Reset();
  if (!reply) return E_FAIL;
  HRESULT hr = reply->Progress(&progress, progressRead);
  if (FAILED(hr)) return hr;
  if (sameStack) {
    hr = reply->Id(Required(id));
    if (FAILED(hr)) return hr;
    BSTR& textOut = *Required(xml);
    textOut = text.Release();
  } else {
    reply.reset();
    hr = ReadTaskId(bytes, count, Required(id));
    if (FAILED(hr)) return hr;
    hr = WbxmlToXml(bytes, count, nullptr, Required(xml));
    if (FAILED(hr)) return hr;
    payload.emplace();
    hr = ExtractData(bytes, count, payload->Get());
    if (FAILED(hr)) return hr;
  }
  VARIANT& payloadOut = *Required(data);
  payloadOut = payload->Release();
  return S_OK;
}

}  // namespace kestrune
