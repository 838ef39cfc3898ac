// "Марка, модели ТС" over the demo catalogue: the models of every kind, the
// card's defaults and its two cascades, the norm written as a number, the
// refusals (an empty name, a norm that is no number, a duplicate, a model in
// use) and the switches of the roles.

#include "RegisterFixture.h"
#include "forms/FormHelpers.h"
#include "grid/DataGrid.h"
#include "transport/fmTModel.h"
#include "transport/fmTModels.h"
#include "ui/LookupList.h"

using vesk::testing::RegisterFixture;

class TestModels : public QObject, RegisterFixture {
    Q_OBJECT

    static TfmTModel& card() { return *fmTModel; }
    static vesk::StoredProc& list() { return SQL->spTModel; }

    // The card as kind|name|type|activity|power|mass|norm|fuel type|fuel, by the lookups' texts.
    static QString cardText()
    {
        const TfmTModel& c = card();
        return QStringList{c.tVid_ts->currentText(), c.tName->text(),       c.tTypeTS->currentText(),
                           c.tVid_deyat->currentText(), c.tMosh->text(),    c.tMassa->text(),
                           c.norma->text(),             c.tFuel_type->currentText(), c.tFuel->currentText()}
            .join(u'|');
    }
    // Gives codes where cardText() gives names, in the order kind, type, activity, power, mass,
    // norm, fuel type, fuel, operator. typeof() stands before the norm so that "real:12.5" proves
    // a number was stored; a norm kept as text would begin with "text:". In SQL a NULL in one
    // column makes the whole joined text NULL, so a comparison also fails when a field was left
    // unset.
    QString modelOnServer(const QString& name)
    {
        return scalar(u"SELECT code_vid_ts || '|' || code_type_ts || '|' || code_vid_deyat || '|' || mosh || '|' || "
                      "massa || '|' || typeof(norma) || ':' || norma || '|' || code_fuel_type || '|' || code_fuel || "
                      "'|' || user FROM tmodel WHERE name = '"_qs + name + u"'"_qs)
            .toString();
    }
    // The key is set before click is emitted, because the card's cascades answer to the click and
    // have to find the new key already in the lookup.
    static void choose(vesk::ui::LookupList* lookup, const QVariant& key)
    {
        lookup->setKeyValue(key);
        emit lookup->click();
    }

private Q_SLOTS:
    // QtTest calls this after each test function and after each data row, also when a check
    // failed, so the tests need no stop() of their own.
    void cleanup() { stop(); }

    void listsEveryKindAndCounts()
    {
        start();
        const int models = scalar(u"SELECT COUNT(*) FROM tmodel"_qs).toInt();
        script({[&](QDialog&) {
            QCOMPARE(fmTModels->windowTitle(), u"Марка, модели ТС"_qs);
            QCOMPARE(list().recordCount(), models);
            QCOMPARE(fmTModels->LEhow->text(), QString::number(models));
            QStringList kinds;
            for (int r = 0; r < list().recordCount(); ++r)
                kinds << list().value(r, list().fieldIndex(u"code_vid_ts")).toString();
            // removeDuplicates() keeps the first occurrence of each code, so the text below proves
            // two things: the nine kinds are present, and they first appear in ascending order.
            kinds.removeDuplicates();
            QCOMPARE(kinds.join(u' '), u"1 2 3 4 5 6 7 8 9"_qs);
        }});
        fmMain->TS_10Click();
        QVERIFY(!list().isOpen());
    }

    void addStartsOnTheFirstKindAndWritesTheNormAsANumber()
    {
        start();
        // The click does not return until the card is closed. The second handler therefore runs
        // inside the first one.
        script({[this](QDialog&) { fmTModels->BitBtn1->click(); },
                [this](QDialog& d) {
                    QCOMPARE(d.windowTitle(), u"Добавление новой модели транспорта"_qs);
                    QCOMPARE(QApplication::focusWidget(), card().tVid_ts);
                    QCOMPARE(cardText(), u"Легковой автомобиль||Внедорожник|Служебные поездки|0|0|0|Бензин|АИ-92"_qs);
                    card().tName->setText(u"УАЗ-469"_qs);
                    card().tMosh->setText(u"75/55"_qs);
                    card().tMassa->setText(u"2450"_qs);
                    card().norma->setText(u"12,5"_qs);
                    // Choosing fuel type 2 must replace the default fuel by the first fuel of that
                    // type. The stored text below shows it as the pair 2|3: fuel type 2, fuel 3.
                    choose(card().tFuel_type, 2);
                    QCOMPARE(card().tFuel->currentText(), u"ДТ летнее"_qs);
                    card().BOk->click();
                }});
        fmMain->TS_10Click();
        // The norm travels as the number, not as text a server reads by its locale.
        QCOMPARE(SQL->spUp_TModel.paramByName(u"@norma").value(), QVariant(12.5));
        // Read in modelOnServer()'s order: kind 1, type 1, activity 1, the power text with its
        // slash, mass 2450, the norm as a real, fuel type 2, fuel 3, operator 1.
        QCOMPARE(modelOnServer(u"УАЗ-469"_qs), u"1|1|1|75/55|2450|real:12.5|2|3|1"_qs);
        QVERIFY(takeMessages().isEmpty());
        QVERIFY(!SQL->spTVid_deyat.isOpen() && !SQL->spTFuel.isOpen());
    }

