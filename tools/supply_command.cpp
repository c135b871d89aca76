// kestrune supply: a file split into SupplyData packages, the windowed way:
// each call passes the next chunk plus one byte, so the component sets
// MoreData and hands back only that byte, and the work is linear in size.
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "tools/call_result.h"
#include "tools/command.h"
#include "tools/exit_status.h"
#include "tools/file_input.h"
#include "tools/file_output.h"
#include "tools/kestrune_component.h"
#include "tools/progress_bar.h"
#include "tools/variant_bytes.h"
#include "tools/xml_text.h"

namespace kestrune::cli {
namespace {

// Every package keeps 256 bytes for what it holds besides the payload.
constexpr ULONG kPackageAllowance = 256;
constexpr ULONG kMinMaxObjSize = kPackageAllowance + 1;
// The window, chunk plus one byte, must fit one call's signed 32-bit count.
constexpr ULONG kMaxMaxObjSize = 2147483902u;

std::string PackagePath(const std::filesystem::path& directory, std::uint64_t index) {
  char name[32];
  std::snprintf(name, sizeof name, "%06llu.wbxml", static_cast<unsigned long long>(index));
  return (directory / name).string();
}

[[noreturn]] void ThrowDirectory(const std::filesystem::path& directory, const std::string& problem) {
  throw CliError(ExitCode::kIo, directory.string() + ": " + problem);
}

// Creates the directory if needed; refuses one that holds packages already.
void PrepareDirectory(const std::filesystem::path& directory) {
  std::error_code error;
  std::filesystem::create_directory(directory, error);
  if (error) ThrowDirectory(directory, "cannot create the directory: " + error.message());
  if (!std::filesystem::is_directory(directory, error)) ThrowDirectory(directory, "not a directory");
  if (std::filesystem::exists(PackagePath(directory, 1), error)) {
    ThrowDirectory(directory, "holds packages already (000001.wbxml); choose an empty directory");
  }
}

struct Totals {
  std::uint64_t packages = 0;
  std::uint64_t payload = 0;
  std::uint64_t written = 0;
};

void RunSupply(const Arguments& arguments) {
  const std::string xmlArgument = arguments.Required("--xml");
  const ULONG id = ParseUnsigned32(arguments.Required("--id"), "--id");
  const ULONG maxObjSize = ParseUnsigned32(arguments.Required("--max"), "--max", kMinMaxObjSize, kMaxMaxObjSize);
  const std::filesystem::path directory = arguments.FileNameOr("-o", "");
  if (directory.empty()) throw CliError(ExitCode::kUsage, "option '-o' is required");
  const std::string payloadPath = arguments.Positionals()[0];
  if (payloadPath == "-" && xmlArgument == "@-") throw CliError(ExitCode::kUsage, "stdin cannot give both XML and FILE");
  const UniqueBstr xml = UniqueBstr::Copy(XmlFromArgument(xmlArgument));
  const std::string source = XmlArgumentName(xmlArgument);

  InputFile input(payloadPath);
  ProgressBar progress(input.Size().value_or(0));
  const std::size_t window = maxObjSize - kPackageAllowance + 1;
  const ComPtr<IKestrune> kestrune = CreateKestrune();
  Totals totals;
  ByteString pending;  // what the last call handed back, then the next bytes
  do {
    input.ReadAppend(window - pending.size(), pending);
    ScopedVariant data;
    StoreBytes(pending, data);
    ScopedVariant package;
    const std::string call = "CreateSupplyDataPackage (package " + std::to_string(totals.packages + 1) + ")";
    CheckCall(kestrune->CreateSupplyDataPackage(xml.Get(), id, maxObjSize, data.Get(), package.Get()), source, call,
              {{E_FAIL, "the package's text with the XML inside SupplyData is " + std::string(kXmlDoesNotLoad) +
                            ", or the XML has no SID element at its top, or holds a Data element with start and end "
                            "tags (write <Data/>)"}});
    ByteString rest = BytesOf(data.Ref());
    if (!pending.empty() && rest.size() >= pending.size()) {
      throw CliError(ExitCode::kConversion, source + ": " + call + " carried no bytes");
    }
    if (totals.packages == 0) PrepareDirectory(directory);
    const ByteString bytes = BytesOf(package.Ref());
    OutputFile file(PackagePath(directory, ++totals.packages));
    file.Write(bytes);
    file.Commit();
    totals.payload += pending.size() - rest.size();
    totals.written += bytes.size();
    progress.Update(totals.payload);
    pending.assign(rest);  // keeps the buffer's room for the next window
  } while (!pending.empty() || !input.AtEnd());

  WriteOutput("-", std::to_string(totals.packages) + (totals.packages == 1 ? " package, " : " packages, ") +
                       std::to_string(totals.payload) + " payload bytes, " + std::to_string(totals.written) +
                       " bytes written to " + directory.string() + "\n");
}

}  // namespace

const Command kSupplyCommand{
    "supply",
    "split a file into SupplyData packages (CreateSupplyDataPackage)",
    R"(Usage: kestrune supply --xml XML --id ID --max SIZE FILE|- -o DIR

Splits the bytes of FILE (-: stdin) into SupplyData packages built with the
component's CreateSupplyDataPackage and writes them to DIR as 000001.wbxml,
000002.wbxml, ... in sending order. Each package carries at most SIZE - 256
bytes; every one but the last carries MoreData. FILE is read as it goes,
never whole, and each call is given the next chunk and one byte more, so
the component hands back a single byte and the work grows linearly with
the file. An empty FILE gives one package with an empty Data element.
A progress bar shows on stderr when it is a terminal and FILE is large; a
summary line (packages, bytes) ends the run.

Options:
  --xml XML   the content of SupplyData: the text, or @FILE to read it; it
              must hold a SID element, which may hold <Data/>
  --id ID     the task ID, a decimal number; 0 writes no ID
  --max SIZE  the peer's maximum object size, from 257 to 2147483902
  -o DIR      the directory for the packages; made if missing, and it must
              not hold 000001.wbxml already
)",
    {{"--xml", true}, {"--id", true}, {"--max", true}, {"-o", true}},
    1,
    1,
    RunSupply,
};

}  // namespace kestrune::cli
