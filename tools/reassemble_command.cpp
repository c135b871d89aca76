// kestrune reassemble: the device's side of SupplyData. The packages of one
// transfer are checked as they are read, and their payload goes to a file
// that takes its place only when the last package has passed.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <system_error>
#include <vector>

#include "tools/command.h"
#include "tools/exit_status.h"
#include "tools/file_input.h"
#include "tools/file_output.h"
#include "tools/package_names.h"
#include "tools/supply_package.h"

namespace kestrune::cli {
namespace {

[[noreturn]] void ThrowConversion(const std::string& message) { throw CliError(ExitCode::kConversion, message); }

std::string BaseName(const std::string& path) { return std::filesystem::u8path(path).filename().u8string(); }

// With '/' on every target, so messages name a package alike.
std::string PackagePath(const std::filesystem::path& directory, std::uint64_t number) {
  return (directory / std::filesystem::u8path(PackageName(number))).generic_u8string();
}

// How many packages a directory holds: 000001.wbxml up to that number, with
// none missing. Other files are not looked at.
std::uint64_t CountDirectoryPackages(const std::string& directoryName) {
  const std::filesystem::path directory = std::filesystem::u8path(directoryName);
  std::uint64_t count = 0;
  std::uint64_t last = 0;
  std::error_code error;
  std::filesystem::directory_iterator entry(directory, error);
  for (; !error && entry != std::filesystem::directory_iterator(); entry.increment(error)) {
    const std::optional<std::uint64_t> number = PackageNumber(entry->path().filename().u8string());
    if (!number) continue;
    if (*number == 0)
      ThrowConversion(directoryName + ": holds 000000.wbxml, which is no package: they count from 000001");
    ++count;
    if (*number > last) last = *number;
  }
  if (error) throw CliError(ExitCode::kIo, directoryName + ": cannot list the directory: " + error.message());
  if (count == 0) ThrowConversion(directoryName + ": holds no packages (000001.wbxml, ...)");
  if (last == count) return count;
  // count names among 1 .. last: one of 1 .. count is missing.
  std::uint64_t missing = 1;
  while (std::filesystem::exists(std::filesystem::u8path(PackagePath(directory, missing)), error)) ++missing;
  ThrowConversion(directoryName + ": " + PackageName(missing) + " is missing, and packages up to " + PackageName(last) +
                  " follow: a gap in the transfer");
}

// FILEs named like packages must be 000001 up to their count, in order.
void CheckFileOrder(const std::vector<std::string>& paths) {
  std::vector<std::uint64_t> numbers;
  for (const std::string& path : paths) {
    const std::optional<std::uint64_t> number = PackageNumber(BaseName(path));
    if (!number) return;
    numbers.push_back(*number);
  }
  std::vector<std::uint64_t> sorted = numbers;
  std::sort(sorted.begin(), sorted.end());
  for (std::size_t i = 0; i < sorted.size(); ++i) {
    if (i > 0 && sorted[i] == sorted[i - 1]) ThrowConversion(PackageName(sorted[i]) + ": given twice");
    if (sorted[i] != i + 1) ThrowConversion(PackageName(i + 1) + " is missing from the FILEs: a gap in the transfer");
  }
  for (std::size_t i = 1; i < numbers.size(); ++i) {
    if (numbers[i] != numbers[i - 1] + 1) {
      ThrowConversion(paths[i] + ": follows " + paths[i - 1] + ", out of sending order");
    }
  }
}

std::string TaskName(const std::string& taskId) { return taskId.empty() ? "no task ID" : "task ID " + taskId; }

// What every package must share with the first, and the chunk size all
// but the last carry.
class Transfer {
 public:
  void Add(const SupplyPackage& package, const std::string& source) {
    if (m_count > 0 && !m_moreData) {
      ThrowConversion(source + ": follows " + m_last + ", which carries no MoreData and so ends the transfer");
    }
    if (m_count == 0) {
      m_first = source;
      m_taskId = package.taskId;
      m_sid = package.sid;
      m_chunk = package.payload.size();
    } else if (package.taskId != m_taskId || package.sid != m_sid) {
      ThrowConversion(source + ": " + TaskName(package.taskId) + ", SID '" + package.sid + "', where " + m_first +
                      " has " + TaskName(m_taskId) + ", SID '" + m_sid + "': a package of another transfer");
    }
    if (package.moreData ? package.payload.size() != m_chunk : package.payload.size() > m_chunk) {
      ThrowConversion(source + ": carries " + std::to_string(package.payload.size()) + " payload bytes, where " +
                      m_first + " carries " + std::to_string(m_chunk) +
                      ": every package of a transfer but the last carries the same, and the last no more");
    }
    if (package.moreData && m_chunk == 0) {
      ThrowConversion(source + ": carries MoreData but no payload bytes, so the transfer never ends");
    }
    ++m_count;
    m_bytes += package.payload.size();
    m_moreData = package.moreData;
    m_last = source;
  }

