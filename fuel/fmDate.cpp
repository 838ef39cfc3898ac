#include "fuel/fmDate.h"

#include "format/Clock.h"
#include "ui/Dialogs.h"

TfmDate* fmDate = nullptr;

namespace {
// A default QDate is invalid, which makes today() fall back to the system date until setToday
// gives a valid day.
QDate g_today;
}

QDate TfmDate::today() { return g_today.isValid() ? g_today : vesk::currentDate(); }

void TfmDate::setToday(const QDate& day) { g_today = day; }

TfmDate::TfmDate(QWidget* parent) : FixedForm(parent, u"fmDate"_qs, 300, 190)
{
    setObjectName(u"fmDate"_qs);
    SelGod = place(new QRadioButton, 12, 10, 200, 22);
    SelGod->setObjectName(u"SelGod"_qs);
    SelKvartal = place(new QRadioButton(u"Квартал"_qs), 12, 40, 90, 22);
    SelKvartal->setObjectName(u"SelKvartal"_qs);
    Kvartal = place(new QComboBox, 110, 40, 170, 22);
    Kvartal->setObjectName(u"Kvartal"_qs);
    SelMes = place(new QRadioButton(u"Месяц"_qs), 12, 70, 90, 22);
    SelMes->setObjectName(u"SelMes"_qs);
    mes = place(new QComboBox, 110, 70, 170, 22);
    mes->setObjectName(u"mes"_qs);
    mes->setMaxVisibleItems(12);
    NewGod = place(new QCheckBox(u"С начала года"_qs), 12, 104, 200, 22);
    NewGod->setObjectName(u"NewGod"_qs);
    BitBtn1 = place(new QPushButton(u"Применить"_qs), 40, 145, 105, 30);
    BitBtn1->setObjectName(u"BitBtn1"_qs);
    BitBtn2 = place(new QPushButton(u"Отменить"_qs), 155, 145, 105, 30);
    BitBtn2->setObjectName(u"BitBtn2"_qs);

    connect(SelGod, &QRadioButton::clicked, this, &TfmDate::SelGodClick);
    connect(SelKvartal, &QRadioButton::clicked, this, &TfmDate::SelKvartalClick);
    connect(SelMes, &QRadioButton::clicked, this, &TfmDate::SelMesClick);
    connect(BitBtn1, &QPushButton::clicked, this, &TfmDate::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, [this] { reject(); });
}

void TfmDate::showEvent(QShowEvent* event)
{
    FixedForm::showEvent(event);
    vesk::guarded([this] { FormShow(); });
}

void TfmDate::FormShow()
{
    const QDate now = today();
    const QString y = QString::number(now.year());
    Kvartal->clear();
    for (int q = 1; q <= 4; ++q)
        Kvartal->addItem(u"%1 квартал "_qs.arg(q) + y);
    mes->clear();
    for (const char* m : {"Январь ", "Февраль ", "Март ", "Апрель ", "Май ", "Июнь ", "Июль ", "Август ", "Сентябрь ",
                          "Октябрь ", "Ноябрь ", "Декабрь "})
        mes->addItem(QString::fromUtf8(m) + y);
    SelGod->setText(u"За "_qs + y + u" год"_qs);
    // Setting the button from code emits no clicked signal, so SelGodClick does not run and both
    // lists are disabled by hand below.
    SelGod->setChecked(true);
    // Integer division gives the zero-based quarter: May is (5 - 1) / 3 = 1, the second item.
    Kvartal->setCurrentIndex((now.month() - 1) / 3);
    Kvartal->setEnabled(false);
    mes->setCurrentIndex(now.month() - 1);
    mes->setEnabled(false);
}

void TfmDate::SelGodClick()
{
    Kvartal->setEnabled(false);
    mes->setEnabled(false);
}

void TfmDate::SelKvartalClick()
{
    Kvartal->setEnabled(true);
    mes->setEnabled(false);
}

void TfmDate::SelMesClick()
{
    mes->setEnabled(true);
    Kvartal->setEnabled(false);
}

void TfmDate::BitBtn1Click()
{
    if (!NewGod->isChecked()) {
        // Only the beginning of the period is compared, so a running one passes. In May the third
        // quarter (index 2, begins = 7) is refused, while the second (index 1, begins = 4) is
        // accepted. The whole year keeps begins = 1 and cannot fail.
        const int month = today().month();
        int begins = 1; // the month the chosen period begins in
        if (SelKvartal->isChecked())
            begins = Kvartal->currentIndex() * 3 + 1;
        else if (SelMes->isChecked())
            begins = mes->currentIndex() + 1;
        if (month < begins) {
            vesk::ui::showMessage(u"Не верный период!"_qs, this);
            return;
        }
    }
    accept();
}
