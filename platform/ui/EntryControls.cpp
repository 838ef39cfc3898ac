#include "ui/EntryControls.h"

#include "format/Errors.h"
#include "format/NumberFormat.h"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPointer>
#include <QSet>
#include <QValidator>

#include <algorithm>

namespace vesk {

namespace {

constexpr QChar kComma = u',';
constexpr QChar kMinus = u'-';
constexpr QChar kBackspace = QChar(8);

bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// Characters after the first comma of the trimmed text.
qsizetype decimalsTyped(QStringView text)
{
    const QStringView t = text.trimmed();
    const qsizetype comma = t.indexOf(kComma);
    return comma < 0 ? -1 : t.size() - comma - 1;
}

} // namespace

QChar numKeyPress(QStringView text, QChar key, SignRule sign, int decimals)
{
    if (key == kBackspace)
        return key;
    const bool minusAllowed = sign == SignRule::Leading && key == kMinus;
    if (!(isDigit(key) || key == kComma || minusAllowed))
        return QChar();
    if (key == kMinus && !text.trimmed().isEmpty())
        return QChar();
    if (key == kComma && text.contains(kComma))
        return QChar();
    if (isDigit(key) && text.contains(kComma) && decimalsTyped(text) >= decimals)
        return QChar();
    return key;
}

bool numberTextAllowed(QStringView text, SignRule sign, int decimals)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    if (i < n && text[i] == kMinus) {
        if (sign != SignRule::Leading)
            return false;
        ++i;
    }
    while (i < n && isDigit(text[i]))
        ++i;
    if (i < n && text[i] == kComma) {
        ++i;
        const qsizetype start = i;
        while (i < n && isDigit(text[i]))
            ++i;
        if (i - start > decimals)
            return false;
    }
    return i == n;
}

namespace {

// Keeps every insertion (typing, paste, drop, input methods) within the
// whole-text rule: the line edit undoes one that the validator calls Invalid.
class NumberValidator : public QValidator {
public:
    NumberValidator(SignRule sign, int decimals, QObject* parent)
        : QValidator(parent), sign_(sign), decimals_(decimals)
    {
    }

    State validate(QString& input, int&) const override
    {
        return numberTextAllowed(input, sign_, decimals_) ? Acceptable : Invalid;
    }

private:
    SignRule sign_;
    int decimals_;
};

// The typing rule, applied to each typed character before the edit sees it.
class NumberKeyFilter : public QObject {
public:
    NumberKeyFilter(QLineEdit* edit, SignRule sign, int decimals)
        : QObject(edit), edit_(edit), sign_(sign), decimals_(decimals)
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != edit_ || event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        const QString typed = key->text();
        if (typed.isEmpty())
            return false;
        // Keys that type no character on the workstation: the dialog and
        // editing keys pass as they are.
        switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_Escape:
        case Qt::Key_Delete:
            return false;
        default:
            break;
        }
        // Ctrl+letter types a control character (Ctrl+V is 22): refused like
        // every control character but backspace.
        const bool control = key->modifiers() & Qt::ControlModifier;
        QString text = edit_->text();
        for (QChar c : typed) {
            if (control && c != kBackspace)
                return true;
            if (numKeyPress(text, c, sign_, decimals_).isNull())
                return true;
            text.append(c);
        }
        return false;
    }

private:
    QLineEdit* edit_;
    SignRule sign_;
    int decimals_;
};

Q_LOGGING_CATEGORY(entryLog, "vesk.entry")

} // namespace

void numberEdit(QLineEdit* edit, SignRule sign, int decimals) { numberEdit(edit, sign, decimals, decimals); }

void numberEdit(QLineEdit* edit, SignRule sign, int decimals, int heldDecimals)
{
    const int held = std::max(decimals, heldDecimals);
    edit->setValidator(new NumberValidator(sign, held, edit));
    edit->installEventFilter(new NumberKeyFilter(edit, sign, decimals));
    // setText from code does not pass the validator: a text outside the rule
    // empties the edit rather than showing a number the edit cannot hold.
    QObject::connect(edit, &QLineEdit::textChanged, edit, [edit, sign, held](const QString& text) {
        if (numberTextAllowed(text, sign, held))
            return;
        qCWarning(entryLog) << "number edit" << edit->objectName() << "refused the text" << text;
        edit->clear();
    });
    if (!numberTextAllowed(edit->text(), sign, held))
        edit->clear();
}

void placeholderEnter(QLineEdit* edit, const QString& text)
{
    if (edit->text() == text)
        edit->clear();
}

void placeholderExit(QLineEdit* edit, const QString& text)
{
    if (edit->text().trimmed().isEmpty())
        edit->setText(text);
}

namespace {

// Focus moves between the form's own controls only: switching windows and
// opening a context menu are no entry or exit.
bool formFocusMove(const QFocusEvent* event)
{
    return event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason;
}

class PlaceholderFilter : public QObject {
public:
    PlaceholderFilter(QLineEdit* edit, QString text, PlaceholderKind kind)
        : QObject(edit), edit_(edit), text_(std::move(text)), kind_(kind)
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != edit_)
            return false;
        if (event->type() == QEvent::FocusIn && formFocusMove(static_cast<QFocusEvent*>(event)))
            entered();
        else if (event->type() == QEvent::FocusOut && formFocusMove(static_cast<QFocusEvent*>(event)))
            left();
        return false;
    }

