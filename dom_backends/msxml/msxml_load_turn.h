// Wine's msxml3 corrupts its heap when loads on two threads fail at the same
// time (its parser keeps one last-error record for the whole process). Under
// Wine, loads therefore take turns; on Windows, where separate documents may
// be used from separate threads, they do not wait for each other.
#pragma once

namespace kestrune::dom_backend {

// True when the process runs on Wine (its ntdll exports wine_get_version).
bool RunsOnWine() noexcept;

// Held around one loadXML call.
class MsxmlLoadTurn {
 public:
  MsxmlLoadTurn() noexcept;
  ~MsxmlLoadTurn();
  MsxmlLoadTurn(const MsxmlLoadTurn&) = delete;
  MsxmlLoadTurn& operator=(const MsxmlLoadTurn&) = delete;

 private:
  bool m_held;
};

}  // namespace kestrune::dom_backend
