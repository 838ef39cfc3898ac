// The form base: the registry's creation order, the role conditions and the
// switches they set, the commands, and the dataset helpers' number rule.

#include "OperatorContext.h"
#include "forms/FormHelpers.h"
#include "forms/FormRegistry.h"
#include "forms/RoleSwitches.h"
#include "format/Errors.h"

#include <QPushButton>
#include <QTest>
#include <QWidget>

using namespace vesk::forms;

namespace {

// Log shared by the tests in this program: a probe adds "+name" when built and "-name" when
// destroyed. It is never emptied on its own, so a test comparing it has to clear it first.
QStringList events;

// A form with the two buttons the switch tests look up by name. The buttons have the form as
// parent, so Qt deletes them with it.
class Probe : public QWidget {
public:
    explicit Probe(const QString& name)
    {
        setObjectName(name);
        events << u"+"_qs + name;
        auto* ok = new QPushButton(this);
        ok->setObjectName(u"BOk"_qs);
        auto* add = new QPushButton(this);
        add->setObjectName(u"BitBtn1"_qs);
    }
    // The name can still be read here because the QObject base is destroyed after this body has
    // run.
    ~Probe() override { events << u"-"_qs + objectName(); }
};

class First : public Probe {
public:
    First() : Probe(u"fmFirst"_qs) {}
};
class Second : public Probe {
public:
    Second() : Probe(u"fmSecond"_qs) {}
};

// Filled by createAll() and set back to null by destroyAll(). The tests share them, so a test ends
// with destroyAll() before the next registry takes the same variables.
First* fmFirst = nullptr;
Second* fmSecond = nullptr;

// Searches the whole child tree by object name. The name has to exist: a miss returns null and the
// call on it would crash.
bool enabled(QWidget* form, const char* control)
{
    return form->findChild<QWidget*>(QString::fromLatin1(control))->isEnabled();
}

} // namespace

