// The real OLE Automation pieces on Windows: result codes, BSTR, VARIANT,
// SAFEARRAY and the task allocator.
#pragma once

#include <windows.h>
#include <objbase.h>
#include <oleauto.h>
