// The viewer's smaller commands: copying the map's fixes, opening a folder,
// the status line after a listing, the export button's formats and the
// splitter that keeps both panes.

#include "MapWidget.h"
#include "OrdinaryPermissions.h"
#include "PathText.h"
#include "ViewerSettings.h"
#include "ViewerTestSupport.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>

using namespace kelsit;
using namespace kelsit::viewer;

namespace {

// Matches the whole text as set on the action, mnemonic ampersand and trailing dots included, so a
// reworded menu entry is no longer found. The search goes through all descendants of the window
// and gives the first match, or null when there is none.
QAction* ActionNamed(QWidget& window, const QString& text) {
    for (QAction* action : window.findChildren<QAction*>()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

} // namespace

// Each test declares TempSettings ahead of ViewerSettings and the window, so it is in place before
// the store is built and outlives both.
class ViewerCommandsTest : public QObject {
    Q_OBJECT

  private slots:
    void copyOnTheMapCopiesTheFixesShown() {
        TempSettings settings;
        QTemporaryDir folder;
        const QString path = fixture::Write(folder.filePath("track.RKM"));
        ViewerSettings store;
        ScriptedViewerPrompts prompts;
        ViewerWindow window(store, prompts, NoDrives());
        window.OpenPaths({path});
        WAIT_IDLE(window);
        QVERIFY(window.Current());
        window.Tabs()->setCurrentIndex(ViewerWindow::kMap);
        // Emptied first, so that text left by an earlier copy cannot pass for this one.
        QGuiApplication::clipboard()->clear();
        ActionNamed(window, "Copy &Visible Values")->trigger();
        const QStringList lines = QGuiApplication::clipboard()->text().split('\n', Qt::SkipEmptyParts);
        // One heading line and 20 fixes; empty pieces, such as one after a final line break, are
        // not counted.
        QCOMPARE(lines.size(), 21);
        QCOMPARE(lines[0], QString("Time (UTC)\tLatitude (deg)\tLongitude (deg)\tDistance (m)"));
        // The first fix: 200 ms into the recording at 51.5 N, 0.1 W.
        QVERIFY2(lines[1].startsWith("2014-04-19 14:56:08.090\t51.5000000\t-0.1000000\t"),
                 qPrintable(lines[1]));
        // The last of the 20 fixes: they come 100 cycles apart and each cycle moves 0.000001
        // degrees north, so fix 20 is at cycle 1900, 51.5 + 0.0019 = 51.5019.
        QVERIFY2(lines[20].contains("\t51.5019000\t-0.1000000\t"), qPrintable(lines[20]));
        QCOMPARE(window.StatusText(), QString("Copied 20 GPS fixes."));
    }

    void opensAFolderAndSaysWhenItIsListed() {
        TempSettings settings;
        QTemporaryDir first, folder;
        const QString shown = fixture::Write(first.filePath("shown.RKM"));
        fixture::Options other;
        other.stationSeries = 5;
        fixture::Write(folder.filePath("deep/S0000001/DRVX0001.rkm"), other);
        ViewerSettings store;
        ScriptedViewerPrompts prompts;
        ViewerWindow window(store, prompts, NoDrives());
        window.OpenPaths({shown});
        WAIT_IDLE(window);
        QVERIFY(window.Current());

        // Dropped or given: the status line does not stay on "Reading 1 recording...".
        window.OpenPaths({folder.filePath("deep")});
        WAIT_IDLE(window);
        // Opening adds to the list: shown.RKM keeps its row, and the second comes from two levels
        // below the folder given, with its extension in small letters.
        QCOMPARE(window.Model()->rowCount(), 2);
        QVERIFY2(!window.StatusText().startsWith("Reading"), qPrintable(window.StatusText()));

        // Chosen with Open Folder.
        fixture::Write(folder.filePath("more/a.RKM"), other);
        // The answer has to be queued before the action is triggered, because the prompt takes it
        // while the command runs.
        prompts.folders.push_back(folder.filePath("more"));
        QAction* open = ActionNamed(window, "Open &Folder...");
        QVERIFY(open);
        open->trigger();
        WAIT_IDLE(window);
        // Written with the same options as the recording under "deep", a.RKM still gets a row of
        // its own: 2 + 1 = 3.
        QCOMPARE(window.Model()->rowCount(), 3);
        QVERIFY2(!window.StatusText().startsWith("Reading"), qPrintable(window.StatusText()));
    }

    // A folder the user may not read is named, not passed over; the rest is listed.
    void aFolderThatCannotBeReadIsNamed() {
        TempSettings settings;
        QTemporaryDir folder;
        fixture::Write(folder.filePath("a/shown.RKM"));
        fixture::Write(folder.filePath("a/locked/hidden.RKM"));
        // An empty set takes every permission away, from the owner too.
        QVERIFY(QFile::setPermissions(folder.filePath("a/locked"), {}));
        ViewerSettings store;
        ScriptedViewerPrompts prompts;
        ViewerWindow window(store, prompts, NoDrives());
        {
            // Lives to the end of this block only, so both the probe and OpenPaths run under it,
            // while the wait comes after it has gone.
            const OrdinaryPermissions ordinary;
            // Clearing the permission bits does not stop every user, root for one. Where the
            // folder can still be read there is no refusal to report, so the test is skipped
            // rather than failed.
            if (!OrdinaryPermissions::Refused(PathBytes(folder.filePath("a/locked"))))
                QSKIP("this user reads a folder without read permission");
            window.OpenPaths({folder.filePath("a")});
        }
        WAIT_IDLE(window);
        // Only shown.RKM; the recording in the locked folder must not appear.
        QCOMPARE(window.Model()->rowCount(), 1);
        QCOMPARE(prompts.warned.size(), qsizetype(1));
        QVERIFY2(prompts.warned[0].contains(folder.filePath("a/locked")), qPrintable(prompts.warned[0]));
        // Given back so that QTemporaryDir can look into the folder and delete it at the end of
        // the test.
        QVERIFY(QFile::setPermissions(folder.filePath("a/locked"),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }

    void theExportButtonOffersTheFormatsInsteadOfExporting() {
        TempSettings settings;
        QTemporaryDir folder;
        const QString path = fixture::Write(folder.filePath("one.RKM"));
        ViewerSettings store;
        ScriptedViewerPrompts prompts;
        ViewerWindow window(store, prompts, NoDrives());
        window.OpenPaths({path});
        WAIT_IDLE(window);
        // With rows selected, an export would have something to work on, so the check that none
        // began does not pass merely for want of a selection.
        window.Table()->selectAll();
        QToolButton* button = nullptr;
        // The button is known by its default action, since the same action may also sit in a menu
        // and only the button has a popup mode.
        for (QToolButton* candidate : window.findChildren<QToolButton*>()) {
            if (candidate->defaultAction() && candidate->defaultAction()->text() == "Export Selected")
                button = candidate;
        }
        QVERIFY(button);
        // In this mode a press opens the menu at once and does not trigger the button's own
        // action.
        QCOMPARE(button->popupMode(), QToolButton::InstantPopup);
        auto* formats = button->defaultAction()->menu<QMenu*>();
        QVERIFY(formats);
        QStringList offered; // the four formats, then the CSV style choices
        for (QAction* action : formats->actions()) {
            // The dots tell the format entries from the style choices in the same menu, so the
            // order and wording of the formats are checked without fixing the rest.
            if (action->text().endsWith("..."))
                offered << action->text();
        }
        QCOMPARE(offered, QStringList({"KML for mapping tools...", "GPX track...", "XLSX workbook...",
                                       "Tidy CSV tables..."}));
        // Bait: an export that asked for its folder would use up this answer, and the count below
        // would drop to 0.
        prompts.folders.push_back(folder.path());
        button->defaultAction()->trigger();               // what a plain click did
        QCOMPARE(prompts.folders.size(), std::size_t(1)); // no export began
        QVERIFY(!window.Busy());
    }

    void theSplitterKeepsBothPanes() {
        TempSettings settings;
        ViewerSettings store;
        ScriptedViewerPrompts prompts;
        ViewerWindow window(store, prompts, NoDrives());
        // Shown first, so that the splitter is laid out and its sizes are real ones.
        window.show();
        auto* splitter = qobject_cast<QSplitter*>(window.centralWidget());
        QVERIFY(splitter);
        // Asks for no width at all on the right, as a drag to the edge would; a collapsible pane
        // would end at 0. The second call does the same to the left pane.
        splitter->setSizes({window.width(), 0});
        QVERIFY(splitter->sizes()[1] > 100);
        splitter->setSizes({0, window.width()});
        QVERIFY(splitter->sizes()[0] > 0);
    }
};

QTEST_MAIN(ViewerCommandsTest)
#include "ViewerCommandsTest.moc"
