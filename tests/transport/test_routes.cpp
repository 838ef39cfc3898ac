// "Маршруты" over the demo catalogue: a branch's routes, the card's two
// independent cascades, the distance the card refuses (missing, no number,
// negative) and the server refuses too, a duplicate route refused on add and
// on edit with the card kept as typed, the delete of a route that waybills
// name, the operator passed on every write, the branch guard and the
// viewer's switches.

#include "RegisterFixture.h"
#include "forms/FormHelpers.h"
#include "grid/DataGrid.h"
#include "transport/fmTMarshrut.h"
#include "transport/fmTMarshruts.h"
#include "ui/LookupList.h"

using vesk::testing::RegisterFixture;

class TestRoutes : public QObject, RegisterFixture {
    Q_OBJECT

    static TfmTMarshrut& card() { return *fmTMarshrut; }
    static vesk::StoredProc& list() { return SQL->spTMarshrut; }

    static void choose(vesk::ui::LookupList* lookup, const QVariant& key)
    {
        lookup->setKeyValue(key);
        // A settlement is offered under the region chosen for its point, so a test that picks them
        // in the wrong order fails here with the lookup's name and key.
        QVERIFY2(lookup->hasChoice(), qPrintable(lookup->objectName() + u" has no key "_qs + key.toString()));
        emit lookup->click();
    }
    static void goTo(int code)
    {
        for (int r = 0; r < list().recordCount(); ++r)
            if (list().value(r, list().fieldIndex(u"code")).toInt() == code)
                list().setCurrentRow(r);
        // The loop does nothing when the code is not in the list. This check turns that into a
        // failure; otherwise the next click would edit or delete whichever route was current.
        QCOMPARE(list().fieldByName(u"code").asInteger(), code);
    }
    // The callers pass region A, settlement A, region B, settlement B, so one comparison shows
    // both what a cascade changed and what it left alone.
    static QList<int> keys(const vesk::ui::LookupList* a, const vesk::ui::LookupList* b, const vesk::ui::LookupList* c,
                           const vesk::ui::LookupList* d)
    {
        return {a->keyValue().toInt(), b->keyValue().toInt(), c->keyValue().toInt(), d->keyValue().toInt()};
    }
    // A route as the server keeps it: branch, settlements, texts, distance, operator.
    QString stored(const QString& where)
    {
        // COALESCE is needed because || with a NULL gives NULL: a route without an operator would
        // lose its whole text, and one test has to see exactly such a route. The regions are not
        // among the columns read; a route is told by its settlements.
        return scalar(u"SELECT code_org || '|' || code_cityA || '|' || StreetA || '|' || code_cityB || '|' || StreetB "
                      "|| '|' || km || '|' || COALESCE(user, 'NULL') FROM marshrut WHERE "_qs
                      + where)
            .toString();
    }
    int routes() { return scalar(u"SELECT COUNT(*) FROM marshrut"_qs).toInt(); }

private Q_SLOTS:
    void cleanup() { stop(); }

    void listsTheBranchsRoutes()
    {
        start(rlAdmin, 0, 1, 1);
        script({[this](QDialog& d) {
            QCOMPARE(d.windowTitle(), u"Маршруты"_qs);
            QCOMPARE(fmTMarshruts->org->keyValue().toInt(), 1);
            QCOMPARE(fmTMarshruts->LEhow->text(), u"4"_qs);
            QCOMPARE(list().fieldByName(u"code").asInteger(), 1);
            QCOMPARE(list().fieldByName(u"regionA").asString(), u"Северный район"_qs);
            QCOMPARE(list().fieldByName(u"cityA").asString(), u"Верхний"_qs);
            QCOMPARE(list().fieldByName(u"streetA").asString(), u"Гараж"_qs);
            QCOMPARE(list().fieldByName(u"cityB").asString(), u"Верхний"_qs);
            QCOMPARE(list().fieldByName(u"streetB").asString(), u"Котельная №1"_qs);
            // The field gives the distance with a decimal comma, as the operator sees it, while
            // the stored() texts below carry SQL's decimal point.
            QCOMPARE(list().fieldByName(u"km").asString(), u"4,5"_qs);
            choose(fmTMarshruts->org, 2);
            QCOMPARE(fmTMarshruts->LEhow->text(), u"2"_qs);
            QCOMPARE(list().fieldByName(u"regionB").asString(), u"Южный район"_qs);
        }});
        fmMain->TS_11Click();
        QVERIFY(shows_.empty());
        QVERIFY(!list().isOpen() && !SQL->SpOrg.isOpen());
    }

