// Start-up and shut-down of the main window, with and without the optional
// files beside the program.
#include "shell/Form1.h"
#include "shell/SettingsStore.h"
#include "shell/Splash.h"
#include "shell/Startup.h"
#include "shell/WorkFeedback.h"
#include "sources/ProgramFolder.h"
#include "support/IsolatedStart.h"
#include "support/NamedChild.h"
#include "support/ScriptedDialogPort.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QCompleter>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>
#include <optional>

// Each case gets a fresh IsolatedStart and a home-page draw of 0.5, and the end-program action is
// replaced once for the whole run, so closing a Form1 only counts an ending.
class TestStartup : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<IsolatedStart> start_;
    // Counts calls to the replacement end-program action; it is set back to zero in init.
    int endings_ = 0;
    // Held in optionals so the guards can be made inside initTestCase and init rather than at
    // construction; draw_ is dropped in cleanup, while endProgram_ lasts the whole run.
    std::optional<ScopedSetting> endProgram_, draw_;

    QString programDir() const { return start_->programDir(); }

    void writeFile(const QString &relative, const QByteArray &bytes)
    {
        const QString path = programDir() + QLatin1Char('/') + relative;
        // Parent folders are made first, so a relative path such as x/o.cjs works in an empty
        // program folder.
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        // A failed open is recorded as a failure, but only this helper returns; the calling case
        // carries on.
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    void copyShipped(const QString &relative)
    {
        // Shipped files come from the build output folder beside the test binary and are copied
        // into the isolated program folder; the failure message names the source path.
        const QString from = QCoreApplication::applicationDirPath() + QLatin1Char('/') + relative;
        const QString to = programDir() + QLatin1Char('/') + relative;
        QDir().mkpath(QFileInfo(to).path());
        QVERIFY2(QFile::copy(from, to), qPrintable(from));
    }

    // The colour the widget's own background role resolves to in its palette.
    static QColor background(QWidget *w) { return w->palette().color(w->backgroundRole()); }

private slots:
    void initTestCase()
    {
        // Closing a form then only increments endings_ instead of ending the test program.
        endProgram_.emplace(Form1::useEndProgram([this] { ++endings_; }));
    }

    void init()
    {
        start_ = std::make_unique<IsolatedStart>();
        // A draw of 0.5 gives 51, not 7 (see homePageOnADrawOfSeven), so no home page opens unless
        // a case sets its own draw.
        draw_.emplace(UseHomePageDraw([] { return 0.5; }));
        endings_ = 0;
    }

    void cleanup()
    {
        draw_.reset();
        start_.reset();
    }

    // Long work's progress window comes up over the middle of its window,
    // wide enough for its text, not wherever the busy event loop left it.
    void progressWindowStandsOverTheWindow()
    {
        QWidget window;
        window.setGeometry(140, 90, 536, 588);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        qint64 nowMs = 0;
        // With the clock fixed at nowMs, the case decides exactly when the showing delay has
        // passed.
        const auto clock = WorkFeedback::useClock([&nowMs] { return nowMs; });
        WorkFeedback feedback(&window, QStringLiteral("Norvale"), WorkFeedback::Input::Held);
        // Moves the clock to exactly ShowAfterMs after the feedback was made at 0, so the next
        // tick brings the progress window up.
        nowMs += WorkFeedback::ShowAfterMs;
        const QString label = QStringLiteral("Filtering server-2026-10.log (3 of 4)");
        feedback.tick(0.5, label);
        const auto dialogs = window.findChildren<QProgressDialog *>();
        QCOMPARE(dialogs.size(), 1);
        const QProgressDialog *progress = dialogs.first();
        QVERIFY(progress->isVisible());
        // The centres must lie within 4 pixels of each other, measured as Manhattan distance.
        QVERIFY((progress->frameGeometry().center() - window.frameGeometry().center()).manhattanLength() <= 4);
        // The window must be at least as wide as the full label text.
        QVERIFY(progress->width() >= progress->fontMetrics().horizontalAdvance(label));
        QCOMPARE(progress->labelText(), label);
    }

    // Each search box offers the texts it was last run with, most recent
    // first, at most 20, in the next window too; a text refused as an
    // expression is not kept.
    void searchBoxesRememberTheirTexts()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("a.txt"));
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("abc\n");
        f.close();
        // The completer's first row is the text used most recently.
        const auto offered = [](Form1 &form, const char *box) {
            return namedChild<QLineEdit>(form, box)->completer()->model()->index(0, 0).data().toString();
        };
        const auto texts = [](Form1 &form, const char *box) {
            QStringList out;
            const QAbstractItemModel *m = namedChild<QLineEdit>(form, box)->completer()->model();
            for (int i = 0; i < m->rowCount(); ++i)
                out << m->index(i, 0).data().toString();
            return out;
        };
        {
            ScriptedDialogPort port;
            Form1 form(port);
            form.startUp();
            form.sourceList().append(file);
            // 22 runs, t1 to t22; only 20 are kept, so t1 and t2 drop out.
            for (int i = 1; i <= 22; ++i) {
                namedChild<QLineEdit>(form, "Text1")->setText(QStringLiteral("t%1").arg(i));
                form.startFiltering();
            }
            // Running t5 again moves it to the front instead of adding a second copy.
            namedChild<QLineEdit>(form, "Text1")->setText(QStringLiteral("t5"));
            form.startFiltering();
            // With Check7 ticked, "(bad" is refused as an expression and must not be added.
            namedChild<QCheckBox>(form, "Check7")->setChecked(true);
            namedChild<QLineEdit>(form, "Text1")->setText(QStringLiteral("(bad"));
            form.startFiltering();
            // Option2 moves the search to Text2, whose list is kept apart from Text1's.
            namedChild<QRadioButton>(form, "Option2")->setChecked(true);
            namedChild<QLineEdit>(form, "Text2")->setText(QStringLiteral("x|y"));
            form.startFiltering();
            QCOMPARE(offered(form, "Text1"), QStringLiteral("t5"));
        }
        // This second Form1 reads the lists stored by the first one, which was destroyed when its
        // block ended.
        ScriptedDialogPort port;
        Form1 form(port);
        form.startUp();
        // Twenty texts: t5, then t22 down to t6 (17 texts), then t4 and t3; t5 appears once and
        // t1, t2 are gone.
        QStringList expected{"t5", "t22", "t21", "t20", "t19", "t18", "t17", "t16", "t15", "t14",
                             "t13", "t12", "t11", "t10", "t9", "t8", "t7", "t6", "t4", "t3"};
        QCOMPARE(texts(form, "Text1"), expected);
        QCOMPARE(texts(form, "Text2"), QStringList{"x|y"});
    }

    void startWithNothingBesideTheProgram()
    {
        ScriptedDialogPort port;
        Form1 form(port);
        form.startUp();

        QCOMPARE(form.windowTitle(), QStringLiteral("Norvale"));
        QCOMPARE(background(&form), QColor(Qt::white)); // no skin
        QCOMPARE(background(namedChild<QGroupBox>(form, "Frame1")), QColor(Qt::white));
        QVERIFY(form.styleSheet().isEmpty());
        QVERIFY(form.windowIcon().availableSizes().isEmpty());
        QVERIFY(!form.hasMouseIcon());
        QCOMPARE(form.mousePointer(), 0);
        // The splash window object exists even with no picture, but it was never shown.
        QVERIFY(form.splashWindow());
        QVERIFY(!form.splashWindow()->wasShown());
        // No message or web page was opened.
        QVERIFY(port.shown.isEmpty());

        const QRect screen = form.screen()->geometry();
        QVERIFY(qAbs(form.frameGeometry().center().x() - screen.center().x()) <= 1);
        QVERIFY(qAbs(form.frameGeometry().center().y() - screen.center().y()) <= 1);

        ListView *const sources = namedChild<ListView>(form, "ListView1");
        ListView *const results = namedChild<ListView>(form, "ListView2");
        for (ListView *list : {sources, results}) {
            QCOMPARE(list->model()->columnCount(), 1);
            // 7000 twips at 15 twips to a pixel gives 466 pixels after integer division.
            QCOMPARE(list->columnWidth(0), 7000 / 15);
        }
        QCOMPARE(sources->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Text File(s)"));
        QCOMPARE(results->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Result(s)"));
    }

    void skinFile_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("skinned");
        // An empty file still counts as a skin and gives the face colour, with an empty style
        // sheet; a folder with the file's name does not.
        QTest::newRow("a style sheet") << QStringLiteral("file") << true;
        QTest::newRow("an empty file") << QStringLiteral("empty") << true;
        QTest::newRow("a folder of that name") << QStringLiteral("folder") << false;
    }

    void skinFile()
    {
        QFETCH(QString, kind);
        QFETCH(bool, skinned);
        const QByteArray sheet = "QLineEdit { border: 2px solid #123456; }\n";
        if (kind == QLatin1String("file"))
            writeFile(QStringLiteral("x/o.cjs"), sheet);
        else if (kind == QLatin1String("empty"))
            writeFile(QStringLiteral("x/o.cjs"), QByteArray());
        else
            QVERIFY(QDir(programDir()).mkpath(QStringLiteral("x/o.cjs")));

        ScriptedDialogPort port;
        Form1 form(port);
        // Read before LoadSkin so the case can check that the skin leaves it unchanged.
        const QColor text1Base = namedChild<QLineEdit>(form, "Text1")->palette().color(QPalette::Base);
        LoadSkin(form);

        // The skinned colour is the application palette's button face.
        const QColor face = QApplication::palette().color(QPalette::Button);
        const QColor expected = skinned ? face : QColor(Qt::white);
        QCOMPARE(background(&form), expected);
        for (const char *name : {"Frame1", "Option1", "Option2", "Check6"})
            QCOMPARE(background(namedChild<QWidget>(form, name)), expected);
        // Buttons, text boxes and lists keep their colours.
        QCOMPARE(namedChild<QPushButton>(form, "PushButton1")->palette().color(QPalette::Button), QColor(Qt::white));
        QCOMPARE(namedChild<QLineEdit>(form, "Text1")->palette().color(QPalette::Base), text1Base);
        // Only a file with content puts text into the style sheet.
        QCOMPARE(form.styleSheet(), kind == QLatin1String("file") ? QString::fromUtf8(sheet) : QString());
    }

    void pointerFile_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("loaded");
        QTest::newRow("none") << QString() << false;
        QTest::newRow("the shipped hand") << QStringLiteral("shipped") << true;
        QTest::newRow("not a picture") << QStringLiteral("broken") << false;
    }

    void pointerFile()
    {
        QFETCH(QString, kind);
        QFETCH(bool, loaded);
        if (kind == QLatin1String("shipped"))
            copyShipped(QStringLiteral("HAND-M.CUR"));
        else if (kind == QLatin1String("broken"))
            writeFile(QStringLiteral("HAND-M.CUR"), "not a cursor");

        ScriptedDialogPort port;
        Form1 form(port);
        form.startUp();
        QCOMPARE(form.hasMouseIcon(), loaded);
        QCOMPARE(form.mousePointer(), 0); // only the picture is set
        // The pointer becomes 99 whether or not the picture loaded; with no picture the cursor
        // falls back to the arrow.
        form.hoverPointer();
        QCOMPARE(form.mousePointer(), 99);
        if (loaded) {
            QCOMPARE(form.cursor().shape(), Qt::BitmapCursor);
            QCOMPARE(form.cursor().pixmap().size(), QSize(32, 32));
            QCOMPARE(form.cursor().hotSpot(), QPoint(12, 1)); // the fingertip
        } else {
            QCOMPARE(form.cursor().shape(), Qt::ArrowCursor);
        }
    }

    void shippedCompanions()
    {
        // The files the build puts beside the program all load.
        const auto shipped = UseProgramFolder(QCoreApplication::applicationDirPath());
        // A stored "1" keeps the splash hidden during startUp.
        WriteSetting(QStringLiteral("ShowAgain"), QStringLiteral("1"));
        ScriptedDialogPort port;
        Form1 form(port);
        form.startUp();
        QVERIFY(!form.styleSheet().isEmpty());
        QCOMPARE(background(namedChild<QGroupBox>(form, "Frame1")), QApplication::palette().color(QPalette::Button));
        const QList<QSize> sizes = form.windowIcon().availableSizes();
        // Each of these sizes must be in the icon, and a failure names the missing size.
        for (int side : {32, 48, 128, 256})
            QVERIFY2(sizes.contains(QSize(side, side)), qPrintable(QString::number(side)));
        QVERIFY(form.hasMouseIcon());
        QVERIFY(!form.splashWindow()->wasShown()); // ShowAgain is 1

        // And the shipped splash picture shows when nothing is stored.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, programDir());
        Splash splash;
        splash.SplashShow();
        QVERIFY(splash.wasShown());
    }

    void splashRunsBeforeTheColumnsWhileTheWindowIsHidden()
    {
        QImage picture(100, 60, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        QDir(programDir()).mkpath(QStringLiteral("Splash"));
        QVERIFY(picture.save(programDir() + QStringLiteral("/Splash/s.png")));
        const auto seconds = Splash::useShowSeconds(0.2);

        ScriptedDialogPort port;
        Form1 form(port);
        // The model is taken before startUp so the timer can read its header in the middle of the
        // start.
        const QAbstractItemModel *sources = namedChild<ListView>(form, "ListView1")->model();
        bool seen = false;
        // At 50 ms startUp is still in the splash's 0.2 s wait: the splash is up, the main window
        // is still hidden, its title is already set and the list headers are not yet set.
        QTimer::singleShot(50, &form, [&] {
            seen = true;
            QVERIFY(form.splashWindow() && form.splashWindow()->isVisible());
            QVERIFY(!form.isVisible());
            QCOMPARE(form.windowTitle(), QStringLiteral("Norvale"));
            QVERIFY(sources->headerData(0, Qt::Horizontal).toString().isEmpty());
        });
        form.startUp();
        QVERIFY(seen);
        QVERIFY(form.splashWindow()->wasShown());
        QVERIFY(!form.splashWindow()->isVisible());
        QCOMPARE(sources->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Text File(s)"));
    }

    void homePageOnADrawOfSeven_data()
    {
        QTest::addColumn<double>("draw");
        QTest::addColumn<bool>("opened");
        // The number drawn is the whole part of draw x 100, plus one, and only 7 opens the page:
        // 0.0599 gives 5 + 1 = 6, 0.065 gives 6 + 1 = 7, 0.07 gives 7 + 1 = 8, so only draws from
        // 0.06 up to just below 0.07 open it.
        QTest::newRow("0 gives 1") << 0.0 << false;
        QTest::newRow("0.0599 gives 6") << 0.0599 << false;
        QTest::newRow("0.06 gives 7") << 0.06 << true;
        QTest::newRow("0.065 gives 7") << 0.065 << true;
        QTest::newRow("0.06999 gives 7") << 0.06999 << true;
        QTest::newRow("0.07 gives 8") << 0.07 << false;
        QTest::newRow("0.7 gives 71") << 0.7 << false;
        QTest::newRow("0.99999 gives 100") << 0.99999 << false;
    }

    void homePageOnADrawOfSeven()
    {
        QFETCH(double, draw);
        QFETCH(bool, opened);
        // Replaces the 0.5 draw set in init, for this case only.
        const auto drawn = UseHomePageDraw([draw] { return draw; });
        ScriptedDialogPort port;
        Form1 form(port);
        form.startUp();
        QCOMPARE(port.shown.size(), opened ? 1 : 0);
        if (opened) {
            QCOMPARE(port.shown.first().kind, QStringLiteral("web"));
            QCOMPARE(port.shown.first().text, QStringLiteral("https://www.kestrum.example/norvale"));
        }
    }

    void closingEndsTheProgramAtOnce()
    {
        ScriptedDialogPort port;
        Form1 form(port);
        form.startUp();
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // A result is listed, yet closing still asks nothing.
        form.resultList().append(QStringLiteral("a result"));
        form.close();
        // The end-program action runs during close, before close returns.
        QCOMPARE(endings_, 1);
        QVERIFY(port.shown.isEmpty()); // no question
    }

    void closingEndsTheProgramFromInsideAHandler()
    {
        ScriptedDialogPort port;
        Form1 form(port);
        form.startUp();
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        int endingsDuringTheBox = -1;
        // The handler runs while the message box is up; closing the form there must end the
        // program at once, before the handler returns.
        port.onMessage = [&](const QString &) {
            form.close();
            endingsDuringTheBox = endings_;
        };
        QTest::mouseClick(namedChild<QPushButton>(form, "PushButton2"), Qt::LeftButton); // "No files added."
        QCOMPARE(endingsDuringTheBox, 1);
    }
};

// QTEST_MAIN builds the application object the widgets need and runs every private slot in turn.
QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
