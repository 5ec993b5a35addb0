// The source list's intake and editing in the window: "Add All Text File(s)
// In Folder", drops, double-click removal, "Clear List" and the samples.
// Real folder trees; the dialogs and the desktop are scripted.
#include "core/base/FaultPoints.h"
#include "core/lists/ListStore.h"
#include "core/reading/SourceReader.h"
#include "shell/ErrorReport.h"
#include "shell/Form1.h"
#include "shell/StepTrap.h"
#include "sources/ProgramFolder.h"
#include "support/CancelProgress.h"
#include "support/IsolatedStart.h"
#include "support/ListEntries.h"
#include "support/NamedChild.h"
#include "support/ScriptedDialogPort.h"
#include "support/TempFiles.h"

#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QTest>
#include <QUrl>

namespace {
// Joins each relative path to root with one '/', keeping order, so under("/tmp/t", {"s/c.txt"})
// gives "/tmp/t/s/c.txt"; a relative path that starts with '/' therefore yields a doubled
// separator.
QStringList under(const QString &root, const QStringList &relative)
{
    QStringList out;
    for (const QString &r : relative)
        out << root + QLatin1Char('/') + r;
    return out;
}

// Drops `data` on the source list as a drag from the desktop would; true
// when the list took the drop.
bool dropOn(Form1 &form, QMimeData *data)
{
    // Drag events go to the list view's viewport, not the view itself, because that is the widget
    // a real drag reaches.
    QWidget *target = namedChild<ListView>(form, "ListView1")->viewport();
    // The enter event goes first because the drop is only acted on for a drag the list accepted on
    // entry.
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    // Starting the drop unaccepted means the result reflects only what the list's handler decided.
    drop.setAccepted(false);
    QApplication::sendEvent(target, &drop);
    return enter.isAccepted() && drop.isAccepted();
}

// Returns a new QMimeData that the caller owns; each test wraps it in a unique_ptr. Each path
// becomes a local file URL, in the given order.
QMimeData *fileDrag(const QStringList &paths)
{
    auto *data = new QMimeData;
    QList<QUrl> urls;
    for (const QString &p : paths)
        urls << QUrl::fromLocalFile(p);
    data->setUrls(urls);
    return data;
}

// The exact text the extension dialog must show, including its two carriage returns.
const QString Prompt = QStringLiteral(
    "Enter file extension to load:\r\r(* for all files, txt for all txt files, doc for all doc files, etc.)");
} // namespace

// Each test slot gets a fresh scripted dialog port, form and temporary folder from init(), and
// cleanup() disarms faults. Dialog answers are queued on port_ before a click, and port_ records
// every dialog the form showed.
class SourceListTest : public QObject {
    Q_OBJECT

    ScriptedDialogPort port_;
    // Built over port_, so each dialog the form opens takes its answer from port_'s queues.
    std::unique_ptr<Form1> form_;
    // Temporary root for the folder trees each test writes; replaced before every test.
    std::unique_ptr<TempFiles> tree_;

    // The source list's rows as plain strings, in display order.
    QStringList sources() const { return entries(form_->sourceList()); }

    // A folder tree that shows every rule of the walk.
    QString makeTree()
    {
        // From the extensionRules expectations: "~a.txt" and the files under ".hidden" folders
        // never come in, while ".h.txt" and "~t/e.txt" do, and "B.TXT" and "noext" show how letter
        // case and a missing extension are treated.
        for (const char *name : {"a.txt", "~a.txt", "b.doc", "B.TXT", "x~y.txt", "x..txt", "noext", ".h.txt",
                                 "s/c.txt", "s/deeper/d.txt", "~t/e.txt", ".hidden/f.txt", "s/.hidden/g.txt"})
            tree_->write(QStringLiteral("t/") + QLatin1String(name), "line\n");
        // Callers use this folder as the walk's root and as the base for under().
        return tree_->path() + QStringLiteral("/t");
    }

    // Clicks "Add All Text File(s) In Folder" with these answers.
    void addFolder(const QString &extension, const QString &folder)
    {
        // Both answers must be queued before the click, in the order the form asks: extension
        // first, then folder. An empty string makes that dialog come back with nothing, which
        // extensionPromptAndCancel uses to cancel.
        port_.inputs.enqueue(extension);
        port_.folderPicks.enqueue(folder);
        form_->addFolderTree();
    }

private slots:
    void init()
    {
        // Resetting the port clears both the answer queues and the record of shown dialogs, so
        // nothing from the previous test reaches this one; the form is then built over the fresh
        // port.
        port_ = ScriptedDialogPort();
        form_ = std::make_unique<Form1>(port_);
        tree_ = std::make_unique<TempFiles>();
    }
    // Armed fault points are global, so they are reset here so that a fault left unfired in one
    // test cannot fire in the next.
    void cleanup() { FaultPoints::reset(); }