private:
    void entered()
    {
        if (kind_ == PlaceholderKind::Plain) {
            placeholderEnter(edit_, text_);
            return;
        }
        if (edit_->text().trimmed() == u"0")
            edit_->clear();
        setBackground(Qt::yellow);
    }

    void left()
    {
        if (kind_ == PlaceholderKind::Plain) {
            placeholderExit(edit_, text_);
            return;
        }
        const QString t = edit_->text().trimmed();
        if (t.isEmpty() || t == u"-")
            edit_->setText(u"0"_qs);
        setBackground(Qt::white);
    }

    void setBackground(const QColor& colour)
    {
        QPalette p = edit_->palette();
        p.setColor(QPalette::Base, colour);
        edit_->setPalette(p);
    }

    QLineEdit* edit_;
    QString text_;
    PlaceholderKind kind_;
};

} // namespace

void placeholder(QLineEdit* edit, const QString& text, PlaceholderKind kind)
{
    edit->installEventFilter(new PlaceholderFilter(edit, text, kind));
}

namespace {

QWidget* focusTarget(QWidget* w)
{
    while (w && w->focusProxy())
        w = w->focusProxy();
    return w;
}

// The Enter key of a form's controls. One per form; controls join it.
class EnterKeyFilter : public QObject {
public:
    explicit EnterKeyFilter(QWidget* form) : QObject(form), form_(form)
    {
        setObjectName(u"veskNextOnEnter"_qs);
    }

    void add(QWidget* control)
    {
        if (!control || controls_.contains(control))
            return;
        controls_.insert(control);
        control->installEventFilter(this);
        // The inner edit of a drop-down or date edit may be the one that
        // holds the focus and receives the key first.
        for (QLineEdit* inner : control->findChildren<QLineEdit*>())
            inner->installEventFilter(this);
        connect(control, &QObject::destroyed, this, [this, control] { controls_.remove(control); });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter)
            return false;
        QWidget* control = qobject_cast<QWidget*>(watched);
        while (control && !controls_.contains(control))
            control = control->parentWidget();
        if (!control)
            return false;
        // A drop-down whose list is open takes Enter as the choice.
        if (auto* box = qobject_cast<QComboBox*>(control); box && box->view() && box->view()->isVisible())
            return false;
        focusNextControl(form_, control);
        return true;
    }

private:
    QWidget* form_;
    QSet<QObject*> controls_;
};

EnterKeyFilter* enterFilterOf(QWidget* form)
{
    if (auto* f = form->findChild<EnterKeyFilter*>(u"veskNextOnEnter"_qs, Qt::FindDirectChildrenOnly))
        return f;
    return new EnterKeyFilter(form);
}

// Edits that are part of another control: the inner edit of a drop-down or
// date edit, and the editors, filter and search boxes of lists and grids,
// where Enter has a meaning of its own.
bool insideCompositeControl(const QWidget* w, const QWidget* form)
{
    for (const QWidget* p = w->parentWidget(); p && p != form; p = p->parentWidget())
        if (qobject_cast<const QComboBox*>(p) || qobject_cast<const QAbstractSpinBox*>(p)
            || qobject_cast<const QAbstractScrollArea*>(p) || p->inherits("vesk::DataGrid"))
            return true;
    return false;
}

} // namespace

QWidget* focusNextControl(QWidget* form, QWidget* from)
{
    QWidget* start = focusTarget(from);
    if (!start)
        return nullptr;
    for (QWidget* w = start->nextInFocusChain(); w && w != start; w = w->nextInFocusChain()) {
        if (!form->isAncestorOf(w) || w->focusProxy())
            continue;
        if (!(w->focusPolicy() & Qt::TabFocus) || !w->isEnabled() || !w->isVisibleTo(form))
            continue;
        w->setFocus(Qt::TabFocusReason);
        return w;
    }
    return nullptr;
}

void nextOnEnter(QWidget* form)
{
    EnterKeyFilter* filter = enterFilterOf(form);
    for (QWidget* w : form->findChildren<QWidget*>()) {
        const bool entry = qobject_cast<QLineEdit*>(w) || qobject_cast<QAbstractSpinBox*>(w)
                           || qobject_cast<QComboBox*>(w);
        if (entry && !insideCompositeControl(w, form))
            filter->add(w);
    }
}

void nextOnEnter(QWidget* form, std::initializer_list<QWidget*> controls)
{
    EnterKeyFilter* filter = enterFilterOf(form);
    for (QWidget* w : controls)
        filter->add(w);
}

double numberFromText(QStringView text)
{
    if (text.trimmed().isEmpty())
        throw ConversionError(u"Не введено число."_qs);
    if (const auto v = parseFloat(text.trimmed()))
        return *v;
    throw ConversionError(u"«%1» не является числом."_qs.arg(shownInput(text)));
}

double editNumber(const QLineEdit* edit) { return numberFromText(edit->text()); }

} // namespace vesk
