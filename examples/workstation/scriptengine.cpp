#include "scriptengine.h"

#include <road/kernel.h>
#include <road/objecttreeitem.h>

#include <QtCore/QModelIndexList>
#include <QtWidgets/QGraphicsObject>

namespace {

QScriptValue print(QScriptContext *context, QScriptEngine *engine)
{
    QStringList parts;
    for (int i = 0; i < context->argumentCount(); ++i)
        parts << context->argument(i).toString();
    emit static_cast<ScriptEngine *>(engine)->printed(parts.join(QLatin1Char(' ')));
    return engine->undefinedValue();
}

// Layers and map items come back from the scene as QGraphicsObject pointers, which the engine
// would otherwise hold as opaque variants instead of objects with properties.
QScriptValue graphicsObjectToScript(QScriptEngine *engine, QGraphicsObject *const &object)
{
    return engine->newQObject(object);
}

void graphicsObjectFromScript(const QScriptValue &value, QGraphicsObject *&object)
{
    object = qobject_cast<QGraphicsObject *>(value.toQObject());
}

// A tree item shows its own properties id, description and so on: a script's assignment to a
// property the item lacks must make a Qt property, not a script-only one.
QScriptValue treeItemToScript(QScriptEngine *engine, ObjectTreeItem *const &item)
{
    return engine->newQObject(item, QScriptEngine::QtOwnership, QScriptEngine::AutoCreateDynamicProperties);
}

void treeItemFromScript(const QScriptValue &value, ObjectTreeItem *&item)
{
    item = qobject_cast<ObjectTreeItem *>(value.toQObject());
}

// Selection commands are plain numbers in scripts (ClearAndSelect is 3).
QScriptValue flagsToScript(QScriptEngine *, const QItemSelectionModel::SelectionFlags &flags)
{
    return QScriptValue(int(flags));
}

void flagsFromScript(const QScriptValue &value, QItemSelectionModel::SelectionFlags &flags)
{
    flags = QItemSelectionModel::SelectionFlags(value.toInt32());
}

} // namespace

ScriptEngine::ScriptEngine(Road::Kernel &kernel, QObject *host, QObject *window, QObject *parent)
    : QScriptEngine(parent)
{
    qScriptRegisterMetaType(this, treeItemToScript, treeItemFromScript);
    // The result of the kernel's createSelectionModel(): an object once its type is known.
    qRegisterMetaType<QItemSelectionModel *>();
    qScriptRegisterMetaType(this, graphicsObjectToScript, graphicsObjectFromScript);
    qScriptRegisterSequenceMetaType<QList<QGraphicsObject *>>(this);
    // The kernel's selection() spells its list out, a type the engine does not know by itself.
    qScriptRegisterSequenceMetaType<QList<QObject *>>(this);
    qScriptRegisterSequenceMetaType<QModelIndexList>(this);
    qScriptRegisterMetaType(this, flagsToScript, flagsFromScript);

    QScriptValue global = globalObject();
    global.setProperty(QStringLiteral("print"), newFunction(print));
    global.setProperty(QStringLiteral("kernel"), newQObject(&kernel));
    global.setProperty(QStringLiteral("model"), newQObject(kernel.itemModel()));
    global.setProperty(QStringLiteral("selectionModel"), newQObject(kernel.selectionModel()));
    global.setProperty(QStringLiteral("scene"), newQObject(kernel.graphicsScene()));
    global.setProperty(QStringLiteral("wallet"), newQObject(kernel.wallet()));
    // The factory that PythonQt hosts register, here as the way to make tree items by name.
    global.setProperty(QStringLiteral("TreeItem"),
                       newQObject(new PythonQtWrapper_TreeItem, QScriptEngine::ScriptOwnership));
    global.setProperty(QStringLiteral("host"), newQObject(host));
    global.setProperty(QStringLiteral("window"), newQObject(window));
    setArguments({});
}

void ScriptEngine::setArguments(const QStringList &arguments)
{
    globalObject().setProperty(QStringLiteral("arguments"), qScriptValueFromSequence(this, arguments));
}

QScriptValue ScriptEngine::run(const QString &program, const QString &fileName)
{
    m_fileName = fileName;
    return evaluate(program, fileName);
}

QString ScriptEngine::errorText() const
{
    if (!hasUncaughtException())
        return QString();
    // An Error knows the file it was thrown in, which may be another script than the one run;
    // any other thrown value does not.
    QString fileName = uncaughtException().property(QStringLiteral("fileName")).toString();
    if (fileName.isEmpty() || fileName == QLatin1String("undefined"))
        fileName = m_fileName;
    QString text = QStringLiteral("%1:%2: %3").arg(fileName).arg(uncaughtExceptionLineNumber())
                       .arg(uncaughtException().toString());
    const QStringList backtrace = uncaughtExceptionBacktrace();
    if (backtrace.size() > 1)
        text += QLatin1Char('\n') + backtrace.join(QLatin1Char('\n'));
    return text;
}