    void aNewRouteStartsOnTheFirstPointsAndItsCascadesAreIndependent()
    {
        start(rlAdmin, 0, 1, 1);
        // Two settlements of the second region in the first branch, so its
        // lists have two regions.
        exec(u"INSERT INTO city (code, name, org, region) VALUES (5, 'Луговой', 1, 2), (6, 'Тополиный', 1, 2)"_qs);
        script({[this](QDialog&) { fmTMarshruts->BitBtn1->click(); },
                [this](QDialog& d) {
                    QCOMPARE(d.windowTitle(), u"Добавление нового маршрута"_qs);
                    // A new card stands on the first region and settlement at both points, but its
                    // texts and distance are empty, so a distance cannot be applied by oversight.
                    QCOMPARE(keys(card().RegionA, card().CityA, card().RegionB, card().CityB), (QList<int>{1, 1, 1, 1}));
                    QVERIFY(card().StreetA->text().isEmpty() && card().StreetB->text().isEmpty());
                    QVERIFY(card().km->text().isEmpty());
                    // Point A's region: its settlement goes to the region's first
                    // (by name, Заречье of another branch), point B stays.
                    choose(card().RegionA, 2);
                    // By name Заречье (4) comes before Луговой (5) and Тополиный (6), so
                    // settlement 4 is chosen although 5 and 6 were the ones added for this branch.
                    QCOMPARE(keys(card().RegionA, card().CityA, card().RegionB, card().CityB), (QList<int>{2, 4, 1, 1}));
                    choose(card().RegionB, 2);
                    choose(card().CityB, 5);
                    // Point B now stands on 2 and 5, away from its defaults. Moving region A back
                    // must reset settlement A to 1 and leave that pair as it is; with B still on
                    // its defaults an unwanted reset would go unnoticed.
                    choose(card().RegionA, 1);
                    QCOMPARE(keys(card().RegionA, card().CityA, card().RegionB, card().CityB), (QList<int>{1, 1, 2, 5}));
                    choose(card().CityA, 2);
                    card().StreetA->setText(u"Гараж"_qs);
                    card().StreetB->setText(u"Пилорама"_qs);
                    card().km->setText(u"12,75"_qs);
                    card().BOk->click();
                }});
        const int before = routes();
        fmMain->TS_11Click();
        QVERIFY(shows_.empty());
        QVERIFY(takeMessages().isEmpty());
        QCOMPARE(routes(), before + 1);
        // Branch 1, from settlement 2 at Гараж to settlement 5 at Пилорама, 12.75 km, written by
        // operator 1. The typed 12,75 has arrived as a number.
        QCOMPARE(stored(u"StreetB = 'Пилорама'"_qs), u"1|2|Гараж|5|Пилорама|12.75|1"_qs);
        for (vesk::StoredProc* l : {&SQL->spRegions, &SQL->spCities, &SQL->spRegionsB, &SQL->spCitiesB})
            QVERIFY(!l->isOpen());
    }

