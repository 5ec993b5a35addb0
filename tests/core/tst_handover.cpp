// The hand-over of numbered items through a ring of slots: which moves a
// slot takes in which state, and producers and a taker passing many items
// through a small ring with random pauses, none lost, none out of order,
// none read before it was written.
#include "core/base/HandOver.h"

#include <QRandomGenerator>
#include <QtTest>
#include <thread>
#include <vector>

class HandOverTest : public QObject {
    Q_OBJECT
private slots:
    void moves_data();
    void moves();
    void manyItems_data();
    void manyItems();
};

void HandOverTest::moves_data()
{
    // Steps on a ring of 4 slots, items from 0: a letter (c claim, f fill,
    // t take, r free), the item, and whether the move is to be accepted.
    QTest::addColumn<QString>("steps");
    QTest::newRow("one item's life") << "c0+ f0+ t0+ r0+";
    QTest::newRow("fill before the claim") << "f0- c0+ f0+";
    QTest::newRow("take before the fill") << "c0+ t0- f0+ t0+";
    QTest::newRow("free before the take") << "c0+ f0+ r0- t0+ r0+";
    QTest::newRow("no move twice") << "c0+ c0- f0+ f0- t0+ t0- r0+ r0-";
    QTest::newRow("claims in order only") << "c1- c0+ c2- c1+ c3- c2+ c3+";
    QTest::newRow("a ring ahead waits for the free")
        << "c0+ c1+ c2+ c3+ c4- f0+ c4- t0+ c4- r0+ c4+ c5-";
    QTest::newRow("filled out of order") << "c0+ c1+ f1+ t1+ f0+ t0+ r0+ r1+";
    QTest::newRow("a freed slot is the next item's") << "c0+ f0+ t0+ r0+ c0- f0- t0- c1+ c2+ c3+ c4+ f4+ t4+ t0-";
}

void HandOverTest::moves()
{
    QFETCH(QString, steps);
    HandOver ring(4);
    for (const QString &step : steps.split(QLatin1Char(' '))) {
        const qint64 item = step.mid(1, step.size() - 2).toLongLong();
        bool accepted = false;
        switch (step.at(0).toLatin1()) {
        case 'c':
            accepted = ring.tryClaim(item);
            break;
        case 'f':
            accepted = ring.tryFill(item);
            break;
        case 't':
            accepted = ring.tryTake(item);
            break;
        case 'r':
            accepted = ring.tryFree(item);
            break;
        }
        QVERIFY2(accepted == step.endsWith(QLatin1Char('+')), qPrintable(step));
    }
}

void HandOverTest::manyItems_data()
{
    QTest::addColumn<int>("producers");
    QTest::addColumn<bool>("timedWait"); // the taker sleeps with a time limit, as the run's thread does
    QTest::newRow("one producer") << 1 << false;
    QTest::newRow("two producers") << 2 << false;
    QTest::newRow("two producers, timed waits") << 2 << true;
}

void HandOverTest::manyItems()
{
    QFETCH(int, producers);
    QFETCH(bool, timedWait);
#ifdef NORVALE_TSAN
    const qint64 items = 30000; // ThreadSanitizer is some ten times slower
#else
    const qint64 items = 200000;
#endif
    struct Contents { // written by the claimer only, between claim and fill
        qint64 item = -1;
        quint64 check = 0;
    };
    const auto checkOf = [](qint64 k) { return quint64(k) * 0x9E3779B97F4A7C15ull; };
    HandOver ring(4, 1);
    std::vector<Contents> contents(ring.ringSize());
    Bell filled, freed;
    // Now and then, a pause of a few microseconds, so that each side
    // finds the other ahead, behind, and asleep.
    const auto pauseNowAndThen = [](QRandomGenerator &random) {
        const quint32 roll = random.bounded(512);
        if (roll < 2)
            std::this_thread::sleep_for(std::chrono::microseconds(random.bounded(50)));
        else if (roll < 8)
            std::this_thread::yield();
    };
    std::vector<std::thread> threads;
    for (int p = 0; p < producers; ++p)
        threads.emplace_back([&, p] {
            QRandomGenerator random(quint32(p + 1));
            for (;;) {
                const qint64 next = ring.nextToClaim();
                const qint64 k = ring.claimNext(items + 1);
                if (k < 0) {
                    if (next > items)
                        return;
                    freed.wait([&] { return ring.is(next, HandOver::Free) || ring.nextToClaim() != next; }, -1, 1000);
                    continue;
                }
                pauseNowAndThen(random);
                Contents &c = contents[ring.slotOf(k)];
                c.item = k;
                c.check = checkOf(k);
                ring.fill(k);
                filled.ring();
            }
        });
    QRandomGenerator random(99);
    qint64 wrong = 0, timeouts = 0;
    for (qint64 k = 1; k <= items; ++k) {
        while (!filled.wait([&] { return ring.is(k, HandOver::Filled); }, timedWait ? 1 : -1, 1000))
            ++timeouts;
        QVERIFY(ring.tryTake(k));
        const Contents &c = contents[ring.slotOf(k)];
        if (c.item != k || c.check != checkOf(k))
            ++wrong;
        pauseNowAndThen(random);
        QVERIFY(ring.tryFree(k));
        freed.ring();
    }
    for (std::thread &t : threads)
        t.join();
    QCOMPARE(wrong, 0);
    QCOMPARE(ring.nextToClaim(), items + 1);
    QVERIFY(ring.is(items + 1, HandOver::Free));
    Q_UNUSED(timeouts);
}

QTEST_GUILESS_MAIN(HandOverTest)
#include "tst_handover.moc"
