// "Транспорт" and the vehicle card over the demo catalogue: a vehicle added
// through the card is stored with every field it was given and shows on the
// transport page; the card's cascades and document boxes; the edit reads the
// row back into the card; the refusals (a cost that is no whole number, a
// duplicate inventory number, a vehicle in use); the switches of the roles.

#include "RegisterFixture.h"
#include "grid/DataGrid.h"
#include "transport/fmTransport.h"
#include "transport/fmTransports.h"
#include "ui/LookupList.h"

using vesk::testing::RegisterFixture;

namespace {
const QString kAbsent = u"Отсутствует"_qs;
}

class TestVehicles : public QObject, RegisterFixture {
    Q_OBJECT

    static TfmTransport& card() { return *fmTransport; }
    static vesk::StoredProc& list() { return SQL->spTransport; }

    static void choose(vesk::ui::LookupList* lookup, const QVariant& key)
    {
        lookup->setKeyValue(key);
        QVERIFY2(lookup->hasChoice(), qPrintable(lookup->objectName() + u" has no key "_qs + key.toString()));
        emit lookup->click();
    }
    static QString text(const vesk::ui::LookupList* l) { return l->currentText(); }

    // One stored column of the vehicle with that inventory number.
    QString stored(const QString& invNum, const QString& column)
    {
        return scalar(u"SELECT COALESCE(CAST(%1 AS TEXT), 'NULL') FROM transport WHERE inv_num = '%2'"_qs.arg(column, invNum))
            .toString();
    }
    static void goTo(const QString& invNum)
    {
        for (int r = 0; r < list().recordCount(); ++r)
            if (list().value(r, list().fieldIndex(u"inv_num")).toString() == invNum)
                list().setCurrentRow(r);
        QCOMPARE(list().fieldByName(u"inv_num").asString(), invNum);
    }

private Q_SLOTS:
    void cleanup() { stop(); }

    void aNewVehicleStartsOnTheFirstKindAndModel()
    {
        start(rlAdmin, 0, 1, 1);
        script({[this](QDialog&) {
                    QCOMPARE(fmTransports->windowTitle(), u"Транспорт"_qs);
                    QCOMPARE(fmTransports->LEhow->text(),
                             scalar(u"SELECT COUNT(*) FROM transport WHERE code_org = 1"_qs).toString());
                    fmTransports->BitBtn1->click();
                },
                [this](QDialog& d) {
                    QCOMPARE(d.windowTitle(), u"Добавление нового транспорта"_qs);
                    if (const QString folder = qEnvironmentVariable("VESK_DIALOG_SHOTS"); !folder.isEmpty()) {
                        d.grab().save(folder + u"/vehicle-card.png"_qs);
                        fmTransports->grab().save(folder + u"/vehicles.png"_qs);
                    }
                    QCOMPARE(QApplication::focusWidget(), card().tVid_ts);
                    // The first kind, its first model (by name) and that model's defaults.
                    QCOMPARE(text(card().tVid_ts), u"Легковой автомобиль"_qs);
                    QCOMPARE(text(card().tModel), u"ВАЗ-21214 «Нива»"_qs);
                    QCOMPARE(text(card().tTypeTS), u"Внедорожник"_qs);
                    QCOMPARE(text(card().tVid_deyat), u"Служебные поездки"_qs);
                    QCOMPARE(text(card().tFuel_type) + u'/' + text(card().tFuel), u"Бензин/АИ-92"_qs);
                    QCOMPARE(card().tMosh->text() + u'|' + card().tMassa->text() + u'|' + card().norma->text(),
                             u"83/61|1850|11,1"_qs);
                    for (QLineEdit* e : {card().tNum, card().tVin, card().tDvig, card().tShassi, card().tKuzov,
                                         card().tGosNum, card().tSerPTS, card().tSerSOR, card().tSerPolis})
                        QCOMPARE(e->text(), kAbsent);
                    QCOMPARE(card().txt->toPlainText(), kAbsent);
                    QCOMPARE(card().tStoim->text(), u"0"_qs);
                    QCOMPARE(card().tGod->date().year(), QDate::currentDate().year());
                    QCOMPARE(card().tRab->text() + card().tSpis->text(), u"НетНет"_qs);
                    for (const auto& doc : {card().pts(), card().sor(), card().polis()}) {
                        QVERIFY(!doc.box->isChecked());
                        QVERIFY(!doc.series->isEnabled() && !doc.label->isEnabled() && !doc.date->isEnabled());
                        QCOMPARE(doc.date->date(), QDate::currentDate());
                    }
                    QCOMPARE(text(card().Region), u"Северный район"_qs);
                    QCOMPARE(text(card().City), u"Верхний"_qs);
                    QCOMPARE(text(card().Matlica), u"Лукин Дмитрий Андреевич"_qs);
                    d.reject();
                }});
        fmMain->TS_2Click();
        QVERIFY(!SQL->spTModel.isOpen() && !SQL->spRegions.isOpen() && !list().isOpen());
    }