    void theListStandsOnTheWrittenRoute()
    {
        start(rlAdmin, 0, 1, 1);
        script({[this](QDialog&) {
                    fmTMarshruts->BitBtn1->click();
                    // Runs after the card below has closed. The list must stand on the new route,
                    // which need not be the first or last row.
                    QCOMPARE(list().fieldByName(u"streetA").asString(), u"Автобаза"_qs);
                    QCOMPARE(fmTMarshruts->LEhow->text(), u"5"_qs);
                },
                [this](QDialog&) {
                    card().StreetA->setText(u"Автобаза"_qs);
                    card().StreetB->setText(u"Котельная №1"_qs);
                    // Zero is an accepted distance, unlike an empty field: the limit is at
                    // "negative", not at "not positive".
                    card().km->setText(u"0"_qs);
                    card().BOk->click();
                }});
        fmMain->TS_11Click();
        QCOMPARE(stored(u"StreetA = 'Автобаза'"_qs), u"1|1|Автобаза|1|Котельная №1|0.0|1"_qs);
    }

    void theCardRefusesADistanceThatIsMissingNoNumberOrNegative_data()
    {
        QTest::addColumn<QString>("km");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty") << QString() << u"Необходимо указать расстояние, км!"_qs;
        // A minus or a comma alone is what a half-typed number looks like. Such a text is not
        // empty, so it has to get the "not a number" message and not the one for a missing
        // distance.
        QTest::newRow("a lone minus") << u"-"_qs << u"Расстояние указывается числом километров!"_qs;
        QTest::newRow("a lone comma") << u","_qs << u"Расстояние указывается числом километров!"_qs;
        QTest::newRow("negative") << u"-5"_qs << u"Расстояние не может быть отрицательным!"_qs;
        // The whole part of -0,5 is zero, so a check that looked at the whole kilometres alone
        // would let it through.
        QTest::newRow("negative fraction") << u"-0,5"_qs << u"Расстояние не может быть отрицательным!"_qs;
    }
    void theCardRefusesADistanceThatIsMissingNoNumberOrNegative()
    {
        QFETCH(QString, km);
        QFETCH(QString, message);
        start(rlAdmin, 0, 1, 1);
        script({[this](QDialog&) { fmTMarshruts->BitBtn1->click(); },
                [&](QDialog& d) {
                    card().StreetA->setText(u"Гараж"_qs);
                    card().StreetB->setText(u"Ремзона"_qs);
                    card().km->setText(km);
                    // Makes sure the field took the text unchanged; otherwise Apply would be
                    // judging a different distance from the one in the data row.
                    QCOMPARE(card().km->text(), km);
                    card().BOk->click();
                    // The card refuses without closing, so the same handler can go on to check the
                    // typed texts and then cancel.
                    QVERIFY(d.isVisible());
                    QCOMPARE(card().StreetB->text(), u"Ремзона"_qs);
                    QCOMPARE(card().km->text(), km);
                    d.reject();
                }});
        const int before = routes();
        fmMain->TS_11Click();
        QCOMPARE(takeMessages(), QStringList{message});
        QCOMPARE(routes(), before);
    }

    void theServerRefusesADistanceThatIsMissingOrNegative_data()
    {
        QTest::addColumn<QVariant>("km");
        QTest::addColumn<bool>("refused");
        QTest::newRow("missing") << QVariant() << true;
        // A value just below zero, to show that the server does not round it to 0 and accept it.
        QTest::newRow("negative") << QVariant(u"-0,001"_qs) << true;
        QTest::newRow("zero") << QVariant(u"0"_qs) << false;
        QTest::newRow("decimal comma") << QVariant(u"7,125"_qs) << false;
    }
    void theServerRefusesADistanceThatIsMissingOrNegative()
    {
        QFETCH(QVariant, km);
        QFETCH(bool, refused);
        start(rlAdmin, 0, 1, 1);
        const int before = routes();
        // Calls the procedure without the card, which would have stopped the bad distances first.
        // The distance goes as text with a comma in the last row, and the server has to read it as
        // 7.125.
        const int rv = vesk::forms::execWrite(
            SQL->spUp_tMarshrut, {{u"@code", 0},        {u"@code_org", 1},       {u"@code_regionA", 1},
                                  {u"@code_cityA", 1},  {u"@StreetA", u"Гараж"_qs}, {u"@code_regionB", 1},
                                  {u"@code_cityB", 2},  {u"@StreetB", u"Насосная"_qs}, {u"@km", km},
                                  {u"@user", 1},        {u"@punkt", 0},          {u"@vid", u"i"_qs}});
        QCOMPARE(vesk::forms::refused(rv), refused);
        QCOMPARE(routes(), before + (refused ? 0 : 1));
        if (!refused)
            QCOMPARE(scalar(u"SELECT km FROM marshrut WHERE code = %1"_qs.arg(rv)).toDouble(),
                     km.toString().replace(u',', u'.').toDouble());
    }

