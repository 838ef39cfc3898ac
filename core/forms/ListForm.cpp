/*
 * Lays out a list dialog: an optional top panel, a body filling the middle and a bottom panel with
 * buttons, a count and an exit button. The parts can be added in any order, since each step that
 * affects the layout calls layoutPanels, which places whatever exists so far. Later resizes go
 * through the same method.
 */
#include "forms/ListForm.h"

#include <QGuiApplication>
#include <QScreen>

namespace vesk::forms {

namespace {
constexpr int kPanelHeight = 41;
constexpr int kExitWidth = 95;
constexpr int kCountWidth = 60;
} // namespace

ListForm::ListForm(QWidget* parent, const QString& caption, int width, int height, bool withTopPanel)
    : GuardedHandlers(parent)
{
    setWindowTitle(caption);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setSizeGripEnabled(true);
    if (withTopPanel) {
        top_ = new QWidget(this);
        top_->setObjectName(u"Panel1"_qs);
    }
    bottom_ = new QWidget(this);
    bottom_->setObjectName(u"Panel2"_qs);
    resize(width, height);
    // Qt holds back the resize event of a hidden window until it is shown, so the panels are
    // placed here directly.
    layoutPanels();
}

void ListForm::setBody(QWidget* body)
{
    body_ = body;
    body_->setParent(this);
    layoutPanels();
}

QPushButton* ListForm::addButton(const char* name, const QString& text, int x, int width)
{
    auto* b = new QPushButton(text, bottom_);
    b->setObjectName(QString::fromLatin1(name));
    b->setGeometry(x, 7, width, 28);
    // Keeps Enter in a field of the dialog from clicking this button.
    b->setAutoDefault(false);
    return b;
}

QLineEdit* ListForm::addCount()
{
    countLabel_ = new QLabel(u"Кол-во: "_qs, bottom_);
    countLabel_->setObjectName(u"LEhowLabel"_qs);
    count_ = new QLineEdit(bottom_);
    count_->setObjectName(u"LEhow"_qs);
    count_->setReadOnly(true);
    layoutPanels();
    return count_;
}

QPushButton* ListForm::addExit()
{
    exit_ = new QPushButton(u"Закрыть"_qs, bottom_);
    exit_->setObjectName(u"BExit"_qs);
    exit_->setAutoDefault(false);
    connect(exit_, &QPushButton::clicked, this, &QDialog::close);
    layoutPanels();
    return exit_;
}

void ListForm::showCount(int n) { showCount(QString::number(n)); }

void ListForm::showCount(const QString& text)
{
    // A form built without addCount ignores the number.
    if (count_)
        count_->setText(text);
}

void ListForm::layoutPanels()
{
    const int w = width();
    const int h = height();
    const int topHeight = top_ ? kPanelHeight : 0;
    if (top_)
        top_->setGeometry(0, 0, w, kPanelHeight);
    bottom_->setGeometry(0, h - kPanelHeight, w, kPanelHeight);
    // A form 400 high with a top panel leaves 400 - 41 - 41 = 318 for the body; one lower than its
    // panels gives 0, not a negative height.
    if (body_)
        body_->setGeometry(0, topHeight, w, qMax(0, h - topHeight - kPanelHeight));
    // Placed from the right edge inwards. At width 600 the exit button starts at 497, the count at
    // 425 and its label at 373; without an exit button the count moves into its place.
    int right = w - 8;
    if (exit_) {
        exit_->setGeometry(right - kExitWidth, 7, kExitWidth, 28);
        right -= kExitWidth + 12;
    }
    if (count_) {
        count_->setGeometry(right - kCountWidth, 9, kCountWidth, 23);
        countLabel_->setGeometry(right - kCountWidth - 52, 12, 50, 17);
    }
}

void ListForm::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    layoutPanels();
}

void ListForm::showEvent(QShowEvent* event)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Centres the form at every show, so a position the operator dragged it to is not kept after
    // hiding. A maximized or full-screen window is not moved.
    if (screen && !(windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    QDialog::showEvent(event);
}

} // namespace vesk::forms
