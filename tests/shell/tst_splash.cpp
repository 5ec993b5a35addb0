// The splash window: when it shows, what it shows, where, for how long, and
// what the tick box stores.
#include "shell/SettingsStore.h"
#include "shell/Splash.h"
#include "sources/ProgramFolder.h"
#include "support/IsolatedStart.h"

#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

// Qt Test calls init before and cleanup after every private slot, once per data row for the
// data-driven ones, so each case gets its own IsolatedStart and nothing written by one case is
// read by the next.
class TestSplash : public QObject {
    Q_OBJECT

private:
    // Owned for one case only: it is made in init and destroyed in cleanup, so programDir is
    // usable only between the two.
    std::unique_ptr<IsolatedStart> start_;

    QString programDir() const { return start_->programDir(); }

    // A picture of the given size in the Splash folder beside the program.
    QString addPicture(const QString &name, int width, int height, QColor colour = QColor(30, 90, 120))
    {
        // mkpath also succeeds when the folder already exists, so one case can add several
        // pictures, as onlyTheFirstRegularFileShows does.
        QDir(programDir()).mkpath(QStringLiteral("Splash"));
        // RGB32 has no alpha, so the fill colour reads back unchanged from a grab, which the pixel
        // comparison against (30, 90, 120) relies on.
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(colour);
        const QString path = programDir() + QStringLiteral("/Splash/") + name;
        // qFatal ends the whole run; QVERIFY cannot be used here because it returns from the
        // function and this helper must return a path.
        if (!image.save(path, "PNG"))
            qFatal("cannot write a test picture");
        return path;
    }

    static void pause(double seconds) { Splash::Pause(seconds); }

private slots:
    void init()
    {
        // Every case starts with nothing stored and an empty program folder.
        start_ = std::make_unique<IsolatedStart>();
    }

    void cleanup() { start_.reset(); }

    // On a dense screen the picture's "@2x" companion is drawn instead, at
    // the same size in pixels, when it is that picture at twice the size.
    void densePicture_data()
    {
        QTest::addColumn<qreal>("ratio");
        QTest::addColumn<QSize>("companion"); // empty: none
        QTest::addColumn<qreal>("drawnRatio");
        // The base picture is always 60x40, so only a 120x80 companion is exactly twice its size;
        // the 100x80 one is refused and the plain picture is drawn at ratio 1, and on a ratio-1
        // screen the companion is never used.
        QTest::newRow("dense screen, companion") << 2.0 << QSize(120, 80) << 2.0;
        QTest::newRow("dense screen, no companion") << 2.0 << QSize() << 1.0;
        QTest::newRow("dense screen, companion of another size") << 2.0 << QSize(100, 80) << 1.0;
        QTest::newRow("plain screen") << 1.0 << QSize(120, 80) << 1.0;
    }

    void densePicture()
    {
        QFETCH(qreal, ratio);
        QFETCH(QSize, companion);
        QFETCH(qreal, drawnRatio);
        const QString path = addPicture(QStringLiteral("pic.png"), 60, 40);
        if (companion.isValid())
            addPicture(QStringLiteral("pic@2x.png"), companion.width(), companion.height(), Qt::red);
        const QPixmap drawn = Splash::atScreenDensity(path, ratio);
        // Either way the logical size stays 60x40: 120x80 pixels at ratio 2, or 60x40 pixels at
        // ratio 1.
        QCOMPARE(drawn.devicePixelRatio(), drawnRatio);
        QCOMPARE(drawn.deviceIndependentSize().toSize(), QSize(60, 40));
        QCOMPARE(Splash::firstSplashPicture(), QStringLiteral("pic.png"));
    }