    // Every field of the card, set as an operator would, against what the
    // server then stores and what the transport page shows.
    void aVehicleAddedThroughTheCardIsStoredWithEveryField()
    {
        start(rlAdmin, 0, 1, 1);
        script({[this](QDialog&) { fmTransports->BitBtn1->click(); },
                [this](QDialog&) {
                    TfmTransport& c = card();
                    choose(c.tVid_ts, 3);
                    choose(c.tModel, 4);
                    c.tGod->setDate(QDate(2015, 7, 1));
                    c.tRab->setChecked(true);
                    c.tNum->setText(u"00001999"_qs);
                    choose(c.tFuel_type, 2);
                    choose(c.tFuel, 5);
                    c.tSpis->setChecked(true);
                    c.tStoim->setText(u"1500"_qs);
                    choose(c.tTypeTS, 5);
                    choose(c.tVid_deyat, 6);
                    c.tVin->setText(u"XTC65115R0000001"_qs);
                    c.tDvig->setText(u"740.62-280 №123"_qs);
                    c.tShassi->setText(u"Ш-77"_qs);
                    c.tKuzov->setText(u"К-88"_qs);
                    c.tMosh->setText(u"280/206"_qs);
                    c.tMassa->setText(u"24500"_qs);
                    c.tPTS->setChecked(true);
                    c.tSerPTS->setText(u"14 ОК 123456"_qs);
                    c.tDataPTS->setDate(QDate(2015, 8, 3));
                    c.tPolis->setChecked(true);
                    c.tSerPolis->setText(u"ХХХ 0123456789"_qs);
                    c.tDataPolis->setDate(QDate(2027, 5, 31));
                    c.norma->setText(u"36,5"_qs);
                    c.tGosNum->setText(u"О001ОО 14"_qs);
                    choose(c.Region, 1);
                    choose(c.City, 2);
                    choose(c.Matlica, 4);
                    c.txt->setPlainText(u"Новый самосвал"_qs);
                    c.BOk->click();
                }});
        fmMain->TS_2Click();
        QVERIFY(takeMessages().isEmpty());
        const QString inv = u"00001999"_qs;
        const QList<QPair<QString, QString>> expected = {
            {u"code_org"_qs, u"1"_qs},         {u"code_vid_ts"_qs, u"3"_qs},     {u"code_model"_qs, u"4"_qs},
            {u"code_type_ts"_qs, u"5"_qs},     {u"code_vid_deyat"_qs, u"6"_qs},  {u"god"_qs, u"2015"_qs},
            {u"gos_num"_qs, u"О001ОО 14"_qs},  {u"code_fuel_type"_qs, u"2"_qs},  {u"code_fuel"_qs, u"5"_qs},
            {u"vin"_qs, u"XTC65115R0000001"_qs}, {u"dvig"_qs, u"740.62-280 №123"_qs}, {u"shassi"_qs, u"Ш-77"_qs},
            {u"kuzov"_qs, u"К-88"_qs},         {u"mosh"_qs, u"280/206"_qs},      {u"massa"_qs, u"24500"_qs},
            {u"norma"_qs, u"36.5"_qs},         {u"rab"_qs, u"1"_qs},             {u"spis"_qs, u"1"_qs},
            {u"ser_pts"_qs, u"14 ОК 123456"_qs}, {u"data_pts"_qs, u"2015-08-03 00:00:00"_qs},
            {u"sor"_qs, kAbsent},              {u"data_sor"_qs, u"NULL"_qs},     {u"polis"_qs, u"ХХХ 0123456789"_qs},
            {u"data_polis"_qs, u"2027-05-31 00:00:00"_qs}, {u"stoim"_qs, u"1500"_qs},
            {u"code_city"_qs, u"2"_qs},        {u"code_matlico"_qs, u"4"_qs},    {u"prim"_qs, u"Новый самосвал"_qs},
            {u"user"_qs, u"1"_qs},             {u"typeof(norma) || typeof(stoim) || typeof(god)"_qs, u"realintegerinteger"_qs},
        };
        for (const auto& [column, value] : expected)
            QVERIFY2(stored(inv, column) == value,
                     qPrintable(column + u": "_qs + stored(inv, column) + u" instead of "_qs + value));
        // The year went as its four digits, the unticked СОР's date as Null.
        QCOMPARE(SQL->spUp_transport.paramByName(u"@god").value(), QVariant(u"2015"_qs));
        QVERIFY(SQL->spUp_transport.paramByName(u"@data_sor").value().isNull());
        // The transport page shows it and stands on it.
        vesk::StoredProc& page = SQL->spTConsumption;
        QCOMPARE(page.fieldByName(u"code").asInteger(), stored(inv, u"code"_qs).toInt());
        QCOMPARE(page.fieldByName(u"model").asString(), u"КамАЗ-65115"_qs);
        QCOMPARE(page.fieldByName(u"gos_num").asString(), u"О001ОО 14"_qs);
        QCOMPARE(page.fieldByName(u"city").asString(), u"Озёрный"_qs);
    }

