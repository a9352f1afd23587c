#ifndef ROAD_TESTS_MODALDRIVER_H
#define ROAD_TESTS_MODALDRIVER_H

// Answers the modal widgets a test provokes, in the order given. Every few milliseconds a timer
// looks at QApplication::activeModalWidget(); when it is visible and of the class the next step
// waits for, that step gets it. A step that opens a further modal widget must queue that
// (QTimer::singleShot), since the timer does not fire again while a step runs. Every widget
// handed to a step is recorded in `seen`. A modal widget that no step takes within three seconds
// fails the test and is closed, so that a broken test ends instead of hanging.

#include "wallet/authdlg.h"

#include <QtCore/QTimer>
#include <QtTest/QtTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>

#include <functional>

class ModalDriver : public QObject
{
public:
    using Step = std::function<void(QWidget *)>;

    // Widgets whose parent is not expectedParent are marked so in `seen`.
    explicit ModalDriver(QWidget *expectedParent = nullptr)
        : m_expectedParent(expectedParent)
    {
        connect(&m_timer, &QTimer::timeout, this, &ModalDriver::poll);
        m_timer.start(10);
    }

    // The next modal widget of that class goes to the step.
    ModalDriver &expect(const char *className, const Step &step)
    {
        m_steps.append({className, step});
        return *this;
    }

    // The next modal dialog, whatever its class, goes to the step.
    ModalDriver &then(const Step &step) { return expect("QDialog", step); }

    int pending() const { return m_steps.size(); }

    // One entry per widget handed to a step: its class name, or a message box as
    // "title [icon] text", followed by " (wrong parent)" when its parent is not the expected one.
    QStringList seen;

    static void clickButton(QWidget *dialog, QDialogButtonBox::StandardButton which)
    {
        dialog->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"))->button(which)->click();
    }

    static Step fillAuth(const QString &user, const QString &password)
    {
        return [=](QWidget *dialog) {
            dialog->findChild<QComboBox *>(QStringLiteral("user"))->setEditText(user);
            dialog->findChild<QLineEdit *>(QStringLiteral("password"))->setText(password);
            clickButton(dialog, QDialogButtonBox::Ok);
        };
    }

    static Step cancelAuth()
    {
        return [](QWidget *dialog) { clickButton(dialog, QDialogButtonBox::Cancel); };
    }

    static Step answer(QMessageBox::StandardButton button)
    {
        return [=](QWidget *dialog) {
            auto *box = qobject_cast<QMessageBox *>(dialog);
            if (box && box->button(button)) {
                box->button(button)->click();
                return;
            }
            QTest::qFail("the message box lacks the button to answer with", __FILE__, __LINE__);
            close(dialog);
        };
    }

private:
    static void close(QWidget *modal)
    {
        if (auto *dialog = qobject_cast<QDialog *>(modal))
            dialog->reject();
        else
            modal->close();
    }

    QString describe(QWidget *modal) const
    {
        QString entry = QString::fromLatin1(modal->metaObject()->className());
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            entry = QStringLiteral("%1 [%2] %3")
                        .arg(box->windowTitle(),
                             box->icon() == QMessageBox::Critical ? QStringLiteral("critical") : QStringLiteral("other"),
                             box->text());
        }
        if (modal->parentWidget() != m_expectedParent)
            entry += QStringLiteral(" (wrong parent)");
        return entry;
    }

    void poll()
    {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible()) {
            m_idlePolls = 0;
            return;
        }
        if (!m_steps.isEmpty() && modal->inherits(m_steps.first().first)) {
            m_idlePolls = 0;
            seen.append(describe(modal));
            const Step step = m_steps.takeFirst().second;
            step(modal);
            return;
        }
        if (++m_idlePolls < 300)
            return;
        m_idlePolls = 0;
        seen.append(describe(modal) + QStringLiteral(" unexpected"));
        QTest::qFail(qPrintable(QStringLiteral("unexpected modal %1 \"%2\"")
                                    .arg(QString::fromLatin1(modal->metaObject()->className()),
                                         modal->windowTitle())),
                     __FILE__, __LINE__);
        close(modal);
    }

    QWidget *m_expectedParent;
    QTimer m_timer;
    QList<QPair<const char *, Step>> m_steps;
    int m_idlePolls = 0;
};

#endif // ROAD_TESTS_MODALDRIVER_H