    void extensionPromptAndCancel_data()
    {
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QStringList>("kinds");
        // Cancelling the extension prompt stops the click before the folder dialog is ever shown.
        QTest::newRow("no extension") << QString() << QStringList{"input"};
        // Answering "txt" but cancelling the folder pick shows both dialogs, then adds nothing.
        QTest::newRow("no folder") << QStringLiteral("txt") << QStringList{"input", "folder"};
    }

    void extensionPromptAndCancel()
    {
        QFETCH(QString, extension);
        QFETCH(QStringList, kinds);
        // A prior entry shows that a cancelled click leaves the list as it was.
        form_->sourceList().append(QStringLiteral("/kept.txt"));
        addFolder(extension, QString());
        QStringList shown;
        for (const auto &s : std::as_const(port_.shown))
            shown << s.kind;
        QCOMPARE(shown, kinds);
        QCOMPARE(port_.shown.at(0).text, Prompt);
        QCOMPARE(port_.shown.at(0).title, QStringLiteral("Norvale"));
        // The prompt's default answer, carried in the shown dialog's extra field.
        QCOMPARE(port_.shown.at(0).extra, QStringLiteral("txt"));
        if (kinds.size() > 1)
            QCOMPARE(port_.shown.at(1).text, QStringLiteral("Please select folder:"));
        QCOMPARE(sources(), QStringList{"/kept.txt"});
        // The busy pointer must be back to 0 even when the click ends early.
        QCOMPARE(form_->mousePointer(), 0);
    }

    void extensionRules_data()
    {
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QStringList>("expected");
        // The walk's order: the root's own files first, then the files of its subfolders. Matching
        // ignores letter case, as the "TXT" row gives the same list.
        QTest::newRow("txt, any letter case")
            << "txt" << QStringList{".h.txt", "a.txt", "B.TXT", "x..txt", "x~y.txt", "~t/e.txt", "s/c.txt", "s/deeper/d.txt"};
        QTest::newRow("upper case") << "TXT" << QStringList{".h.txt", "a.txt", "B.TXT", "x..txt", "x~y.txt", "~t/e.txt",
                                                            "s/c.txt", "s/deeper/d.txt"};
        // "*" takes every file the walk visits, including "noext" and "b.doc", but still none of
        // the files it skips.
        QTest::newRow("everything") << "*" << QStringList{".h.txt", "a.txt", "b.doc", "B.TXT", "noext", "x..txt",
                                                          "x~y.txt", "~t/e.txt", "s/c.txt", "s/deeper/d.txt"};
        // The dot is not stripped, so matching looks for a name ending in "..txt", which only
        // "x..txt" has.
        QTest::newRow("leading dot kept") << ".txt" << QStringList{"x..txt"};
        QTest::newRow("no match") << "pdf" << QStringList{};
    }

    void extensionRules()
    {
        QFETCH(QString, extension);
        QFETCH(QStringList, expected);
        const QString root = makeTree();
        form_->sourceList().append(QStringLiteral("/first.txt"));
        addFolder(extension, root);
        // Files found by the walk are appended after what the list already held.
        QCOMPARE(sources(), QStringList{"/first.txt"} + under(root, expected));
        QVERIFY(port_.messages().isEmpty());
        QCOMPARE(form_->mousePointer(), 0);
        // Twice: every file again.
        addFolder(extension, root);
        // A second walk appends every match again; existing entries are not checked for
        // duplicates.
        QCOMPARE(sources(), QStringList{"/first.txt"} + under(root, expected) + under(root, expected));
    }

