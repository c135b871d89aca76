// A host application's round with the component: an Execute package for a
// listing command, a file sent in SupplyData packages, a GetStatus query,
// and a status reply read back. Every package is printed in hex.
//
// Usage: host_example [DIR]   DIR holds the bundled inputs (default ".").
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/byte_array.h"
#include "engine/utf8.h"
#include "examples/create_kestrune.h"
#include "platform/apartment.h"
#include "platform/automation_holders.h"

namespace kestrune::example {
namespace {

constexpr ULONG kTaskId = 7;
constexpr ULONG kMaxObjectSize = 640;  // the device's; each package carries at most 384 payload bytes

bool ReadFile(const std::string& path, ByteString& contents) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  contents.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  return !file.bad();
}

// A copy of the bytes a byte-array VARIANT holds, as the component reads
// them (VariantToBytes); empty for anything else.
ByteString CopyOfBytes(const VARIANT& variant) {
  std::int32_t count = 0;
  const TaskMemBytes bytes = VariantToBytes(variant, &count);
  return bytes ? ByteString(reinterpret_cast<const char*>(bytes.get()), static_cast<std::size_t>(count)) : ByteString();
}

void PrintHex(const ByteString& bytes) {
  for (std::size_t at = 0; at < bytes.size(); ++at) {
    std::printf(at % 16 == 0 ? "\n  %02X" : " %02X", static_cast<unsigned char>(bytes[at]));
  }
  std::printf("\n");
}

void PrintPackage(const char* title, const VARIANT& package) {
  const ByteString bytes = CopyOfBytes(package);
  std::printf("%s (%zu bytes):", title, bytes.size());
  PrintHex(bytes);
}

// Reports a failed call; true when it succeeded.
bool Succeeded(const char* call, HRESULT hr) {
  if (SUCCEEDED(hr)) return true;
  std::fprintf(stderr, "%s failed: 0x%08X\n", call, static_cast<unsigned>(hr));
  return false;
}

class HostRound {
 public:
  HostRound(IKestrune& kestrune, std::string directory) : m_kestrune(kestrune), m_directory(std::move(directory)) {}

  bool Run() { return Execute() && SupplyFile() && QueryStatus() && ReadReply(); }

 private:
  bool Input(const char* name, ByteString& contents) const {
    if (ReadFile(m_directory + "/" + name, contents)) return true;
    std::fprintf(stderr, "cannot read %s/%s\n", m_directory.c_str(), name);
    return false;
  }

  bool InputText(const char* name, UniqueBstr& text) const {
    ByteString utf8;
    if (!Input(name, utf8)) return false;
    text = UniqueBstr::Copy(FromUtf8(utf8));
    return true;
  }

  bool Execute() {
    UniqueBstr command;
    if (!InputText("list_command.xml", command)) return false;
    ScopedVariant package;
    if (!Succeeded("CreateExecutePackage", m_kestrune.CreateExecutePackage(command.Get(), package.Get()))) return false;
    PrintPackage("Execute package for list_command.xml", package.Ref());
    return true;
  }

  // Sends the file in pieces: each call hands back the bytes still to send.
  bool SupplyFile() {
    UniqueBstr supplyData;
    ByteString payload;
    if (!InputText("supply_data.xml", supplyData) || !Input("payload.txt", payload)) return false;
    ScopedVariant rest;
    if (FAILED(BytesToVariant(reinterpret_cast<const BYTE*>(payload.data()), static_cast<std::int32_t>(payload.size()),
                              rest.Get()))) {
      return false;
    }
    std::printf("Sending payload.txt (%zu bytes) with a maximum object size of %u\n", payload.size(),
                static_cast<unsigned>(kMaxObjectSize));
    std::size_t left = payload.size();
    for (int piece = 1; left > 0; ++piece) {
      ScopedVariant package;
      const HRESULT hr =
          m_kestrune.CreateSupplyDataPackage(supplyData.Get(), kTaskId, kMaxObjectSize, rest.Get(), package.Get());
      if (!Succeeded("CreateSupplyDataPackage", hr)) return false;
      const std::size_t stillLeft = CopyOfBytes(rest.Ref()).size();
      const std::string title = "SupplyData package " + std::to_string(piece) + ", " +
                                std::to_string(left - stillLeft) + " payload bytes, " + std::to_string(stillLeft) +
                                " left";
      PrintPackage(title.c_str(), package.Ref());
      if (stillLeft >= left) {
        std::fprintf(stderr, "no progress: the maximum object size leaves no room for payload\n");
        return false;
      }
      left = stillLeft;
    }
    return true;
  }

  bool QueryStatus() {
    ScopedVariant package;
    if (!Succeeded("CreateGetStatusPackage", m_kestrune.CreateGetStatusPackage(kTaskId, package.Get()))) return false;
    PrintPackage(("GetStatus package for task " + std::to_string(kTaskId)).c_str(), package.Ref());
    return true;
  }

  bool ReadReply() {
    ByteString replyBytes;
    if (!Input("status_reply.wbxml", replyBytes)) return false;
    ScopedVariant reply;
    if (FAILED(BytesToVariant(reinterpret_cast<const BYTE*>(replyBytes.data()),
                              static_cast<std::int32_t>(replyBytes.size()), reply.Get()))) {
      return false;
    }
    PrintPackage("Status reply status_reply.wbxml", reply.Ref());
    ULONG taskId = 0, progress = 0;
    UniqueBstr xml;
    ScopedVariant payload;
    const HRESULT hr = m_kestrune.GetStatus(reply.Ref(), &taskId, &progress, xml.Out(), payload.Get());
    if (!Succeeded("GetStatus", hr)) return false;
    std::printf("  task ID: %u\n  progress: %u\n  XML: %s\n", static_cast<unsigned>(taskId),
                static_cast<unsigned>(progress), ToUtf8(xml.View()).c_str());
    const ByteString data = CopyOfBytes(payload.Ref());
    std::printf("  payload (%zu bytes):", data.size());
    PrintHex(data);
    return true;
  }

  IKestrune& m_kestrune;
  std::string m_directory;
};

int Main(int argc, char** argv) {
  const platform::ComApartment apartment;
  ComPtr<IKestrune> kestrune;
  if (!Succeeded("Creating the component", CreateKestrune(kestrune))) return 1;
  return HostRound(*kestrune.Get(), argc > 1 ? argv[1] : ".").Run() ? 0 : 1;
}

}  // namespace
}  // namespace kestrune::example

int main(int argc, char** argv) {
  try {
    return kestrune::example::Main(argc, argv);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "host_example: %s\n", error.what());
    return 1;
  }
}
