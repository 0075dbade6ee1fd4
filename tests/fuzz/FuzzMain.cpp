#include "FuzzTarget.h"

// libFuzzer's hooks; which entry point is fuzzed is chosen when the program is built.

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzSetUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
#if defined(FUNDTAGE_FUZZ_TWO_RUNS)
    FuzzTwoRuns(data, size);
#elif defined(FUNDTAGE_FUZZ_ARCHIVED)
    FuzzArchivedRun(data, size);
#else
    FuzzOneRun(data, size);
#endif
    return 0;
}
