// kestrune supply: a file split into SupplyData packages, the windowed way:
// each call passes the next chunk plus one byte, so the component sets
// MoreData and hands back only that byte, and the work is linear in size.
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <system_error>
#include <vector>

#include "engine/utf8.h"
#include "engine/wbxml_converter.h"
#include "tools/call_result.h"
#include "tools/command.h"
#include "tools/exit_status.h"
#include "tools/file_input.h"
#include "tools/file_output.h"
#include "tools/file_system.h"
#include "tools/interruption.h"
#include "tools/kestrune_component.h"
#include "tools/package_names.h"
#include "tools/progress_bar.h"
#include "tools/variant_bytes.h"
#include "tools/warnings.h"
#include "tools/xml_findings.h"
#include "tools/xml_text.h"

namespace kestrune::cli {
namespace {

// Every package keeps this much for what it holds besides the payload.
constexpr ULONG kPackageAllowance = CWbxmlConverter::kSupplyDataAllowance;
// The smallest size leaves room for one payload byte, 257 - 256 = 1; with less, no call could make
// progress.
constexpr ULONG kMinMaxObjSize = kPackageAllowance + 1;
// The window, chunk plus one byte, must fit one call's signed 32-bit count.
constexpr ULONG kMaxMaxObjSize = ULONG{std::numeric_limits<std::int32_t>::max()} + kPackageAllowance - 1;
// Stops the build when the allowance changes but the help text does not. At the upper bound the
// window is 2147483902 - 256 + 1 = 2147483647, the largest signed 32-bit count.
static_assert(kMinMaxObjSize == 257 && kMaxMaxObjSize == 2147483902u, "the bounds the help text gives");

// Where the package places the XML.
constexpr XmlPlacement kSupplyPlacement{"<Vornal><Execute><SupplyData>", "</SupplyData></Execute></Vornal>", false};

[[noreturn]] void ThrowDirectory(const std::filesystem::path& directory, const std::string& problem) {
  throw CliError(ExitCode::kIo, directory.u8string() + ": " + problem);
}

// What a run has put on disk: packages 1 to count of the directory, each
// created by the run (none is another's), and the directory when the run
// made it. The count is all their removal needs, at any number of packages.
struct RunOnDisk {
  std::vector<char> path;  // the directory, a separator, room for a name
  std::size_t directoryLength = 0;
  std::atomic<std::uint64_t> count{0};
  std::atomic<bool> created{false};
};
RunOnDisk g_run;

// Removes what the run put on disk; an interruption's clean-up too, so it
// allocates nothing.
void RemoveRun() {
  char* const path = g_run.path.data();
  for (std::uint64_t index = g_run.count.exchange(0); index > 0; --index) {
    FormatPackageName(index, path + g_run.directoryLength + 1);
    RemoveFileNow(path);
  }
  if (g_run.created.exchange(false)) {
    path[g_run.directoryLength] = '\0';
    RemoveEmptyDirectoryNow(path);
    path[g_run.directoryLength] = '/';
  }
}

// The packages of one run, each created exclusively, so that a second run
// into the same directory fails instead of overwriting. Unless the run
// completes, they are removed, and the directory if the run made it; so
// they are when Ctrl-C or a termination request ends the run.
class PackageDirectory {
 public:
  explicit PackageDirectory(std::filesystem::path directory) : m_directory(std::move(directory)) {
    const std::string name = m_directory.u8string();
    g_run.path.assign(name.begin(), name.end());
    g_run.path.push_back('/');
    g_run.path.resize(name.size() + 1 + kPackageNameRoom);
    g_run.directoryLength = name.size();
  }
  ~PackageDirectory() {
    if (m_complete) return;
    {
      const InterruptionHoldOff holdOff;
      RemoveRun();
    }
    OnInterruption(nullptr);
  }
  PackageDirectory(const PackageDirectory&) = delete;
  PackageDirectory& operator=(const PackageDirectory&) = delete;

  // Makes the directory if needed; refuses one holding any file that a run
  // could overwrite, before the first package is written.
  void Prepare() {
    OnInterruption(RemoveRun);
    std::error_code error;
    {
      const InterruptionHoldOff holdOff;
      g_run.created = std::filesystem::create_directory(m_directory, error);
    }
    if (error) ThrowDirectory(m_directory, "cannot create the directory: " + error.message());
    if (!std::filesystem::is_directory(m_directory, error)) ThrowDirectory(m_directory, "not a directory");
    std::filesystem::directory_iterator entry(m_directory, error);
    for (; !error && entry != std::filesystem::directory_iterator(); entry.increment(error)) {
      const std::string name = entry->path().filename().u8string();
      if (PackageNumber(name)) {
        ThrowDirectory(m_directory, "holds packages already (" + name + "); choose an empty directory");
      }
    }
    if (error) ThrowDirectory(m_directory, "cannot list the directory: " + error.message());
  }

  // Writes package count + 1, whole, with interruptions held off.
  void WriteNext(std::string_view bytes) {
    char name[kPackageNameRoom];
    const std::uint64_t index = g_run.count + 1;
    FormatPackageName(index, name);
    const std::string path = (m_directory / std::filesystem::u8path(name)).u8string();
    const InterruptionHoldOff holdOff;
    std::FILE* const file = CreateNewFile(path);
    if (file == nullptr && errno == EEXIST) {
      throw CliError(ExitCode::kIo, path + ": exists already: another run is writing into " + m_directory.u8string());
    }
    if (file == nullptr) ThrowIo(path, "cannot create");
    g_run.count = index;
    const bool written = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    const bool flushed = std::fflush(file) == 0 && !std::ferror(file);
    if ((std::fclose(file) != 0 || !flushed || !written)) ThrowIo(path, "cannot write");
  }

