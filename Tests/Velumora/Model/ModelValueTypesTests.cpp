#include "Support/QtPrinters.h"
#include "Velumora/Model/AppSheet.h"
#include "VelumoraCore/PlaybackState.h"
#include "Velumora/Model/SidebarItem.h"
#include "Velumora/Model/SleepTimer.h"

#include <QMetaEnum>
#include <QMetaProperty>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

namespace {

const QUuid folderA = QUuid::fromString(QStringLiteral("0b7a43c2-5f0e-4b8e-9c1d-6a1e2f3b4c5d"));
const QUuid folderB = QUuid::fromString(QStringLiteral("9d3f1e2a-0000-4000-8000-00000000000b"));

TEST(SidebarItemTest, EqualityAndHashingOfEveryKind)
{
    const QList<SidebarItem> distinct = {
        SidebarItem::home, SidebarItem::favorites, SidebarItem::history, SidebarItem::statistics,
        SidebarItem::recordings, SidebarItem::genres, SidebarItem::countries, SidebarItem::worldSearch,
        SidebarItem::countryItem(QStringLiteral("UA")), SidebarItem::countryItem(QStringLiteral("ua")),
        SidebarItem::countryItem(QStringLiteral("PL")), SidebarItem::genreItem(QStringLiteral("rock")),
        SidebarItem::genreItem(QStringLiteral("Rock")), SidebarItem::genreItem(QStringLiteral("UA")),
        SidebarItem::folderItem(folderA), SidebarItem::folderItem(folderB),
    };
    for (qsizetype i = 0; i < distinct.size(); ++i)
        for (qsizetype j = 0; j < distinct.size(); ++j)
            EXPECT_EQ(distinct[i] == distinct[j], i == j) << i << " vs " << j;

    // A set keeps each once, so no two hash and compare alike by accident.
    QSet<SidebarItem> set(distinct.begin(), distinct.end());
    EXPECT_EQ(set.size(), distinct.size());

    const auto sameFolder = SidebarItem::folderItem(QUuid::fromString(folderA.toString()));
    EXPECT_EQ(sameFolder, SidebarItem::folderItem(folderA));
    EXPECT_EQ(qHash(sameFolder, 7), qHash(SidebarItem::folderItem(folderA), 7));
    EXPECT_EQ(qHash(SidebarItem::countryItem(QStringLiteral("UA"))), qHash(SidebarItem::countryItem(QStringLiteral("UA"))));
    EXPECT_EQ(SidebarItem(), SidebarItem::home);
}

TEST(SidebarItemTest, PayloadsBelongToTheirKind)
{
    EXPECT_EQ(SidebarItem::countryItem(QStringLiteral("UA")).kind(), SidebarItem::country);
    EXPECT_EQ(SidebarItem::countryItem(QStringLiteral("UA")).text(), QStringLiteral("UA"));
    EXPECT_EQ(SidebarItem::genreItem(QStringLiteral("jazz")).kind(), SidebarItem::genre);
    EXPECT_EQ(SidebarItem::folderItem(folderA).folderID(), folderA);
    EXPECT_TRUE(SidebarItem(SidebarItem::favorites).text().isEmpty());
    EXPECT_TRUE(SidebarItem(SidebarItem::favorites).folderID().isNull());
}

TEST(AppSheetTest, Identifiers)
{
    StationDraft draft;
    draft.id = QUuid::fromString(QStringLiteral("0b7a43c2-5f0e-4b8e-9c1d-6a1e2f3b4c5d"));
    EXPECT_EQ(AppSheet::editor(draft).id(), QStringLiteral("editor-0B7A43C2-5F0E-4B8E-9C1D-6A1E2F3B4C5D"));
    EXPECT_EQ(AppSheet::scheduleEditor(folderB).id(), QStringLiteral("schedule-9D3F1E2A-0000-4000-8000-00000000000B"));
    EXPECT_EQ(AppSheet::openURLSheet().id(), QStringLiteral("openURL"));
    EXPECT_EQ(AppSheet::openURLSheet(), AppSheet::openURLSheet());
    EXPECT_EQ(AppSheet::openURLSheet().draft(), nullptr);
    ASSERT_NE(AppSheet::editor(draft).draft(), nullptr);
    EXPECT_EQ(*AppSheet::editor(draft).draft(), draft);
}

TEST(AppSheetTest, TwoDraftsOfOneStationAreTwoSheets)
{
    Station station;
    station.id = QStringLiteral("own:1");
    station.name = QStringLiteral("Radio");
    const AppSheet first = AppSheet::editor(StationDraft::editing(station));
    const AppSheet second = AppSheet::editor(StationDraft::editing(station));
    EXPECT_NE(first.id(), second.id());
    const QRegularExpression form(QStringLiteral("^editor-[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"));
    EXPECT_TRUE(form.match(first.id()).hasMatch()) << first.id().toStdString();
}

TEST(PlaybackStateTest, EqualityAndActivity)
{
    const struct {
        PlaybackState state;
        bool active;
    } cases[] = {
        {PlaybackState::stopped, false}, {PlaybackState::connecting, true}, {PlaybackState::buffering, true},
        {PlaybackState::playing, true},  {PlaybackState::paused, false},    {PlaybackState::failure(QStringLiteral("Немає зв'язку")), false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.state.isActive(), c.active) << int(c.state.kind());

    const auto lost = PlaybackState::failure(QStringLiteral("lost"));
    EXPECT_EQ(lost, PlaybackState::failure(QStringLiteral("lost")));
    EXPECT_NE(lost, PlaybackState::failure(QStringLiteral("Lost")));
    EXPECT_NE(lost, PlaybackState(PlaybackState::stopped));
    EXPECT_NE(PlaybackState::failure(QString()), PlaybackState(PlaybackState::stopped));
    EXPECT_EQ(lost.message(), QStringLiteral("lost"));
    EXPECT_EQ(PlaybackState(), PlaybackState::stopped);
}

TEST(SleepTimerTest, EqualityAndOn)
{
    const QDateTime end = QDateTime(QDate(2026, 5, 1), QTime(23, 0), Qt::UTC);
    EXPECT_EQ(SleepTimer::untilTime(end, 30), SleepTimer::untilTime(end, 30));
    EXPECT_NE(SleepTimer::untilTime(end, 30), SleepTimer::untilTime(end, 10));
    EXPECT_NE(SleepTimer::untilTime(end, 30), SleepTimer::untilTime(end.addSecs(1), 30));
    EXPECT_NE(SleepTimer(SleepTimer::afterTrack), SleepTimer(SleepTimer::off));
    EXPECT_EQ(SleepTimer(), SleepTimer::off);
    EXPECT_FALSE(SleepTimer().isOn());
    EXPECT_TRUE(SleepTimer(SleepTimer::afterTrack).isOn());
    EXPECT_TRUE(SleepTimer::untilTime(end, 0).isOn());
}

TEST(ValueTypeGadgetTest, ViewsReadTheValuesThroughTheMetaObject)
{
    const auto read = [](const QMetaObject &meta, const void *gadget, const char *name) {
        const int index = meta.indexOfProperty(name);
        EXPECT_GE(index, 0) << name;
        return index < 0 ? QVariant() : meta.property(index).readOnGadget(gadget);
    };
    const PlaybackState failed = PlaybackState::failure(QStringLiteral("Немає зв'язку"));
    EXPECT_EQ(read(PlaybackState::staticMetaObject, &failed, "message").toString(), failed.message());
    EXPECT_EQ(read(PlaybackState::staticMetaObject, &failed, "isActive").toBool(), false);
    EXPECT_EQ(read(PlaybackState::staticMetaObject, &failed, "kind").toInt(), int(PlaybackState::failed));

    const SidebarItem genre = SidebarItem::genreItem(QStringLiteral("jazz"));
    EXPECT_EQ(read(SidebarItem::staticMetaObject, &genre, "text").toString(), QStringLiteral("jazz"));
    EXPECT_EQ(read(SidebarItem::staticMetaObject, &genre, "kind").toInt(), int(SidebarItem::genre));

    const AppSheet sheet = AppSheet::openURLSheet();
    EXPECT_EQ(read(AppSheet::staticMetaObject, &sheet, "id").toString(), QStringLiteral("openURL"));

    const SleepTimer timer(SleepTimer::afterTrack);
    EXPECT_TRUE(read(SleepTimer::staticMetaObject, &timer, "isOn").toBool());
    EXPECT_EQ(QMetaEnum::fromType<SleepTimer::Case>().valueToKey(SleepTimer::afterTrack), QByteArray("afterTrack"));
}

} // namespace
