// One generated case: a few calls of IKestrune methods on one new object,
// described by value so that it can be run and printed on any target.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/automation.h"
#include "platform/ole_string.h"

namespace kestrune::differential {

enum class Method {
  CreateExecutePackage,
  CreateGetStatusPackage,
  CreateSupplyDataPackage,
  CreateRequestDataPackage,
  GetStatus,
  SetVersion,
  ConvertToXML,
  ConvertToWBXML,
};

// A BSTR argument: absent (null) or the given code units, NULs included.
struct TextArgument {
  bool null = false;
  OleString units;
};

// How a VARIANT argument carries its bytes.
enum class VariantShape {
  Empty,          // VT_EMPTY
  Bytes,          // VT_ARRAY | VT_UI1, one dimension from lowerBound
  Int32Elements,  // VT_ARRAY | VT_I4 over the bytes, zero-padded
  TwoDimensions,  // VT_ARRAY | VT_UI1 with 2 x ceil(n / 2) elements
  ByReference,    // VT_BYREF | VT_ARRAY | VT_UI1
  Int32Scalar,    // VT_I4
  String,         // VT_BSTR holding the bytes as Latin-1 text
};

struct VariantArgument {
  VariantShape shape = VariantShape::Empty;
  ByteString bytes;
  LONG lowerBound = 0;
};

// Bits of Call::nullOutputs: which output pointers are passed as null.
enum NullOutput : unsigned {
  kNullResult = 1,  // the [out, retval] parameter
  kNullData = 2,    // SupplyData's pvarData
  kNullId = 4,      // GetStatus's lpdwID
  kNullStatus = 8,  // GetStatus's lpdwStatus
  kNullXml = 16,    // GetStatus's pbstrXml
};

struct Call {
  Method method = Method::SetVersion;
  TextArgument xml;
  ULONG id = 0;
  ULONG maxObjSize = 0;
  ULONG version = 0;
  VariantArgument data;  // the WBXML input, or SupplyData's payload
  unsigned nullOutputs = 0;
  // SupplyData: calls again with what came back in pvarData while it is not
  // empty and the call succeeds, at most this many calls in all.
  int rounds = 1;
};

struct Case {
  std::string shape;  // what the case is about, for the report
  std::vector<Call> calls;
};

}  // namespace kestrune::differential
