#ifndef SCRIPTENGINE_H
#define SCRIPTENGINE_H

#include <QtScript/QScriptEngine>

namespace Road {
class Kernel;
}

// The workstation's Qt Script engine: the kernel and its services under short global names, so
// that scripts drive the library by names alone, and print() routed to whoever listens.
class ScriptEngine : public QScriptEngine
{
    Q_OBJECT

public:
    // The host object becomes the global "host"; the window the global "window".
    ScriptEngine(Road::Kernel &kernel, QObject *host, QObject *window, QObject *parent = nullptr);

    void setArguments(const QStringList &arguments);
    // Evaluates a program; after an uncaught exception errorText() says where and what it was.
    QScriptValue run(const QString &program, const QString &fileName);
    QString errorText() const;

Q_SIGNALS:
    void printed(const QString &text);

private:
    QString m_fileName;
};

#endif // SCRIPTENGINE_H