    void aDuplicateIsRefusedAndTheCardKeepsWhatWasTyped()
    {
        start(rlAdmin, 0, 1, 1);
        script({[this](QDialog&) { fmTMarshruts->BitBtn1->click(); },
                [this](QDialog&) {
                    // Route 1 again, in other letters and with blanks around.
                    card().StreetA->setText(u"  гараж "_qs);
                    card().StreetB->setText(u"КОТЕЛЬНАЯ №1"_qs);
                    // Route 1 is 4,5 km long. The distance differs here and the route is still
                    // refused, so the distance does not take part in the comparison; settlements
                    // and texts do, without regard to case or outer blanks.
                    card().km->setText(u"5"_qs);
                    card().BOk->click();
                },
                [this](QDialog& d) {
                    QCOMPARE(d.windowTitle(), u"Добавление нового маршрута"_qs);
                    // The blanks and letters must come back exactly as typed, even though the
                    // comparison on the server ignores them.
                    QCOMPARE(card().StreetA->text(), u"  гараж "_qs);
                    QCOMPARE(card().StreetB->text(), u"КОТЕЛЬНАЯ №1"_qs);
                    QCOMPARE(card().km->text(), u"5"_qs);
                    // The same texts the other way round are another route.
                    card().StreetA->setText(u"Котельная №1"_qs);
                    card().StreetB->setText(u"Гараж"_qs);
                    card().BOk->click();
                }});
        const int before = routes();
        fmMain->TS_11Click();
        QVERIFY(shows_.empty());
        QCOMPARE(takeMessages(), QStringList{u"Невозможно добавить повторяющиеся данные"_qs});
        // Apply was pressed twice and one route was added: the reversed one. The direction
        // therefore counts as part of what makes a route unique.
        QCOMPARE(routes(), before + 1);
        QCOMPARE(stored(u"StreetA = 'Котельная №1'"_qs), u"1|1|Котельная №1|1|Гараж|5.0|1"_qs);
    }

