#include "forms/FormFit.h"

#include "grid/DataGrid.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOption>
#include <QTableView>
#include <algorithm>
#include <cmath>
#include <vector>

namespace vesk::forms {

namespace {

// Pixels kept beyond the measured text: the advance of a text drawn on a
// scaled display may round a pixel wider than the one measured.
constexpr int kSlack = 2;

int advance(const QFont& font, const QString& text)
{
    const QFontMetricsF real(font);
    const QFontMetrics whole(font);
    int widest = 0;
    for (const QString& line : text.split(u'\n'))
        widest = std::max({widest, int(std::ceil(real.horizontalAdvance(line))), whole.horizontalAdvance(line)});
    return widest;
}

// A frame or panel whose children are controls of the form.
bool isContainer(const QWidget* w)
{
    return qobject_cast<const QGroupBox*>(w) || w->metaObject() == &QWidget::staticMetaObject
           || w->metaObject() == &QFrame::staticMetaObject;
}

int buttonRoom(const QAbstractButton* b, const QString& text)
{
    // What the style keeps of the button's width besides its text's room:
    // the frame and margins of a push button, the indicator and its spacing
    // of a check or radio box.
    QStyleOptionButton opt;
    opt.initFrom(b);
    opt.text = b->text();
    opt.icon = b->icon();
    opt.iconSize = b->iconSize();
    const QStyle::SubElement contents = qobject_cast<const QCheckBox*>(b)      ? QStyle::SE_CheckBoxContents
                                        : qobject_cast<const QRadioButton*>(b) ? QStyle::SE_RadioButtonContents
                                                                                : QStyle::SE_PushButtonContents;
    const int chrome = b->width() - b->style()->subElementRect(contents, &opt, b).width();
    const int icon = b->icon().isNull() ? 0 : b->iconSize().width() + 4;
    return advance(b->font(), text) + icon + chrome + kSlack;
}

int editRoom(const QLineEdit* e, const QString& text)
{
    QStyleOptionFrame opt;
    opt.initFrom(e);
    opt.lineWidth = e->hasFrame() ? e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, e) : 0;
    const QMargins m = e->textMargins();
    // The edit keeps 2 pixels on each side of its text and its cursor.
    return advance(e->font(), text) + 2 * opt.lineWidth + 4 + m.left() + m.right() + 1 + kSlack;
}

int comboRoom(const QComboBox* c, const QString& sample)
{
    int widest = advance(c->font(), sample);
    widest = std::max(widest, advance(c->font(), c->currentText()));
    for (int i = 0; i < c->count(); ++i)
        widest = std::max(widest, advance(c->font(), c->itemText(i)));
    if (widest == 0)
        return 0;
    // The arrow and frame take what the style keeps besides the text field,
    // which draws its text a pixel in from each side.
    QStyleOptionComboBox opt;
    opt.initFrom(c);
    opt.editable = c->isEditable();
    opt.frame = c->hasFrame();
    opt.subControls = QStyle::SC_All;
    const QRect field = c->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, c);
    return widest + 2 + (c->width() - field.width()) + kSlack;
}

int spinRoom(const QAbstractSpinBox* s, const QString& sample)
{
    const auto* inner = s->findChild<const QLineEdit*>();
    if (!inner)
        return s->sizeHint().width();
    // Besides the edit's own margins, the buttons (or the calendar's arrow)
    // and the frame take what the style keeps besides the edit field.
    QRect field;
    if (!s->testAttribute(Qt::WA_PendingResizeEvent) && !inner->testAttribute(Qt::WA_PendingResizeEvent)) {
        field = inner->geometry();
    } else if (const auto* d = qobject_cast<const QDateTimeEdit*>(s); d && d->calendarPopup()) {
        QStyleOptionComboBox opt;
        opt.initFrom(s);
        opt.frame = s->hasFrame();
        opt.subControls = QStyle::SC_All;
        field = s->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, s);
    } else {
        QStyleOptionSpinBox opt;
        opt.initFrom(s);
        opt.frame = s->hasFrame();
        opt.buttonSymbols = s->buttonSymbols();
        opt.subControls = QStyle::SC_All;
        field = s->style()->subControlRect(QStyle::CC_SpinBox, &opt, QStyle::SC_SpinBoxEditField, s);
    }
    const int text = std::max({advance(s->font(), s->text()), advance(s->font(), sample)});
    return text + 4 + 1 + (s->width() - field.width()) + kSlack;
}

// Inserts a strip `d` wide at x = `at` among the children: what starts at or
// after it moves right, a control that spans it or ends at it grows (the
// column of labels ending there widens as one; a frame or panel keeps the
// width its own children need).
void insertStrip(const std::vector<QWidget*>& kids, const QWidget* except, int at, int d)
{
    for (QWidget* s : kids) {
        if (s == except)
            continue;
        if (s->x() >= at)
            s->move(s->x() + d, s->y());
        else if (s->x() + s->width() >= at && !isContainer(s))
            s->resize(s->width() + d, s->height());
    }
}

bool sameRow(const QWidget* a, const QWidget* b)
{
    return a->y() < b->y() + b->height() && b->y() < a->y() + a->height();
}

