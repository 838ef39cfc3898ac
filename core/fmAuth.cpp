/*
 * Logs the operator in: connects to the database, fills the role and operator lists, and lets the
 * server judge the password. Construction already does the connecting, so the SQL module must
 * exist before the form does. The chosen role drives the operator list through a parameter of
 * spUsers, and both lists start from the codes held in OperatorContext. A good password puts the
 * chosen codes into OperatorContext and the parameter file before accept() ends the dialog;
 * leaving ends it with reject().
 */
#include "fmAuth.h"

#include "ConnectionMode.h"
#include "OperatorContext.h"
#include "SQL1.h"
#include "format/Errors.h"
#include "ui/Application.h"
#include "ui/Dialogs.h"

#include <QDir>
#include <QKeyEvent>

TfmAuth* fmAuth = nullptr;

namespace {

// Qt reports the main Enter key as Key_Return and the keypad's as Key_Enter; both count.
bool isEnter(const QKeyEvent* event)
{
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

} // namespace

TfmAuth::TfmAuth(QWidget* parent) : FixedForm(parent, u"Авторизация"_qs, 363, 170)
{
    setObjectName(u"fmAuth"_qs);
    setFont(vesk::ui::pixelFont(11, true));

    Label1 = place(new QLabel(u"Вид пользователя"_qs), 8, 14, 130, 16);
    role = place(new vesk::ui::LookupList, 144, 10, 209, 22);
    Label2 = place(new QLabel(u"Фамилия И.О."_qs), 8, 46, 130, 16);
    user = place(new vesk::ui::LookupList, 144, 42, 209, 22);
    Label3 = place(new QLabel(u"Пароль"_qs), 8, 78, 130, 16);
    pass = place(new QLineEdit, 144, 74, 209, 22);
    ok = place(new QPushButton(u"Вход"_qs), 144, 124, 100, 28);
    exit = place(new QPushButton(u"Выход"_qs), 253, 124, 100, 28);

    role->setObjectName(u"role"_qs);
    user->setObjectName(u"user"_qs);
    pass->setObjectName(u"pass"_qs);
    ok->setObjectName(u"ok"_qs);
    exit->setObjectName(u"exit"_qs);

    user->setDropDownCount(15);
    pass->setMaxLength(10);
    vesk::ui::setPasswordCharacter(pass, u'*');
    // The password starts empty, so no textChanged comes to disable the button; passChange enables
    // it later.
    ok->setEnabled(false);
    setTabOrder(role, user);
    setTabOrder(user, pass);
    setTabOrder(pass, ok);
    setTabOrder(ok, exit);

    role->setListSource(&SQL->source(SQL->spRole), u"kod"_qs, u"name"_qs);
    user->setListSource(&SQL->source(SQL->spUsers), u"kod"_qs, u"name"_qs);

    connect(role, &vesk::ui::LookupList::click, this, &TfmAuth::roleClick);
    connect(role, &vesk::ui::LookupList::keyDown, this, &TfmAuth::roleKeyDown);
    connect(user, &vesk::ui::LookupList::keyDown, this, &TfmAuth::userKeyDown);
    connect(pass, &QLineEdit::textChanged, this, &TfmAuth::passChange);
    // The lookup lists have a keyDown signal, a plain QLineEdit has none, so its keys are caught
    // in eventFilter.
    pass->installEventFilter(this);
    connect(ok, &QPushButton::clicked, this, &TfmAuth::okClick);
    connect(exit, &QPushButton::clicked, this, &TfmAuth::exitClick);

    // A failure here is reported like one in any handler; the form stays,
    // with empty lists, and the operator can only leave it.
    vesk::ui::guarded([this] { FormCreate(); });
}

// Built afresh on each call from StartDir and cipher_ as they are then, so both must be set before
// the first call.
vesk::ParameterFile TfmAuth::parameterFile() const
{
    return vesk::ParameterFile(OperatorContext.StartDir, cipher_);
}

// The cipher comes first, because connectToDatabase needs it for the parameter file and for the
// server account.
void TfmAuth::FormCreate()
{
    cipher_ = vesk::TextCipher::fromMachineSettings();
    connectToDatabase();
    // connectToDatabase reports a vesk::Error itself instead of passing it on, so the connection's
    // state is what tells failure here.
    if (!SQL->conn.connected())
        return;
    SQL->spRole.open();
    SQL->spUsers.close();
    SQL->spUsers.refreshParameters();
    // The list depends on branch and role, so both are filled before it opens; roleClick later
    // changes @role alone and keeps this @org.
    SQL->spUsers.paramByName(u"@org") = OperatorContext.PunktCode;
    SQL->spUsers.paramByName(u"@role") = OperatorContext.RoleCode;
    SQL->spUsers.open();
    role->setKeyValue(OperatorContext.RoleCode);
    user->setKeyValue(OperatorContext.UserCode);
}

// Each step feeds the next: StartDir locates the parameter file, ConnMode selects the account, and
// the account completes the context from which the connection string is built.
void TfmAuth::connectToDatabase()
{
    TOperatorContext& c = OperatorContext;
    c.StartDir = QDir::currentPath();
    parameterFile().read(c);

    const auto workstation = vesk::os::WorkstationSettings::loadOrCreate();
    const auto machine = vesk::os::MachineSettings::load();
    const vesk::os::ServerAccount account = vesk::serverAccount(c.ConnMode, workstation, machine, cipher_);
    c.DbServer = account.server;
    c.DbLogin = account.login;
    c.DbPassword = account.password;

    if (SQL->conn.connected())
        SQL->conn.close();
    SQL->conn.setConnectionString(vesk::connectionString(c));
    try {
        // Thrown inside the try so that a missing server takes the same path as a failed open.
        // Mode 1 names the machine settings file, any other mode the workstation's.
        if (c.DbServer.trimmed().isEmpty())
            throw vesk::DatabaseError(
                u"Сервер не задан (режим подключения %1). Укажите его в файле %2."_qs.arg(
                    QString::number(c.ConnMode),
                    c.ConnMode == 1 ? vesk::os::MachineSettings::defaultPath()
                                    : vesk::os::WorkstationSettings::defaultPath()));
        SQL->conn.open();
    } catch (const vesk::Error& e) {
        vesk::ui::messageBox(vesk::connectionFailureText(e.message(), c), u"Ошибка"_qs,
                             vesk::ui::BoxIcon::Error, QMessageBox::Ok, this);
        SQL->conn.close();
        vesk::ui::requestTerminate();
    }
}

void TfmAuth::showEvent(QShowEvent* event)
{
    FixedForm::showEvent(event);
    FormShow();
}

void TfmAuth::FormShow()
{
    pass->setFocus();
}

// Fetches the operators of the new role and selects the one on the list's current row; a role
// without operators gets a null key, so no operator of the former role stays chosen.
void TfmAuth::roleClick()
{
    SQL->spUsers.paramByName(u"@role") = role->keyValue();
    SQL->spUsers.requery();
    user->setKeyValue(SQL->spUsers.isEmpty() ? QVariant() : QVariant(SQL->spUsers.fieldByName(u"kod").asInteger()));
}

void TfmAuth::roleKeyDown(QKeyEvent* event)
{
    if (isEnter(event)) {
        user->setFocus();
        event->accept();
    }
}

void TfmAuth::userKeyDown(QKeyEvent* event)
{
    if (isEnter(event)) {
        pass->setFocus();
        event->accept();
    }
}

// Trimming serves this test alone: three spaces keep the button disabled, while " a" enables it
// and is sent with its space.
void TfmAuth::passChange()
{
    ok->setEnabled(!pass->text().trimmed().isEmpty());
}

void TfmAuth::passKeyDown(QKeyEvent* event)
{
    if (!isEnter(event))
        return;
    // Accepting makes eventFilter swallow the key, so Enter does not also reach the dialog.
    event->accept();
    if (!pass->text().trimmed().isEmpty())
        ok->click();
    else
        exit->setFocus();
}

bool TfmAuth::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == pass && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool accepted = key->isAccepted();
        // Key events arrive accepted, so the mark is cleared first; if it is set after the call,
        // passKeyDown has used the key.
        key->ignore();
        passKeyDown(key);
        if (key->isAccepted())
            return true;
        // A key the handler left (Tab among them) goes on as it came: an
        // ignored Tab would reach the form as well and move the focus twice.
        key->setAccepted(accepted);
    }
    return FixedForm::eventFilter(watched, event);
}

