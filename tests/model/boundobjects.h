#ifndef BOUNDOBJECTS_H
#define BOUNDOBJECTS_H

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QVariant>

// Bound objects for the model tests. The model reaches them only by name, like a plug-in's.

// Shows its name in column 0 and "about <name>" in column 1; tells of changes with
// stateChanged() (changed() too, which must stay unused).
class RowObject : public QObject
{
    Q_OBJECT

public:
    explicit RowObject(const QString &name, QObject *parent = nullptr)
        : QObject(parent)
    {
        setObjectName(name);
    }

    void change() { Q_EMIT stateChanged(); }
    void changeOther() { Q_EMIT changed(); }

Q_SIGNALS:
    void stateChanged();
    void changed();

public Q_SLOTS:
    QVariant modelData(int column, int role)
    {
        if (role != Qt::DisplayRole && role != Qt::EditRole)
            return QVariant();
        switch (column) {
        case 0:
            return objectName();
        case 1:
            return QStringLiteral("about ") + objectName();
        default:
            return QVariant();
        }
    }
};

// Declares extra rows: entry i of `entries` is what modelProperty answers for index i in
// column 1 and the display role; past the end the answer is invalid. Other cells read
// "p<index>:<column>:<role>".
class PropertyObject : public RowObject
{
    Q_OBJECT

public:
    explicit PropertyObject(const QString &name, QObject *parent = nullptr)
        : RowObject(name, parent)
    {
    }

    QVariantList entries;
    int probes = 0;

public Q_SLOTS:
    QVariant modelProperty(int column, int role, int index)
    {
        if (column == 1 && role == Qt::DisplayRole) {
            ++probes;
            return entries.value(index);
        }
        return QStringLiteral("p%1:%2:%3").arg(index).arg(column).arg(role);
    }
};

// Tells of changes with stateChanged(const QObject*) and changed(): only the first is used.
class ArgumentSignalObject : public QObject
{
    Q_OBJECT

public:
    void change() { Q_EMIT stateChanged(this); }
    void changeOther() { Q_EMIT changed(); }

Q_SIGNALS:
    void stateChanged(const QObject *source);
    void changed();
};

// Tells of changes with both forms of stateChanged: only the one without argument is used.
class BothStateSignalsObject : public QObject
{
    Q_OBJECT

public:
    void change() { Q_EMIT stateChanged(); }
    void changeOther() { Q_EMIT stateChanged(this); }

Q_SIGNALS:
    void stateChanged();
    void stateChanged(const QObject *source);
};

// Deletes another object the first time the model asks it for extra rows, as a plug-in may
// when its own bookkeeping runs; it declares no extra row itself.
class SaboteurObject : public RowObject
{
    Q_OBJECT

public:
    explicit SaboteurObject(QObject *victim, QObject *parent = nullptr)
        : RowObject(QStringLiteral("saboteur"), parent)
        , m_victim(victim)
    {
    }

public Q_SLOTS:
    QVariant modelProperty(int, int, int)
    {
        delete m_victim.data();
        return QVariant();
    }

private:
    QPointer<QObject> m_victim;
};

// Tells of changes with changed() only.
class ChangedObject : public QObject
{
    Q_OBJECT

public:
    void change() { Q_EMIT changed(); }

Q_SIGNALS:
    void changed();
};

// Its modelData does not return a QVariant, so calling it for a value fails.
class WrongDataObject : public QObject
{
    Q_OBJECT

public Q_SLOTS:
    int modelData(int column, int) { return column + 10; }
};

// A class whose name begins with the prefix of PythonQt's own helper objects.
class PythonQtHelper : public QObject
{
    Q_OBJECT
};

// A class whose name merely contains that prefix.
class MyPythonQtHelper : public QObject
{
    Q_OBJECT
};

#endif // BOUNDOBJECTS_H
