// "Материально-ответственные лица" over the demo catalogue: the branch's
// persons, add and rename through the input dialog "Ф.И.О.", delete with
// its question, the refusals (an empty or duplicate name, a person a vehicle
// still has), the branch guard and the transport viewer's switches.

#include "RegisterFixture.h"
#include "transport/fmMatLica.h"
#include "ui/LookupList.h"

using vesk::testing::RegisterFixture;

class TestMatLica : public QObject, RegisterFixture {
    Q_OBJECT

    QStringList listed() const
    {
        // Reads the rows by index and leaves the current row where it is, so calling this does not
        // change which person the buttons act on.
        QStringList names;
        vesk::StoredProc& l = SQL->spMatlica;
        for (int r = 0; r < l.recordCount(); ++r)
            names << l.value(r, l.fieldIndex(u"name")).toString();
        return names;
    }
    QString personsOnServer(int branch)
    {
        // The names are sorted in the inner query and joined with '|', so a branch's persons
        // compare as one string. With no persons the aggregate is NULL, which reads as an empty
        // string.
        return scalar(u"SELECT group_concat(name, '|') FROM (SELECT name FROM matlico WHERE code_org = %1 "
                      "ORDER BY name)"_qs.arg(branch))
            .toString();
    }
    // The person on the dataset's current row, the one that rename and delete will take.
    QString current() const { return SQL->spMatlica.fieldByName(u"name").asString(); }

private Q_SLOTS:
    // Runs after each test and data row, also after a failed check, so a new start() finds nothing
    // left over.
    void cleanup() { stop(); }

    void opensAtTheMainWindowsBranchAndFollowsTheLookup()
    {
        // The main window is put on branch 1, and the form must open there rather than on the
        // workstation's 0.
        start(rlAdmin, 0, 1, 1);
        script({[this](QDialog&) {
            QCOMPARE(fmMatLica->windowTitle(), u"Материально-ответственные лица"_qs);
            QCOMPARE(fmMatLica->org->keyValue().toInt(), 1);
            QCOMPARE(listed(), (QStringList{u"Лукин Дмитрий Андреевич"_qs, u"Орлова Марина Сергеевна"_qs}));
            QCOMPARE(fmMatLica->LEhow->text(), u"2"_qs);
            // The list shows the names and highlights the current person.
            QListView* view = fmMatLica->Matlica;
            // The view's current index supplies the row and modelColumn() the displayed column, so
            // this reads the text the operator sees highlighted, independently of the dataset's
            // current row.
            QCOMPARE(view->model()->index(view->currentIndex().row(), view->modelColumn()).data().toString(),
                     u"Лукин Дмитрий Андреевич"_qs);
            fmMatLica->org->setKeyValue(2);
            // The signal follows the new key as it would after a choice by the operator; the list
            // must then hold the persons of branch 2.
            emit fmMatLica->org->click();
            QCOMPARE(listed(), QStringList{u"Попова Елена Викторовна"_qs});
        }});
        fmMain->TS_13Click();
        // One show in total: opening the form and changing its branch bring up no further dialog.
        QCOMPARE(shownNames_.size(), 1);
        QVERIFY(!SQL->spMatlica.isOpen());
        QVERIFY(!SQL->SpOrg.isOpen());
    }

