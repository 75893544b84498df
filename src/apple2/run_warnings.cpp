// The warnings of the check, in the order the user reads them: the
// program's size, then the unpacker's writes to the zero page's text hooks,
// to the page-3 vectors, to the ProDOS global page and below the image,
// each from whichever run made it first.
#include "apple2/run_warnings.h"

#include "apple2/apple2_facts.h"
#include "apple2/run_reasons.h"
#include "apple2/text.h"
#include "texts/fill.h"
#include "texts/message_catalogue.h"

namespace apple2 {

namespace {

constexpr std::size_t kLargestBasicSystemProgram = kBasicSystemHimem - kApplesoftProgramStart;

}  // namespace

std::vector<std::string> warnings_of(const VerifyRequest& request, const RunResult* const* runs, std::size_t count)
{
    std::vector<std::string> warnings;
    bool reached = false;
    WatchedWrite vector_write;
    WatchedWrite global_page_write;
    StrayWrites stray_below;
    HookWrites hooks;
    for (std::size_t index = 0; index < count; ++index) {
        const RunResult& run = *runs[index];
        if (!run.reached_entry) {
            continue;
        }
        reached = true;
        if (!vector_write.happened) {
            vector_write = run.vector_write;
        }
        if (!global_page_write.happened) {
            global_page_write = run.global_page_write;
        }
        if (stray_below.count == 0) {
            stray_below = run.stray_below;
        }
        for (std::size_t group = 0; group < kZeroPageHookGroups; ++group) {
            if (!hooks[group].happened) {
                hooks[group] = run.hook_writes[group];
            }
        }
    }
    if (!reached) {
        return warnings;
    }
    if (request.program_length > kLargestBasicSystemProgram) {
        warnings.push_back(
            texts::fill(texts::kBasicSystemHimem, {std::to_string(request.program_length), hex4(kBasicSystemHimem),
                                                   std::to_string(kLargestBasicSystemProgram)}));
    }
    for (std::size_t group = 0; group < kZeroPageHookGroups; ++group) {
        if (hooks[group].happened) {
            warnings.push_back(texts::fill(kZeroPageHooks[group].warning, {hex4(hooks[group].address)}));
        }
    }
    if (vector_write.happened) {
        warnings.push_back(texts::fill(texts::kWrotePage3Vectors, {hex4(vector_write.address)}));
    }
    if (global_page_write.happened) {
        warnings.push_back(texts::fill(texts::kWroteGlobalPage, {hex4(global_page_write.address)}));
    }
    if (stray_below.count != 0) {
        warnings.push_back(stray_writes(texts::kWroteBelowImage, stray_below));
    }
    return warnings;
}

}  // namespace apple2