    void editReadsTheRowBackIntoTheCard()
    {
        start(rlAdmin, 0, 1, 1);
        exec(u"UPDATE transport SET god = 2015, ser_pts = 'Отсутствует', data_pts = NULL, spis = 1, "
             "vin = 'VIN-2', stoim = 3150000 WHERE code = 2"_qs);
        script({[this](QDialog&) {
                    goTo(u"00001302"_qs);
                    emit fmTransports->Transport->doubleClicked();
                    // The register stands on the vehicle it wrote.
                    QCOMPARE(list().fieldByName(u"inv_num").asString(), u"00001302"_qs);
                },
                [this](QDialog& d) {
                    TfmTransport& c = card();
                    QCOMPARE(d.windowTitle(), u"Редактирование транспорта"_qs);
                    QCOMPARE(text(c.tVid_ts) + u'|' + text(c.tModel) + u'|' + text(c.tTypeTS) + u'|'
                                 + text(c.tVid_deyat) + u'|' + text(c.tFuel_type) + u'|' + text(c.tFuel),
                             u"Самосвал|КамАЗ-65115|Самосвал|Подвоз угля|Дизельное топливо|ДТ зимнее"_qs);
                    QCOMPARE(c.tGod->date(), QDate(2015, 1, 1));
                    QCOMPARE(c.tVin->text(), u"VIN-2"_qs);
                    QCOMPARE(c.norma->text(), u"38"_qs);
                    QCOMPARE(c.tStoim->text(), u"3150000"_qs);
                    QVERIFY(c.tSpis->isChecked());
                    QCOMPARE(c.tSpis->text(), u"Да"_qs);
                    QVERIFY(!c.tPTS->isChecked() && !c.tSerPTS->isEnabled());
                    QCOMPARE(c.tDataPTS->date(), QDate::currentDate());
                    QVERIFY(c.tSOR->isChecked() && c.tSerSOR->isEnabled() && c.Label1->isEnabled());
                    QCOMPARE(c.tSerSOR->text(), u"14 ХА 310422"_qs);
                    QCOMPARE(c.tDataSOR->date(), QDate(2018, 6, 10));
                    QCOMPARE(text(c.Region) + u'|' + text(c.City) + u'|' + text(c.Matlica),
                             u"Северный район|Верхний|Лукин Дмитрий Андреевич"_qs);
                    c.tGosNum->setText(u"В457ЕК 14"_qs);
                    c.BOk->click();
                }});
        fmMain->TS_2Click();
        QCOMPARE(stored(u"00001302"_qs, u"gos_num"_qs), u"В457ЕК 14"_qs);
        QCOMPARE(stored(u"00001302"_qs, u"god"_qs), u"2015"_qs);
        QCOMPARE(stored(u"00001302"_qs, u"data_pts"_qs), u"NULL"_qs);
        QCOMPARE(SQL->spTConsumption.fieldByName(u"gos_num").asString(), u"В457ЕК 14"_qs);
    }

