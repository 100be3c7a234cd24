#pragma once
// gtest includes this file at the end of its printers (gtest-printers.h),
// found before the installed one on the tests' include path: every test that
// includes gtest prints the project's own types readably.
#include "support/printers.h"
