#include "fmInfo.h"

#include "OperatorContext.h"
#include "SQL1.h"
#include "data/Variant.h"
#include "forms/BackgroundLoad.h"
#include "forms/FormHelpers.h"
#include "ui/Dialogs.h"

#include <QApplication>
#include <QCloseEvent>
#include <exception>

TfmInfo* fmInfo = nullptr;

namespace {

QLabel* headerPanel(const QString& text)
{
    auto* p = new QLabel(text);
    p->setFrameStyle(QFrame::Panel | QFrame::Raised);
    p->setAlignment(Qt::AlignCenter);
    p->setFont(vesk::ui::pixelFont(11, true));
    return p;
}

QLabel* rowPanel(QWidget* parent, const QString& text, int left, int top, int width)
{
    auto* p = new QLabel(text, parent);
    p->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    p->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    p->setIndent(3);
    p->setGeometry(left, top, width, 21);
    // A child added to a parent that is already visible stays hidden until shown, as happens when
    // the rows are rebuilt after an import.
    p->show();
    return p;
}

// A null, such as a missing load time, becomes empty text.
QString shown(const QVariant& value) { return value.isNull() ? QString() : vesk::Variant(value).toString(); }

} // namespace

TfmInfo::TfmInfo(QWidget* parent) : FixedForm(parent, u"Информация по загрузке"_qs, 700, 417)
{
    setObjectName(u"fmInfo"_qs);
    setFont(vesk::ui::pixelFont(11, false));

    // Under the header row, not beneath it: nothing of the box lies under another control.
    box = place(new QScrollArea, 8, 21, 689, 388);
    box->setObjectName(u"box"_qs);
    box->setFrameShape(QFrame::NoFrame);
    box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    box->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    box->setWidgetResizable(false);
    rows_ = new QWidget;
    // As wide as the rows: the last column's buttons end at 670.
    rows_->resize(670, 0);
    box->setWidget(rows_);

    // The header over the box's columns.
    Panel1 = place(headerPanel(u"Наименование"_qs), 8, 0, 306, 21);
    Panel2 = place(headerPanel(u"Загружено"_qs), 315, 0, 121, 21);
    Panel3 = place(headerPanel(u"Выгружено"_qs), 436, 0, 121, 21);
    Panel4 = place(headerPanel(QString()), 557, 0, 121, 21);

    loading = place(new QLabel(u"Идёт загрузка данных..."_qs), 175, 170, 350, 70);
    loading->setObjectName(u"loading"_qs);
    loading->setAlignment(Qt::AlignCenter);
    loading->setFrameStyle(QFrame::Panel | QFrame::Raised);
    loading->setFont(vesk::ui::pixelFont(16, true));
    loading->setAutoFillBackground(true);
    loading->hide();
}

// spData stays open as long as the box does, since ButtClick requeries it.
void TfmInfo::showFromMain()
{
    vesk::forms::reopen(SQL->spData, {});
    vesk::ui::showModal(*this);
    SQL->spData.close();
}

void TfmInfo::showEvent(QShowEvent* event)
{
    FixedForm::showEvent(event);
    // A spontaneous show comes from the window system, for instance on restoring a minimized
    // window; the rows are still there then.
    if (!event->spontaneous())
        FormShow();
}

void TfmInfo::FormShow() { RefPanels(); }

void TfmInfo::closeEvent(QCloseEvent* event)
{
    if (importing_) {
        event->ignore();
        return;
    }
    FixedForm::closeEvent(event);
}

// accept(), reject() and Esc end here without a close event, so the import test is needed here as
// well as in closeEvent.
void TfmInfo::done(int result)
{
    if (importing_)
        return;
    FormClose();
    FixedForm::done(result);
}

void TfmInfo::FormClose() { FreePanels(); }

