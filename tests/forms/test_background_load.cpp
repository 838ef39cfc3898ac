// The background load: the rows of a list fetched on a worker thread come
// back to the owner's thread, the completion runs once (from the event loop
// or when the owner waits), and a failure comes back in place of rows.

#include "SQL1.h"
#include "TestCatalogue.h"
#include "forms/BackgroundLoad.h"
#include "forms/FormHelpers.h"

#include <QTest>
#include <QThread>
#include <QTimer>

using namespace vesk;
using vesk::forms::BackgroundLoad;

class TestBackgroundLoad : public QObject {
    Q_OBJECT
    std::unique_ptr<testing::TestCatalogue> catalogue_;
    // Declared after the catalogue and therefore destroyed before it, so the connection goes while
    // the catalogue still exists.
    std::unique_ptr<TSQL> sql_;
    int branches_ = 0; // the rows of the branch list, read in the foreground

    // Takes the parameters on the owner's thread and leaves the fetching to the load. They are the
    // same as in initTestCase, so the row count must equal branches_.
    StoredProc::FetchRequest branchList()
    {
        forms::prepare(sql_->spOrg_main, {{u"@org", 0}});
        return sql_->spOrg_main.prepareFetch();
    }

private Q_SLOTS:
    void initTestCase()
    {
        catalogue_ = std::make_unique<testing::TestCatalogue>();
        sql_ = std::make_unique<TSQL>();
        sql_->conn.setConnectionString(catalogue_->connectionString());
        forms::reopen(sql_->spOrg_main, {{u"@org", 0}});
        branches_ = sql_->spOrg_main.recordCount();
        // More than one row, so that a full list cannot be mistaken for an empty or a single-row
        // result.
        QVERIFY(branches_ > 1);
        sql_->spOrg_main.close();
    }

    void rowsComeBackToTheOwnersThreadFromTheEventLoop()
    {
        BackgroundLoad load;
        int completions = 0;
        QThread* ranOn = nullptr;
        load.start(branchList(), [&](ResultSet rows, std::exception_ptr failure) {
            ++completions;
            ranOn = QThread::currentThread();
            QVERIFY(!failure);
            // The rows are moved into the dataset from the completion, on the thread that owns it.
            sql_->spOrg_main.adopt(std::move(rows));
        });
        // Still running however fast the worker was, since the completion needs the event loop,
        // which has not run since start.
        QVERIFY(load.running());
        QTRY_VERIFY(!load.running());
        QCOMPARE(completions, 1);
        QCOMPARE(ranOn, QThread::currentThread());
        QCOMPARE(sql_->spOrg_main.recordCount(), branches_);
        sql_->spOrg_main.close();
    }

    void finishRunsTheCompletionNowAndOnce()
    {
        BackgroundLoad load;
        int completions = 0;
        // No result can have this count, so it would show that the completion never ran.
        int rowsSeen = -1;
        load.start(branchList(), [&](ResultSet rows, std::exception_ptr) {
            ++completions;
            rowsSeen = rows.rowCount();
        });
        load.finish();
        QCOMPARE(completions, 1);
        QCOMPARE(rowsSeen, branches_);
        load.finish();
        QCoreApplication::processEvents(); // the worker's queued end finds nothing left to do
        QCOMPARE(completions, 1);
    }

    void failureAndNothingToFetch()
    {
        BackgroundLoad load;
        std::exception_ptr failure;
        int rows = -1;
        auto done = [&](ResultSet r, std::exception_ptr f) {
            rows = r.rowCount();
            failure = f;
        };
        // The start date has no valid day order and the end date is no date at all, so the
        // procedure has to fail on the worker.
        forms::prepare(sql_->spConsumption, {{u"@org", 1}, {u"@data_s", u"32/13/2020"_qs}, {u"@data_po", u"x"_qs},
                                             {u"@user", 2}});
        load.start(sql_->spConsumption.prepareFetch(), done);
        load.finish();
        QVERIFY(failure);
        // The completion gets an empty result along with the failure, so it can ask for the row
        // count in either case.
        QCOMPARE(rows, 0);
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception& e) {
            QVERIFY2(QString::fromUtf8(e.what()).contains(u"usp_consumption"), e.what());
        }
        QVERIFY(!sql_->spConsumption.isOpen());

        // With no request the completion still runs, with no rows and no failure. Using the same
        // load again also shows that the earlier failure is not kept.
        load.start(std::nullopt, done);
        load.finish();
        QVERIFY(!failure);
        QCOMPARE(rows, 0);
    }

    void waitingKeepsHandlingEvents()
    {
        BackgroundLoad load;
        bool completed = false;
        bool timerRan = false;
        // A timer of zero length fires only when events are handled, so it proves that the wait
        // below did so.
        QTimer::singleShot(0, this, [&] { timerRan = true; });
        load.start(branchList(), [&](ResultSet, std::exception_ptr) { completed = true; });
        load.finishProcessingEvents();
        QVERIFY(completed);
        QVERIFY(timerRan);
        QVERIFY(!load.running());
        load.finishProcessingEvents(); // nothing running: returns at once
    }
};

QTEST_GUILESS_MAIN(TestBackgroundLoad)
#include "test_background_load.moc"