  void Complete() {
    m_complete = true;
    OnInterruption(nullptr);
  }

 private:
  [[noreturn]] static void ThrowIo(const std::string& path, const char* what) {
    throw CliError(ExitCode::kIo, path + ": " + what + ": " + std::strerror(errno));
  }

  std::filesystem::path m_directory;
  bool m_complete = false;
};

// Counts for the summary line: payload is the bytes of FILE carried, written the size of the whole
// packages.
struct Totals {
  std::uint64_t packages = 0;
  std::uint64_t payload = 0;
  std::uint64_t written = 0;
};

void RunSupply(const Arguments& arguments) {
  const std::string xmlArgument = arguments.Required("--xml");
  const ULONG id = ParseUnsigned32(arguments.Required("--id"), "--id");
  const ULONG maxObjSize = ParseUnsigned32(arguments.Required("--max"), "--max", kMinMaxObjSize, kMaxMaxObjSize);
  const std::string directoryName = arguments.FileNameOr("-o", "");
  if (directoryName.empty()) throw CliError(ExitCode::kUsage, "option '-o' is required");
  const std::string payloadPath = arguments.Positionals()[0];
  if (payloadPath == "-" && xmlArgument == "@-")
    throw CliError(ExitCode::kUsage, "stdin cannot give both XML and FILE");
  const OleString text = XmlFromArgument(xmlArgument);
  const UniqueBstr xml = UniqueBstr::Copy(text);
  const std::string source = XmlArgumentName(xmlArgument);
  Warnings warnings("supply", arguments.Has("--strict"));

  InputFile input(payloadPath);
  ProgressBar progress(input.Size().value_or(0));
  const std::size_t window = maxObjSize - kPackageAllowance + 1;
  const ComPtr<IKestrune> kestrune = CreateKestrune();
  PackageDirectory directory(std::filesystem::u8path(directoryName));
  Totals totals;
  ByteString pending;  // what the last call handed back, then the next bytes
  do {
    input.ReadAppend(window - pending.size(), pending);
    ScopedVariant data;
    StoreBytes(pending, data);
    ScopedVariant package;
    const std::string call = "CreateSupplyDataPackage (package " + std::to_string(totals.packages + 1) + ")";
    CheckXmlCall(kestrune->CreateSupplyDataPackage(xml.Get(), id, maxObjSize, data.Get(), package.Get()), source, call,
                 text, kSupplyPlacement,
                 "the package's text with the XML inside SupplyData is " + std::string(kXmlDoesNotLoad) +
                     ", or the XML has no SID element at its top");
    ByteString rest = ByteArrayCopy(data.Ref());
    if (!pending.empty() && rest.size() >= pending.size()) {
      throw CliError(ExitCode::kConversion, source + ": " + call + " carried no bytes");
    }
    if (totals.packages == 0) {
      WarnOfDroppedXml(text, kSupplyPlacement, source, warnings);
      warnings.Release();
      directory.Prepare();
    }
    const ByteString bytes = ByteArrayCopy(package.Ref());
    directory.WriteNext(bytes);
    ++totals.packages;
    totals.payload += pending.size() - rest.size();
    totals.written += bytes.size();
    progress.Update(totals.payload);
    pending.assign(rest);  // keeps the buffer's room for the next window
  } while (!pending.empty() || !input.AtEnd());

  progress.Finish();
  WriteOutput("-", std::to_string(totals.packages) + (totals.packages == 1 ? " package, " : " packages, ") +
                       std::to_string(totals.payload) + " payload bytes, " + std::to_string(totals.written) +
                       " bytes written to " + directoryName + "\n");
  directory.Complete();
}

}  // namespace

// The rules tell only which options take a value; that --xml, --id, --max and -o must be given is
// enforced by RunSupply.
const Command kSupplyCommand{
    "supply",
    "split a file into SupplyData packages (CreateSupplyDataPackage)",
    R"(Usage: kestrune supply --xml XML --id ID --max SIZE FILE|- -o DIR [--strict]

Splits the bytes of FILE (-: stdin) into SupplyData packages built with the
component's CreateSupplyDataPackage and writes them to DIR as 000001.wbxml,
000002.wbxml, ... in sending order. Each package carries at most SIZE - 256
bytes; every one but the last carries MoreData. FILE is read as it goes,
never whole, and each call is given the next chunk and one byte more, so
the component hands back a single byte and the work grows linearly with
the file. An empty FILE gives one package with an empty Data element.
A progress bar shows on stderr when it is a terminal and FILE is large; a
summary line (packages, bytes) ends the run. XML that does not load fails,
and what the packages do not carry is warned of, as for execute. Each
package is created anew, never over a file, so a second run into DIR at the
same time fails. A run that fails, or that Ctrl-C or a termination request
ends, removes the packages it wrote, and DIR if it made it.

Options:
  --xml XML   the content of SupplyData: the text, or @FILE to read it; it
              must hold a SID element, which may hold <Data/>
  --id ID     the task ID, a decimal number; 0 writes no ID
  --max SIZE  the peer's maximum object size, from 257 to 2147483902
  -o DIR      the directory for the packages; made if missing, and it must
              hold no file named like a package (NNNNNN.wbxml), which a run
              could overwrite
  --strict    fail (exit code 4) instead of warning, writing nothing
)",
    {{"--xml", true}, {"--id", true}, {"--max", true}, {"-o", true}, {"--strict", false}},
    1,
    1,
    RunSupply,
};

}  // namespace kestrune::cli
