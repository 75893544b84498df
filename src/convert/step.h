// What a step of the run hands to the next: its exit status, and what it
// made. The run driver passes each step's value on to the steps after it, so
// that no step fills in another's records.
#ifndef TAILPACK_CONVERT_STEP_H
#define TAILPACK_CONVERT_STEP_H

#include "convert/exit_status.h"

namespace tailpack {

// A step's status and its value, which is meaningful when the status is
// StatusOk (a step that says otherwise says so where it is declared). A
// step that failed has printed why.
template <typename Value>
struct Step {
    ExitStatus status = StatusOk;
    Value value{};
};

}  // namespace tailpack

#endif
