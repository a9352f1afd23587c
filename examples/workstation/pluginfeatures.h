#ifndef PLUGINFEATURES_H
#define PLUGINFEATURES_H

#include <QtCore/QString>

class QObject;

// The features a plug-in declares in its "Module features" class info, each with the value the
// kernel gave its property from the settings: "detectors: on, signals: off". Empty without any.
QString pluginFeatures(const QObject *plugin);

#endif // PLUGINFEATURES_H