    void editFillsTheCardAndKeepsTheRow()
    {
        start();
        script({[this](QDialog&) {
                    vesk::StoredProc& l = list();
                    for (int r = 0; r < l.recordCount(); ++r)
                        if (l.value(r, l.fieldIndex(u"model")).toString() == u"ГАЗ-3309")
                            l.setCurrentRow(r);
                    // The double click opens the card on the current row. It returns after the
                    // card was applied, and the check below finds the list reloaded and standing
                    // on the renamed model, not back on its first row.
                    emit fmTModels->Transport->doubleClicked();
                    QCOMPARE(l.fieldByName(u"model").asString(), u"ГАЗ-3309 «Садко»"_qs);
                },
                [this](QDialog& d) {
                    QCOMPARE(d.windowTitle(), u"Редактирование модели транспорта"_qs);
                    QCOMPARE(cardText(),
                             u"Грузовой автомобиль|ГАЗ-3309|Бортовой|Хозяйственные перевозки|119/87,5|8180|24,5|"
                             "Дизельное топливо|ДТ зимнее"_qs);
                    card().tName->setText(u"ГАЗ-3309 «Садко»"_qs);
                    card().norma->setText(u"25,75"_qs);
                    card().BOk->click();
                }});
        fmMain->TS_10Click();
        QCOMPARE(SQL->spUp_TModel.paramByName(u"@norma").value(), QVariant(25.75));
        // The power keeps its comma, since it is stored as the text typed, while the norm typed as
        // 25,75 has become the number 25.75. The codes of kind, type, activity and fuel come back
        // from the card untouched.
        QCOMPARE(modelOnServer(u"ГАЗ-3309 «Садко»"_qs), u"2|3|3|119/87,5|8180|real:25.75|2|4|1"_qs);
    }

