// Whether a test that can't run here fails rather than skips: when
// TAILPACK_REQUIRE_ALL_TESTS is 1, as the project's own gate (.ci/run) sets
// it. A clone elsewhere, under any CI service, skips by name what it lacks
// (a file from outside the project, a program the build did not find).
#ifndef TAILPACK_TESTS_ALL_TESTS_REQUIRED_H
#define TAILPACK_TESTS_ALL_TESTS_REQUIRED_H

#include <cstdlib>
#include <cstring>

inline bool all_tests_required()
{
    const char* value = std::getenv("TAILPACK_REQUIRE_ALL_TESTS");
    return value != nullptr && std::strcmp(value, "1") == 0;
}

#endif
