// The library views driven as a user drives them, offscreen over the real model: the inline
// rename of a folder row, drops delivered to the section's header, and the pages' sections and
// empty state.
#include "Support/LibraryTrees.h"
#include "Support/Screenshot.h"
#include "Velumora/Model/ModelFakes.h"

#include "Velumora/Model/WholeModel.h"
#include "Velumora/Views/Appearance.h"
#include "Velumora/Views/ArtworkImageProvider.h"
#include "Velumora/Views/ViewSetup.h"
#include "VelumoraCore/LibraryFolder.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Four stations whose ids are single letters, so that trees can be written briefly: in "a F( b )
// c" the lower-case letters are these stations and F is a folder. The catalogue knows no other
// ids.
StationCatalog catalog()
{
    QList<Station> stations;
    for (const char *id : {"a", "b", "c", "d"}) {
        Station station;
        station.id = QString::fromLatin1(id);
        station.name = QStringLiteral("Станція ") + station.id;
        stations.append(station);
    }
    return StationCatalog(1, stations);
}

// The id of the folder with that name, as text. It serves both as the folder property in QML
// source and inside a drag's payload. The name is read as Latin-1, so it suits the one-letter
// folders of these tests and not Cyrillic names.
QString folderText(const char *name)
{
    return LibraryFolder::uuidText(LibraryTrees::folderID(QString::fromLatin1(name)));
}

// Every text shown under the item, in tree order.
void collectTexts(QQuickItem *item, QStringList &texts)
{
    // An item's visibility takes its ancestors into account, so a hidden item has no visible
    // descendants and the whole branch can be skipped.
    if (!item->isVisible())
        return;
    // The class is tested by name because Qt keeps QQuickText out of its public headers. Types
    // derived from it match as well.
    if (item->inherits("QQuickText"))
        texts.append(item->property("text").toString());
    for (QQuickItem *child : item->childItems())
        collectTexts(child, texts);
}

