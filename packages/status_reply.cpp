#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "packages/decimal_text.h"
#include "packages/package_steps.h"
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

void StoreDecimal(DomNode& node, ULONG* out) {
  const std::int32_t value = packages::ReadDecimal(node.Text());
  *Required(out) = static_cast<ULONG>(value);
}

// The reply node of a decoded reply, loaded as LoadReply loads it; null
// when the text does not load.
DomNodePtr LoadReplyText(CWbxmlConverter& engine, OleStringView xml) {
  OleString content;
  DomDocument* document = engine.PrepareDocument(xml, &content);
  if (document == nullptr) return nullptr;
  return document->FirstChild();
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
  const OleString path =
      packages::JoinText({kTaskPath, OLESTR("/"), childName, OLESTR("/Results/Progress/Value")});
  DomNodePtr progress;
  const HRESULT hr = reply.SelectSingleNode(path, progress);
  if (FAILED(hr)) return E_FAIL;
  if (progress == nullptr) return S_OK;
  StoreDecimal(*progress, value);
  if (stored != nullptr) *stored = true;
  return S_OK;
}

// What ReadTaskId reads from the reply node.
HRESULT ReadId(DomNode& reply, ULONG* id) {
  DomNodePtr idNode;
  const HRESULT hr = reply.SelectSingleNode(kTaskIdPath, idNode);
  if (FAILED(hr)) return hr;
  if (idNode == nullptr) return E_FAIL;
  StoreDecimal(*idNode, id);
  return S_OK;
}

}  // namespace

DomNodePtr CWbxmlConverter::LoadReply(const BYTE* bytes, std::int32_t count) {
  UniqueBstr xml;
  if (FAILED(WbxmlToXml(bytes, count, nullptr, xml.Out()))) return nullptr;
  return LoadReplyText(*this, xml.View());
}

HRESULT CWbxmlConverter::ReadTaskStatus(const BYTE* bytes, std::int32_t count, ULONG* value) {
  DomNodePtr reply = LoadReply(bytes, count);
  if (reply == nullptr) return E_FAIL;
  return ReadProgress(*reply, value);
}

HRESULT CWbxmlConverter::ReadTaskId(const BYTE* bytes, std::int32_t count, ULONG* id) {
  DomNodePtr reply = LoadReply(bytes, count);
  if (reply == nullptr) return E_FAIL;
  return ReadId(*reply, id);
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
  const std::vector<std::string> openBefore = m_openElements;
  UniqueBstr text;
  std::optional<ScopedVariant> payload(std::in_place);
  // LoadReply's text: the payload is left out of it, with a VARIANT or without.
  if (FAILED(WbxmlToXml(bytes, count, payload->Get(), text.Out()))) return E_FAIL;
  const bool sameStack = m_openElements == openBefore;
  if (!sameStack) payload.reset();
  DomNodePtr reply = LoadReplyText(*this, text.View());
  if (!sameStack) text.Reset();
  if (reply == nullptr) return E_FAIL;
  HRESULT hr = ReadProgress(*reply, &progress, progressRead);
  if (FAILED(hr)) return hr;
  if (sameStack) {
    hr = ReadId(*reply, Required(id));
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
