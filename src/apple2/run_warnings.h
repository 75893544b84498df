// The warnings of the check: what the runs that reached the entry did that a
// program converted for ProDOS or BASIC.SYSTEM should not, though it unpacks.
#ifndef TAILPACK_APPLE2_RUN_WARNINGS_H
#define TAILPACK_APPLE2_RUN_WARNINGS_H

#include <cstddef>
#include <string>
#include <vector>

#include "apple2/unpacker_run.h"
#include "apple2/verify_program.h"

namespace apple2 {

// The warnings that the runs which reached the entry give, each once; none
// when no run reached it.
std::vector<std::string> warnings_of(const VerifyRequest& request, const RunResult* const* runs, std::size_t count);

}  // namespace apple2

#endif