// Typed text as key presses with that text (QTest types Latin letters only).
void typeText(QWindow *window, const QString &text)
{
    // The key code is unknown and the text carries the character, which is what a text field
    // inserts. sendEvent delivers at once, so the typed text is in place when this returns. The
    // window passes keys to its focused item, so the field must have the focus first.
    for (const QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QCoreApplication::sendEvent(window, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QCoreApplication::sendEvent(window, &release);
    }
}

// Runs a QML scene in a real window over a real model with a fake playback engine. A test sets the
// tree, calls show() or showSection(), sends events to the window, and then checks both the items
// on screen and the model's tree or navigation.
class LibraryViews : public testing::Test {
protected:
    void SetUp() override
    {
        Appearance::setInstance(&appearance);
        model = std::make_unique<AppModel>(catalog(), settings.suite(), std::make_shared<FakePlaybackEngine>(), nullptr);
    }
    void TearDown() override
    {
        // The scene goes first, while the model and the appearance its bindings read still exist.
        // The window pointer belongs to the view and must not be used after this.
        view.reset();
        Appearance::setInstance(nullptr);
    }

    // Loads the QML with the model as an initial property of its root, so the root must have a
    // property called model. The tests put their tree into the model before this call, so the
    // first layout already has the rows.
    void show(const QByteArray &qml, QSize size = QSize(280, 500))
    {
        view = std::make_unique<ScreenshotView>(size);
        ViewSetup::prepare(view->engine());
        const auto loaded = view->load(qml, {{QStringLiteral("model"), QVariant::fromValue(model.get())}});
        ASSERT_TRUE(loaded) << loaded.error();
        window = &view->window();
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        window->requestActivate();
        // Keyboard focus belongs to the active window. The rename tests type into a field and
        // check its active focus, so being exposed is not enough.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    }
    // The sidebar section alone, in the default window of 280 by 500. The tree goes into the model
    // first, so its rows can be looked up as soon as this returns.
    void showSection(const QString &tree)
    {
        model->library()->setTree(LibraryTrees::library(tree));
        show(R"(
            import QtQuick
            import Velumora
            Item {
                id: root
                required property AppModel model
                LibrarySidebarSection { objectName: "section"; width: root.width; model: root.model }
            }
        )");
    }
    // Looks the item up again on each call, and gives null when there is none. Tests use that to
    // check that a row or field has gone. A hidden item is still found, so visibility needs its
    // own check.
    QQuickItem *find(const QString &name) { return Screenshot::findItem(view->root(), name); }
    // The id comes from the name the folder had in the tree text, and a rename keeps the id: after
    // F is renamed to Джаз, folderName("F") returns "Джаз". The folder must exist, because the
    // result of the lookup is used unchecked.
    QString folderName(const char *name) const { return model->library()->tree().folder(LibraryTrees::folderID(QString::fromLatin1(name)))->name; }

    // A drag of the data entering the window and moving to the point.
    void dragOver(const QPointF &point, QMimeData &data)
    {
        // The enter event has to come before the move, as Qt picks the items that take part in a
        // drag when it enters. The events hold a pointer to the data, so the caller keeps it alive
        // until the last of them is delivered.
        QDragEnterEvent enter(point.toPoint(), Qt::MoveAction | Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &enter);
        QDragMoveEvent move(point.toPoint(), Qt::MoveAction | Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &move);
    }

    // A drag of the plain text entering the window at the point and dropped there.
    bool dropText(const QPointF &point, const QString &text)
    {
        // The data can live on the stack because sendEvent returns after the event has been
        // handled.
        QMimeData data;
        data.setText(text);
        dragOver(point, data);
        QDropEvent drop(point, Qt::MoveAction | Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &drop);
        // The event's own accepted flag, which tells a payload that was taken from one that was
        // refused.
        return drop.isAccepted();
    }

    Appearance appearance{nullptr};
    SettingsFile settings;
    std::unique_ptr<AppModel> model;
    std::unique_ptr<ScreenshotView> view;
    QQuickWindow *window = nullptr;
};

TEST_F(LibraryViews, InlineRenameCommitsOnEnter)
{
    showSection(QStringLiteral("a F( b ) c"));
    // The rename is started through the model. The section reacts by putting a field into the row,
    // and the next line already looks for it without waiting.
    model->navigation()->setRenamingFolder(LibraryTrees::folderID(QStringLiteral("F")));
    QQuickItem *field = find(QStringLiteral("renameField"));
    ASSERT_TRUE(field);
    EXPECT_EQ(field->property("text").toString(), QStringLiteral("F")) << "the field starts with the old name";
    EXPECT_TRUE(field->hasActiveFocus());
    typeText(window, QStringLiteral("Джаз"));
    QTest::keyClick(window, Qt::Key_Return);
    // The typed letters replace the old name: had they been added to it, the result would be
    // "FДжаз" or "ДжазF".
    EXPECT_EQ(folderName("F"), QStringLiteral("Джаз"));
    EXPECT_FALSE(model->navigation()->renamingFolder());
    EXPECT_FALSE(find(QStringLiteral("renameField")));
}

// Typing alone must not reach the model: the name is still F after "Інше" was typed and Escape
// pressed, and the field closes just as it does after a commit.
TEST_F(LibraryViews, InlineRenameCancelsOnEscape)
{
    showSection(QStringLiteral("a F( b ) c"));
    model->navigation()->setRenamingFolder(LibraryTrees::folderID(QStringLiteral("F")));
    ASSERT_TRUE(find(QStringLiteral("renameField")));
    typeText(window, QStringLiteral("Інше"));
    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_EQ(folderName("F"), QStringLiteral("F"));
    EXPECT_FALSE(model->navigation()->renamingFolder());
    EXPECT_FALSE(find(QStringLiteral("renameField")));
}

TEST_F(LibraryViews, InlineRenameIgnoresABlankName)
{
    showSection(QStringLiteral("a F( b ) c"));
    model->navigation()->setRenamingFolder(LibraryTrees::folderID(QStringLiteral("F")));
    ASSERT_TRUE(find(QStringLiteral("renameField")));
    typeText(window, QStringLiteral("   "));
    // The keypad's Enter, a different key from the Return used in the commit test. The three
    // spaces replaced the text in the field, yet the folder keeps its name.
    QTest::keyClick(window, Qt::Key_Enter);
    EXPECT_EQ(folderName("F"), QStringLiteral("F"));
    EXPECT_FALSE(model->navigation()->renamingFolder()) << "the rename ends all the same";
}

TEST_F(LibraryViews, LosingFocusCommitsTheTypedName)
{
    showSection(QStringLiteral("a F( b ) c"));
    model->navigation()->setRenamingFolder(LibraryTrees::folderID(QStringLiteral("F")));
    QQuickItem *field = find(QStringLiteral("renameField"));
    ASSERT_TRUE(field);
    typeText(window, QStringLiteral("Ранок"));
    // No Return is pressed here. Focus is taken from the field and given to the root, and the name
    // must have reached the model by the next check, with no event loop run in between.
    field->setFocus(false);
    qobject_cast<QQuickItem *>(view->root())->forceActiveFocus();
    EXPECT_EQ(folderName("F"), QStringLiteral("Ранок"));
    EXPECT_FALSE(model->navigation()->renamingFolder());
}

TEST_F(LibraryViews, ADropOnTheHeaderGoesToTheEndOfTheTopLevel)
{
    showSection(QStringLiteral("a F( b G( c ) ) d"));
    QQuickItem *header = find(QStringLiteral("libraryHeader"));
    ASSERT_TRUE(header);
    // Drag and mouse events carry window coordinates, which are the scene's coordinates, so a
    // point inside an item is mapped to the scene first.
    const QPointF centre = header->mapToScene(QPointF(header->width() / 2, header->height() / 2));
    // Two payload lines, taken in their order. Station c leaves G for the end of the top level,
    // then G, now empty, leaves F and lands behind it: "a F( b G( c ) ) d" becomes "a F( b ) d c
    // G( )". The lower-case id checks that letter case does not matter when it is read.
    EXPECT_TRUE(dropText(centre, QStringLiteral("velumora-station:c\nvelumora-folder:") + folderText("G").toLower()));
    EXPECT_EQ(LibraryTrees::render(model->library()->tree().items), QStringLiteral("a F( b ) d c G( )"));
    // Text that is neither a station nor a folder is refused, so the drop event comes back
    // unaccepted.
    EXPECT_FALSE(dropText(centre, QStringLiteral("no payload")));
}

TEST_F(LibraryViews, ADragOverAStationRowShowsWhereItWillGoUntilItLeaves)
{
    showSection(QStringLiteral("a b c"));
    QQuickItem *row = find(QStringLiteral("stationRow-b"));
    ASSERT_TRUE(row);
    // The line is part of the row even when no drag is going on, so it is found first and its
    // visibility checked after.
    QQuickItem *line = Screenshot::findItem(row, QStringLiteral("stationDropLine"));
    ASSERT_TRUE(line);
    EXPECT_FALSE(line->isVisible()) << "no drag, no line";

    QMimeData data;
    data.setText(QStringLiteral("velumora-station:c"));
    dragOver(row->mapToScene(QPointF(row->width() / 2, row->height() / 2)), data);
    EXPECT_TRUE(line->isVisible());
    // Mapped into the row's coordinates, where 0 is the top edge. The drag is held at the row's
    // centre, so the line does not simply follow the pointer.
    EXPECT_LT(line->mapToItem(row, QPointF(0, 0)).y(), 1) << "on the row's top edge";

    // Ends the drag without a drop. The line must go out by itself, and c must still be last in
    // the tree.
    QDragLeaveEvent leave;
    QCoreApplication::sendEvent(window, &leave);
    EXPECT_FALSE(line->isVisible());
    EXPECT_EQ(LibraryTrees::render(model->library()->tree().items), QStringLiteral("a b c")) << "a drag that leaves moves nothing";
}

// With F collapsed, b has no row to aim at, so the place comes from the tree: d leaves the top
// level and is put after b, giving "a F( b d )".
TEST_F(LibraryViews, ADropOnAFolderRowGoesToItsEndAlsoWhenCollapsed)
{
    showSection(QStringLiteral("a F( b ) d"));
    model->navigation()->setCollapsedFolders({LibraryTrees::folderID(QStringLiteral("F"))});
    QQuickItem *row = find(QStringLiteral("folderRow-F"));
    ASSERT_TRUE(row);
    EXPECT_TRUE(dropText(row->mapToScene(QPointF(row->width() / 2, row->height() / 2)), QStringLiteral("velumora-station:d")));
    EXPECT_EQ(LibraryTrees::render(model->library()->tree().items), QStringLiteral("a F( b d )"));
}

TEST_F(LibraryViews, ClickingTheDisclosureCollapsesAndTheRowShowsThePage)
{
    showSection(QStringLiteral("a F( b ) d"));
    QQuickItem *row = find(QStringLiteral("folderRow-F"));
    ASSERT_TRUE(row);
    QQuickItem *disclosure = Screenshot::findItem(row, QStringLiteral("disclosure"));
    ASSERT_TRUE(disclosure);
    // A point near the left of the disclosure, given in its own coordinates and then mapped to the
    // scene.
    QTest::mouseClick(window, Qt::LeftButton, {}, disclosure->mapToScene(QPointF(6, 10)).toPoint());
    EXPECT_TRUE(model->navigation()->collapsedFolders().contains(LibraryTrees::folderID(QStringLiteral("F"))));
    // The list lets go of a removed row's item once it lays itself out again.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !find(QStringLiteral("stationRow-b")); }, 2000));
    // A search is put in place first, so that the last check can tell whether clicking the row
    // clears it.
    model->navigation()->setSearchText(QStringLiteral("джаз"));
    // Thirty pixels in from the right edge, well away from the disclosure, so the click counts for
    // the row itself. The row's pointer is still good after the collapse because F stays in the
    // list; it is F's contents that were removed.
    QTest::mouseClick(window, Qt::LeftButton, {}, row->mapToScene(QPointF(row->width() - 30, 14)).toPoint());
    EXPECT_EQ(model->navigation()->selection(), SidebarItem::folderItem(LibraryTrees::folderID(QStringLiteral("F"))));
    EXPECT_TRUE(model->navigation()->searchText().isEmpty());
}

// A click on a part of a folder row that has its own job does only that job: the page shown and
// the search stay as they were.
struct OwnJobCase {
    // Becomes the end of the test's name, so it may hold only letters, digits and underscores, and
    // must differ between the cases.
    const char *name;
    // The object name of the part to click, looked up inside the row of F.
    const char *part;
    // Whether a rename is started before the click. The rename field exists only during one, so
    // its case needs true. The same value is expected after the click: the click neither starts
    // nor ends a rename.
    bool renaming;
    // Whether F is collapsed after the first click. It starts expanded, so true means the click
    // toggled it and false that it was left alone.
    bool collapsedAfter;
};

// Takes the whole fixture and adds the parameter. The tests written for LibraryViews itself are
// not repeated for these cases.
class FolderRowParts : public LibraryViews, public testing::WithParamInterface<OwnJobCase> {};

TEST_P(FolderRowParts, ClickingDoesOnlyItsOwnJob)
{
    const OwnJobCase &c = GetParam();
    const QUuid folder = LibraryTrees::folderID(QStringLiteral("F"));
    showSection(QStringLiteral("a F( b ) d"));
    // The selection and the search get values that a click on the row itself would change: it
    // would select F and empty the search. A click that leaked through to the row would therefore
    // show up in the checks below.
    model->navigation()->setSelection(SidebarItem::history);
    model->navigation()->setSearchText(QStringLiteral("джаз"));
    if (c.renaming)
        model->navigation()->setRenamingFolder(folder);
    QQuickItem *row = find(QStringLiteral("folderRow-F"));
    ASSERT_TRUE(row);
    QQuickItem *part = Screenshot::findItem(row, QString::fromLatin1(c.part));
    ASSERT_TRUE(part);
    QTest::mouseClick(window, Qt::LeftButton, {}, part->mapToScene(QPointF(part->width() / 2, part->height() / 2)).toPoint());
    EXPECT_EQ(model->navigation()->collapsedFolders().contains(folder), c.collapsedAfter);
    EXPECT_EQ(model->navigation()->selection(), SidebarItem(SidebarItem::history)) << "no folder page opened";
    EXPECT_EQ(model->navigation()->searchText(), QStringLiteral("джаз")) << "the search stays";
    EXPECT_EQ(model->navigation()->renamingFolder().has_value(), c.renaming);
    if (c.renaming) {
        EXPECT_TRUE(part->hasActiveFocus()) << "the field keeps the keyboard";
    } else {
        // And back: the second click expands it again, still without a page.
        QTest::mouseClick(window, Qt::LeftButton, {}, part->mapToScene(QPointF(part->width() / 2, part->height() / 2)).toPoint());
        EXPECT_FALSE(model->navigation()->collapsedFolders().contains(folder));
        EXPECT_EQ(model->navigation()->selection(), SidebarItem(SidebarItem::history));
        EXPECT_EQ(model->navigation()->searchText(), QStringLiteral("джаз"));
    }
}

// The full names read like LibraryViews/FolderRowParts.ClickingDoesOnlyItsOwnJob/disclosure, with
// the last part taken from the case's name instead of an index.
INSTANTIATE_TEST_SUITE_P(LibraryViews, FolderRowParts,
                         testing::Values(OwnJobCase {"disclosure", "disclosure", false, true},
                                         OwnJobCase {"renameField", "renameField", true, false}),
                         [](const testing::TestParamInfo<OwnJobCase> &info) { return std::string(info.param.name); });

TEST_F(LibraryViews, NestedFoldersShowTheirPathOnTheFavouritesPage)
{
    model->library()->setTree(LibraryTrees::library(QStringLiteral("a F( b G( c ) ) d")));
    // The page is the root here, so show() hands the model straight to it and the QML needs no
    // binding. The height of 900 gives both folders' sections room.
    show(R"(
        import QtQuick
        import Velumora
        FavoritesPage { }
    )", QSize(800, 900));
    QStringList texts;
    collectTexts(qobject_cast<QQuickItem *>(view->root()), texts);
    EXPECT_TRUE(texts.contains(QStringLiteral("F"))) << texts.join(u'|').toStdString();
    // The list holds whole texts, so this matches one label reading "F › G". The check for "F"
    // above likewise needs a label with nothing but the outer folder's name.
    EXPECT_TRUE(texts.contains(QStringLiteral("F \u203A G"))) << texts.join(u'|').toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("Улюблені")));
    QQuickItem *import = find(QStringLiteral("importButton"));
    ASSERT_TRUE(import);
    EXPECT_TRUE(import->isVisible());
}

