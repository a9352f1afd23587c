/*
 * Converts the addition to the local 8-bit encoding and puts it last, so existing entries are
 * searched first.
 */
#include "searchpath_p.h"

#include <QtCore/QDir>

namespace Road {

QByteArray extendedSearchPath(const QByteArray &current, const QString &addition)
{
    const QByteArray tail = addition.toLocal8Bit();
#if defined(Q_OS_WIN)
    return current + ';' + tail;
#else
    if (current.isEmpty())
        return tail;
    return current + QDir::listSeparator().toLatin1() + tail;
#endif
}

} // namespace Road
