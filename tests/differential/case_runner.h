// Runs a generated case on a new object and renders its calls and results
// as one canonical line: fields separated by tabs (which the rendering
// always escapes), the inputs of each call followed by what it gave.
#pragma once

#include <string>

#include "kestrune.h"
#include "tests/differential/case_model.h"
#include "tests/differential/rendering.h"

namespace kestrune::differential {

// "<call>\t<results>" for each call, joined by tabs.
std::string RunCase(IKestrune& kestrune, const Case& testCase, const Rendering& rendering);

}  // namespace kestrune::differential
