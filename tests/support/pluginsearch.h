#ifndef ROAD_TESTS_PLUGINSEARCH_H
#define ROAD_TESTS_PLUGINSEARCH_H

#include <QtCore/QDir>
#include <QtCore/QString>

// The kernel loads the plug-ins of the first "plugins" folder it finds in the working directory
// or one of its ancestors, else in the program's folder or one of its ancestors. Tests that need
// a kernel without plug-ins, or lay out plug-in folders of their own in a temporary folder, rely
// on there being none above it: this names the first one, so that such a test can say why it
// cannot run instead of failing for a reason nobody sees.
inline QString pluginFolderAbove(const QString &start)
{
    QDir dir(start);
    do {
        if (dir.exists(QStringLiteral("plugins")))
            return dir.filePath(QStringLiteral("plugins"));
    } while (dir.cdUp());
    return QString();
}

#endif // ROAD_TESTS_PLUGINSEARCH_H
