#include "EngineTestSupport.h"

#include <gtest/gtest.h>

// The engine flushes denormals to zero while it renders (the framework's
// ScopedNoDenormals, which on 64-bit ARM sets the FZ bit of FPCR) and gives
// the caller's mode back whichever it was.
TEST (ArmEngineNumerics, ProcessBlockRestoresTheCallersFlushToZeroMode)
{
    constexpr unsigned int flushToZero = 1u << 24;
    const unsigned int original = __builtin_aarch64_get_fpcr();

    for (const unsigned int mode : { original & ~flushToZero, original | flushToZero })
    {
        engine::Rig rig;
        __builtin_aarch64_set_fpcr (mode);
        rig.render (1024, { { 10, 36, 100 } });
        const unsigned int after = __builtin_aarch64_get_fpcr();
        __builtin_aarch64_set_fpcr (original);
        EXPECT_EQ (after & flushToZero, mode & flushToZero);
    }
}
