/* The C tests' one check: it counts, and a failure says where, what and why. */
#ifndef PIMORO_TESTS_LIBRARY_CHECK_H
#define PIMORO_TESTS_LIBRARY_CHECK_H

#include <stdio.h>

/* Counts the checks of one test program and prints those that fail; the counters are static, so
   each source that includes this keeps its own pair, from which its main takes the summary and
   exit code. */
static int Failures = 0;
static int Checks = 0;

/* A failure is counted and the test runs on. The condition is evaluated once, and the loop makes
   the macro one statement. */
#define CHECK(cond, ...)                                                                           \
  do {                                                                                             \
    ++Checks;                                                                                      \
    if (!(cond)) {                                                                                 \
      ++Failures;                                                                                  \
      fprintf(stderr, "%s:%d: %s: ", __FILE__, __LINE__, #cond);                                   \
      fprintf(stderr, __VA_ARGS__);                                                                \
      fputc('\n', stderr);                                                                         \
    }                                                                                              \
  } while (0)

#endif
