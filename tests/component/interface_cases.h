// Calls of every IKestrune method with the results they must give, the same
// on every target and whichever way the object was created.
#pragma once

#include <string>
#include <vector>

#include "kestrune.h"

namespace kestrune::test {

struct InterfaceCase {
  const char* name;
  // Calls methods of a new object; renders each result and output as text.
  std::string (*run)(IKestrune& kestrune);
  std::string expected;
};

const std::vector<InterfaceCase>& InterfaceCases();

}  // namespace kestrune::test