// Fits the children of `parent` and returns the width it needs then
// (its own width, grown by what its children were moved or widened by).
int fitChildren(QWidget* parent, const QHash<const QWidget*, QString>& samples)
{
    std::vector<QWidget*> kids;
    for (QObject* o : parent->children())
        if (auto* w = qobject_cast<QWidget*>(o); w && !w->isWindow())
            kids.push_back(w);
    if (kids.empty())
        return parent->width();
    const auto rightOf = [&kids] {
        int right = 0;
        for (const QWidget* w : kids)
            right = std::max(right, w->x() + w->width());
        return right;
    };
    const int rightBefore = rightOf();

    QHash<const QWidget*, int> needs;
    for (QWidget* w : kids)
        needs[w] = isContainer(w) ? std::max(fitChildren(w, samples), textRoom(w)) : textRoom(w, samples.value(w));
    std::stable_sort(kids.begin(), kids.end(), [](const QWidget* a, const QWidget* b) { return a->x() < b->x(); });

    for (QWidget* k : kids) {
        const int need = needs.value(k);
        if (need <= 0)
            continue;
        int room = k->width();
        if (!isContainer(k))
            for (const QWidget* s : kids)
                if (s != k && !isContainer(s) && sameRow(s, k) && s->x() > k->x() && s->x() < k->x() + room)
                    room = s->x() - k->x();
        const int d = std::max(0, need - room);
        if (d > 0)
            insertStrip(kids, k, k->x() + room, d);
        if (d > 0 || room < k->width())
            k->resize(room + d, k->height());
    }
    return parent->width() + std::max(0, rightOf() - rightBefore);
}

} // namespace

int textRoom(const QWidget* control, const QString& sample)
{
    if (const auto* l = qobject_cast<const QLabel*>(control)) {
        if (l->wordWrap() || l->text().isEmpty())
            return 0;
        const int indent = l->indent() > 0 ? l->indent() : 0;
        return std::max(advance(l->font(), l->text()), advance(l->font(), sample)) + 2 * l->margin() + indent
               + 2 * l->frameWidth() + kSlack;
    }
    if (const auto* b = qobject_cast<const QAbstractButton*>(control)) {
        if (b->text().isEmpty())
            return 0;
        QString text = b->text();
        text.remove(u'&');
        return buttonRoom(b, advance(b->font(), sample) > advance(b->font(), text) ? sample : text);
    }
    if (const auto* e = qobject_cast<const QLineEdit*>(control)) {
        int widest = 0;
        QString text;
        for (const QString& t : {e->displayText(), sample, e->placeholderText()})
            if (const int w = advance(e->font(), t); w > widest) {
                widest = w;
                text = t;
            }
        return text.isEmpty() ? 0 : editRoom(e, text);
    }
    if (const auto* c = qobject_cast<const QComboBox*>(control))
        return comboRoom(c, sample);
    if (const auto* s = qobject_cast<const QAbstractSpinBox*>(control))
        return spinRoom(s, sample);
    if (const auto* g = qobject_cast<const QGroupBox*>(control))
        return g->title().isEmpty() ? 0 : advance(g->font(), g->title()) + 24;
    return 0;
}

namespace {

// Fits the form again whenever it is shown, before it is placed on the screen.
class RefitOnShow : public QObject {
public:
    RefitOnShow(QWidget* form, QHash<const QWidget*, QString> samples) : QObject(form), samples_(std::move(samples))
    {
        setObjectName(u"RefitOnShow"_qs);
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && watched == parent())
            fitNow(static_cast<QWidget*>(watched), samples_);
        return false;
    }
    static void fitNow(QWidget* form, const QHash<const QWidget*, QString>& samples);

private:
    QHash<const QWidget*, QString> samples_;
};

} // namespace

void fitToFont(QWidget* form, const QHash<const QWidget*, QString>& samples)
{
    RefitOnShow::fitNow(form, samples);
    if (!form->findChild<QObject*>(u"RefitOnShow"_qs, Qt::FindDirectChildrenOnly))
        form->installEventFilter(new RefitOnShow(form, samples));
}

void RefitOnShow::fitNow(QWidget* form, const QHash<const QWidget*, QString>& samples)
{
    const int need = fitChildren(form, samples);
    if (need <= form->width())
        return;
    if (form->minimumWidth() == form->maximumWidth())
        form->setFixedWidth(need);
    else
        form->resize(need, form->height());
}

void fitGridColumns(QWidget* form, DataGrid* grid, const QStringList& dateFields)
{
    const FieldWidths least = grid->fitWidths(dateFields);
    int columns = 0;
    for (int c = 0; c < grid->columnCount(); ++c) {
        if (!grid->isColumnVisible(c) || grid->columnWidth(c) <= 0)
            continue;
        const int width = atLeast(least, grid->column(c).field, grid->columnWidth(c));
        grid->setColumnWidth(c, width);
        columns += width;
    }
    const auto* view = grid->findChild<QTableView*>();
    if (!view)
        return;
    const int indicator =
        grid->options().testFlag(GridOption::Indicator) ? view->verticalHeader()->sizeHint().width() : 0;
    const int scrollBar = view->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, view);
    const int need = columns + indicator + 2 * view->frameWidth() + scrollBar + kSlack;
    // A grid in a splitter or panel widens with it.
    QWidget* box = grid;
    while (box->parentWidget() && box->parentWidget() != form)
        box = box->parentWidget();
    int d = need - box->width();
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // The window's frame takes a few pixels of the screen besides the form.
        constexpr int kWindowFrame = 16;
        d = std::min(d, screen->availableGeometry().width() - kWindowFrame - form->width());
    }
    if (d <= 0)
        return;
    box->resize(box->width() + d, box->height());
    if (form->minimumWidth() == form->maximumWidth())
        form->setFixedWidth(form->width() + d);
    else
        form->resize(form->width() + d, form->height());
}

} // namespace vesk::forms