    void cascadesOfTheCard_data()
    {
        QTest::addColumn<QString>("action");   // lookup=key
        QTest::addColumn<QString>("expected"); // model|type|activity|power|mass|norm|fuel type|fuel / or city
        QTest::newRow("kind: its first model's defaults over what was typed")
            << "tVid_ts=7" << "МТЗ-82.1|Колёсный трактор|Погрузочные работы|81/60|6500|9,6|Дизельное топливо|ДТ зимнее";
        QTest::newRow("kind of the trailers: no fuel")
            << "tVid_ts=8" << "СЗАП-8357|Прицеп бортовой|Перевозка грузов|0|16000|0|Нет|Нет";
        QTest::newRow("model of the same kind: its defaults, the kind stays")
            << "tModel=1" << "УАЗ-3909|Внедорожник|Служебные поездки|112/82,4|2770|15,5|Бензин|АИ-92";
        QTest::newRow("fuel type: its first fuel")
            << "tFuel_type=3" << "ВАЗ-21214 «Нива»|Внедорожник|Служебные поездки|x|7|8|Газ|Пропан-бутан";
        QTest::newRow("region: its first settlement") << "Region=2" << "Заречье";
    }
    void cascadesOfTheCard()
    {
        QFETCH(QString, action);
        QFETCH(QString, expected);
        start(rlAdmin, 0, 1, 1);
        // Branch 1 gets a settlement in a second region.
        exec(u"INSERT INTO city (code, name, org, region) VALUES (5, 'Южный посёлок', 1, 2)"_qs);
        script({[this](QDialog&) { fmTransports->BitBtn1->click(); },
                [&](QDialog& d) {
                    TfmTransport& c = card();
                    c.tMosh->setText(u"x"_qs);
                    c.tMassa->setText(u"7"_qs);
                    c.norma->setText(u"8"_qs);
                    auto* lookup = c.findChild<vesk::ui::LookupList*>(action.section(u'=', 0, 0));
                    choose(lookup, action.section(u'=', 1).toInt());
                    if (lookup == c.Region) {
                        QCOMPARE(text(c.City), expected);
                    } else {
                        QCOMPARE(QStringList({text(c.tModel), text(c.tTypeTS), text(c.tVid_deyat), c.tMosh->text(),
                                              c.tMassa->text(), c.norma->text(), text(c.tFuel_type), text(c.tFuel)})
                                     .join(u'|'),
                                 expected);
                    }
                    d.reject();
                }});
        fmMain->TS_2Click();
    }

    void documentBoxesAndPlaceholders()
    {
        start(rlAdmin, 0, 1, 1);
        script({[this](QDialog&) { fmTransports->BitBtn1->click(); },
                [this](QDialog& d) {
                    TfmTransport& c = card();
                    for (const auto& doc : {c.pts(), c.sor(), c.polis()}) {
                        const QString caption = doc.box->text();
                        doc.box->setChecked(true);
                        QVERIFY(doc.series->isEnabled() && doc.label->isEnabled() && doc.date->isEnabled());
                        QCOMPARE(doc.series->text(), QString());
                        doc.series->setText(u"typed"_qs);
                        doc.box->setChecked(false);
                        QVERIFY(!doc.series->isEnabled() && !doc.label->isEnabled() && !doc.date->isEnabled());
                        QCOMPARE(doc.series->text(), kAbsent);
                        QCOMPARE(doc.box->text(), caption);
                    }
                    c.tRab->setChecked(true);
                    QCOMPARE(c.tRab->text(), u"Да"_qs);
                    // Placeholders: "Отсутствует" and "0" emptied on entry, back when left empty.
                    c.tMosh->setText(u"0"_qs);
                    for (QWidget* w : {static_cast<QWidget*>(c.tStoim), static_cast<QWidget*>(c.tNum),
                                       static_cast<QWidget*>(c.txt), static_cast<QWidget*>(c.tMosh)}) {
                        w->setFocus();
                        if (auto* e = qobject_cast<QLineEdit*>(w))
                            QCOMPARE(e->text(), QString());
                        else
                            QCOMPARE(c.txt->toPlainText(), QString());
                        c.tVid_ts->setFocus();
                    }
                    QCOMPARE(c.tStoim->text() + c.tNum->text() + c.txt->toPlainText() + c.tMosh->text(),
                             u"0"_qs + kAbsent + kAbsent + u"0"_qs);
                    // Enter in the person's list moves on to the note.
                    c.Matlica->setFocus();
                    QTest::keyClick(c.Matlica, Qt::Key_Return);
                    QCOMPARE(QApplication::focusWidget(), c.txt);
                    d.reject();
                }});
        fmMain->TS_2Click();
    }

