#ifndef ROAD_SEARCHPATH_P_H
#define ROAD_SEARCHPATH_P_H

#include "autotestexport_p.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

namespace Road {

// The value of PATH after appending addition to current with the platform's list separator.
// Where an empty PATH element means the current directory (POSIX), an empty current value
// yields the addition alone instead of a leading separator.
ROAD_CORE_AUTOTEST_EXPORT QByteArray extendedSearchPath(const QByteArray &current, const QString &addition);

} // namespace Road

#endif // ROAD_SEARCHPATH_P_H