class TestForms : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void formsAreMadeInOrderAndGoInReverse()
    {
        FormRegistry r;
        events.clear();
        r.add(form("fmFirst", fmFirst));
        r.add(form("fmSecond", fmSecond));
        r.createAll();
        QVERIFY(fmFirst && fmSecond);
        QCOMPARE(r.find(u"fmSecond"), fmSecond);
        r.destroyAll();
        // Destruction runs backwards, so a form made later goes before the ones it may rely on.
        QCOMPARE(events, (QStringList{u"+fmFirst"_qs, u"+fmSecond"_qs, u"-fmSecond"_qs, u"-fmFirst"_qs}));
        QVERIFY(!fmFirst && !fmSecond);
        // destroyAll() removes the forms but keeps their registrations, so the same name is still
        // a duplicate and is refused.
        QVERIFY_THROWS_EXCEPTION(vesk::Error, r.add(form("fmFirst", fmFirst)));
    }

    void conditionsFollowRoleAndWorkstation_data()
    {
        QTest::addColumn<int>("role");
        QTest::addColumn<int>("punkt");
        QTest::addColumn<int>("expected");
        using C = RoleCondition;
        // The expected value is a sum of condition bits. Here punkt 0 marks the head office, where
        // a fuel operator gets no bit at all.
        QTest::newRow("fuel, head office") << int(rlFuel) << 0 << 0;
        QTest::newRow("fuel, branch") << int(rlFuel) << 3 << int(C::FuelBranch);
        QTest::newRow("admin, head office") << int(rlAdmin) << 0 << 0;
        // An administrator at a branch falls under both branch conditions, so the two bits are
        // added.
        QTest::newRow("admin, branch") << int(rlAdmin) << 3 << int(C::FuelBranch) + int(C::TransportBranch);
        QTest::newRow("transport, branch") << int(rlTransport) << 1 << int(C::TransportBranch);
        QTest::newRow("fuel viewer, head office") << int(rlFuelView) << 0 << int(C::FuelViewer);
        // The viewer bit depends on the role alone: punkt 2 gives the same result as punkt 0
        // above.
        QTest::newRow("fuel viewer, branch") << int(rlFuelView) << 2 << int(C::FuelViewer);
        QTest::newRow("transport viewer, branch") << int(rlTransportView) << 2 << int(C::TransportViewer);
    }
    void conditionsFollowRoleAndWorkstation()
    {
        QFETCH(int, role);
        QFETCH(int, punkt);
        QFETCH(int, expected);
        QCOMPARE(int(conditionsFor(role, punkt).toInt()), expected);
        QCOMPARE(isViewer(role), role == rlFuelView || role == rlTransportView);
    }

    // The probes stand in for two forms of the switch table: the
    // organizations list ("BitBtn1" off for a fuel branch and the fuel
    // viewer) and the waybill card ("BOk" off for the transport viewer).
    void switchesTurnOffOnlyWhereTheirConditionHolds()
    {
        FormRegistry r;
        r.add(form("fmOrganizations", fmFirst));
        r.add(form("fmTRoute", fmSecond));
        r.createAll();
        // Role fuel with punkt 5 yields FuelBranch, which matches the switch on "BitBtn1" but not
        // the one on "BOk".
        r.applyRoleSwitches(rlFuel, 5);
        QVERIFY(!enabled(fmFirst, "BitBtn1"));
        QVERIFY(enabled(fmFirst, "BOk"));
        QVERIFY(enabled(fmSecond, "BOk"));
        r.destroyAll();

        // Fresh forms start with their buttons enabled, so the first role's switches cannot leak
        // into this check.
        r.createAll();
        r.applyRoleSwitches(rlTransportView, 0);
        QVERIFY(enabled(fmFirst, "BitBtn1"));
        QVERIFY(!enabled(fmSecond, "BOk"));
        r.destroyAll();
    }

    void aFormCreatedAfterTheLoginComesSwitched()
    {
        FormRegistry r;
        r.add(form("fmOrganizations", fmFirst));
        r.add(form("fmTRoute", fmSecond));
        // The context is global. It is put back right after createAll(), before the checks,
        // because a failing QVERIFY leaves the function at once and would skip a later restore.
        const auto saved = OperatorContext;
        OperatorContext.LoginOk = 1;
        OperatorContext.RoleCode = rlTransportView;
        OperatorContext.PunktCode = 0;
        // No applyRoleSwitches() call follows: creation itself reads the context and applies the
        // switches.
        r.createAll();
        OperatorContext = saved;
        QVERIFY(!enabled(fmSecond, "BOk"));
        QVERIFY(enabled(fmFirst, "BitBtn1"));
        r.destroyAll();

        // Before a login nothing is switched.
        r.createAll();
        QVERIFY(enabled(fmSecond, "BOk"));
        r.destroyAll();
    }

    void aSwitchNamingNoControlIsAnError()
    {
        First f;
        // The active condition equals the switch's own, so the switch is due and its missing
        // control has to be reported instead of being passed over.
        QVERIFY_THROWS_EXCEPTION(vesk::Error,
                                 applyRoleSwitches(f, {{{u"BitBtn9"_qs}, RoleCondition::FuelViewer}},
                                                   RoleCondition::FuelViewer));
        // A read-only switch is for data grids only.
        QVERIFY_THROWS_EXCEPTION(vesk::Error,
                                 applyRoleSwitches(f, {{{u"BOk"_qs}, RoleCondition::FuelViewer, SwitchEffect::ReadOnly}},
                                                   RoleCondition::FuelViewer));
    }

    void commandsRunByName()
    {
        FormRegistry r;
        int runs = 0;
        QVERIFY(!r.run(u"Fuel_1Click"));
        r.addCommand(u"Fuel_1Click"_qs, [&] { ++runs; });
        // A second command under the same name replaces the first. One run therefore gives 10, not
        // 1 or 11.
        r.addCommand(u"Fuel_1Click"_qs, [&] { runs += 10; });
        QVERIFY(r.run(u"Fuel_1Click"));
        QCOMPARE(runs, 10);
    }

    void aLoneSignOrCommaIsNoNumber_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("empty") << QString() << QVariant();
        QTest::newRow("minus") << u"-"_qs << QVariant();
        QTest::newRow("comma") << u","_qs << QVariant();
        QTest::newRow("minus comma") << u"-,"_qs << QVariant();
        // A real number is passed on as the text typed, decimal comma included, while the rows
        // above give an invalid QVariant.
        QTest::newRow("number") << u"-12,5"_qs << QVariant(u"-12,5"_qs);
    }
    void aLoneSignOrCommaIsNoNumber()
    {
        QFETCH(QString, text);
        QFETCH(QVariant, expected);
        QCOMPARE(numberParam(text), expected);
    }
};

QTEST_MAIN(TestForms)
#include "test_forms.moc"
