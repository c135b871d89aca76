// A SupplyData package read back, as the device reads it: the task, the SID
// and the payload chunk it carries, and whether more packages follow.
#pragma once

#include <string>
#include <string_view>

namespace kestrune::cli {

struct SupplyPackage {
  std::string taskId;        // the text of Execute/ID; empty when it has none (task 0)
  std::string sid;           // the text of SupplyData/SID
  std::string_view payload;  // the content of SID's first Data element, in the package's bytes
  bool moreData = false;     // SID holds MoreData
};

// Reads a stream of the shape Vornal/Execute/[ID]/SupplyData/SID/Data;
// anything else throws CliError(kConversion) naming source.
SupplyPackage ReadSupplyPackage(std::string_view bytes, const std::string& source);

}  // namespace kestrune::cli
