// tool_overhead: what the kestrune tool adds to the component's call, as a
// whole process (start, reading, checks, conversion, writing, exit) against
// the one call it makes for encode, decode and status, on a file listing
// reply. The call is timed in a new process of its own too (its inputs read
// before), so that both pay for fresh memory alike.
//
//   tool_overhead TOOL WORKDIR [FILES]
//     FILES files in the listing (default 100,000: about 8 MB of XML);
//     prints the medians and their ratio; exits 1 when a tool process takes
//     more than 1.1 times the call.
//
// Every process it starts carries a mark in its environment; a marked
// process only times a call and starts none, and TOOL may not be this
// program: no chain of starts can grow from a wrong TOOL or WORKDIR.
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "bench/test_documents.h"
#include "engine/byte_array.h"
#include "engine/utf8.h"
#include "kestrune.h"
#include "platform/automation_holders.h"
#include "platform/com_ptr.h"

extern char** environ;

namespace kestrune::bench {
namespace {

constexpr double kMaxOverhead = 1.1;
constexpr char kChildMark[] = "KESTRUNE_TOOL_OVERHEAD_CHILD";
constexpr char kSelf[] = "/proc/self/exe";
constexpr int kRounds = 7;

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

template <class Work>
double Seconds(Work&& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

ComPtr<IKestrune> CreateKestrune() {
  ComPtr<IClassFactory> factory;
  ComPtr<IKestrune> kestrune;
  if (FAILED(DllGetClassObject(CLSID_Kestrune, IID_IClassFactory, factory.OutVoid())) ||
      FAILED(factory->CreateInstance(nullptr, IID_IKestrune, kestrune.OutVoid()))) {
    std::fputs("tool_overhead: the component cannot be created\n", stderr);
    std::exit(2);
  }
  return kestrune;
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out.flush()) {
    std::fprintf(stderr, "tool_overhead: %s cannot be written\n", path.c_str());
    std::exit(2);
  }
}

// Whether path is an executable regular file other than this program.
bool IsOtherProgram(const char* path) {
  struct stat tool {};
  struct stat self {};
  return stat(path, &tool) == 0 && S_ISREG(tool.st_mode) && access(path, X_OK) == 0 && stat(kSelf, &self) == 0 &&
         (tool.st_dev != self.st_dev || tool.st_ino != self.st_ino);
}

// One run of a program with these arguments, its stdout on /dev/null, its
// environment marked.
void RunProgram(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  std::string mark = std::string(kChildMark) + "=1";
  std::vector<char*> environment;
  for (char** variable = environ; *variable != nullptr; ++variable) environment.push_back(*variable);
  environment.push_back(mark.data());
  environment.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  int status = 1;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environment.data()) != 0 ||
      waitpid(pid, &status, 0) != pid ||
      !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "tool_overhead: %s %s failed\n", args[0].c_str(), args[1].c_str());
    std::exit(2);
  }
  posix_spawn_file_actions_destroy(&actions);
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A command's one call, on the inputs in work, read before it is timed.
double TimeCall(const std::string& command, const std::string& work) {
  const UniqueBstr xml = UniqueBstr::Copy(FromUtf8(ReadFile(work + "/reply.xml")));
  const std::string stream = ReadFile(work + "/reply.wbxml");
  ScopedVariant wbxml;
  if (FAILED(BytesToVariant(reinterpret_cast<const BYTE*>(stream.data()), static_cast<std::int32_t>(stream.size()),
                            wbxml.Get()))) {
    std::exit(2);
  }
  const ComPtr<IKestrune> kestrune = CreateKestrune();
  HRESULT hr = E_FAIL;
  const double seconds = Seconds([&] {
    if (command == "encode") {
      ScopedVariant out;
      hr = kestrune->ConvertToWBXML(xml.Get(), out.Get());
    } else if (command == "decode") {
      UniqueBstr out;
      hr = kestrune->ConvertToXML(wbxml.Ref(), out.Out());
    } else {
      ULONG id = 0;
      ULONG progress = 0;
      UniqueBstr text;
      ScopedVariant data;
      hr = kestrune->GetStatus(wbxml.Ref(), &id, &progress, text.Out(), data.Get());
    }
  });
  if (FAILED(hr)) std::exit(2);
  return seconds;
}

// The seconds a child process, this program again, prints for its call.
double TimeCallInNewProcess(const std::string& command, const std::string& work) {
  const std::string result = work + "/call.txt";
  RunProgram({kSelf, "--call", command, work, result});
  return std::strtod(ReadFile(result).c_str(), nullptr);
}

}  // namespace
}  // namespace kestrune::bench

int main(int argc, char** argv) {
  using namespace kestrune;
  using namespace kestrune::bench;
  if (argc > 1 && std::string(argv[1]) == "--call") {
    if (argc != 5) return 2;
    std::ofstream(argv[4]) << TimeCall(argv[2], argv[3]) << "\n";
    return 0;
  }
  if (std::getenv(kChildMark) != nullptr) {
    std::fputs("tool_overhead: started by tool_overhead, where it only times a call (--call)\n", stderr);
    return 2;
  }
  if (argc < 3 || !IsOtherProgram(argv[1])) {
    std::fputs("usage: tool_overhead TOOL WORKDIR [FILES] (TOOL: the kestrune program, not this one)\n", stderr);
    return 2;
  }
  const std::string tool = argv[1];
  const std::string work = argv[2];
  const std::size_t files = argc > 3 ? std::strtoul(argv[3], nullptr, 10) : 100'000;

  const UniqueBstr xml = UniqueBstr::Copy(testdocs::FileListingReply(files, 65536));
  ScopedVariant wbxml;
  if (CreateKestrune()->ConvertToWBXML(xml.Get(), wbxml.Get()) != S_FALSE) return 2;
  std::int32_t count = 0;
  const TaskMemBytes bytes = VariantToBytes(wbxml.Ref(), &count);
  const ByteString stream(reinterpret_cast<const char*>(bytes.get()), static_cast<std::size_t>(count));
  WriteFile(work + "/reply.xml", ToUtf8(xml.View()));
  WriteFile(work + "/reply.wbxml", stream);

  const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
      {"encode", {tool, "encode", work + "/reply.xml", "-o", work + "/out.wbxml"}},
      {"decode", {tool, "decode", work + "/reply.wbxml", "-o", work + "/out.xml"}},
      {"status", {tool, "status", work + "/reply.wbxml", "-o", work + "/out.txt"}},
  };
  std::printf("%s: %zu files, %zu bytes of XML, %zu of WBXML; medians of %d runs\n\n", tool.c_str(), files,
              ToUtf8(xml.View()).size(), stream.size(), kRounds);
  std::printf(
      "| command | call, new process (ms) | whole tool process (ms) | tool / call | target |\n"
      "|---|---|---|---|---|\n");
  bool met = true;
  for (const auto& [command, args] : cases) {
    std::vector<double> calls;
    std::vector<double> processes;
    for (int round = 0; round < kRounds; ++round) {
      calls.push_back(TimeCallInNewProcess(command, work));
      processes.push_back(Seconds([&] { RunProgram(args); }));
    }
    const double call = Median(calls);
    const double process = Median(processes);
    const double ratio = process / call;
    met = met && ratio <= kMaxOverhead;
    std::printf("| %s | %.2f | %.2f | %.3f | at most %.1f%s |\n", command.c_str(), call * 1e3, process * 1e3, ratio,
                kMaxOverhead, ratio <= kMaxOverhead ? "" : " MISSED");
  }
  return met ? 0 : 1;
}