bool TfmAuth::passwordAccepted()
{
    // The chosen operator must be the current row of the list; the server
    // compares the typed text with the operator's stored hash, exactly (case
    // and spaces count). The client never holds a password.
    vesk::StoredProc& users = SQL->spUsers;
    // The tests run left to right: the field is read only once the list is known to be open and
    // not empty.
    if (!user->hasChoice() || !users.isOpen() || users.isEmpty()
        || users.fieldByName(u"kod").asInteger() != user->keyValue().toInt())
        return false;
    vesk::StoredProc& check = SQL->spCheck_pass;
    check.refreshParameters();
    check.paramByName(u"@kod") = user->keyValue().toInt();
    check.paramByName(u"@pass") = pass->text();
    // The typed text stays in the data module no longer than the call.
    struct Forget {
        vesk::StoredProc& check;
        // Runs on every way out, also when execProc throws.
        ~Forget() { check.paramByName(u"@pass").clear(); }
    } forget{check};
    check.execProc();
    return check.returnValue() == 1;
}

void TfmAuth::okClick()
{
    // Without a connection no password can be checked: the form says what is
    // wrong instead of blaming the password.
    if (!SQL->conn.connected()) {
        vesk::ui::messageBox(u"Не удалось подключиться к серверу!"_qs, u"Ошибка"_qs, vesk::ui::BoxIcon::Error,
                             QMessageBox::Ok, this);
        return;
    }
    if (!passwordAccepted()) {
        vesk::ui::showMessage(u"Пароль введен не верно!"_qs, this);
        // Clearing fires textChanged, so passChange disables the button until something is typed
        // again.
        pass->clear();
        pass->setFocus();
        return;
    }
    // The context is filled before the write, which takes its values from it; accept() comes last.
    OperatorContext.LoginOk = 1;
    OperatorContext.RoleCode = role->keyValue().toInt();
    OperatorContext.UserCode = user->keyValue().toInt();
    parameterFile().write(OperatorContext);
    accept();
}

// Leaves LoginOk and the stored codes as they were.
void TfmAuth::exitClick()
{
    reject();
}
