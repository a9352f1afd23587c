#ifndef REPORT_H
#define REPORT_H

#include <QtCore/QString>

namespace Road {
class Kernel;
}

// A plain-text account of the kernel's plug-ins and shared services.
QString kernelReport(Road::Kernel &kernel);

#endif // REPORT_H