    void showAgainDecides_data()
    {
        QTest::addColumn<bool>("stored");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("shown");
        QTest::newRow("nothing stored") << false << QString() << true;
        // Only text that reads as a number other than zero hides the splash: "1", "2" and "-1" do,
        // while "0", " 0.0 " with its spaces and decimal point, "yes" and empty text all still let
        // it show.
        QTest::newRow("0") << true << QStringLiteral("0") << true;
        QTest::newRow("1") << true << QStringLiteral("1") << false;
        QTest::newRow("another number") << true << QStringLiteral("2") << false;
        QTest::newRow("a negative number") << true << QStringLiteral("-1") << false;
        QTest::newRow("0 written otherwise") << true << QStringLiteral(" 0.0 ") << true;
        QTest::newRow("not a number") << true << QStringLiteral("yes") << true;
        QTest::newRow("empty text") << true << QString() << true;
    }

    void showAgainDecides()
    {
        QFETCH(bool, stored);
        QFETCH(QString, value);
        QFETCH(bool, shown);
        addPicture(QStringLiteral("picture.png"), 60, 40);
        if (stored)
            WriteSetting(QStringLiteral("ShowAgain"), value);
        Splash splash;
        // SplashShow returns only once the splash has closed, so wasShown is the only record of
        // whether it appeared, and isVisible is false in every row.
        splash.SplashShow();
        QCOMPARE(splash.wasShown(), shown);
        QVERIFY(!splash.isVisible());
    }

    void geometryFollowsThePicture()
    {
        addPicture(QStringLiteral("picture.png"), 500, 300);
        Splash splash;
        // The value returned is kept in a named local for the whole case; 0.3 s is long enough for
        // the 50 ms check below to find the window still up.
        const auto seconds = Splash::useShowSeconds(0.3);
        bool checked = false;
        // The timer fires while SplashShow is still waiting; checked proves the lambda ran, since
        // a failed QVERIFY inside it returns only from the lambda.
        QTimer::singleShot(50, &splash, [&] {
            checked = true;
            QVERIFY(splash.isVisible());
            QCOMPARE(splash.windowTitle(), QStringLiteral("Norvale"));
            // The height is the 300-pixel picture plus a 20-pixel strip below it for the tick box.
            QCOMPARE(splash.size(), QSize(500, 320));
            const QRect screen = splash.screen()->geometry();
            QVERIFY(qAbs(splash.frameGeometry().center().x() - screen.center().x()) <= 1);
            QVERIFY(qAbs(splash.frameGeometry().center().y() - screen.center().y()) <= 1);

            // The frame lines stand on the window's last column and row,
            // over the picture and over the white strip alike.
            const QImage shot = splash.grab().toImage();
            const QColor line = splash.palette().color(QPalette::WindowText);
            // The four frame lines: x 0 on the left, y 0 at the top, x 499 (the last of 500
            // columns) on the right, both beside the picture and beside the strip, and y 319 (the
            // last of 320 rows) at the bottom.
            QCOMPARE(shot.pixelColor(0, 150), line);
            QCOMPARE(shot.pixelColor(250, 0), line);
            QCOMPARE(shot.pixelColor(499, 150), line);
            QCOMPARE(shot.pixelColor(499, 310), line);
            QCOMPARE(shot.pixelColor(450, 319), line);
            // Row 310 lies in the strip, which spans rows 300 to 319, and column 450 is clear of
            // the right-hand line.
            QCOMPARE(shot.pixelColor(450, 310), QColor(Qt::white)); // the strip
            QCOMPARE(shot.pixelColor(250, 150), QColor(30, 90, 120)); // the picture
            // The tick box has a white background of its own.
            QCOMPARE(shot.pixelColor(splash.Check1->geometry().right() - 2, splash.Check1->y() + 2),
                     QColor(Qt::white));
        });
        splash.SplashShow();
        QVERIFY(checked);

        // 15 twips to a pixel: 500 x 15 = 7500 and 320 x 15 = 4800.
        QCOMPARE(splash.widthTwips(), 7500);
        QCOMPARE(splash.heightTwips(), 4800);
        QCOMPARE(splash.check1TopTwips(), 4405);
        QCOMPARE(splash.Image1->pos(), QPoint(0, 0));
        QCOMPARE(splash.Image1->pixmap().size(), QSize(500, 300)); // natural size, not stretched
        // The tick box's top in pixels is 4405 / 15, which integer division makes 293.
        QCOMPARE(splash.Check1->geometry(), QRect(8, 4405 / 15, 281, 25));
        const auto asTuple = [](const Splash::Line &l) { return QList<int>{l.x1, l.y1, l.x2, l.y2}; };
        // Coordinates are in twips. The vertical lines run to 10000, past the 4800-twip height;
        // Line3 at 7490 and Line4 at 4790 fall on pixel column 499 and pixel row 319 (7490 / 15 =
        // 499, 4790 / 15 = 319), matching the grab above.
        QCOMPARE(asTuple(splash.Line1), (QList<int>{0, 0, 0, 10000}));
        QCOMPARE(asTuple(splash.Line2), (QList<int>{0, 0, 10000, 0}));
        QCOMPARE(asTuple(splash.Line3), (QList<int>{7490, 0, 7490, 10000}));
        QCOMPARE(asTuple(splash.Line4), (QList<int>{0, 4790, 10000, 4790}));
    }