    // The browser gives the root folder "/" with its separator; joining it
    // doubles the separator, which the button repairs and a drop keeps.
    void aFolderGivenWithItsSeparator()
    {
        const QString root = tree_->path() + QStringLiteral("/r");
        tree_->write(QStringLiteral("r/a.txt"), "x\n");
        tree_->write(QStringLiteral("r/s/b.txt"), "x\n");
        // The folder is given with a trailing '/', yet the button's entries come out with a single
        // separator.
        addFolder(QStringLiteral("txt"), root + QLatin1Char('/'));
        QCOMPARE(sources(), under(root, {"a.txt", "s/b.txt"}));
        form_->clearSources();
        std::unique_ptr<QMimeData> drag(fileDrag({root + QLatin1Char('/')}));
        QVERIFY(dropOn(*form_, drag.get()));
        // under() adds its own '/', so these expected paths contain "//" as the drop keeps them.
        // QTRY_COMPARE waits because a drop's entries arrive through the event loop.
        QTRY_COMPARE(sources(), under(root, {"/a.txt", "/s/b.txt"}));
    }

    void unreadableFoldersAreReportedOnce()
    {
        for (const char *name : {"w/a/a.txt", "w/b/b.txt", "w/c/c.txt", "w/d/d.txt"})
            tree_->write(QLatin1String(name), "x\n");
        const QString root = tree_->path() + QStringLiteral("/w");
        // The first time the walk lets events run, the root is listed and
        // its subfolders are queued: two of them go.
        QMetaObject::invokeMethod(
            form_.get(),
            [&] {
                QDir(root + QStringLiteral("/b")).removeRecursively();
                QDir(root + QStringLiteral("/c")).removeRecursively();
            },
            Qt::QueuedConnection);
        // addFolder returns only after the walk finishes, so by the next check the queued removal
        // has already run in the middle of the walk.
        addFolder(QStringLiteral("txt"), root);
        QCOMPARE(sources(), under(root, {"a/a.txt", "d/d.txt"}));
        // Both failures arrive in one report, built as the handler's error message for step 112,
        // listing each folder with a trailing '/' and the system's reason.
        QCOMPARE(port_.messages(),
                 QStringList{handlerErrorMessage(
                     procedureText(QStringLiteral("PushButton3_Click")), 112,
                     QStringLiteral("2 folders could not be read, so their files were not added:\r%1/b/ (No such "
                                    "file or directory)\r%1/c/ (No such file or directory)")
                         .arg(root))});
        QCOMPARE(form_->mousePointer(), 0);
    }

    // While a walk lets events run, the user may clear the list and drop
    // more: each runs at once, and the walk's files follow what they left.
    void intakeWhileAWalkRuns()
    {
        const QString root = makeTree();
        // write() returns the full path of the file it created.
        const QString other = tree_->write(QStringLiteral("other.log"), "x\n");
        form_->sourceList().append(QStringLiteral("/before.txt"));
        std::unique_ptr<QMimeData> drag(fileDrag({other, root + QStringLiteral("/s")}));
        QMetaObject::invokeMethod(
            form_.get(),
            [&] {
                form_->clearSources();
                form_->dropOnSources(drag.get());
            },
            Qt::QueuedConnection);
        addFolder(QStringLiteral("doc"), root);
        // The clear empties the list, including "/before.txt". The drop then adds the file and
        // every file under "s". The walk's own "doc" match, "b.doc", comes last, after what they
        // left.
        QTRY_COMPARE(sources(), QStringList{other} + under(root, {"s/c.txt", "s/deeper/d.txt", "b.doc"}));
    }

    void aFailingAppendSkipsOneName()
    {
        const QString root = makeTree();
        // With a count of 1, the fault at step 126 fires once. "doc" has one match in the tree,
        // "b.doc", so skipping that name leaves the list empty, and the second click adds it
        // normally.
        FaultPoints::arm(StepTrap::pointOf(QStringLiteral("PushButton3_Click"), 126), 1);
        addFolder(QStringLiteral("doc"), root);
        QCOMPARE(sources(), QStringList());
        QCOMPARE(port_.messages().size(), 1);
        QVERIFY(port_.messages().first().contains(QStringLiteral("PushButton3_Click at line 126")));
        addFolder(QStringLiteral("doc"), root);
        QCOMPARE(sources(), under(root, {"b.doc"}));
    }

    // The two steps numbered 128 fail alone: after a name, the walk's next
    // folder comes; at the folder's end, nothing more comes in.
    void stepsSharingANumberFailAlone_data()
    {
        QTest::addColumn<QString>("part");
        QTest::newRow("next name") << "next name";
        QTest::newRow("add the folder's files") << "add the folder's files";
    }