    void anEditIsWrittenAndAnEditIntoADuplicateIsRefused()
    {
        start(rlAdmin, 0, 1, 1);
        script({[this](QDialog&) {
                    goTo(2);
                    fmTMarshruts->BitBtn2->click();
                    QCOMPARE(list().fieldByName(u"code").asInteger(), 2);
                    goTo(4);
                    emit fmTMarshruts->Transport->doubleClicked();
                },
                [this](QDialog& d) {
                    QCOMPARE(d.windowTitle(), u"Редактирование маршрута"_qs);
                    QCOMPARE(keys(card().RegionA, card().CityA, card().RegionB, card().CityB), (QList<int>{1, 1, 1, 1}));
                    QCOMPARE(card().StreetA->text(), u"Склад угля"_qs);
                    QCOMPARE(card().StreetB->text(), u"Котельная №1"_qs);
                    QCOMPARE(card().km->text(), u"3,2"_qs);
                    card().km->setText(u"3,45"_qs);
                    card().BOk->click();
                },
                [this](QDialog&) {
                    // Route 4 (to Озёрный) made into route 1.
                    QCOMPARE(keys(card().RegionA, card().CityA, card().RegionB, card().CityB), (QList<int>{1, 1, 1, 2}));
                    choose(card().CityB, 1);
                    card().StreetB->setText(u"Котельная №1"_qs);
                    card().BOk->click();
                },
                [this](QDialog& d) {
                    QCOMPARE(d.windowTitle(), u"Редактирование маршрута"_qs);
                    QCOMPARE(card().CityB->keyValue().toInt(), 1);
                    QCOMPARE(card().StreetB->text(), u"Котельная №1"_qs);
                    d.reject();
                }});
        exec(u"UPDATE marshrut SET user = NULL"_qs);
        fmMain->TS_11Click();
        QVERIFY(shows_.empty());
        QCOMPARE(takeMessages(), QStringList{u"Невозможно сохранить маршрут: такой маршрут в филиале уже есть."_qs});
        QCOMPARE(stored(u"code = 2"_qs), u"1|1|Склад угля|1|Котельная №1|3.45|1"_qs);
        // The refused edit and the cancel changed nothing.
        QCOMPARE(stored(u"code = 4"_qs), u"1|1|Гараж|2|Котельная №2|28.5|NULL"_qs);
    }

    void deleteKeepsARouteInUseAndPassesTheOperator()
    {
        start(rlAdmin, 0, 1, 1);
        // A second route that no waybill names, with its own texts so that the questions can be
        // told apart. It is in place before the list opens.
        exec(u"INSERT INTO marshrut (code, code_org, code_cityA, StreetA, code_cityB, StreetB, km) "
             "VALUES (50, 1, 2, 'Ремзона', 2, 'Котельная №2', 1.5)"_qs);
        script({[this](QDialog&) {
            goTo(1); // waybill tasks name it
            seam_->answers = {QMessageBox::Yes};
            fmTMarshruts->BitBtn3->click();
            // The refused delete leaves the list on route 1.
            QCOMPARE(list().fieldByName(u"code").asInteger(), 1);
            goTo(50);
            // The No leaves route 50 in place and current, so the click after it repeats the same
            // question. That is why the question about Ремзона stands twice among the messages.
            seam_->answers = {QMessageBox::No};
            fmTMarshruts->BitBtn3->click();
            seam_->answers = {QMessageBox::Yes};
            fmTMarshruts->BitBtn3->click();
            // The branch's four routes and route 50 made five; one is gone.
            QCOMPARE(fmTMarshruts->LEhow->text(), u"4"_qs);
        }});
        const int before = routes();
        fmMain->TS_11Click();
        QCOMPARE(takeMessages(), (QStringList{u"Вы действительно хотите удалить маршрут: Гараж - Котельная №1?"_qs,
                                              u"Нельзя удалить этот маршрут, т.к. он указан в путевых листах!"_qs,
                                              u"Вы действительно хотите удалить маршрут: Ремзона - Котельная №2?"_qs,
                                              u"Вы действительно хотите удалить маршрут: Ремзона - Котельная №2?"_qs}));
        QCOMPARE(routes(), before - 1);
        QCOMPARE(scalar(u"SELECT COUNT(*) FROM marshrut WHERE code = 50"_qs).toInt(), 0);
        // The parameters keep the values of the last call, which here was the delete of route 50,
        // so this shows that a delete carries the operator too.
        QCOMPARE(SQL->spUp_tMarshrut.paramByName(u"@user").value().toInt(), 1);
    }

