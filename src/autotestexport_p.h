#ifndef ROAD_AUTOTESTEXPORT_P_H
#define ROAD_AUTOTESTEXPORT_P_H

#include <road/global.h>

// Internal classes are exported only when the test programs need to reach them.
#if defined(ROAD_CORE_BUILD_TESTS)
#  define ROAD_CORE_AUTOTEST_EXPORT ROAD_CORE_EXPORT
#else
#  define ROAD_CORE_AUTOTEST_EXPORT
#endif

#endif // ROAD_AUTOTESTEXPORT_P_H