TEST_F(LibraryViews, AnEmptyFolderPageSaysSoAndHasNoImportButton)
{
    model->library()->setTree(LibraryTrees::library(QStringLiteral("a F( )")));
    // The folder's id is joined into the source between the quotes. The model comes from show(),
    // since the page is the root.
    show(QByteArrayLiteral(R"(
        import QtQuick
        import Velumora
        FolderPage { folder: ")") + folderText("F").toLatin1() + QByteArrayLiteral(R"(" }
    )"), QSize(800, 600));
    QQuickItem *title = find(QStringLiteral("emptyTitle"));
    ASSERT_TRUE(title);
    EXPECT_TRUE(title->isVisible());
    EXPECT_EQ(title->property("text").toString(), QStringLiteral("Тека порожня"));
    QQuickItem *import = find(QStringLiteral("importButton"));
    // The button is still in the tree on a folder's page and is merely hidden, so a missing item
    // would be a failure here.
    ASSERT_TRUE(import);
    EXPECT_FALSE(import->isVisible());
    QQuickItem *newFolder = find(QStringLiteral("newFolderButton"));
    ASSERT_TRUE(newFolder);
    EXPECT_EQ(newFolder->property("text").toString(), QStringLiteral("Нова підтека"));

    QQuickItem *empty = find(QStringLiteral("emptyState"));
    ASSERT_TRUE(empty);
    // The empty state takes drops too, and the station goes into the folder whose page is shown: a
    // leaves the top level, so "a F( )" becomes "F( a )".
    EXPECT_TRUE(dropText(empty->mapToScene(QPointF(empty->width() / 2, empty->height() / 2)), QStringLiteral("velumora-station:a")));
    EXPECT_EQ(LibraryTrees::render(model->library()->tree().items), QStringLiteral("F( a )"));
}

} // namespace

