/*
 * Pressing Enter hands the input line to the engine and appends the outcome to a read-only output.
 * Printed text takes another path, a signal from the engine, so it lands between the echoed line
 * and the result.
 */
#include "scriptconsole.h"
#include "scriptengine.h"

#include <QtGui/QFontDatabase>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QVBoxLayout>

ScriptConsole::ScriptConsole(ScriptEngine *engine, QWidget *parent)
    : QWidget(parent)
    , m_engine(engine)
    , m_output(new QPlainTextEdit(this))
    , m_input(new QLineEdit(this))
{
    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    m_output->setReadOnly(true);
    m_output->setFont(fixed);
    m_input->setFont(fixed);
    m_input->setPlaceholderText(tr("Qt Script, e.g. kernel.selection().length"));
    connect(m_input, &QLineEdit::returnPressed, this, &ScriptConsole::evaluateInput);
    // The signal belongs to the engine, not to this console, so output printed by scripts started
    // elsewhere on the same engine appears here too.
    connect(engine, &ScriptEngine::printed, m_output, &QPlainTextEdit::appendPlainText);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_output);
    layout->addWidget(m_input);
}

void ScriptConsole::evaluateInput()
{
    const QString program = m_input->text();
    if (program.trimmed().isEmpty())
        return;
    m_input->clear();
    m_output->appendPlainText(QStringLiteral("> ") + program);
    const QScriptValue result = m_engine->run(program, tr("console"));
    // The exception state belongs to the latest evaluation, so it is asked right after run(). A
    // program without a value shows "undefined".
    m_output->appendPlainText(m_engine->hasUncaughtException() ? m_engine->errorText() : result.toString());
}
