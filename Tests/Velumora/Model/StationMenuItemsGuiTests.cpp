// The station menu's rules as a table (which items a station gets for the library it is in), and
// what its items do to the model, the clipboard and the browser.
#include "Velumora/Model/MainWindowFixture.h"

#include "Velumora/Model/ViewModels/StationMenuItems.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>

#include <gtest/gtest.h>

namespace {

// Takes the station by value, as do the two helpers below, so a table row can vary a shared
// station without changing it for the other rows.
Station withHomepage(Station station)
{
    station.homepage = QUrl(QStringLiteral("https://promin.example/"));
    return station;
}

// The text goes into the record unchecked, which lets a test store a site that the menu has to
// refuse.
Station withSite(Station station, const char *site)
{
    station.homepage = QUrl(QString::fromLatin1(site));
    return station;
}

Station withoutStreams(Station station)
{
    station.streams.clear();
    return station;
}

TEST(StationMenuItems, ItemsFollowTheStationAndTheLibrary)
{
    using MainWindowFixture::station;
    const Station promin = station(QStringLiteral("ua.promin"), QStringLiteral("Радіо Промінь"), QStringLiteral("UA"), {});
    const Station own = station(MainWindowFixture::ownID, QStringLiteral("Моя хвиля"), QStringLiteral("UA"), {});
    // The libraries are copies that grow step by step: "held" has the station, "nested" adds three
    // folders inside one another, and "pictured" adds a picture. "foldersOnly" starts afresh,
    // because there the station must be missing while a folder exists.
    Library empty;
    Library held;
    held.add(promin.id);
    Library nested = held;
    const QUuid evening = nested.addFolder(QStringLiteral("Вечір"));
    const QUuid late = nested.addFolder(QStringLiteral("Пізно"), evening);
    (void)nested.addFolder(QStringLiteral("Зовсім пізно"), late);
    Library pictured = held;
    pictured.artwork.insert(promin.id, QStringLiteral("promin.png"));
    Library foldersOnly;
    (void)foldersOnly.addFolder(QStringLiteral("Вечір"));

    const QString play = QStringLiteral("Слухати"), divider = QStringLiteral("—"), choose = QStringLiteral("Вибрати обкладинку…"),
                  copy = QStringLiteral("Скопіювати адресу потоку"), site = QStringLiteral("Відкрити сайт станції");
    // Expected entries in menu order, with "> " before those of the folder submenu. Indentation
    // follows depth: "Вечір" has none, "Пізно" four blanks, "Зовсім пізно" eight. "Без теки" and
    // its divider appear only for a station already held, which can be moved out of a folder.
    // One's own station is recognised even with an empty library, and gets editing and removal in
    // place of the favourites entry.
    const struct {
        const char *name;
        Station station;
        Library library;
        QStringList expected;
    } cases[] = {
        {"catalog station, no folders", promin, empty, {play, QStringLiteral("Додати в улюблені"), divider, choose, divider, copy}},
        {"a favourite with a site", withHomepage(promin), held,
         {play, QStringLiteral("Прибрати з улюблених"), divider, choose, divider, copy, site}},
        {"no streams, no site: both dividers stay", withoutStreams(promin), held, {play, QStringLiteral("Прибрати з улюблених"), divider, choose, divider}},
        {"one's own", own, empty, {play, QStringLiteral("Редагувати…"), QStringLiteral("Видалити станцію…"), divider, choose, divider, copy}},
        {"not in the library, with folders: no top level", promin, foldersOnly,
         {play, QStringLiteral("Додати в улюблені"), QStringLiteral("Додати в теку"), QStringLiteral("> Вечір"), divider, choose, divider, copy}},
        {"held, nested folders indented four blanks a level", promin, nested,
         {play, QStringLiteral("Прибрати з улюблених"), QStringLiteral("Перемістити в теку"), QStringLiteral("> Без теки"), QStringLiteral("> —"),
          QStringLiteral("> Вечір"), QStringLiteral(">     Пізно"), QStringLiteral(">         Зовсім пізно"), divider, choose, divider, copy}},
        {"a site that is no web page with a host is not offered", withSite(promin, "file:///etc/passwd"), held,
         {play, QStringLiteral("Прибрати з улюблених"), divider, choose, divider, copy}},
        {"nor one without a host", withSite(promin, "http:///etc/passwd"), held, {play, QStringLiteral("Прибрати з улюблених"), divider, choose, divider, copy}},
        {"a picture of the user's", promin, pictured,
         {play, QStringLiteral("Прибрати з улюблених"), divider, choose, QStringLiteral("Прибрати обкладинку"), divider, copy}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(StationMenuItems::entries(c.station, c.library), c.expected) << c.name;
}

class StationMenuActions : public testing::Test {
protected:
    // The harness is declared before the items, so its model exists when they are bound to it and
    // outlives them at the end.
    StationMenuActions() { items.setModel(h.model.get()); }
    MainWindowFixture::Harness h;
    StationMenuItems items;
};

TEST_F(StationMenuActions, FolderItemsDropTheStationIntoTheFolderOrTheTopLevel)
{
    // The harness's first folder already holds a station, which is why the one added below lands
    // at index 1.
    const QUuid evening = h.model->library()->tree().folders().at(0).folder.id;
    // Reads the model's tree anew on each call, so it shows the state after the latest change; the
    // result is empty for a station the library does not hold.
    const auto where = [this](const QString &id) { return h.model->library()->tree().location(LibraryNode::ID::station(id)); };

    // Not in the library: added at the end of the folder.
    items.setStationID(QStringLiteral("pl.trojka"));
    EXPECT_FALSE(items.inLibrary());
    EXPECT_EQ(items.folderMenuTitle(), QStringLiteral("Додати в теку"));
    // The folder travels as text, its id without braces. The change waits for the event loop, so
    // the library must look untouched until events are processed.
    items.fileInto(evening.toString(QUuid::WithoutBraces));
    EXPECT_FALSE(items.inLibrary()) << "not while the menu closes";
    QCoreApplication::processEvents();
    // Fatal, because the next checks dereference the location.
    ASSERT_TRUE(where(QStringLiteral("pl.trojka")));
    EXPECT_EQ(where(QStringLiteral("pl.trojka"))->parent, evening);
    EXPECT_EQ(where(QStringLiteral("pl.trojka"))->index, 1) << "after Джаз Київ";
    // The items follow the library by themselves: the station id is not set again, yet the title
    // has switched to removal.
    EXPECT_TRUE(items.inLibrary());
    EXPECT_EQ(items.favoriteTitle(), QStringLiteral("Прибрати з улюблених"));

    // Held: moved to the end of the top level; a text that is no folder changes nothing.
    items.fileInto(QString());
    QCoreApplication::processEvents();
    // An empty text stands for the top level, where a location has no parent.
    EXPECT_EQ(where(QStringLiteral("pl.trojka"))->parent, std::nullopt);
    // A copy of the whole tree, so that any change made by the unknown folder text would show, not
    // just a move of this station.
    const Library before = h.model->library()->tree();
    items.fileInto(QStringLiteral("not-a-folder"));
    QCoreApplication::processEvents();
    EXPECT_EQ(h.model->library()->tree(), before);
}

TEST_F(StationMenuActions, ItemsActOnTheStation)
{
    items.setStationID(QStringLiteral("ua.kultura"));
    items.play();
    // Playing shows in the model without running events, unlike filing into a folder or toggling a
    // favourite.
    ASSERT_TRUE(h.model->player()->currentStation());
    EXPECT_EQ(h.model->player()->currentStation()->id, QStringLiteral("ua.kultura"));

    items.copyStreamAddress();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("http://127.0.0.1:9/ua.kultura"));

    items.toggleFavorite();
    // Toggling goes through the event loop as well; without this the station would still be in the
    // library at the next check.
    QCoreApplication::processEvents();
    EXPECT_FALSE(h.model->library()->tree().contains(QStringLiteral("ua.kultura")));
    // A catalog station is no one's own: no editor, no removal.
    items.edit();
    items.remove();
    // Navigation is where both actions would show: edit() opens a sheet there and remove() leaves
    // a pending removal. Neither may appear for a catalog station.
    EXPECT_FALSE(h.model->navigation()->sheet());
    EXPECT_FALSE(h.model->navigation()->pendingRemoval());

    items.setStationID(MainWindowFixture::ownID);
    items.edit();
    // Checked before the sheet is used below. No events are run in between, so edit() has to open
    // it directly.
    ASSERT_TRUE(h.model->navigation()->sheet());
    EXPECT_EQ(h.model->navigation()->sheet()->kind(), AppSheet::stationEditor);
    ASSERT_TRUE(h.model->navigation()->sheet()->draft());
    items.remove();
    // remove() is judged by the request it leaves with navigation, which must name this station.
    ASSERT_TRUE(h.model->navigation()->pendingRemoval());
    EXPECT_EQ(h.model->navigation()->pendingRemoval()->id, MainWindowFixture::ownID);
}

// Where the site opens: recorded instead of a browser.
class OpenedAddresses : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public Q_SLOTS:
    // QDesktopServices finds this slot by its name, "open", through the meta-object. That is why
    // the class needs Q_OBJECT, a slot taking one QUrl, and the .moc file included at the end.
    void open(const QUrl &url) { opened << url; }
};

TEST_F(StationMenuActions, TheSiteOpensOnlyWhenTheStationHasOne)
{
    OpenedAddresses browser;
    // Set before anything is opened, so that the address is recorded here and does not start a
    // real browser.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &browser, "open");
    items.setStationID(QStringLiteral("ua.promin"));
    EXPECT_FALSE(items.hasHomepage());
    items.openHomepage();
    EXPECT_TRUE(browser.opened.isEmpty());

    // The tree is copied, changed and set back as a whole. The station id is set after that, so
    // the items read the record with its new site.
    Library library = h.model->library()->tree();
    Station own = *h.model->library()->station(MainWindowFixture::ownID);
    own.homepage = QUrl(QStringLiteral("https://hvylia.example/"));
    library.stations.insert(own.id, own);
    h.model->library()->setTree(library);
    items.setStationID(own.id);
    EXPECT_TRUE(items.hasHomepage());
    items.openHomepage();
    EXPECT_EQ(browser.opened, (QList<QUrl>{QUrl(QStringLiteral("https://hvylia.example/"))}));
    // The handler is global to the process and points at a local object, so it is removed before
    // the test ends. The checks above are non-fatal, so a failed one does not skip this.
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
}

// Only a web page with a host reaches the desktop; any other site, in the records as they come
// (a directory's contributors write them), is neither offered nor opened.
TEST_F(StationMenuActions, TheSiteOpensOnlyAsAWebPageWithAHost)
{
    OpenedAddresses desktop;
    // The schemes to be refused get a handler too: should one be opened after all, it is recorded
    // and fails the test instead of reaching the desktop.
    const QStringList schemes = {QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("file"), QStringLiteral("ftp"), QStringLiteral("javascript")};
    for (const QString &scheme : schemes)
        QDesktopServices::setUrlHandler(scheme, &desktop, "open");
    const struct {
        const char *site;
        bool opens;
    } cases[] = {
        {"https://hvylia.example/", true}, {"HTTP://hvylia.example/live", true}, {"http:///etc/passwd", false}, {"https://", false},
        {"file:///etc/passwd", false},     {"ftp://hvylia.example/", false},    {"javascript:alert(1)", false},
    };
    for (const auto &c : cases) {
        Library library = h.model->library()->tree();
        Station own = *h.model->library()->station(MainWindowFixture::ownID);
        own.homepage = QUrl(QString::fromLatin1(c.site));
        library.stations.insert(own.id, own);
        // As stored, unpruned: the menu itself must refuse.
        h.model->library()->setTree(library);
        // Each case uses the same station, so the id is cleared first to make setting it again a
        // real change.
        items.setStationID(QString());
        items.setStationID(own.id);
        desktop.opened.clear();
        EXPECT_EQ(items.hasHomepage(), c.opens) << c.site;
        // Called even when no site is offered, because opening has to refuse by itself and not
        // rely on the entry being hidden.
        items.openHomepage();
        EXPECT_EQ(desktop.opened.size(), c.opens ? 1 : 0) << c.site;
    }
    for (const QString &scheme : schemes)
        QDesktopServices::unsetUrlHandler(scheme);
}

} // namespace

#include "StationMenuItemsGuiTests.moc"