    void cascadesOfTheCard_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("expected"); // the card after it
        QTest::addColumn<bool>("nameFocused");
        // Each row starts from the new card's defaults with x, 5, 6 and 7 typed in. Kind 7 must
        // change the kind, type and activity and leave the typed fields and the fuel pair alone; a
        // fuel type must change the fuel pair and nothing else. The last column tells whether the
        // choice also moves the focus to the name: a kind does, a fuel type does not.
        QTest::newRow("kind: its first activity and type, the rest kept")
            << "kind 7" << "Трактор|x|Колёсный трактор|Погрузочные работы|5|6|7|Бензин|АИ-92" << true;
        QTest::newRow("kind of one activity") << "kind 6" << "Автобус|x|Автобус малого класса|Перевозка персонала|5|6|7|Бензин|АИ-92"
                                              << true;
        QTest::newRow("fuel type: its first fuel") << "fuel 3" << "Легковой автомобиль|x|Внедорожник|Служебные поездки|5|6|7|Газ|Пропан-бутан"
                                                   << false;
        QTest::newRow("fuel type none") << "fuel 0" << "Легковой автомобиль|x|Внедорожник|Служебные поездки|5|6|7|Нет|Нет" << false;
    }
    void cascadesOfTheCard()
    {
        QFETCH(QString, action);
        QFETCH(QString, expected);
        QFETCH(bool, nameFocused);
        start();
        script({[this](QDialog&) { fmTModels->BitBtn1->click(); },
                [&](QDialog&) {
                    card().tName->setText(u"x"_qs);
                    card().tMosh->setText(u"5"_qs);
                    card().tMassa->setText(u"6"_qs);
                    card().norma->setText(u"7"_qs);
                    // The action holds the lookup and the key in one text: "fuel 3" gives key 3
                    // here, and its first word picks the lookup on the next line.
                    const int key = action.section(u' ', 1).toInt();
                    choose(action.startsWith(u"kind") ? card().tVid_ts : card().tFuel_type, key);
                    QCOMPARE(cardText(), expected);
                    QCOMPARE(QApplication::focusWidget() == card().tName, nameFocused);
                    card().BCancel->click();
                }});
        fmMain->TS_10Click();
        // Cancel must write nothing, so no model named x may exist although the card was filled
        // in.
        QCOMPARE(scalar(u"SELECT COUNT(*) FROM tmodel WHERE name = 'x'"_qs).toInt(), 0);
    }

    void refusalsKeepTheCardWithWhatWasTyped()
    {
        start();
        const int models = scalar(u"SELECT COUNT(*) FROM tmodel"_qs).toInt();
        script({[this](QDialog&) { fmTModels->BitBtn1->click(); },
                [this](QDialog& d) {
                    // The first two refusals come from the card itself, which stays open, so both
                    // happen within one handler. The third comes from the server after the card
                    // has let the data go, and the card is shown anew; that is why the script has
                    // a third handler.
                    card().BOk->click(); // no name
                    QVERIFY(d.isVisible());
                    card().tName->setText(u"УАЗ-3909"_qs);
                    card().norma->setText(u","_qs);
                    card().BOk->click(); // a lone comma is no norm
                    QVERIFY(d.isVisible());
                    card().norma->setText(u"15"_qs);
                    card().BOk->click(); // the kind has that model: refused by the server
                },
                [this](QDialog& d) {
                    // The card shown again must hold the typed values, not the defaults of a new
                    // model, which would be an empty name and a norm of 0.
                    QCOMPARE(card().tName->text(), u"УАЗ-3909"_qs);
                    QCOMPARE(card().norma->text(), u"15"_qs);
                    d.reject();
                }});
        fmMain->TS_10Click();
        QCOMPARE(takeMessages(), (QStringList{u"Необходимо ввести марку, модель ТС!"_qs,
                                              u"Базовая норма должна быть числом!"_qs,
                                              u"Такая марка, модель у этого вида транспорта уже есть!"_qs}));
        QCOMPARE(scalar(u"SELECT COUNT(*) FROM tmodel"_qs).toInt(), models);
    }

    void deleteOfAModelInUseIsRefused()
    {
        start();
        // A model that nothing refers to, added before the list opens so that the list loads it.
        // Its code 90 lets the loop below find it.
        exec(u"INSERT INTO tmodel (code, name, code_vid_ts, code_type_ts, code_vid_deyat, code_fuel_type, code_fuel) "
             "VALUES (90, 'Unused', 9, 15, 14, 2, 3)"_qs);
        script({[this](QDialog&) {
            vesk::StoredProc& l = list();
            l.setCurrentRow(0);
            const QString used = l.fieldByName(u"model").asString();
            // The answer has to be in place before the click, because the question is asked and
            // answered inside it.
            seam_->answers = {QMessageBox::Yes};
            fmTModels->BitBtn3->click();
            // After the refusal the list must still stand on the same model.
            QCOMPARE(l.fieldByName(u"model").asString(), used);
            for (int r = 0; r < l.recordCount(); ++r)
                if (l.value(r, l.fieldIndex(u"code")).toInt() == 90)
                    l.setCurrentRow(r);
            seam_->answers = {QMessageBox::No};
            fmTModels->BitBtn3->click();
            seam_->answers = {QMessageBox::Yes};
            fmTModels->BitBtn3->click();
        }});
        fmMain->TS_10Click();
        const QStringList texts = takeMessages();
        // Three clicks give four messages: the question and the refusal for the model in use, the
        // question answered No, and the question answered Yes. After the No the current row has
        // not moved, so the last click asks about the same model.
        QCOMPARE(texts.size(), 4);
        QVERIFY(texts[0].startsWith(u"Вы действительно хотите удалить модель: "_qs));
        QCOMPARE(texts[1], u"Нельзя удалить эту модель, т.к. она используется!"_qs);
        QCOMPARE(texts[2], u"Вы действительно хотите удалить модель: Unused?"_qs);
        QCOMPARE(scalar(u"SELECT COUNT(*) FROM tmodel WHERE code = 90"_qs).toInt(), 0);
        QCOMPARE(scalar(u"SELECT COUNT(*) FROM tmodel WHERE code = 1"_qs).toInt(), 1);
    }

    // A refused change or delete says why: the model removed on another
    // workstation, the operator's role taken away meanwhile, the model in use.
    void aRefusalNamesItsCause_data()
    {
        refusalTable(90, u"DELETE FROM tmodel WHERE code = 90"_qs,
                     u"Эта модель удалена на другом рабочем месте: изменения не сохранены."_qs,
                     u"Эта модель удалена на другом рабочем месте."_qs);
        QTest::newRow("delete, in use") << true << 1 << QString()
                                        << u"Нельзя удалить эту модель, т.к. она используется!"_qs;
    }
    void aRefusalNamesItsCause()
    {
        start();
        exec(u"INSERT INTO tmodel (code, name, code_vid_ts, code_type_ts, code_vid_deyat, code_fuel_type, code_fuel) "
             "VALUES (90, 'Unused', 9, 15, 14, 2, 3)"_qs);
        provokeRefusal(
            {.row = [](int row) { goToCode(list(), row); },
             .edit = fmTModels->BitBtn2,
             .del = fmTModels->BitBtn3,
             .change = [](QDialog&) { card().tName->setText(u"Renamed"_qs); },
             .accept = [](QDialog&) { card().BOk->click(); },
             .kept = [](QDialog&) { QCOMPARE(card().tName->text(), u"Renamed"_qs); }},
            [] { fmMain->TS_10Click(); });
        QCOMPARE(scalar(u"SELECT COUNT(*) FROM tmodel WHERE name = 'Renamed'"_qs).toInt(), 0);
        QCOMPARE(scalar(u"SELECT COUNT(*) FROM tmodel WHERE code = 1"_qs).toInt(), 1);
    }

    void rolesSwitchTheModelCatalogue_data()
    {
        QTest::addColumn<int>("role");
        QTest::addColumn<int>("punkt");
        QTest::addColumn<int>("user");
        QTest::addColumn<bool>("writes");
        // Writing needs both things at once: the administrator or transport role, and punkt 0. The
        // same two roles with punkt 1 lose the buttons, and the viewer has none even with punkt 0.
        QTest::newRow("administrator, head office") << int(rlAdmin) << 0 << 1 << true;
        QTest::newRow("administrator, branch") << int(rlAdmin) << 1 << 1 << false;
        QTest::newRow("transport, head office") << int(rlTransport) << 0 << 3 << true;
        QTest::newRow("transport, branch") << int(rlTransport) << 1 << 7 << false;
        QTest::newRow("transport viewer") << int(rlTransportView) << 0 << 5 << false;
    }
    void rolesSwitchTheModelCatalogue()
    {
        QFETCH(int, role);
        QFETCH(int, punkt);
        QFETCH(int, user);
        QFETCH(bool, writes);
        start(role, punkt, user);
        // The buttons are read straight after start(), with no dialog opened, so the switches must
        // already be set by then.
        for (QPushButton* b : {fmTModels->BitBtn1, fmTModels->BitBtn2, fmTModels->BitBtn3, fmTModel->BOk})
            QCOMPARE(b->isEnabled(), writes);
        QVERIFY(fmTModels->BExit->isEnabled());
    }

    void theServerRefusesAViewersWrite()
    {
        start(rlTransportView, 0, 5);
        // Goes past the forms, whose buttons are disabled for this role, and calls the procedure
        // directly with otherwise complete data. The refusal must then come from the server, which
        // is given the viewer's code in @user.
        const int rv = vesk::forms::execWrite(
            SQL->spUp_TModel, {{u"@code", 0}, {u"@code_vid_ts", 1}, {u"@model", u"Z"_qs}, {u"@code_type_ts", 1},
                               {u"@code_vid_deyat", 1}, {u"@mosh", u"0"_qs}, {u"@massa", u"0"_qs}, {u"@norma", 1.0},
                               {u"@code_fuel_type", 1}, {u"@code_fuel", 1}, {u"@punkt", 0}, {u"@vid", u"i"_qs},
                               {u"@user", 5}});
        QCOMPARE(rv, -1);
        QCOMPARE(scalar(u"SELECT COUNT(*) FROM tmodel WHERE name = 'Z'"_qs).toInt(), 0);
    }
};

// The .moc include below is needed because a class with Q_OBJECT is defined in a .cpp; without it
// the meta-object code would not be linked.
QTEST_MAIN(TestModels)
#include "test_models.moc"