    void aCostThatIsNoWholeNumberIsRefusedInTheCard()
    {
        start(rlAdmin, 0, 1, 1);
        const int vehicles = scalar(u"SELECT COUNT(*) FROM transport"_qs).toInt();
        script({[this](QDialog&) { fmTransports->BitBtn1->click(); },
                [this](QDialog& d) {
                    card().tNum->setText(u"00001777"_qs);
                    card().tStoim->setText(u"1500,5"_qs);
                    card().BOk->click();
                    QVERIFY(d.isVisible());
                    QCOMPARE(card().tStoim->text(), u"1500,5"_qs);
                    QCOMPARE(card().tNum->text(), u"00001777"_qs);
                    card().tStoim->setText(u"1500"_qs);
                    card().norma->setText(u","_qs);
                    card().BOk->click();
                    QVERIFY(d.isVisible());
                    card().norma->setText(u"12"_qs);
                    // The branch has that inventory number: refused by the server, the card comes back.
                    card().tNum->setText(u"00001241"_qs);
                    card().BOk->click();
                },
                [this](QDialog& d) {
                    QCOMPARE(card().tNum->text(), u"00001241"_qs);
                    QCOMPARE(card().tStoim->text(), u"1500"_qs);
                    d.reject();
                }});
        fmMain->TS_2Click();
        QCOMPARE(takeMessages(), (QStringList{u"Стоимость указывается целым числом рублей!"_qs,
                                              u"Базовая норма должна быть числом!"_qs,
                                              u"Транспорт с таким инвентарным номером в филиале уже есть!"_qs}));
        QCOMPARE(scalar(u"SELECT COUNT(*) FROM transport"_qs).toInt(), vehicles);
    }

    // A refused change says why: the vehicle removed on another workstation,
    // or the operator's role taken away meanwhile; the card stays open with
    // what was typed.
    void aRefusedChangeNamesItsCause_data()
    {
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<QString>("message");
        QTest::newRow("removed meanwhile") << u"DELETE FROM transport WHERE code = 12"_qs
                                           << u"Этот транспорт удалён на другом рабочем месте: изменения не сохранены."_qs;
        QTest::newRow("no longer a writing role")
            << u"UPDATE users SET role = 4 WHERE kod = 1"_qs
            << u"Сервер не принял изменения: роль пользователя не позволяет изменять транспорт."_qs;
    }
    void aRefusedChangeNamesItsCause()
    {
        QFETCH(QString, meanwhile);
        QFETCH(QString, message);
        start(rlAdmin, 0, 1, 1);
        script({[this](QDialog&) {
                    goTo(u"00001311"_qs); // the loader, never out
                    emit fmTransports->Transport->doubleClicked();
                },
                [&](QDialog&) {
                    card().tGosNum->setText(u"14 ТХ 9999"_qs);
                    exec(meanwhile);
                    card().BOk->click();
                },
                [this](QDialog& d) {
                    QCOMPARE(card().tGosNum->text(), u"14 ТХ 9999"_qs);
                    d.reject();
                }});
        fmMain->TS_2Click();
        QCOMPARE(takeMessages(), QStringList{message});
        QCOMPARE(scalar(u"SELECT COUNT(*) FROM transport WHERE gos_num = '14 ТХ 9999'"_qs).toInt(), 0);
    }

