// The COM base pieces: GUIDs, IUnknown, IClassFactory and the entry points
// an in-process server exports.
#pragma once

#include <windows.h>
#include <objbase.h>
#include <unknwn.h>
