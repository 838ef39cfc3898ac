/*
 * Builds fixed-size dialogs that centre themselves when shown, plus helpers for pixel-sized fonts
 * and password edits. The mask character comes from a proxy style, since QLineEdit asks its style
 * for it.
 */
#include "ui/FixedForm.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QProxyStyle>
#include <QScreen>

namespace vesk::ui {

namespace {

class PasswordCharacterStyle : public QProxyStyle {
public:
    explicit PasswordCharacterStyle(QChar shown) : shown_(shown) {}
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* data) const override
    {
        if (hint == SH_LineEdit_PasswordCharacter)
            return shown_.unicode();
        // No delay: a typed character is masked at once.
        if (hint == SH_LineEdit_PasswordMaskDelay)
            return 0;
        return QProxyStyle::styleHint(hint, option, widget, data);
    }

private:
    QChar shown_;
};

} // namespace

FixedForm::FixedForm(QWidget* parent, const QString& caption, int width, int height)
    : GuardedHandlers(parent)
{
    setWindowTitle(caption);
    setFixedSize(width, height);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
}

void FixedForm::showEvent(QShowEvent* event)
{
    // Centres the whole frame, title bar included, in the primary screen's area free of taskbars.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    QDialog::showEvent(event);
}

QFont pixelFont(int pixels, bool bold)
{
    QFont font;
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

void setPasswordCharacter(QLineEdit* edit, QChar shown)
{
    auto* style = new PasswordCharacterStyle(shown);
    // setStyle takes no ownership, so the edit is made the parent and the style is deleted with
    // it.
    style->setParent(edit);
    edit->setStyle(style);
    edit->setEchoMode(QLineEdit::Password);
}

} // namespace vesk::ui
