// The library pages' content: the header's count, the untitled first section, one section per
// folder below the page titled with its path, the empty and the missing-folder states.
#include "ModelFakes.h"
#include "Support/LibraryTrees.h"

#include "Velumora/Model/WholeModel.h"
#include "Velumora/Model/ViewModels/LibraryPageModel.h"
#include "VelumoraCore/LibraryFolder.h"

#include <QAbstractItemModelTester>

#include <gtest/gtest.h>

namespace {

// Five stations with the ids a, b, c, d and hit; hit is featured only on request. Any other id in
// a tree, such as gone, stands for a station the catalog does not know.
StationCatalog catalog(bool withFeatured)
{
    QList<Station> stations;
    for (const char *id : {"a", "b", "c", "d", "hit"}) {
        Station station;
        station.id = QString::fromLatin1(id);
        station.name = station.id.toUpper();
        station.featured = withFeatured && station.id == u"hit";
        stations.append(station);
    }
    return StationCatalog(1, stations);
}

// The same name gives the same id in every tree, so a test can address a folder by the name
// written in the tree text.
QString folderText(const char *name)
{
    return LibraryFolder::uuidText(LibraryTrees::folderID(QString::fromLatin1(name)));
}

// Each section as "title=ids", the untitled one as "=ids".
QStringList sections(const LibraryPageModel &page)
{
    // A section without stations still gives an entry, "H=" for example, so an empty section
    // differs from an absent one.
    QStringList list;
    for (const auto &section : page.sections()) {
        QStringList ids;
        for (const QVariant &station : section.stations)
            ids.append(station.toMap().value(QStringLiteral("id")).toString());
        list.append(section.title + u'=' + ids.join(u','));
    }
    return list;
}

struct PageCase {
    const char *name;
    bool featured;
    QString tree;
    // The page's folder by name; none for the favourites.
    const char *folder;
    // Includes stations in nested folders and those missing from the catalog: "F( gone b )" counts
    // 2 though only b is shown.
    qint64 count;
    QStringList sections;
    // Not the same as a count of 0: a folder holding just empty subfolders counts 0 but still has
    // sections to show.
    bool empty;
};

class LibraryPage : public testing::TestWithParam<PageCase> {};

TEST_P(LibraryPage, ShowsItsSections)
{
    const PageCase &c = GetParam();
    SettingsFile settings;
    AppModel model(catalog(c.featured), settings.suite(), nullptr, nullptr);
    model.library()->setTree(LibraryTrees::library(c.tree));
    LibraryPageModel page;
    // Attached before the model and folder are set, so the first filling is checked too; Fatal
    // ends the run on a broken model rule.
    QAbstractItemModelTester tester(&page, QAbstractItemModelTester::FailureReportingMode::Fatal);
    page.setModel(&model);
    page.setFolder(c.folder ? folderText(c.folder) : QString());
    EXPECT_FALSE(page.missing());
    EXPECT_EQ(page.count(), c.count);
    EXPECT_EQ(sections(page), c.sections);
    EXPECT_EQ(page.empty(), c.empty);
    EXPECT_EQ(page.title(), c.folder ? QString::fromLatin1(c.folder) : QStringLiteral("Улюблені"));
}

INSTANTIATE_TEST_SUITE_P(
    Pages, LibraryPage,
    testing::Values(
        PageCase{"EmptyFavourites", false, QString(), nullptr, 0, {}, true},
        PageCase{"FeaturedOnly", true, QString(), nullptr, 1, {QStringLiteral("=hit")}, false},
        PageCase{"FeaturedInTheLibraryOnce", true, QStringLiteral("a F( hit )"), nullptr, 2,
                 {QStringLiteral("=a"), QStringLiteral("F=hit")}, false},
        PageCase{"NestedPathsOnFavourites", false, QStringLiteral("a F( b G( c H( ) ) ) d"), nullptr, 4,
                 {QStringLiteral("=a,d"), QStringLiteral("F=b"), QStringLiteral("F \u203A G=c"),
                  QStringLiteral("F \u203A G \u203A H=")},
                 false},
        PageCase{"PathsStartBelowTheFolder", false, QStringLiteral("a F( b G( c H( d ) ) )"), "F", 3,
                 {QStringLiteral("=b"), QStringLiteral("G=c"), QStringLiteral("G \u203A H=d")}, false},
        PageCase{"OnlyEmptySubfolders", false, QStringLiteral("F( G( ) H( ) )"), "F", 0,
                 {QStringLiteral("="), QStringLiteral("G="), QStringLiteral("H=")}, false},
        PageCase{"EmptyFolder", false, QStringLiteral("a F( )"), "F", 0, {}, true},
        PageCase{"UnknownStationCountedButNotShown", false, QStringLiteral("F( gone b )"), "F", 2, {QStringLiteral("=b")}, false}),
    [](const testing::TestParamInfo<PageCase> &info) { return std::string(info.param.name); });

TEST(LibraryPageModel, AFolderThatIsGoneIsMissingAndComesBackWhenTheLibraryHasItAgain)
{
    SettingsFile settings;
    AppModel model(catalog(false), settings.suite(), nullptr, nullptr);
    model.library()->setTree(LibraryTrees::library(QStringLiteral("F( a )")));
    LibraryPageModel page;
    QAbstractItemModelTester tester(&page, QAbstractItemModelTester::FailureReportingMode::Fatal);
    page.setModel(&model);
    page.setFolder(QLatin1Char('{') + folderText("F") + QLatin1Char('}'));
    EXPECT_FALSE(page.missing()) << "a UUID in braces names the folder too";
    page.setFolder(folderText("F"));
    // The new tree has no F, but the page keeps the id it was given.
    model.library()->setTree(LibraryTrees::library(QStringLiteral("a")));
    EXPECT_TRUE(page.missing());
    // A missing folder leaves no rows at all, not even an untitled section.
    EXPECT_EQ(page.rowCount(), 0);
    // setFolder is not called again: F returns under the same id and the page finds it by itself,
    // now with b as well.
    model.library()->setTree(LibraryTrees::library(QStringLiteral("F( a b )")));
    EXPECT_FALSE(page.missing());
    EXPECT_EQ(sections(page), QStringList{QStringLiteral("=a,b")});
}

} // namespace
