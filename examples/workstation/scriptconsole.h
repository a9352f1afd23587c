#ifndef SCRIPTCONSOLE_H
#define SCRIPTCONSOLE_H

#include <QtWidgets/QWidget>

class QLineEdit;
class QPlainTextEdit;
class ScriptEngine;

// A line of Qt Script at a time against the workstation's engine, with what it printed and
// the value or error it gave.
class ScriptConsole : public QWidget
{
    Q_OBJECT

public:
    explicit ScriptConsole(ScriptEngine *engine, QWidget *parent = nullptr);

private:
    void evaluateInput();

    ScriptEngine *m_engine;
    QPlainTextEdit *m_output;
    QLineEdit *m_input;
};

#endif // SCRIPTCONSOLE_H