    void windowKind()
    {
        Splash splash;
        const Qt::WindowFlags flags = splash.windowFlags();
        QVERIFY(flags.testFlag(Qt::FramelessWindowHint));
        // The splash is not held above other windows.
        QVERIFY(!flags.testFlag(Qt::WindowStaysOnTopHint));
        QCOMPARE(splash.windowType(), Qt::SplashScreen); // no task-bar entry
        QCOMPARE(splash.Check1->text(), QStringLiteral("Hide this at next startup"));
        QCOMPARE(splash.Check1->font().family(), QStringLiteral("Arial"));
        QCOMPARE(splash.Check1->font().pointSizeF(), 9.0);
        QVERIFY(splash.Check1->font().bold());
        QVERIFY(!splash.Check1->isChecked());
        QCOMPARE(splash.Image1->focusPolicy(), Qt::NoFocus);
    }

    void showsForItsTimeAndAClickOnThePictureDoesNothing()
    {
        addPicture(QStringLiteral("picture.png"), 80, 60);
        Splash splash;
        const auto seconds = Splash::useShowSeconds(0.25);
        bool visibleMidway = false;
        // At 60 ms, partway through the 250 ms showing, a click on the middle of the 80x60 picture
        // must neither close the splash nor tick the box.
        QTimer::singleShot(60, &splash, [&] {
            QTest::mouseClick(splash.Image1, Qt::LeftButton, {}, QPoint(40, 30));
            visibleMidway = splash.isVisible();
        });
        QElapsedTimer clock;
        clock.start();
        splash.SplashShow();
        // The splash stays for its full time despite the click.
        QVERIFY(clock.elapsed() >= 250);
        QVERIFY(visibleMidway);
        QVERIFY(!splash.isVisible());
        QVERIFY(!splash.Check1->isChecked());
        // Nothing is written unless the box is clicked; "absent" is the default ReadSetting
        // returns for a missing key.
        QCOMPARE(ReadSetting(QStringLiteral("ShowAgain"), QStringLiteral("absent")), QStringLiteral("absent"));
    }

    void tickBoxStoresAtOnce_data()
    {
        QTest::addColumn<int>("clicks");
        QTest::addColumn<QString>("stored");
        // Each click flips the box, so odd counts leave "1" stored and even counts leave "0".
        QTest::newRow("ticked") << 1 << QStringLiteral("1");
        QTest::newRow("ticked, then unticked") << 2 << QStringLiteral("0");
        QTest::newRow("ticked, unticked, ticked") << 3 << QStringLiteral("1");
    }