// Can be called again at any time: the old rows go first, and a closed dataset leaves the box
// empty.
void TfmInfo::RefPanels()
{
    FreePanels();
    const vesk::StoredProc& list = SQL->spData;
    if (!list.isOpen())
        return;
    const int code = list.fieldIndex(u"code");
    const int name = list.fieldIndex(u"name");
    const int in = list.fieldIndex(u"data_in");
    const int out = list.fieldIndex(u"data_out");
    const int n = list.recordCount();
    for (int r = 0; r < n; ++r) {
        // The maps hold one control per code, so the codes in the list must be unique.
        const int key = int(vesk::Variant(list.value(r, code)).toInt64());
        // rowTop counts from 1: the rows start at 8, 29 and 50, a step equal to their height of
        // 21.
        const int top = rowTop(r + 1);
        p_name[key] = rowPanel(rows_, shown(list.value(r, name)), 0, top, 306);
        p_data_in[key] = rowPanel(rows_, shown(list.value(r, in)), 307, top, 121);
        p_data_out[key] = rowPanel(rows_, shown(list.value(r, out)), 428, top, 121);
        auto* b = new QPushButton(u"Загрузить"_qs, rows_);
        // The name carries the branch to ButtClick: code 12 gives "mes12", and the digits after
        // the third character are read back.
        b->setObjectName(u"mes"_qs + QString::number(key));
        // Otherwise Enter in the dialog could press a load button.
        b->setAutoDefault(false);
        b->setGeometry(549, top, 121, 21);
        b->show();
        connect(b, &QPushButton::clicked, this, [this, b] { ButtClick(b); });
        b_mes[key] = b;
    }
    // Leaves 8 pixels under the last row: three rows give 50 + 21 + 8 = 79.
    rows_->resize(rows_->width(), n > 0 ? rowTop(n) + 21 + 8 : 0);
}

void TfmInfo::FreePanels()
{
    // Destroyed once control is back in the event loop: the pressed
    // "Загрузить" is among them while its own click still runs.
    auto release = [](auto& controls) {
        for (auto& [code, control] : controls) {
            control->hide();
            control->deleteLater();
        }
        // The maps are emptied at once, so RefPanels can refill them while the old controls still
        // await deletion.
        controls.clear();
    };
    release(p_name);
    release(p_data_in);
    release(p_data_out);
    release(b_mes);
}

// The stamp follows a completed import only: a refusal returns before it, and a failure leaves by
// exception. The requery must come after the stamp for the new time to show.
void TfmInfo::ButtClick(QPushButton* pressed)
{
    const int branch = pressed->objectName().mid(3).toInt();
    if (!runImport(branch)) {
        vesk::ui::showMessage(u"Загрузка данных не выполнена: роль пользователя не позволяет её выполнять."_qs, this);
        return;
    }
    stampLoad(branch);
    SQL->spData.requery();
    RefPanels();
    vesk::ui::showMessage(u"Загрузка данных завершена!"_qs, this);
}

bool TfmInfo::runImport(int branch)
{
    vesk::StoredProc& sp = SQL->sp_import_data;
    vesk::forms::prepare(sp, {{u"@org", QString::number(branch)}});
    // Taken on this thread, so the worker gets a finished request.
    const vesk::StoredProc::FetchRequest request = sp.prepareFetch();

    // The box stays painted and shows that it is busy, but takes no input
    // and cannot be closed until the import has ended.
    struct Busy {
        TfmInfo& form;
        explicit Busy(TfmInfo& f) : form(f)
        {
            form.importing_ = true;
            form.box->setEnabled(false);
            form.loading->show();
            form.loading->raise();
            QApplication::setOverrideCursor(Qt::WaitCursor);
        }
        // Also runs when the failure is rethrown below, so the box never stays locked.
        ~Busy()
        {
            QApplication::restoreOverrideCursor();
            form.loading->hide();
            form.box->setEnabled(true);
            form.importing_ = false;
        }
    } busy(*this);

    // The import returns no rows to keep.
    std::exception_ptr failure;
    vesk::forms::BackgroundLoad load;
    // The callback writes to a local variable, which is valid because the next line waits for the
    // load to end.
    load.start(request, [&failure](vesk::ResultSet, std::exception_ptr f) { failure = f; });
    load.finishProcessingEvents();
    const int returnValue = load.lastReturnValue();
    // A failure is thrown on, so that false means a refusal and nothing else.
    if (failure)
        std::rethrow_exception(failure);
    return returnValue != rvRefused;
}

void TfmInfo::stampLoad(int branch)
{
    // The server's own clock.
    vesk::Query& q = SQL->qUpdate;
    q.setSql(u"UPDATE org SET data_in = GETDATE() WHERE code = :code"_qs);
    q.paramByName(u"code") = branch;
    q.execSql();
}