    void stepsSharingANumberFailAlone()
    {
        QFETCH(QString, part);
        const QString root = makeTree();
        addFolder(QStringLiteral("txt"), root);
        const QStringList all = sources();
        form_->clearSources();
        // Two steps share number 128, so the fault point names the part as well as the procedure
        // and number.
        FaultPoints::arm(QStringLiteral("PushButton3_Click:128/") + part, 1);
        addFolder(QStringLiteral("txt"), root);
        QStringList want;
        if (part == QLatin1String("next name")) {
            want << all.first(); // the root's first file, then the other folders' files
            // Paths whose folder is the root are left out, because the walk leaves the root once
            // the failure hits. With "txt", all begins with root/.h.txt, so want is that file
            // followed by "~t/e.txt", "s/c.txt" and "s/deeper/d.txt".
            for (const QString &path : all)
                if (QFileInfo(path).path() != root)
                    want << path;
        }
        QCOMPARE(sources(), want);
        QCOMPARE(port_.messages().size(), 1);
        QVERIFY(port_.messages().first().contains(QStringLiteral("PushButton3_Click at line 128")));
    }

    // "Cancel" in a walk's progress window: the files found so far come in,
    // in walk order, and the walk says how far it got.
    void cancelledWalkAddsWhatItFound()
    {
        // Two-digit zero padding (d01 to d80) keeps the folder names in step with their numbers
        // when sorted by name.
        for (int f = 1; f <= 80; ++f)
            tree_->write(QStringLiteral("w/d%1/a.txt").arg(f, 2, 10, QLatin1Char('0')), "x\n");
        const QString root = tree_->path() + QStringLiteral("/w");
        addFolder(QStringLiteral("txt"), root);
        // The uncancelled walk gives the full list in walk order, which the cancelled run is
        // compared with.
        const QStringList all = sources();
        form_->clearSources();
        form_->show();
        // Scripts a press of the progress window's Cancel button during the next walk; pressed()
        // confirms that the press happened.
        CancelProgress cancel(CancelProgress::By::Button);
        addFolder(QStringLiteral("txt"), root);
        QVERIFY(cancel.pressed());
        const QStringList got = sources();
        QVERIFY2(got.size() < all.size(), qPrintable(QString::number(got.size())));
        // What a cancelled walk adds must be an exact prefix of the full walk's order.
        QCOMPARE(got, all.mid(0, got.size()));
        QCOMPARE(port_.messages().size(), 1);
        QVERIFY2(port_.messages().first().startsWith(
                     QStringLiteral("Stopped. %1 files added from ").arg(got.size())),
                 qPrintable(port_.messages().first()));
        QVERIFY(port_.messages().first().endsWith(QStringLiteral(" folders; the rest of the folder was not searched.")));
        QCOMPARE(form_->mousePointer(), 0);
    }

    void drops_data()
    {
        QTest::addColumn<QStringList>("dropped");
        QTest::addColumn<QStringList>("expected");
        const QStringList s{"s/c.txt", "s/deeper/d.txt"};
        QTest::newRow("files in the drop's order") << QStringList{"x..txt", "a.txt", "b.doc"}
                                                   << QStringList{"x..txt", "a.txt", "b.doc"};
        // A dropped folder brings in every file beneath it, whatever the extension.
        QTest::newRow("a folder, every extension") << QStringList{"s"} << s;
        QTest::newRow("two folders") << QStringList{"s", "~t"} << s + QStringList{"~t/e.txt"};
        QTest::newRow("files and folders mixed")
            << QStringList{"a.txt", "s", "noext"} << QStringList{"a.txt"} + s + QStringList{"noext"};
        // A dropped ".hidden" folder is added as a single entry rather than walked.
        QTest::newRow("a hidden folder is one entry") << QStringList{".hidden"} << QStringList{".hidden"};
        // A dropped path that does not exist is added as given, and so is a repeated file.
        QTest::newRow("a missing path as it is") << QStringList{"gone.txt"} << QStringList{"gone.txt"};
        QTest::newRow("a file twice") << QStringList{"a.txt", "a.txt"} << QStringList{"a.txt", "a.txt"};
    }

    void drops()
    {
        QFETCH(QStringList, dropped);
        QFETCH(QStringList, expected);
        const QString root = makeTree();
        form_->sourceList().append(QStringLiteral("/first.txt"));
        std::unique_ptr<QMimeData> drag(fileDrag(under(root, dropped)));
        QVERIFY(dropOn(*form_, drag.get()));
        // Dropped entries follow the existing "/first.txt", in the drop's order.
        QTRY_COMPARE(sources(), QStringList{"/first.txt"} + under(root, expected));
        QVERIFY(port_.messages().isEmpty());
        QCOMPARE(form_->mousePointer(), 0);
    }

