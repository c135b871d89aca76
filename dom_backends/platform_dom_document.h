// The DOM backend this target builds: libxml2 on Linux, MSXML 3.0 on
// Windows. An engine takes it as its document factory.
#pragma once

#include "engine/dom.h"

namespace kestrune {

// A new document of the target's parser, or null when the parser is not
// available.
DomDocumentPtr CreatePlatformDomDocument();

}  // namespace kestrune