  void Finish() const {
    if (m_moreData)
      ThrowConversion(m_last + ": carries MoreData, but no package follows it: the transfer is incomplete");
  }

  std::string Summary(const std::string& output) const {
    return std::to_string(m_count) + (m_count == 1 ? " package of " : " packages of ") + TaskName(m_taskId) + ", " +
           std::to_string(m_bytes) + " payload bytes written to " + output + "\n";
  }

 private:
  std::uint64_t m_count = 0;
  std::uint64_t m_bytes = 0;
  std::string m_first;
  std::string m_last;
  std::string m_taskId;
  std::string m_sid;
  std::size_t m_chunk = 0;
  bool m_moreData = false;
};

void RunReassemble(const Arguments& arguments) {
  const std::string output = arguments.FileNameOr("-o", "");
  if (output.empty()) throw CliError(ExitCode::kUsage, "option '-o' is required");
  const std::vector<std::string>& inputs = arguments.Positionals();
  std::error_code error;
  const bool directory = inputs.size() == 1 && std::filesystem::is_directory(std::filesystem::u8path(inputs[0]), error);
  const std::uint64_t count = directory ? CountDirectoryPackages(inputs[0]) : inputs.size();
  if (!directory) CheckFileOrder(inputs);

  OutputFile out(output);
  Transfer transfer;
  for (std::uint64_t i = 0; i < count; ++i) {
    const std::string path =
        directory ? PackagePath(std::filesystem::u8path(inputs[0]), i + 1) : inputs[static_cast<std::size_t>(i)];
    const ByteString bytes = ReadWholeInput(path);
    const SupplyPackage package = ReadSupplyPackage(bytes, path);
    transfer.Add(package, path);
    out.Write(package.payload);
  }
  transfer.Finish();
  out.Commit();
  WriteOutput("-", transfer.Summary(output));
}

}  // namespace

const Command kReassembleCommand{
    "reassemble",
    "join SupplyData packages into their payload, as a device does",
    R"(Usage: kestrune reassemble DIR|FILE... -o FILE

Reads the SupplyData packages of one transfer, as the device's side does,
and writes the payload they carry to FILE. DIR is a directory that supply
wrote: its packages 000001.wbxml, 000002.wbxml, ... are read in that order
and other files in it are passed over; FILEs are read in the order given,
and when they are all named like packages they must number from 000001
in order, none missing.

Every package must be Vornal/Execute/SupplyData/SID/Data with the same task
ID (or none) and the same SID text as the first; every one but the last
carries MoreData and as many payload bytes as the first, and the last
carries no more. A gap, a package out of order or of another transfer, or a
stream that is no such package fails (exit code 4), and FILE is not written.
A summary line (packages, task, bytes) ends the run.

Options:
  -o FILE  the file for the payload (required)
)",
    {{"-o", true}},
    1,
    SIZE_MAX,
    RunReassemble,
};

}  // namespace kestrune::cli