    // A refused change or delete says why: the route removed on another
    // workstation, the operator's role taken away meanwhile, the route named
    // by waybill tasks.
    void aRefusalNamesItsCause_data()
    {
        refusalTable(50, u"DELETE FROM marshrut WHERE code = 50"_qs,
                     u"Этот маршрут удалён на другом рабочем месте: изменения не сохранены."_qs,
                     u"Этот маршрут удалён на другом рабочем месте."_qs);
        QTest::newRow("delete, in waybills") << true << 1 << QString()
                                             << u"Нельзя удалить этот маршрут, т.к. он указан в путевых листах!"_qs;
    }
    void aRefusalNamesItsCause()
    {
        start(rlAdmin, 0, 1, 1);
        exec(u"INSERT INTO marshrut (code, code_org, code_cityA, StreetA, code_cityB, StreetB, km) "
             "VALUES (50, 1, 2, 'Ремзона', 2, 'Котельная №2', 1.5)"_qs);
        provokeRefusal(
            {.row = [](int row) { goTo(row); },
             .edit = fmTMarshruts->BitBtn2,
             .del = fmTMarshruts->BitBtn3,
             .change = [](QDialog&) { card().km->setText(u"7,5"_qs); },
             .accept = [](QDialog&) { card().BOk->click(); },
             .kept = [](QDialog&) { QCOMPARE(card().km->text(), u"7,5"_qs); }},
            [] { fmMain->TS_11Click(); });
        QCOMPARE(scalar(u"SELECT COUNT(*) FROM marshrut WHERE km = 7.5 OR code = 1"_qs).toInt(), 1);
    }

    void theServerRefusesTheViewersDelete()
    {
        // The viewer's buttons are off; the delete run anyway carries his
        // code, and the server refuses it.
        start(rlTransportView, 0, 5, 1);
        exec(u"INSERT INTO marshrut (code, code_org, code_cityA, StreetA, code_cityB, StreetB, km) "
             "VALUES (50, 1, 2, 'Ремзона', 2, 'Котельная №2', 1.5)"_qs);
        script({[this](QDialog&) {
            goTo(50);
            seam_->answers = {QMessageBox::Yes};
            // Calls the handler directly, because click() on a disabled button does nothing in Qt.
            fmTMarshruts->BitBtn3Click();
        }});
        fmMain->TS_11Click();
        // Two messages: the question answered Yes, and then the server's refusal.
        QCOMPARE(takeMessages().size(), 2);
        QCOMPARE(scalar(u"SELECT COUNT(*) FROM marshrut WHERE code = 50"_qs).toInt(), 1);
        QCOMPARE(SQL->spUp_tMarshrut.paramByName(u"@user").value().toInt(), 5);
    }

    void noBranchOpensNoCard()
    {
        start(rlAdmin, 0, 1, 0);
        script({[this](QDialog&) {
            fmTMarshruts->BitBtn1->click();
            fmTMarshruts->BitBtn2->click();
            fmTMarshruts->BitBtn3->click();
        }});
        fmMain->TS_11Click();
        QCOMPARE(takeMessages(), QStringList(3, u"Необходимо выбрать филиал!"_qs));
        // The list was the one dialog shown. No card opened behind the three messages, and the
        // delete did not get as far as its question.
        QCOMPARE(shownNames_.size(), 1);
    }

    void theViewerSeesTheCardButCannotApply()
    {
        start(rlTransportView, 0, 5, 1);
        for (QPushButton* b : {fmTMarshruts->BitBtn1, fmTMarshruts->BitBtn2, fmTMarshruts->BitBtn3, fmTMarshrut->BOk})
            QVERIFY(!b->isEnabled());
        QVERIFY(fmTMarshruts->BExit->isEnabled());
        // The double click does not go through the disabled edit button, so the viewer can still
        // look at a route. Changing it is prevented by the disabled Apply on the card.
        script({[this](QDialog&) { emit fmTMarshruts->Transport->doubleClicked(); },
                [this](QDialog& d) {
                    QCOMPARE(d.windowTitle(), u"Редактирование маршрута"_qs);
                    QVERIFY(!card().BOk->isEnabled());
                    d.reject();
                }});
        fmMain->TS_11Click();
        QVERIFY(shows_.empty());
    }
};

QTEST_MAIN(TestRoutes)
#include "test_routes.moc"
