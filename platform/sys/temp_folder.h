#pragma once
// Moved to platform/testing/temp_folder.h; this forward stays until the
// tests that still include this path include that one.
#include "platform/testing/temp_folder.h"