    void dragsWithoutFilesAreRefused()
    {
        QMimeData text;
        text.setText(QStringLiteral("/tmp/a.txt"));
        // Plain text that only looks like a path is refused.
        QVERIFY(!dropOn(*form_, &text));
        QMimeData web;
        web.setUrls({QUrl(QStringLiteral("https://example.com/a.txt"))});
        QVERIFY(!dropOn(*form_, &web));
        // Lets any queued intake run before checking that nothing was added.
        QCoreApplication::processEvents();
        QCOMPARE(sources(), QStringList());
    }

    // A name no file call can spell never enters the list as another path:
    // the drop leaves it out and says so once, after what it could add.
    void addressesThatNameNoFileAreLeftOutAndTold()
    {
        const QString root = makeTree();
        form_->sourceList().append(QStringLiteral("/first.txt"));
        const QByteArray enc = QUrl::fromLocalFile(root).toEncoded();
        QMimeData data;
        data.setData(QStringLiteral("text/uri-list"),
                     enc + "/a.txt%00.doc\r\n" + enc + "/s%00/\r\nfile://localhost" + enc.mid(7)
                         + "/b.doc\r\nfile://elsewhere/x.txt\r\n" + enc + "/s\r\n");
        QVERIFY(dropOn(*form_, &data));
        QTRY_COMPARE(sources(), QStringList{"/first.txt"} + under(root, {"b.doc", "s/c.txt", "s/deeper/d.txt"}));
        const QString nul = QStringLiteral(" (a NUL byte in the name, which no file name can hold)\r");
        // The report lists the left-out items in drop order, each with its reason, and only the
        // last one without a trailing '\r'.
        QCOMPARE(port_.messages(),
                 QStringList{QStringLiteral("3 dropped items were left out:\rfile://") + root + "/a.txt%00.doc" + nul
                             + "file://" + root + "/s%00/" + nul + "file://elsewhere/x.txt (not a local file)"});
    }

