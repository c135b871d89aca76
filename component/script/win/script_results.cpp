#include "component/script/win/script_results.h"

#include <string>

#include "component/script/script_bytes.h"
#include "component/script/script_numbers.h"

namespace kestrune {
namespace {

// A number a script reads as it is: Long when it fits, else Double.
void StoreNumber(ULONG number, VARIANT* out) {
  VariantInit(Required(out));
  if (number <= 0x7FFFFFFFu) {
    out->vt = VT_I4;
    out->lVal = static_cast<LONG>(number);
  } else {
    out->vt = VT_R8;
    out->dblVal = number;
  }
}

void CopyTo(ScopedVariant& value, VARIANT* out) {
  VariantInit(Required(out));
  const HRESULT hr = VariantCopy(out, value.Get());
  if (FAILED(hr)) throw ScriptError(hr, "out of memory");
}

void TakeOver(VARIANT& from, ScopedVariant& to) {
  *to.Get() = from;
  VariantInit(&from);
}

}  // namespace

CScriptStatus::CScriptStatus(StatusReading& reading) noexcept
    : m_taskId(reading.taskId), m_progress(reading.progress), m_xml(reading.xml.Release()) {
  *m_data.Get() = reading.data.Release();
}

HRESULT CScriptStatus::get_TaskId(VARIANT* TaskId) {
  return Call("TaskId", [&] { StoreNumber(m_taskId, TaskId); });
}

HRESULT CScriptStatus::get_Progress(VARIANT* Progress) {
  return Call("Progress", [&] {
    if (m_progress) {
      StoreNumber(*m_progress, Progress);
    } else {
      VariantInit(Required(Progress));
      Progress->vt = VT_NULL;
    }
  });
}

HRESULT CScriptStatus::get_Xml(BSTR* Xml) {
  return Call("Xml", [&] { *Required(Xml) = UniqueBstr::Copy(m_xml.View()).Release(); });
}

HRESULT CScriptStatus::get_Data(VARIANT* Data) {
  return Call("Data", [&] { CopyTo(m_data, Data); });
}

HRESULT CScriptPackages::get_Count(LONG* Count) {
  return Call("Count", [&] { *Required(Count) = static_cast<LONG>(m_packages->size()); });
}

HRESULT CScriptPackages::Item(VARIANT Index, VARIANT* Package) {
  return Call("Item", [&] {
    const std::size_t count = m_packages->size();
    const std::optional<std::int64_t> index = ScriptWholeValue(Dereferenced(Index));
    if (!index) ScriptWholeNumber(Index, "Index", 0, static_cast<std::int64_t>(count) - 1);
    if (*index < 0 || static_cast<std::size_t>(*index) >= count) {
      throw ScriptError(DISP_E_BADINDEX, "Index must be from 0 to Count - 1 (" + std::to_string(count) +
                                             " packages), not " + std::to_string(*index));
    }
    const ByteString& bytes = (*m_packages)[static_cast<std::size_t>(*index)];
    VARIANT* out = Required(Package);
    VariantInit(out);
    StoreScriptBytes(reinterpret_cast<const BYTE*>(bytes.data()), bytes.size(), out);
  });
}

HRESULT CScriptPackages::get__NewEnum(IUnknown** Enumerator) {
  return Call("_NewEnum", [&] {
    IEnumVARIANT* enumerator = nullptr;
    NewResult<CPackageEnumerator>(&enumerator, m_packages, std::size_t{0});
    *Required(Enumerator) = enumerator;
  });
}

HRESULT CPackageEnumerator::Next(ULONG celt, VARIANT* rgVar, ULONG* pCeltFetched) {
  if (rgVar == nullptr || (pCeltFetched == nullptr && celt != 1)) return E_POINTER;
  if (pCeltFetched != nullptr) *pCeltFetched = 0;
  return CatchingEveryException([&]() -> HRESULT {
    const CriticalSectionScope scope(m_position);
    ULONG fetched = 0;
    for (; fetched < celt && m_next < m_packages->size(); ++fetched) {
      const ByteString& bytes = (*m_packages)[m_next];
      VariantInit(&rgVar[fetched]);
      StoreScriptBytes(reinterpret_cast<const BYTE*>(bytes.data()), bytes.size(), &rgVar[fetched]);
      ++m_next;
      if (pCeltFetched != nullptr) *pCeltFetched = fetched + 1;
    }
    return fetched == celt ? S_OK : S_FALSE;
  });
}

HRESULT CPackageEnumerator::Skip(ULONG celt) {
  const CriticalSectionScope scope(m_position);
  const std::size_t left = m_packages->size() - m_next;
  m_next += celt < left ? celt : left;
  return celt <= left ? S_OK : S_FALSE;
}

HRESULT CPackageEnumerator::Reset() {
  const CriticalSectionScope scope(m_position);
  m_next = 0;
  return S_OK;
}

HRESULT CPackageEnumerator::Clone(IEnumVARIANT** ppEnum) {
  if (ppEnum == nullptr) return E_POINTER;
  *ppEnum = nullptr;
  return CatchingEveryException([&]() -> HRESULT {
    const CriticalSectionScope scope(m_position);
    NewResult<CPackageEnumerator>(ppEnum, m_packages, m_next);
    return S_OK;
  });
}

CSupplyStep::CSupplyStep(VARIANT& package, VARIANT& remainder) noexcept {
  TakeOver(package, m_package);
  TakeOver(remainder, m_remainder);
}

HRESULT CSupplyStep::get_Package(VARIANT* Package) {
  return Call("Package", [&] { CopyTo(m_package, Package); });
}

HRESULT CSupplyStep::get_Remainder(VARIANT* Remainder) {
  return Call("Remainder", [&] { CopyTo(m_remainder, Remainder); });
}

}  // namespace kestrune