    // Takes one person through add, rename, an unchanged rename, a declined delete and a confirmed
    // one. The three input handlers after the list's belong to the first three clicks, and each
    // checks the text the dialog offers before typing.
    void addRenameAndDeleteRoundTrip()
    {
        start(rlAdmin, 0, 1, 2);
        script({[this](QDialog&) {
                    fmMatLica->BitBtn1->click();
                    // The input dialog has already been answered when the click returns, so the
                    // server can be checked on the next line.
                    QCOMPARE(personsOnServer(2), u"Алексеева Ольга Петровна|Попова Елена Викторовна"_qs);
                    // The list stands on the new person.
                    QCOMPARE(current(), u"Алексеева Ольга Петровна"_qs);
                    QCOMPARE(fmMatLica->LEhow->text(), u"2"_qs);
                    // The write takes no operator: the signed-in one is recorded.
                    QCOMPARE(scalar(u"SELECT user FROM matlico WHERE name = 'Алексеева Ольга Петровна'"_qs).toInt(), 1);
                    fmMatLica->BitBtn2->click();
                    QCOMPARE(personsOnServer(2), u"Попова Елена Викторовна|Яковлева Ольга Петровна"_qs);
                    // The new name sorts after the other person, where the old one sorted before.
                    // The list must follow the person to the new place and not stay on the old row
                    // number.
                    QCOMPARE(current(), u"Яковлева Ольга Петровна"_qs);
                    // OK without a change still sends the update and stays.
                    fmMatLica->BitBtn2->click();
                    QCOMPARE(current(), u"Яковлева Ольга Петровна"_qs);
                    // The answer is set before the click because the question is asked during it.
                    // No leaves both persons; the same question answered Yes removes one.
                    seam_->answers = {QMessageBox::No};
                    fmMatLica->BitBtn3->click();
                    QCOMPARE(personsOnServer(2), u"Попова Елена Викторовна|Яковлева Ольга Петровна"_qs);
                    seam_->answers = {QMessageBox::Yes};
                    fmMatLica->BitBtn3->click();
                    QCOMPARE(personsOnServer(2), u"Попова Елена Викторовна"_qs);
                    QCOMPARE(fmMatLica->LEhow->text(), u"1"_qs);
                },
                typeInput(u"Алексеева Ольга Петровна"_qs, u""_qs),
                typeInput(u"Яковлева Ольга Петровна"_qs, u"Алексеева Ольга Петровна"_qs),
                typeInput(u"Яковлева Ольга Петровна"_qs, u"Яковлева Ольга Петровна"_qs)});
        fmMain->TS_13Click();
        // An empty queue shows that the input dialog appeared for the add and for both renames.
        QVERIFY(shows_.empty());
        // Two questions and nothing else: the add and the renames raise no box.
        QCOMPARE(takeMessages(), (QStringList{u"Вы действительно хотите удалить мат. отв. лицо: Яковлева Ольга Петровна?"_qs,
                                              u"Вы действительно хотите удалить мат. отв. лицо: Яковлева Ольга Петровна?"_qs}));
        QCOMPARE(seam_->messages.size(), size_t(0));
    }

    void refusalsKeepWhatWasTypedAndChangeNothing()
    {
        start(rlAdmin, 0, 1, 1);
        // Taken before the attempts and compared at the end, so a refused add or delete that still
        // changed a name would be noticed.
        const QString before = personsOnServer(1);
        script({[this](QDialog&) {
                    // Empty, then a name the branch has: each time the dialog
                    // comes back with what was typed; then cancelled.
                    fmMatLica->BitBtn1->click();
                    // The person vehicles are assigned to cannot go.
                    seam_->answers = {QMessageBox::Yes};
                    // The cancelled add leaves the list on its first person, who is the one this
                    // delete asks about. The Yes is given, yet the person must stay current.
                    fmMatLica->BitBtn3->click();
                    QCOMPARE(current(), u"Лукин Дмитрий Андреевич"_qs);
                },
                typeInput(u"   "_qs, u""_qs), typeInput(u"Лукин Дмитрий Андреевич"_qs, u"   "_qs),
                cancelInput(u"Лукин Дмитрий Андреевич"_qs)});
        fmMain->TS_13Click();
        QVERIFY(shows_.empty());
        // A name of three spaces is refused as empty, though the dialog then offers the spaces
        // back as typed. The order of the boxes also shows that the delete question comes before
        // its refusal.
        QCOMPARE(takeMessages(), (QStringList{u"Необходимо ввести Ф.И.О.!"_qs,
                                              u"Мат. отв. лицо с таким Ф.И.О. в филиале уже есть!"_qs,
                                              u"Вы действительно хотите удалить мат. отв. лицо: Лукин Дмитрий Андреевич?"_qs,
                                              u"Нельзя удалить это мат. отв. лицо, т.к. оно закреплено за транспортом!"_qs}));
        QCOMPARE(personsOnServer(1), before);
    }