    // A drag of many files is judged once, as it enters: moving it over the
    // list asks nothing more of its source.
    void aBigDragIsJudgedOnceAsItEnters()
    {
        class Counted : public QMimeData {
        public:
            // Counts fetches of the URI list; it is mutable because retrieveData is const.
            mutable int fetches = 0;

        protected:
            QVariant retrieveData(const QString &type, QMetaType meta) const override
            {
                fetches += type == QLatin1String("text/uri-list");
                return QMimeData::retrieveData(type, meta);
            }
        } data;
        QByteArray list;
        // 100000 addresses, so rereading the list on each move would be costly.
        for (int i = 0; i < 100000; ++i)
            list += "file:///nowhere/" + QByteArray::number(i) + ".txt\r\n";
        data.setData(QStringLiteral("text/uri-list"), list);
        QWidget *target = namedChild<ListView>(*form_, "ListView1")->viewport();
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        QVERIFY(enter.isAccepted());
        // The number of fetches the enter event needed, taken as the baseline.
        const int judged = data.fetches;
        for (int x = 6; x < 106; ++x) {
            QDragMoveEvent move(QPoint(x, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(target, &move);
            QVERIFY(move.isAccepted());
        }
        // The 100 move events added no fetches of the URI list.
        QCOMPARE(data.fetches, judged);
    }

    void doubleClickRemovesTheSelectedEntry()
    {
        ListModel &list = form_->sourceList();
        for (const char *e : {"/1", "/2", "/3"})
            list.append(QLatin1String(e));
        // With no row selected, removal does nothing.
        form_->removeSelectedSource(); // nothing selected
        QCOMPARE(sources(), QStringList({"/1", "/2", "/3"}));
        form_->show();
        // The window must be exposed before visualRect and mouse clicks can land on laid-out rows.
        QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
        ListView *const view = namedChild<ListView>(*form_, "ListView1");
        const QRect row = view->visualRect(list.index(1));
        // The first click selects row 1, "/2", and the double-click then removes that selected
        // row.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, row.center());
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, row.center());
        QCOMPARE(sources(), QStringList({"/1", "/3"}));
        // The keyboard's way: Delete on the selected row does the same.
        view->setFocus();
        QTest::keyClick(view, Qt::Key_Down);
        QTest::keyClick(view, Qt::Key_Delete);
        QCOMPARE(sources(), QStringList({"/1"}));
        // Delete on the result list has no effect on the source list.
        QTest::keyClick(namedChild<ListView>(*form_, "ListView2"), Qt::Key_Delete); // the result list keeps its rows
    }

    void clearListEmptiesOnlyTheSources()
    {
        // Clearing an empty list shows no dialog, and neither does clearing a full one.
        form_->clearSources(); // empty: nothing to say
        form_->sourceList().append(QStringLiteral("/a"));
        form_->resultList().append(QStringLiteral("result"));
        form_->clearSources();
        QCOMPARE(sources(), QStringList());
        // Only the source list is emptied; the result list keeps its row.
        QCOMPARE(entries(form_->resultList()), QStringList{"result"});
        QVERIFY(port_.shown.isEmpty());
    }

    void samples_data()
    {
        QTest::addColumn<bool>("folderThere");
        QTest::addColumn<int>("answer"); // 0 No, 1 Yes, 2 the question fails
        QTest::newRow("yes") << true << 1;
        QTest::newRow("no") << true << 0;
        QTest::newRow("the question fails: opened as for yes") << true << 2;
        QTest::newRow("no folder, yes") << false << 1;
    }

    void samples()
    {
        QFETCH(bool, folderThere);
        QFETCH(int, answer);
        // Gives the test its own program folder, so the samples written here do not touch real
        // files.
        IsolatedStart start;
        const QString samples = start.programDir() + QStringLiteral("/Samples");
        if (folderThere) {
            // Empty files, including a dot-file and a '~' file, plus one file in a subfolder.
            for (const char *name : {"b.log", ".hidden", "~a.txt", "sub/inner.txt"}) {
                const QString path = samples + QLatin1Char('/') + QLatin1String(name);
                QDir().mkpath(QFileInfo(path).path());
                QFile f(path);
                QVERIFY(f.open(QIODevice::WriteOnly));
            }
        }
        if (answer == 2)
            FaultPoints::arm(StepTrap::pointOf(QStringLiteral("PushButton8_Click"), 106), 1);
        else
            port_.answers.enqueue(answer ? DialogPort::Answer::Yes : DialogPort::Answer::No);
        form_->sourceList().append(QStringLiteral("/first.txt"));
        form_->loadSamples();
        // Unlike the folder walk, the samples include the dot-file and the '~' file, sorted by
        // name. The file in "sub" is not added.
        const QStringList added = folderThere ? under(samples, {".hidden", "~a.txt", "b.log"}) : QStringList();
        QCOMPARE(sources(), QStringList{"/first.txt"} + added);
        const QString question = QStringLiteral(
            "Would you like this software to open the folder where these sample files are stored (so that you "
            "can view them before working with them)?");
        // Yes, and a failing question, both open the folder; No leaves only the question as the
        // last dialog shown.
        QCOMPARE(port_.shown.last().kind, answer ? QStringLiteral("openFolder") : QStringLiteral("message"));
        // The folder is passed to be opened with a trailing '/'.
        if (answer)
            QCOMPARE(port_.shown.last().text, samples + QLatin1Char('/'));
        if (answer != 2) {
            QCOMPARE(port_.messages(), QStringList{question});
            // The question is shown with Yes/No buttons and no icon, as the extra field records.
            QCOMPARE(port_.shown.first().extra, QStringLiteral("YesNo/None"));
        }
        QCOMPARE(form_->mousePointer(), 0);
    }

    // The samples that ship beside the program read as their makers wrote them.
    void shippedSamples()
    {
        const auto ownFolder = UseProgramFolder(QString());
        // Answering No means loading the samples opens no folder.
        port_.answers.enqueue(DialogPort::Answer::No);
        form_->loadSamples();
        const QString folder = ProgramFolder() + QStringLiteral("/Samples");
        // The shipped samples come in sorted by name.
        QCOMPARE(sources(), under(folder, {"access.log", "app.log", "contacts-1252.txt", "notes-crlf.txt", "orders.csv",
                                           "windows-utf16.txt"}));
        // Both files must read back with their accented letters intact, whatever bytes they are
        // stored in.
        QVERIFY(ReadWholeFile(folder + QStringLiteral("/contacts-1252.txt")).contains(QStringLiteral("José Núñez")));
        QVERIFY(ReadWholeFile(folder + QStringLiteral("/windows-utf16.txt")).contains(QStringLiteral("Zürich")));
    }
};

// QTEST_MAIN creates the QApplication that the widgets and events need, then runs each test slot.
QTEST_MAIN(SourceListTest)
#include "tst_sourcelist.moc"