    // A refused delete says why, as a refused change does.
    void aRefusedDeleteNamesItsCause_data()
    {
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<QString>("message");
        QTest::newRow("removed meanwhile") << u"DELETE FROM transport WHERE code = 12"_qs
                                           << u"Этот транспорт уже удалён на другом рабочем месте."_qs;
        QTest::newRow("no longer a writing role")
            << u"UPDATE users SET role = 4 WHERE kod = 1"_qs
            << u"Сервер не принял изменения: роль пользователя не позволяет изменять эти данные. "
               "Войдите в программу под пользователем с правом записи или обратитесь к администратору."_qs;
    }
    void aRefusedDeleteNamesItsCause()
    {
        QFETCH(QString, meanwhile);
        QFETCH(QString, message);
        start(rlAdmin, 0, 1, 1);
        script({[&](QDialog&) {
            goTo(u"00001311"_qs);
            exec(meanwhile);
            seam_->answers = {QMessageBox::Yes};
            fmTransports->BitBtn3->click();
        }});
        fmMain->TS_2Click();
        QCOMPARE(takeMessages(),
                 (QStringList{u"Вы действительно хотите удалить транспорт: Амкодор-342 погрузчик с инвентарным номером 00001311?"_qs,
                              message}));
    }

    void deleteKeepsAVehicleInUse()
    {
        start(rlAdmin, 0, 1, 1);
        script({[this](QDialog&) {
            goTo(u"00001241"_qs); // has waybills
            seam_->answers = {QMessageBox::Yes};
            fmTransports->BitBtn3->click();
            QCOMPARE(list().fieldByName(u"inv_num").asString(), u"00001241"_qs);
            goTo(u"00001311"_qs); // the loader, never out
            seam_->answers = {QMessageBox::No};
            fmTransports->BitBtn3->click();
            seam_->answers = {QMessageBox::Yes};
            fmTransports->BitBtn3->click();
        }});
        const int before = scalar(u"SELECT COUNT(*) FROM transport"_qs).toInt();
        fmMain->TS_2Click();
        QCOMPARE(takeMessages(),
                 (QStringList{u"Вы действительно хотите удалить транспорт: УАЗ-3909 с инвентарным номером 00001241?"_qs,
                              u"Нельзя удалить этот транспорт, т.к. он используется в путевых листах, нормах расхода или стоимости!"_qs,
                              u"Вы действительно хотите удалить транспорт: Амкодор-342 погрузчик с инвентарным номером 00001311?"_qs,
                              u"Вы действительно хотите удалить транспорт: Амкодор-342 погрузчик с инвентарным номером 00001311?"_qs}));
        QCOMPARE(scalar(u"SELECT COUNT(*) FROM transport"_qs).toInt(), before - 1);
        QCOMPARE(SQL->spUp_transport.paramByName(u"@punkt").value().toInt(), 0);
        QCOMPARE(SQL->spUp_transport.paramByName(u"@user").value().toInt(), 1);
    }

    void noBranchOpensNoCard()
    {
        start(rlAdmin, 0, 1, 0);
        script({[this](QDialog&) {
            fmTransports->BitBtn1->click();
            fmTransports->BitBtn2->click();
            fmTransports->BitBtn3->click();
        }});
        fmMain->TS_2Click();
        QCOMPARE(takeMessages(), QStringList(3, u"Необходимо выбрать филиал!"_qs));
        QCOMPARE(shownNames_.size(), 1);
    }

    void theViewerSeesTheCardButCannotApply()
    {
        start(rlTransportView, 0, 5, 1);
        for (QPushButton* b : {fmTransports->BitBtn1, fmTransports->BitBtn2, fmTransports->BitBtn3, fmTransport->BOk})
            QVERIFY(!b->isEnabled());
        script({[this](QDialog&) { emit fmTransports->Transport->doubleClicked(); },
                [this](QDialog& d) {
                    QCOMPARE(d.windowTitle(), u"Редактирование транспорта"_qs);
                    QVERIFY(!card().BOk->isEnabled());
                    d.reject();
                }});
        fmMain->TS_2Click();
        QVERIFY(shows_.empty());
    }
};

QTEST_MAIN(TestVehicles)
#include "test_vehicles.moc"