    // A refused rename or delete says why: the person removed on another
    // workstation, the operator's role taken away meanwhile, the person a
    // vehicle still has.
    void aRefusalNamesItsCause_data()
    {
        refusalTable(90, u"DELETE FROM matlico WHERE code = 90"_qs, // of no vehicle
                     u"Это мат. отв. лицо удалено на другом рабочем месте: изменения не сохранены."_qs,
                     u"Это мат. отв. лицо удалено на другом рабочем месте."_qs);
        QTest::newRow("delete, of a vehicle")
            << true << 1 << QString() << u"Нельзя удалить это мат. отв. лицо, т.к. оно закреплено за транспортом!"_qs;
    }
    void aRefusalNamesItsCause()
    {
        start(rlAdmin, 0, 1, 1);
        exec(u"INSERT INTO matlico (code, code_org, name) VALUES (90, 1, 'Новикова Н.Н.')"_qs);
        const auto edit = [](QDialog& d) { return d.findChild<QLineEdit*>(u"Edit"_qs); };
        provokeRefusal(
            {.row = [](int row) { goToCode(SQL->spMatlica, row); },
             .edit = fmMatLica->BitBtn2,
             .del = fmMatLica->BitBtn3,
             .change = [&](QDialog& d) { edit(d)->setText(u"Переименова П.П."_qs); },
             .accept = [](QDialog& d) { d.accept(); },
             .kept = [&](QDialog& d) { QCOMPARE(edit(d)->text(), u"Переименова П.П."_qs); }},
            [] { fmMain->TS_13Click(); });
        QCOMPARE(scalar(u"SELECT COUNT(*) FROM matlico WHERE name = 'Переименова П.П.' OR code = 1"_qs).toInt(), 1);
    }

    void noBranchOrNoRowSendsNothing()
    {
        start(rlAdmin, 0, 1, 0);
        // Branch 4 is written straight to the catalogue to have a branch without persons. This is
        // done before the form opens and reads its list.
        exec(u"INSERT INTO org (code, name, full_name) VALUES (4, 'Новый', 'Новый филиал')"_qs);
        script({[this](QDialog&) {
            QCOMPARE(fmMatLica->org->keyValue().toInt(), 0);
            // With the selector on 0 each of the three buttons stops at the branch message, before
            // an input dialog or a question.
            fmMatLica->BitBtn1->click();
            fmMatLica->BitBtn2->click();
            fmMatLica->BitBtn3->click();
            // A branch without persons: edit and delete have no row to take.
            fmMatLica->org->setKeyValue(4);
            fmMatLica->orgClick();
            QCOMPARE(fmMatLica->LEhow->text(), u"0"_qs);
            // Here a branch is chosen but there is no current person. Both clicks must pass
            // silently, which is why three messages are expected below and not five.
            fmMatLica->BitBtn2->click();
            fmMatLica->BitBtn3->click();
        }});
        fmMain->TS_13Click();
        QCOMPARE(takeMessages(), QStringList(3, u"Необходимо выбрать филиал!"_qs));
        // The form itself is the one dialog shown, so no input dialog was opened on the way.
        QCOMPARE(shownNames_.size(), 1);
    }

    void transportViewerOnlyLooks_data()
    {
        QTest::addColumn<int>("role");
        QTest::addColumn<int>("punkt");
        QTest::addColumn<int>("user");
        QTest::addColumn<bool>("writes");
        // The role is cast to int because the streamed type has to match the column's type.
        QTest::newRow("administrator") << int(rlAdmin) << 0 << 1 << true;
        QTest::newRow("transport, branch") << int(rlTransport) << 1 << 7 << true;
        QTest::newRow("transport viewer") << int(rlTransportView) << 0 << 5 << false;
    }
    void transportViewerOnlyLooks()
    {
        QFETCH(int, role);
        QFETCH(int, punkt);
        QFETCH(int, user);
        QFETCH(bool, writes);
        // The buttons are read straight after start(), without opening the form: the role is in
        // OperatorContext before the forms are created. Branch 1 is selected in all three rows, so
        // the role and workstation make the difference.
        start(role, punkt, user, 1);
        for (QPushButton* b : {fmMatLica->BitBtn1, fmMatLica->BitBtn2, fmMatLica->BitBtn3})
            QCOMPARE(b->isEnabled(), writes);
    }
};

QTEST_MAIN(TestMatLica)
#include "test_matlica.moc"