    void tickBoxStoresAtOnce()
    {
        QFETCH(int, clicks);
        QFETCH(QString, stored);
        addPicture(QStringLiteral("picture.png"), 300, 100);
        Splash splash;
        const auto seconds = Splash::useShowSeconds(0.3);
        QStringList seen;
        QTimer::singleShot(50, &splash, [&] {
            for (int i = 0; i < clicks; ++i) {
                // Each click lands 6 pixels in from the left at half height, on the box itself.
                QTest::mouseClick(splash.Check1, Qt::LeftButton, {}, QPoint(6, splash.Check1->height() / 2));
                // Reading the setting right after each click, while the splash is still up, shows
                // the value is stored at the click and not when the splash closes.
                seen << ReadSetting(QStringLiteral("ShowAgain"), QStringLiteral("absent"));
            }
        });
        splash.SplashShow();
        // The count proves that every click ran inside the showing.
        QCOMPARE(seen.size(), clicks);
        QCOMPARE(seen.last(), stored);
        QCOMPARE(ReadSetting(QStringLiteral("ShowAgain"), QStringLiteral("absent")), stored);

        // The next start follows what was stored last.
        Splash next;
        next.SplashShow();
        // As in showAgainDecides, a stored "0" lets the next splash show and "1" hides it.
        QCOMPARE(next.wasShown(), stored == QLatin1String("0"));
    }

    void onlyTheFirstRegularFileShows()
    {
        addPicture(QStringLiteral("b.png"), 200, 100);
        addPicture(QStringLiteral("A.png"), 100, 50);
        // The hidden file and the folder have names that would sort before the others, so they
        // show that both kinds are passed over.
        addPicture(QStringLiteral(".0-hidden.png"), 40, 40);
        QDir(programDir()).mkpath(QStringLiteral("Splash/0-folder"));
        Splash splash;
        splash.SplashShow();
        QVERIFY(splash.wasShown());
        // 1500 twips is 100 pixels, so A.png (100x50) was chosen over b.png; capitals do not sort
        // it after lower case. The height is 50 x 15 for the picture plus 300 for the 20-pixel
        // strip.
        QCOMPARE(splash.widthTwips(), 1500);
        QCOMPARE(splash.heightTwips(), 750 + 300);
    }

    void nothingToShow_data()
    {
        QTest::addColumn<QString>("setUp");
        QTest::newRow("no Splash folder") << QString();
        QTest::newRow("empty Splash folder") << QStringLiteral("empty");
        QTest::newRow("only a hidden file and a folder") << QStringLiteral("hidden");
        QTest::newRow("not a picture") << QStringLiteral("text");
    }

    void nothingToShow()
    {
        QFETCH(QString, setUp);
        QDir program(programDir());
        // An empty setUp means no Splash folder at all; every other row makes the folder.
        if (!setUp.isEmpty())
            program.mkpath(QStringLiteral("Splash"));
        if (setUp == QLatin1String("hidden")) {
            program.mkpath(QStringLiteral("Splash/folder"));
            // The hidden file is left empty.
            QFile hidden(programDir() + QStringLiteral("/Splash/.picture.png"));
            QVERIFY(hidden.open(QIODevice::WriteOnly));
        }
        if (setUp == QLatin1String("text")) {
            // The .png name alone is not enough: the content cannot be read as a picture.
            QFile text(programDir() + QStringLiteral("/Splash/readme.png"));
            QVERIFY(text.open(QIODevice::WriteOnly));
            text.write("not a picture\n");
        }
        Splash splash;
        splash.SplashShow();
        QVERIFY(!splash.wasShown());
        QVERIFY(!splash.isVisible());
    }

    void pauseLetsEventsRunUntilItsTimeIsUp()
    {
        int fired = 0;
        // Both timers fall inside the 150 ms pause, so both firing shows the pause keeps handling
        // events.
        QTimer::singleShot(20, this, [&] { ++fired; });
        QTimer::singleShot(40, this, [&] { ++fired; });
        QElapsedTimer clock;
        clock.start();
        pause(0.15);
        // 150,000,000 ns is the full 0.15 s.
        QVERIFY(clock.nsecsElapsed() >= 150'000'000);
        QCOMPARE(fired, 2);

        pause(0); // returns without waiting for anything
        // A negative time must return as well.
        pause(-1);
    }
};

// QTEST_MAIN builds the application object the widgets need and runs every private slot in turn.
QTEST_MAIN(TestSplash)
#include "tst_splash.moc"
