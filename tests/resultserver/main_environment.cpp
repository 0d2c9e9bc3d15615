// The private cluster lives for the whole test program.
#include "tests/resultserver/ServerTestSupport.h"

static ::testing::Environment* const kClusterEnvironment =
    ::testing::AddGlobalTestEnvironment(new servertest::ClusterEnvironment);