namespace {

// Items under `item` whose object name starts with the prefix.
int countNamed(QQuickItem *item, const QString &prefix)
{
    // Counts the item itself as well as its descendants, hidden ones included, because the
    // question is how many items were made and not how many are seen.
    int count = item->objectName().startsWith(prefix) ? 1 : 0;
    for (QQuickItem *child : item->childItems())
        count += countNamed(child, prefix);
    return count;
}

TEST_F(LibraryViews, ALongLibraryMakesOnlyTheRowsAndCardsNearTheScreen)
{
    // 2,000 stations at the top level, and 2,000 in one folder: far more than a screen holds.
    Library library;
    const QUuid folder = library.addFolder(QStringLiteral("Тека"));
    for (int i = 0; i < 4000; ++i) {
        const QString id = QStringLiteral("own:%1").arg(i);
        // Odd numbers go into the folder and even ones to the top level, 2,000 each. These ids are
        // not in catalog(), so a station with its name is passed along with each.
        library.add(id, i % 2 ? std::optional(folder) : std::nullopt, std::nullopt, Station{id, QStringLiteral("Станція %1").arg(i)});
    }
    model->library()->setTree(library);
    show(R"(
        import QtQuick
        import Velumora
        Item {
            id: root
            required property AppModel model
            width: 1000
            height: 700
            LibrarySidebarSection { objectName: "section"; width: 228; height: parent.height; model: root.model }
            FavoritesPage { objectName: "page"; x: 240; width: parent.width - 240; height: parent.height; model: root.model }
        }
    )");
    QQuickItem *section = find(QStringLiteral("section"));
    QQuickItem *page = find(QStringLiteral("page"));
    ASSERT_TRUE(section && page);
    // Waits for the first row before counting. The limit below is an upper one, so a list that had
    // made nothing yet would pass it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return countNamed(section, QStringLiteral("stationRow-")) > 0; }, 2000));
    // 700 px of 28 px rows, with a little made ahead.
    EXPECT_LT(countNamed(section, QStringLiteral("stationRow-")), 100);
    // The same wait for the page, which needs its first card before an upper limit means anything.
    ASSERT_TRUE(QTest::qWaitFor([&] { return countNamed(page, QStringLiteral("stationCard-")) > 0; }, 2000));
    EXPECT_LT(countNamed(page, QStringLiteral("stationCard-")), 200) << "cards were made far from the screen";
    // Nor made for a moment while the page was laid out: every card made draws its picture.
    EXPECT_LT(ViewSetup::artwork(view->engine())->renderedCount(), 300) << "pictures were drawn for cards far from the screen";
}

} // namespace
