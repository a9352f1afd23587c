#ifndef ROAD_AUTHDLG_H
#define ROAD_AUTHDLG_H

#include "autotestexport_p.h"

#include <QtWidgets/QDialog>

#include <memory>

namespace Ui {
class AuthDlg;
}

// Asks for a user name and a password; checks nothing, the caller decides what they open.
class ROAD_CORE_AUTOTEST_EXPORT AuthDlg : public QDialog
{
    Q_OBJECT

public:
    explicit AuthDlg(QWidget *parent);
    ~AuthDlg() override;

    QString userName() const;
    QString userPassword() const;

private:
    std::unique_ptr<Ui::AuthDlg> ui;
};

#endif // ROAD_AUTHDLG_H
