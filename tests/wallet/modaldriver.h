#ifndef ROAD_TESTS_MODALDRIVER_H
#define ROAD_TESTS_MODALDRIVER_H

// Answers the modal dialogs a test provokes, one step per dialog in the order given: a timer
// finds QApplication::activeModalWidget(), records what it shows, and the next step fills and
// closes it. A dialog beyond the steps is recorded as unexpected and rejected.

#include "wallet/authdlg.h"

#include <QtCore/QTimer>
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
    using Step = std::function<void(QDialog *)>;

    explicit ModalDriver(QWidget *expectedParent = nullptr)
        : m_expectedParent(expectedParent)
    {
        m_timer.setInterval(10);
        connect(&m_timer, &QTimer::timeout, this, &ModalDriver::poll);
        m_timer.start();
    }

    ModalDriver &then(const Step &step)
    {
        m_steps.append(step);
        return *this;
    }

    // One entry per dialog: "AuthDlg", or a message box as "title [icon] text".
    QStringList seen;
    int pendingSteps() const { return m_steps.size(); }

    static Step fillAuth(const QString &user, const QString &password)
    {
        return [=](QDialog *dialog) {
            dialog->findChild<QComboBox *>(QStringLiteral("user"))->setEditText(user);
            dialog->findChild<QLineEdit *>(QStringLiteral("password"))->setText(password);
            clickButton(dialog, QDialogButtonBox::Ok);
        };
    }

    static Step cancelAuth()
    {
        return [](QDialog *dialog) { clickButton(dialog, QDialogButtonBox::Cancel); };
    }

    static Step answer(QMessageBox::StandardButton button)
    {
        return [=](QDialog *dialog) {
            auto *box = qobject_cast<QMessageBox *>(dialog);
            if (box && box->button(button))
                box->button(button)->click();
            else
                dialog->reject();
        };
    }

private:
    static void clickButton(QDialog *dialog, QDialogButtonBox::StandardButton button)
    {
        auto *buttons = dialog->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
        if (qobject_cast<AuthDlg *>(dialog) && buttons)
            buttons->button(button)->click();
        else
            dialog->reject();
    }

    void poll()
    {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        // A new dialog may reuse the address of the last one; the mark tells them apart.
        if (!dialog || dialog->property("modalDriverSeen").toBool())
            return;
        dialog->setProperty("modalDriverSeen", true);
        QString entry = QString::fromLatin1(dialog->metaObject()->className());
        if (auto *box = qobject_cast<QMessageBox *>(dialog)) {
            entry = QStringLiteral("%1 [%2] %3")
                        .arg(box->windowTitle(),
                             box->icon() == QMessageBox::Critical ? QStringLiteral("critical") : QStringLiteral("other"),
                             box->text());
        }
        if (dialog->parentWidget() != m_expectedParent)
            entry += QStringLiteral(" (wrong parent)");
        seen.append(entry);
        if (m_steps.isEmpty()) {
            seen.append(QStringLiteral("unexpected"));
            dialog->reject();
            return;
        }
        m_steps.takeFirst()(dialog);
    }

    QWidget *m_expectedParent;
    QTimer m_timer;
    QList<Step> m_steps;
};

#endif // ROAD_TESTS_MODALDRIVER_H
