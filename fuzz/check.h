#pragma once

#include <cstdio>
#include <cstdlib>

// What must hold for every input: a failure ends the run as a crash, so libFuzzer keeps the
// input and the replay test fails on it.
#define FUZZ_CHECK(cond)                                                            \
  do {                                                                              \
    if (!(cond)) {                                                                  \
      std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond); \
      std::abort();                                                                 \
    }                                                                               \
  } while (0)
