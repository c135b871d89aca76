// Identifiers of the module's resources.
#pragma once

#define IDS_PROJNAME 100
#define IDR_KESTRUNE 102
#define IDR_KESTRUNE_SCRIPT 103
