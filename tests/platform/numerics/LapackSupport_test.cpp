#include <gtest/gtest.h>

#include <string>

#include "platform/numerics/DoubleLU.h"
#include "platform/numerics/LapackSupport.h"
#include "platform/system/DebugOutput.h"

namespace {

void capture(void* context, const char* text) { static_cast<std::string*>(context)->append(text); }

TEST(LapackSupport, IllegalArgumentIsReportedToTheDebugSinkAndTheProcessGoesOn) {
    std::string seen;
    numora::DebugSinkSlot old = numora::setDebugSink(capture, &seen);
    double a[4] = {1, 2, 3, 4};
    lapack_int piv[2] = {0, 0};
    // A negative row count is illegal: LAPACK calls its error handler.
    lapack_int info = LAPACKE_dgetrf_work(LAPACK_COL_MAJOR, -1, 2, a, 2, piv);
    numora::setDebugSink(old);
    EXPECT_LT(info, 0);
    EXPECT_EQ(seen, "BUG: LAPACK DGETRF - 1\r\n");
    // The kit itself never gets there: an empty matrix is refused before any call.
    seen.clear();
    old = numora::setDebugSink(capture, &seen);
    DoubleLU lu{DoubleGenMat(0, 0)};
    numora::setDebugSink(old);
    EXPECT_TRUE(lu.isSingular());
    EXPECT_EQ(seen, "");
}

}  // namespace
