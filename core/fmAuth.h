#pragma once
// The login form: the role, the operator of the workstation's branch in that
// role, and the password, which the server checks. Its creation reads the
// parameter file and connects to the database.

#include "Cipher.h"
#include "ParamFile.h"
#include "ui/FixedForm.h"
#include "ui/LookupList.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

class TfmAuth : public vesk::ui::FixedForm {
    Q_OBJECT
public:
    explicit TfmAuth(QWidget* parent = nullptr);

    QLabel* Label1;
    vesk::ui::LookupList* role;
    QLabel* Label2;
    vesk::ui::LookupList* user;
    QLabel* Label3;
    QLineEdit* pass;
    QPushButton* ok;
    QPushButton* exit;

    QString koder(const QString& text) const { return cipher_.koder(text); }
    QString dekoder(const QString& text) const { return cipher_.dekoder(text); }
    // The parameter file of StartDir, for the write at exit.
    vesk::ParameterFile parameterFile() const;

    void FormCreate();
    void FormShow();
    void roleClick();
    void roleKeyDown(QKeyEvent* event);
    void userKeyDown(QKeyEvent* event);
    void passChange();
    void passKeyDown(QKeyEvent* event);
    void okClick();
    void exitClick();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void connectToDatabase();
    bool passwordAccepted();

    vesk::TextCipher cipher_;
};

extern TfmAuth* fmAuth;
