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

}  // namespace

DomNodePtr CWbxmlConverter::LoadReply(const BYTE* bytes, std::int32_t count) {
  UniqueBstr xml;
  if (FAILED(WbxmlToXml(bytes, count, nullptr, xml.Out()))) return nullptr;
  OleString content;
  DomDocument* document = PrepareDocument(xml.View(), &content);
  if (document == nullptr) return nullptr;
  return document->FirstChild();
}

HRESULT CWbxmlConverter::ReadTaskStatus(const BYTE* bytes, std::int32_t count, ULONG* value) {
  DomNodePtr reply = LoadReply(bytes, count);
  if (reply == nullptr) return E_FAIL;
  DomNodePtr task;
  if (reply->SelectSingleNode(kTaskPath, task) != S_OK || task == nullptr) return E_FAIL;
  OleString childName;
  const HRESULT chosen = ChooseChild(*task, childName);
  if (FAILED(chosen)) return E_FAIL;
  if (chosen == S_FALSE) return S_OK;
  const OleString path =
      packages::JoinText({kTaskPath, OLESTR("/"), childName, OLESTR("/Results/Progress/Value")});
  DomNodePtr progress;
  const HRESULT hr = reply->SelectSingleNode(path, progress);
  if (FAILED(hr)) return E_FAIL;
  if (progress == nullptr) return S_OK;
  StoreDecimal(*progress, value);
  return S_OK;
}

HRESULT CWbxmlConverter::ReadTaskId(const BYTE* bytes, std::int32_t count, ULONG* id) {
  DomNodePtr reply = LoadReply(bytes, count);
  if (reply == nullptr) return E_FAIL;
  DomNodePtr idNode;
  const HRESULT hr = reply->SelectSingleNode(kTaskIdPath, idNode);
  if (FAILED(hr)) return hr;
  if (idNode == nullptr) return E_FAIL;
  StoreDecimal(*idNode, id);
  return S_OK;
}

HRESULT CWbxmlConverter::ExtractData(const BYTE* bytes, std::int32_t count, VARIANT* data) {
  UniqueBstr xml;
  WbxmlToXml(bytes, count, data, xml.Out());
  return S_OK;
}

}  // namespace kestrune
