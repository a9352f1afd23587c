/*
 * Exports marked symbols while ROAD_CORE_LIBRARY is defined, and imports them otherwise.
 */
#ifndef ROAD_GLOBAL_H
#define ROAD_GLOBAL_H

#include <QtCore/qglobal.h>

#if defined(ROAD_CORE_LIBRARY)
#  define ROAD_CORE_EXPORT Q_DECL_EXPORT
#else
#  define ROAD_CORE_EXPORT Q_DECL_IMPORT
#endif

#endif // ROAD_GLOBAL_H
