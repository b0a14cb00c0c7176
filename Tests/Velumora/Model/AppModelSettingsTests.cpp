/*
 * Builds application models over settings files and checks how stored values become start values,
 * and how assignments reach the file, the change signals, the playback engine and the hot key
 * center. A test usually makes a SettingsFile, writes JSON into it if the case needs some, lets
 * modelWith build the model on it, and compares getters or signal counts. The two longest tests
 * run over tables, one of stored values and one of setters, with a new file and model for each
 * row. An assignment can reach the file late, so tests flush the model's defaults, or end the
 * model, before they read the file back.
 */
#include "ModelFakes.h"

#include "Support/QtPrinters.h"
#include "Velumora/Model/Ports/HotKeyAction.h"
#include "Velumora/Model/ViewModels/FollowedModel.h"
#include "Velumora/Model/WholeModel.h"
#include "VelumoraCore/LibraryFolder.h"
#include "VelumoraCore/Localization.h"
#include "VelumoraCore/Recording/RecordingName.h"

#include <QJsonArray>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// One UUID is in upper case and the other in lower case, so the row that stores both also shows
// that letter case does not matter when folders are read.
const QString folderOne = QStringLiteral("0B7A43C2-5F0E-4B8E-9C1D-6A1E2F3B4C5D");
const QString folderTwo = QStringLiteral("9d3f1e2a-0000-4000-8000-00000000000b");

// The parse result is dereferenced without a check, so the text must be one that
// LibraryFolder::parseUuid accepts. The calls here pass the two constants above.
QUuid uuid(const QString &text)
{
    return *LibraryFolder::parseUuid(text);
}

// Takes doubles rather than floats so that a row can store a number no float can hold, such as
// 1e300.
QJsonArray numbers(std::initializer_list<double> values)
{
    QJsonArray array;
    for (double value : values)
        array.append(value);
    return array;
}

// Lets an expected list stand inside an EXPECT_EQ: the parentheses of the call keep the commas
// from splitting the macro's arguments, which bare braces would not do.
QList<float> floats(std::initializer_list<float> values)
{
    return QList<float>(values);
}

QByteArray hotKeyData(const char *json)
{
    return QByteArray(json);
}

// With no engine argument the model gets a null engine, which is enough where just the settings
// matter. The engine and the services come in by value, so a test that passes fakes keeps its own
// shared pointers and can look at what the model did with them.
std::unique_ptr<AppModel> modelWith(const SettingsFile &file, std::shared_ptr<PlaybackEngine> engine = nullptr,
                                    AppModel::Services services = {})
{
    return std::make_unique<AppModel>(StationCatalog(), file.suite(), std::move(engine), nullptr, std::move(services));
}

// One stored value under one key and the property's start value it must give.
struct StartCase {
    // Goes into the failure trace after the key. Rows made by the lambdas in the test share their
    // names between keys, so the name alone does not identify a row.
    const char *name;
    QString key;
    std::optional<QJsonValue> stored; // none: the key is absent
    // Holds the row's own EXPECT and gets the model as const, straight after its construction, so
    // it sees start values before any setter has run.
    std::function<void(const AppModel &)> expect;
};

// Each row has its own file and model, so no stored value leaks into the next row. The start value
// is checked first, then the file's bytes, to show that reading left them alone.
TEST(AppModelSettingsTest, EveryKeyAndStoredValueGivesItsStartValue)
{
    // Ten zeros are both the start value of the gains and the result for a stored list that cannot
    // be used.
    const QList<float> flat(10, 0.0F);
    // Holds both limits, -12 and 12, which count as in range and must come back unchanged.
    const QList<float> ramp = floats({-12, -9, -6, -3, 0, 1, 2, 3, 4, 12});
    // The strict reading: a JSON Boolean counts, while a text or a number gives the fallback.
    // Those two rows store the opposite of the fallback on purpose. With a fallback of true they
    // hold "false" and 0, so a reader that converted them would answer false and fail the row.
    const auto boolean = [](const char *key, bool fallback, std::function<bool(const AppModel &)> get) {
        // The checks below capture the bare pointer and run after this lambda has returned. That
        // works because the callers pass string literals, which live as long as the program.
        const QString k = QString::fromLatin1(key);
        return QList<StartCase>{
            {"absent", k, std::nullopt, [=](const AppModel &m) { EXPECT_EQ(get(m), fallback) << key; }},
            {"stored true", k, QJsonValue(true), [=](const AppModel &m) { EXPECT_TRUE(get(m)) << key; }},
            {"stored false", k, QJsonValue(false), [=](const AppModel &m) { EXPECT_FALSE(get(m)) << key; }},
            {"text", k, QJsonValue(fallback ? "false" : "true"), [=](const AppModel &m) { EXPECT_EQ(get(m), fallback) << key; }},
            {"number", k, QJsonValue(fallback ? 0 : 1), [=](const AppModel &m) { EXPECT_EQ(get(m), fallback) << key; }},
        };
    };
    // The loose reading: numbers and the texts "true"/"yes" count.
    const auto loose = [](const char *key, std::function<bool(const AppModel &)> get) {
        const QString k = QString::fromLatin1(key);
        QList<StartCase> cases;
        // The edges of the loose reading: "YES" counts in capitals, "1" counts as a text, and an
        // array gives false even when it holds true. An absent key gives false too.
        const struct {
            std::optional<QJsonValue> stored;
            bool value;
        } rows[] = {
            {std::nullopt, false},         {QJsonValue(true), true},    {QJsonValue(false), false}, {QJsonValue(1), true},
            {QJsonValue(0), false},        {QJsonValue("YES"), true},   {QJsonValue("true"), true}, {QJsonValue("1"), true},
            {QJsonValue("no"), false},     {QJsonValue("0"), false},    {QJsonValue(QJsonArray{true}), false},
        };
        // Each check captures its row by value, since the table is gone by the time the checks
        // run.
        for (const auto &row : rows)
            cases.append({"loose Boolean", k, row.stored, [=](const AppModel &m) {
                              // QJsonDocument takes an array or an object and no single value, so
                              // the stored value is wrapped in an array for the message. An absent
                              // value is printed as null.
                              EXPECT_EQ(get(m), row.value) << key << " " << QJsonDocument(QJsonArray{row.stored.value_or(QJsonValue())}).toJson(QJsonDocument::Compact).toStdString();
                          }});
        return cases;
    };

    // A wrong JSON type gives the same start value as an absent key: volume stored as the text
    // "0.3" gives 0.8. Numbers past a limit are clamped: volume 7 gives 1 and a gain of 40 gives
    // 12. Junk in the folder list drops out entry by entry, but gains are taken whole or not at
    // all: nine numbers, or ten entries with one text, give ten zeros, and so does 1e300, which is
    // not clamped to 12. An empty template stays empty, and "FLAC" in capitals is not a known
    // format.
    QList<StartCase> cases = {
        {"collapsed: absent", "collapsedFolders", std::nullopt, [](const AppModel &m) { EXPECT_TRUE(m.navigation()->collapsedFolders().isEmpty()); }},
        {"collapsed: UUIDs and junk", "collapsedFolders", QJsonArray{folderOne, "junk", folderTwo, 7, "{" + folderOne + "}"},
         [](const AppModel &m) { EXPECT_EQ(m.navigation()->collapsedFolders(), (QSet<QUuid>{uuid(folderOne), uuid(folderTwo)})); }},
        {"collapsed: text", "collapsedFolders", QJsonValue(folderOne), [](const AppModel &m) { EXPECT_TRUE(m.navigation()->collapsedFolders().isEmpty()); }},

        {"folder: absent", "recordingFolder", std::nullopt,
         [](const AppModel &m) { EXPECT_EQ(m.recording()->recordingFolder(), Recording::defaultRecordingFolder()); }},
        {"folder: path", "recordingFolder", QJsonValue("/srv/radio rec"),
         [](const AppModel &m) { EXPECT_EQ(m.recording()->recordingFolder(), QUrl::fromLocalFile(QStringLiteral("/srv/radio rec"))); }},
        {"folder: number", "recordingFolder", QJsonValue(5),
         [](const AppModel &m) { EXPECT_EQ(m.recording()->recordingFolder(), Recording::defaultRecordingFolder()); }},

        {"template: absent", "recordingTemplate", std::nullopt,
         [](const AppModel &m) { EXPECT_EQ(m.recording()->recordingTemplate(), QString::fromLatin1(RecordingName::defaultTemplate)); }},
        {"template: empty", "recordingTemplate", QJsonValue(""), [](const AppModel &m) { EXPECT_EQ(m.recording()->recordingTemplate(), QString()); }},
        {"template: Boolean", "recordingTemplate", QJsonValue(true),
         [](const AppModel &m) { EXPECT_EQ(m.recording()->recordingTemplate(), QString::fromLatin1(RecordingName::defaultTemplate)); }},

        {"format: absent", "recordingFormat", std::nullopt, [](const AppModel &m) { EXPECT_EQ(m.recording()->recordingFormat(), RecordingFormat::original); }},
        {"format: flac", "recordingFormat", QJsonValue("flac"), [](const AppModel &m) { EXPECT_EQ(m.recording()->recordingFormat(), RecordingFormat::flac); }},
        {"format: alac", "recordingFormat", QJsonValue("alac"), [](const AppModel &m) { EXPECT_EQ(m.recording()->recordingFormat(), RecordingFormat::alac); }},
        {"format: FLAC", "recordingFormat", QJsonValue("FLAC"), [](const AppModel &m) { EXPECT_EQ(m.recording()->recordingFormat(), RecordingFormat::original); }},
        {"format: number", "recordingFormat", QJsonValue(2), [](const AppModel &m) { EXPECT_EQ(m.recording()->recordingFormat(), RecordingFormat::original); }},

        {"volume: absent", "volume", std::nullopt, [](const AppModel &m) { EXPECT_DOUBLE_EQ(m.sound()->volume(), 0.8); }},
        {"volume: 0.3", "volume", QJsonValue(0.3), [](const AppModel &m) { EXPECT_DOUBLE_EQ(m.sound()->volume(), 0.3); }},
        {"volume: 0", "volume", QJsonValue(0), [](const AppModel &m) { EXPECT_DOUBLE_EQ(m.sound()->volume(), 0.0); }},
        {"volume: text", "volume", QJsonValue("0.3"), [](const AppModel &m) { EXPECT_DOUBLE_EQ(m.sound()->volume(), 0.8); }},
        {"volume: Boolean", "volume", QJsonValue(true), [](const AppModel &m) { EXPECT_DOUBLE_EQ(m.sound()->volume(), 0.8); }},
        {"volume: null", "volume", QJsonValue(QJsonValue::Null), [](const AppModel &m) { EXPECT_DOUBLE_EQ(m.sound()->volume(), 0.8); }},
        {"volume: above", "volume", QJsonValue(7.0), [](const AppModel &m) { EXPECT_DOUBLE_EQ(m.sound()->volume(), 1.0); }},
        {"volume: below", "volume", QJsonValue(-2.5), [](const AppModel &m) { EXPECT_DOUBLE_EQ(m.sound()->volume(), 0.0); }},

        {"output: absent", "outputDevice", std::nullopt, [](const AppModel &m) { EXPECT_EQ(m.sound()->outputID(), std::nullopt); }},
        {"output: sink", "outputDevice", QJsonValue("alsa_output.usb"),
         [](const AppModel &m) { EXPECT_EQ(m.sound()->outputID(), QStringLiteral("alsa_output.usb")); }},
        {"output: number", "outputDevice", QJsonValue(3), [](const AppModel &m) { EXPECT_EQ(m.sound()->outputID(), std::nullopt); }},

        {"preset: absent", "equalizerPreset", std::nullopt, [](const AppModel &m) { EXPECT_EQ(m.sound()->equalizerPreset(), QStringLiteral("flat")); }},
        {"preset: rock", "equalizerPreset", QJsonValue("rock"), [](const AppModel &m) { EXPECT_EQ(m.sound()->equalizerPreset(), QStringLiteral("rock")); }},
        {"preset: number", "equalizerPreset", QJsonValue(4), [](const AppModel &m) { EXPECT_EQ(m.sound()->equalizerPreset(), QStringLiteral("flat")); }},

        {"gains: absent", "equalizerGains", std::nullopt, [=](const AppModel &m) { EXPECT_EQ(m.sound()->equalizerGains(), flat); }},
        {"gains: ten", "equalizerGains", numbers({-12, -9, -6, -3, 0, 1, 2, 3, 4, 12}),
         [=](const AppModel &m) { EXPECT_EQ(m.sound()->equalizerGains(), ramp); }},
        {"gains: nine", "equalizerGains", numbers({1, 2, 3, 4, 5, 6, 7, 8, 9}), [=](const AppModel &m) { EXPECT_EQ(m.sound()->equalizerGains(), flat); }},
        {"gains: eleven", "equalizerGains", numbers({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}),
         [=](const AppModel &m) { EXPECT_EQ(m.sound()->equalizerGains(), flat); }},
        {"gains: a text among ten", "equalizerGains", QJsonArray{1, 2, 3, 4, "5", 6, 7, 8, 9, 10},
         [=](const AppModel &m) { EXPECT_EQ(m.sound()->equalizerGains(), flat); }},
        {"gains: text", "equalizerGains", QJsonValue("0,0"), [=](const AppModel &m) { EXPECT_EQ(m.sound()->equalizerGains(), flat); }},
        {"gains: out of range", "equalizerGains", numbers({40, -40, 0, 0, 0, 0, 0, 0, 0, 12.5}),
         [=](const AppModel &m) { EXPECT_EQ(m.sound()->equalizerGains(), floats({12, -12, 0, 0, 0, 0, 0, 0, 0, 12})); }},
        {"gains: beyond a float", "equalizerGains", numbers({1e300, 0, 0, 0, 0, 0, 0, 0, 0, 0}),
         [=](const AppModel &m) { EXPECT_EQ(m.sound()->equalizerGains(), flat); }},

        {"hot keys: absent", "hotKeys", std::nullopt, [](const AppModel &m) { EXPECT_TRUE(m.systemActions()->hotKeys().isEmpty()); }},
        {"hot keys: one action and one unknown", "hotKeys",
         storedData(hotKeyData(R"({"playPause":{"keyCode":49,"modifiers":4352},"dance":{"keyCode":1,"modifiers":2}})")),
         [](const AppModel &m) { EXPECT_EQ(m.systemActions()->hotKeys(), (SystemActions::HotKeys{{HotKeyAction::playPause, HotKey{49, 4352}}})); }},
        {"hot keys: all seven", "hotKeys",
         storedData(hotKeyData(R"({"playPause":{"keyCode":1,"modifiers":0},"nextStation":{"keyCode":2,"modifiers":0},)"
                               R"("previousStation":{"keyCode":3,"modifiers":0},"saveSong":{"keyCode":4,"modifiers":0},)"
                               R"("recognize":{"keyCode":5,"modifiers":0},"record":{"keyCode":6,"modifiers":0},)"
                               R"("showWindow":{"keyCode":7,"modifiers":4294967295}})")),
         [](const AppModel &m) {
             // The count shows that all seven names were matched to actions, because an unknown
             // name is dropped without a trace, as "dance" is in the row above.
             EXPECT_EQ(m.systemActions()->hotKeys().size(), 7);
             // The largest unsigned 32-bit number must come through whole. A negative code, as in
             // a later row, makes the combination unusable instead.
             EXPECT_EQ(m.systemActions()->hotKeys().value(HotKeyAction::showWindow), (HotKey{7, 4294967295U}));
         }},
        {"hot keys: not JSON", "hotKeys", storedData("not json"), [](const AppModel &m) { EXPECT_TRUE(m.systemActions()->hotKeys().isEmpty()); }},
        {"hot keys: a bad combination", "hotKeys", storedData(R"({"playPause":{"keyCode":"a","modifiers":0}})"),
         [](const AppModel &m) { EXPECT_TRUE(m.systemActions()->hotKeys().isEmpty()); }},
        {"hot keys: negative code", "hotKeys", storedData(R"({"playPause":{"keyCode":-1,"modifiers":0}})"),
         [](const AppModel &m) { EXPECT_TRUE(m.systemActions()->hotKeys().isEmpty()); }},
        {"hot keys: plain object, not data", "hotKeys", QJsonObject{{"playPause", QJsonObject{{"keyCode", 1}, {"modifiers", 0}}}},
         [](const AppModel &m) { EXPECT_TRUE(m.systemActions()->hotKeys().isEmpty()); }},
    };
    // The four strict settings start as true, so it takes a stored false to switch one off, and a
    // damaged value leaves it on.
    cases += boolean("lookUpCovers", true, [](const AppModel &m) { return m.trackFlow()->lookUpCovers(); });
    cases += boolean("showLogos", true, [](const AppModel &m) { return m.trackFlow()->showLogos(); });
    cases += boolean("recognizeAutomatically", true, [](const AppModel &m) { return m.recognition()->recognizeAutomatically(); });
    cases += boolean("splitRecordings", true, [](const AppModel &m) { return m.recording()->splitRecordings(); });
    // The three loose settings start as false, and here a stored 1 or "yes" is enough to switch
    // one on.
    cases += loose("equalizerEnabled", [](const AppModel &m) { return m.sound()->equalizerEnabled(); });
    cases += loose("notifyTracks", [](const AppModel &m) { return m.systemActions()->notifyTracks(); });
    cases += loose("notifySchedule", [](const AppModel &m) { return m.systemActions()->notifySchedule(); });

    for (const StartCase &c : cases) {
        // Checks made by the two lambdas sit on the same source lines for several keys, so the
        // trace is what tells which row failed.
        SCOPED_TRACE(c.key.toStdString() + ": " + c.name);
        SettingsFile file;
        // A key of no interest gives the file some content even in the rows that store nothing, so
        // there are bytes to compare at the end.
        QJsonObject values{{QStringLiteral("unrelated"), 1}};
        // Leaving the key out is a different case from storing a JSON null, which has a row of its
        // own under volume.
        if (c.stored)
            values.insert(c.key, *c.stored);
        file.write(values);
        // Taken before the model exists, and as raw bytes rather than parsed JSON, so a rewrite of
        // equal values in another layout would show up too. The file is closed again when the
        // lambda ends.
        const QByteArray before = [&] {
            QFile f(file.path());
            (void)f.open(QIODevice::ReadOnly);
            return f.readAll();
        }();
        auto model = modelWith(file);
        c.expect(*model);
        // Reading writes nothing back: an unreadable value stays until the property is set.
        QFile after(file.path());
        // A failed ASSERT leaves the whole test, so the rows after it would not run. The EXPECT
        // checks let the loop go on.
        ASSERT_TRUE(after.open(QIODevice::ReadOnly));
        EXPECT_EQ(after.readAll(), before);
    }
}

// Nothing is written into the file object first, so the model starts where no settings file exists
// yet. The values come from several parts of the model, and the last check shows that taking them
// created no file.
TEST(AppModelSettingsTest, FirstStartValues)
{
    SettingsFile file;
    auto model = modelWith(file);
    EXPECT_EQ(model->navigation()->selection(), SidebarItem(SidebarItem::home));
    EXPECT_DOUBLE_EQ(model->sound()->volume(), 0.8);
    EXPECT_TRUE(model->recording()->splitRecordings());
    EXPECT_EQ(model->recording()->recordingFormat(), RecordingFormat::original);
    EXPECT_FALSE(model->sound()->equalizerEnabled());
    EXPECT_EQ(model->sound()->equalizerPreset(), QStringLiteral("flat"));
    EXPECT_EQ(model->sound()->equalizerGains(), QList<float>(10, 0.0F));
    EXPECT_TRUE(model->trackFlow()->showLogos());
    EXPECT_TRUE(model->trackFlow()->lookUpCovers());
    EXPECT_TRUE(model->recognition()->recognizeAutomatically());
    EXPECT_FALSE(model->systemActions()->notifyTracks());
    EXPECT_FALSE(model->systemActions()->notifySchedule());
    EXPECT_TRUE(model->systemActions()->hotKeys().isEmpty());
    EXPECT_EQ(model->player()->state(), PlaybackState::stopped);
    EXPECT_EQ(model->sleep()->sleepTimer(), SleepTimer::off);
    // The source has a value before any track is known, and it starts as the stream.
    EXPECT_EQ(model->player()->trackSource(), PlayedTrack::Source::stream);
    EXPECT_TRUE(model->library()->tree().items.isEmpty());
    // The version is already 1 for a library without items, so a count of items and a version of
    // zero must not be mixed up as signs of an empty library.
    EXPECT_EQ(model->library()->tree().version, 1);
    EXPECT_FALSE(QFile::exists(file.path())) << "nothing is written at start";
}

// One setting property: assigning its value again announces nothing and still writes the key.
struct SettingCase {
    // Serves as the trace label and as the key looked up in the written file.
    const char *key;
    // Sets what the getter returns, so the row does not need to know the start value.
    std::function<void(AppModel &)> assignSame;
    // Must set something different from the start value of a new model, or no signal comes and the
    // count stays at 0. That is why settings that start as true are set to false here, and the
    // others to true.
    std::function<void(AppModel &)> assignOther;
    // Of the model or of the part that holds the setting.
    FollowedModel::Signal signal;
    // Turns the model's current value into the JSON form the file uses. It is also run on a second
    // model, where it shows what was read back.
    std::function<QJsonValue(AppModel &)> stored; // what the key must hold afterwards
};

// The file starts out missing, so after the equal assignment the key can be there just because the
// setter wrote it without a change. The second half then assigns another value and expects one
// signal and the new value in the file.
TEST(AppModelSettingsTest, AnEqualAssignmentAnnouncesNothingButIsWritten)
{
    const QUuid one = uuid(folderOne);
    const QList<SettingCase> cases = {
        {"collapsedFolders", [](AppModel &m) { m.navigation()->setCollapsedFolders(m.navigation()->collapsedFolders()); },
         [=](AppModel &m) { m.navigation()->setCollapsedFolders({one}); }, &Navigation::collapsedFoldersChanged,
         [](AppModel &m) {
             // A QSet has no fixed order, so this array can be compared with the stored one
             // because the set holds at most one folder in this test.
             QJsonArray a;
             for (const QUuid &id : m.navigation()->collapsedFolders())
                 a.append(LibraryFolder::uuidText(id));
             return QJsonValue(a);
         }},
        {"lookUpCovers", [](AppModel &m) { m.trackFlow()->setLookUpCovers(m.trackFlow()->lookUpCovers()); },
         [](AppModel &m) { m.trackFlow()->setLookUpCovers(false); }, &TrackFlow::lookUpCoversChanged,
         [](AppModel &m) { return QJsonValue(m.trackFlow()->lookUpCovers()); }},
        {"showLogos", [](AppModel &m) { m.trackFlow()->setShowLogos(m.trackFlow()->showLogos()); },
         [](AppModel &m) { m.trackFlow()->setShowLogos(false); }, &TrackFlow::showLogosChanged,
         [](AppModel &m) { return QJsonValue(m.trackFlow()->showLogos()); }},
        {"recognizeAutomatically", [](AppModel &m) { m.recognition()->setRecognizeAutomatically(m.recognition()->recognizeAutomatically()); },
         [](AppModel &m) { m.recognition()->setRecognizeAutomatically(false); }, &Recognition::recognizeAutomaticallyChanged,
         [](AppModel &m) { return QJsonValue(m.recognition()->recognizeAutomatically()); }},
        {"recordingFolder", [](AppModel &m) { m.recording()->setRecordingFolder(m.recording()->recordingFolder()); },
         [](AppModel &m) { m.recording()->setRecordingFolder(QUrl::fromLocalFile(QStringLiteral("/srv/rec"))); }, &Recording::recordingFolderChanged,
         [](AppModel &m) { return QJsonValue(m.recording()->recordingFolder().toLocalFile()); }},
        {"recordingTemplate", [](AppModel &m) { m.recording()->setRecordingTemplate(m.recording()->recordingTemplate()); },
         [](AppModel &m) { m.recording()->setRecordingTemplate(QStringLiteral("%track%")); }, &Recording::recordingTemplateChanged,
         [](AppModel &m) { return QJsonValue(m.recording()->recordingTemplate()); }},
        {"splitRecordings", [](AppModel &m) { m.recording()->setSplitRecordings(m.recording()->splitRecordings()); }, [](AppModel &m) { m.recording()->setSplitRecordings(false); },
         &Recording::splitRecordingsChanged, [](AppModel &m) { return QJsonValue(m.recording()->splitRecordings()); }},
        {"recordingFormat", [](AppModel &m) { m.recording()->setRecordingFormat(m.recording()->recordingFormat()); },
         [](AppModel &m) { m.recording()->setRecordingFormat(RecordingFormat::aac); }, &Recording::recordingFormatChanged,
         [](AppModel &m) { return QJsonValue(RecordingFormats::rawValue(m.recording()->recordingFormat())); }},
        {"volume", [](AppModel &m) { m.sound()->setVolume(m.sound()->volume()); }, [](AppModel &m) { m.sound()->setVolume(0.25); }, &Sound::volumeChanged,
         [](AppModel &m) { return QJsonValue(m.sound()->volume()); }},
        {"equalizerEnabled", [](AppModel &m) { m.sound()->setEqualizerEnabled(m.sound()->equalizerEnabled()); },
         [](AppModel &m) { m.sound()->setEqualizerEnabled(true); }, &Sound::equalizerEnabledChanged,
         [](AppModel &m) { return QJsonValue(m.sound()->equalizerEnabled()); }},
        {"equalizerPreset", [](AppModel &m) { m.sound()->setEqualizerPreset(m.sound()->equalizerPreset()); },
         [](AppModel &m) { m.sound()->setEqualizerPreset(QStringLiteral("jazz")); }, &Sound::equalizerPresetChanged,
         [](AppModel &m) { return QJsonValue(m.sound()->equalizerPreset()); }},
        {"equalizerGains", [](AppModel &m) { m.sound()->setEqualizerGains(m.sound()->equalizerGains()); },
         [](AppModel &m) { m.sound()->setEqualizerGains(QList<float>(10, 1.5F)); }, &Sound::equalizerGainsChanged,
         [](AppModel &m) {
             // The gains used here, 0 and 1.5, are exact both as float and as double, so widening
             // them gives the very numbers that were stored.
             QJsonArray a;
             for (float g : m.sound()->equalizerGains())
                 a.append(double(g));
             return QJsonValue(a);
         }},
        {"notifyTracks", [](AppModel &m) { m.systemActions()->setNotifyTracks(m.systemActions()->notifyTracks()); },
         [](AppModel &m) { m.systemActions()->setNotifyTracks(true); }, &SystemActions::notifyTracksChanged,
         [](AppModel &m) { return QJsonValue(m.systemActions()->notifyTracks()); }},
        {"notifySchedule", [](AppModel &m) { m.systemActions()->setNotifySchedule(m.systemActions()->notifySchedule()); },
         [](AppModel &m) { m.systemActions()->setNotifySchedule(true); }, &SystemActions::notifyScheduleChanged,
         [](AppModel &m) { return QJsonValue(m.systemActions()->notifySchedule()); }},
        {"hotKeys", [](AppModel &m) { m.systemActions()->setHotKeys(m.systemActions()->hotKeys()); },
         [](AppModel &m) { m.systemActions()->setHotKeys({{HotKeyAction::record, HotKey{15, 256}}}); }, &SystemActions::hotKeysChanged,
         [](AppModel &m) { return QJsonValue(storedData(HotKey::encodeMap(m.systemActions()->hotKeys()))); }},
    };
    for (const SettingCase &c : cases) {
        SCOPED_TRACE(c.key);
        SettingsFile file;
        auto model = modelWith(file);
        int announced = 0;
        c.signal.connect(model.get(), model.get(), [&announced] { ++announced; });

        c.assignSame(*model);
        EXPECT_EQ(announced, 0);
        // The write may still be waiting after the setter returns, and the flush brings it to the
        // file before the file is read.
        model->defaults().flush();
        EXPECT_EQ(file.read().value(QString::fromLatin1(c.key)), c.stored(*model));

        c.assignOther(*model);
        // The counter is not set back after the first half, so a total of 1 covers both: none for
        // the equal value and one for the new value.
        EXPECT_EQ(announced, 1);
        model->defaults().flush();
        EXPECT_EQ(file.read().value(QString::fromLatin1(c.key)), c.stored(*model));
        // Written for good: a new suite on the same file reads the new value.
        auto again = modelWith(file);
        // Sends the value through writing and reading, so the two must agree on its form. For the
        // format this covers aac, which the table of start values does not have.
        EXPECT_EQ(c.stored(*again), c.stored(*model));
    }
}

// The output device departs from the rule of the test above: assigning the value it already has
// neither announces nor writes.
TEST(AppModelSettingsTest, OutputIsWrittenOnlyOnChange)
{
    SettingsFile file;
    // The device is stored beforehand, so the first assignment below meets an equal value rather
    // than an empty setting.
    file.write({{QStringLiteral("outputDevice"), QStringLiteral("sink-a")}});
    auto model = modelWith(file);
    QSignalSpy spy(model->sound(), &Sound::outputIDChanged);

    model->sound()->setOutputID(QStringLiteral("sink-a"));
    EXPECT_EQ(spy.count(), 0);
    EXPECT_EQ(file.suite()->writeCount(), 0);
    EXPECT_EQ(model->defaults().writeCount(), 0);

    model->sound()->setOutputID(std::nullopt);
    EXPECT_EQ(spy.count(), 1);
    model->defaults().flush();
    // No device is kept as a missing key, not as a null or an empty text, so the next start takes
    // the same path as a first start.
    EXPECT_FALSE(file.read().contains(QStringLiteral("outputDevice")));
    // One write in total: the removal made it, and the equal assignment before it added none.
    EXPECT_EQ(model->defaults().writeCount(), 1);

    model->sound()->setOutputID(QStringLiteral("sink-b"));
    model->defaults().flush();
    EXPECT_EQ(file.read().value(QStringLiteral("outputDevice")), QJsonValue(QStringLiteral("sink-b")));
}

// The fake engine keeps a list of the volumes it was given, so the test can check their number and
// order as well as the last value.
TEST(AppModelSettingsTest, VolumeReachesTheEngineOnEveryAssignmentWithinRange)
{
    SettingsFile file;
    // Above the range, so the start has to clamp it to 1 before the engine gets it.
    file.write({{QStringLiteral("volume"), 7.5}});
    auto engine = std::make_shared<FakePlaybackEngine>();
    auto model = modelWith(file, engine);
    // The list at the end includes this first entry, so the test stops here if the start gave
    // something else.
    ASSERT_EQ(engine->volumes, QList<float>{1.0F}) << "the start applies the clamped volume";

    // Equal to the current volume and still passed on, which explains the second 1 in the list
    // below.
    model->sound()->setVolume(1.0);
    model->sound()->setVolume(0.5);
    model->sound()->setVolume(-3);
    // NaN compares false with both limits, so ordinary clamping would not catch it. The engine
    // gets 0.8, the volume of a first start.
    model->sound()->setVolume(std::numeric_limits<double>::quiet_NaN());
    // From left to right: the start, the repeated 1, then 0.5, then -3 raised to 0, then NaN
    // replaced by 0.8.
    EXPECT_EQ(engine->volumes, (QList<float>{1.0F, 1.0F, 0.5F, 0.0F, 0.8F}));
}

TEST(AppModelSettingsTest, HotKeysRegisterAgainOnEveryAssignment)
{
    SettingsFile file;
    auto engine = std::make_shared<FakePlaybackEngine>();
    auto center = std::make_shared<FakeHotKeyCenter>();
    // The refusal goes by combination, not by action: whichever action asks for this one is turned
    // down.
    center->refused = {HotKey{2, 0}};
    AppModel::Services services;
    services.hotKeyCenter = center;
    auto model = modelWith(file, engine, services);
    // The steps below are counted from here, so the test does not depend on how often the start
    // itself applies the keys.
    const int atStart = center->applied;
    QSignalSpy taken(model->systemActions(), &SystemActions::takenHotKeysChanged);

    const SystemActions::HotKeys keys{{HotKeyAction::playPause, HotKey{1, 0}}, {HotKeyAction::record, HotKey{2, 0}}};
    model->systemActions()->setHotKeys(keys);
    EXPECT_EQ(center->applied, atStart + 1);
    // The center is handed the refused combination too; the refusal shows in takenHotKeys and does
    // not remove the key from the setting.
    EXPECT_EQ(center->keys(), keys);
    EXPECT_EQ(model->systemActions()->takenHotKeys(), QSet<HotKeyAction>{HotKeyAction::record});
    EXPECT_EQ(taken.count(), 1);

    QSignalSpy changed(model->systemActions(), &SystemActions::hotKeysChanged);
    model->systemActions()->setHotKeys(keys);
    EXPECT_EQ(changed.count(), 0);
    // The property did not change, yet the keys went to the center once more.
    EXPECT_EQ(center->applied, atStart + 2);
    EXPECT_EQ(taken.count(), 1) << "the same refusals announce nothing";

    // While the center is paused an assignment does not raise the count. The taken keys are
    // emptied as well, so the refusal of the record key no longer shows.
    center->paused = true;
    model->systemActions()->setHotKeys(keys);
    EXPECT_EQ(center->applied, atStart + 2);
    EXPECT_TRUE(model->systemActions()->takenHotKeys().isEmpty());
}

// The desktop's list of the program's shortcuts shows the actions' titles: a new interface
// language registers the keys again, with the titles in that language.
TEST(AppModelSettingsTest, HotKeysRegisterAgainInANewLanguage)
{
    SettingsFile file;
    auto engine = std::make_shared<FakePlaybackEngine>();
    auto center = std::make_shared<FakeHotKeyCenter>();
    AppModel::Services services;
    services.hotKeyCenter = center;
    auto model = modelWith(file, engine, services);
    model->systemActions()->setHotKeys({{HotKeyAction::playPause, HotKey{1, 0}}});
    // Read after the keys are set, so the differences below come from the language changes alone.
    const int before = center->applied;
    QSignalSpy language(model.get(), &AppModel::languageChanged);
    ASSERT_TRUE(Localization::install(QStringLiteral("en")));
    // QSignalSpy::wait answers to signals that arrive while it runs. The model's signal therefore
    // has to come through the event loop after install has returned, and the five seconds are the
    // upper limit for that.
    ASSERT_TRUE(language.wait(5000));
    EXPECT_EQ(center->applied, before + 1);
    EXPECT_EQ(HotKeyActions::title(HotKeyAction::playPause), QStringLiteral("Play / Pause"));
    // A second change shows that the keys are registered again once per change, not just for the
    // first one.
    ASSERT_TRUE(Localization::install(QStringLiteral("uk")));
    ASSERT_TRUE(language.wait(5000));
    EXPECT_EQ(center->applied, before + 2);
    EXPECT_EQ(HotKeyActions::title(HotKeyAction::playPause), QStringLiteral("Слухати / Пауза"));
}

// The null engine is what stops the registration: the center is present, and the tests above see
// it used once an engine is there.
TEST(AppModelSettingsTest, AModelWithoutAnEngineWritesSettingsButRegistersNothing)
{
    SettingsFile file;
    auto center = std::make_shared<FakeHotKeyCenter>();
    AppModel::Services services;
    services.hotKeyCenter = center;
    auto model = modelWith(file, nullptr, services);
    model->systemActions()->setHotKeys({{HotKeyAction::playPause, HotKey{1, 0}}});
    model->sound()->setVolume(0.1);
    // Compared with 0 and not with a start count, because without an engine the start applies
    // nothing either.
    EXPECT_EQ(center->applied, 0);
    EXPECT_TRUE(center->keys().isEmpty());
    model->defaults().flush();
    EXPECT_DOUBLE_EQ(file.read().value(QStringLiteral("volume")).toDouble(), 0.1);
    EXPECT_TRUE(file.read().contains(QStringLiteral("hotKeys")));
}

// A volume drag is many assignments: the settings file is written once for them, and the quit
// steps (a quit from the menu or by a signal) or the model's end write what still waits.
TEST(AppModelSettingsTest, ADragIsWrittenOnceAndAQuitOrTheModelsEndWritesWhatWaits)
{
    // Each end takes the owning pointer by reference, so that one of them can destroy the model
    // and leave the pointer empty.
    const QList<std::pair<const char *, std::function<void(std::unique_ptr<AppModel> &)>>> ends = {
        {"quit steps", [](std::unique_ptr<AppModel> &m) { m->flush(); }},
        {"model gone", [](std::unique_ptr<AppModel> &m) { m.reset(); }},
    };
    for (const auto &[name, end] : ends) {
        SCOPED_TRACE(name);
        SettingsFile file;
        auto model = modelWith(file);
        // Fifty assignments from 0.01 to 0.50, of which the file must finally show the last, 0.5.
        for (int step = 1; step <= 50; ++step)
            model->sound()->setVolume(step / 100.0);
        // A second key joins what is waiting, and the end must write both.
        model->systemActions()->setNotifyTracks(true);
        // One write may have happened during the loop, so 0 and 1 are both right. What must not
        // happen is a write for each assignment.
        EXPECT_LE(model->defaults().writeCount(), 1);
        const int written = model->defaults().writeCount();
        end(model);
        // After a reset the counter is gone with the model, so that case is judged by the file
        // alone. After the quit steps the waiting changes must have cost exactly one more write.
        if (model) {
            EXPECT_EQ(model->defaults().writeCount(), written + 1);
        }
        EXPECT_DOUBLE_EQ(file.read().value(QStringLiteral("volume")).toDouble(), 0.5);
        EXPECT_EQ(file.read().value(QStringLiteral("notifyTracks")), QJsonValue(true));
    }
}

// These three setters do not compare first: history and statistics get back the very values they
// returned, and the signal still comes. Code that listens to them cannot take a signal as proof of
// a difference.
TEST(AppModelSettingsTest, SheetHistoryAndStatisticsAnnounceEveryAssignment)
{
    SettingsFile file;
    auto model = modelWith(file);
    QSignalSpy sheet(model->navigation(), &Navigation::sheetChanged);
    QSignalSpy history(model->listening(), &Listening::historyChanged);
    QSignalSpy stats(model->listening(), &Listening::statsChanged);
    model->navigation()->setSheet(std::nullopt);
    model->listening()->setHistory(model->listening()->history());
    model->listening()->setStats(model->listening()->stats());
    EXPECT_EQ(sheet.count(), 1);
    EXPECT_EQ(history.count(), 1);
    EXPECT_EQ(stats.count(), 1);
}

TEST(AppModelSettingsTest, ChangeTestsOfStationTitleAndState)
{
    SettingsFile file;
    auto model = modelWith(file);
    QSignalSpy station(model->player(), &Player::currentStationChanged);
    QSignalSpy track(model->player(), &Player::trackChanged);
    QSignalSpy state(model->player(), &Player::stateChanged);

    Station radio;
    radio.id = QStringLiteral("own:1");
    radio.name = QStringLiteral("Один");
    model->player()->setCurrentStation(radio);
    model->player()->setCurrentStation(radio);
    // The id stays the same and the name alone changes. The expected 2 signals, one for the first
    // station and one for the new name, show that the setter compares more than the id.
    radio.name = QStringLiteral("Два");
    model->player()->setCurrentStation(radio);
    EXPECT_EQ(station.count(), 2);

    model->player()->setTrack(TrackInfo{QStringLiteral("A"), QStringLiteral("Song")});
    model->player()->setTrack(TrackInfo{QStringLiteral("A"), QStringLiteral("Song")});
    model->player()->setTrack(TrackInfo{QStringLiteral("B"), QStringLiteral("Song")});
    model->player()->setTrack(TrackInfo{std::nullopt, QStringLiteral("Song")});
    // Four assignments and three changes: the first title, the artist B, and the missing artist.
    // The repeated title adds nothing.
    EXPECT_EQ(track.count(), 3);

    model->player()->setState(PlaybackState::failure(QStringLiteral("one")));
    model->player()->setState(PlaybackState::failure(QStringLiteral("one")));
    model->player()->setState(PlaybackState::failure(QStringLiteral("two")));
    // The message is part of the state, so a failure with another text is a change, while the same
    // text again is not.
    EXPECT_EQ(state.count(), 2);
}

// The == of QImage compares pixels and would call a copy equal. The setter instead goes by which
// picture it is: the same object passed twice shares its data and is no change, while copy() makes
// a new picture.
TEST(AppModelSettingsTest, ACoverIsComparedAsThePictureItIs)
{
    SettingsFile file;
    auto model = modelWith(file);
    QSignalSpy cover(model->trackFlow(), &TrackFlow::trackCoverChanged);
    model->trackFlow()->setTrackCover(QImage());
    EXPECT_EQ(cover.count(), 0) << "no picture, and none again";
    QImage picture(4, 4, QImage::Format_RGB32);
    // A QImage made from a size has undefined pixels until it is filled.
    picture.fill(Qt::red);
    model->trackFlow()->setTrackCover(picture);
    model->trackFlow()->setTrackCover(picture);
    EXPECT_EQ(cover.count(), 1);
    QImage copy = picture.copy();
    model->trackFlow()->setTrackCover(copy);
    EXPECT_EQ(cover.count(), 2) << "another picture of the same pixels";
    model->trackFlow()->setTrackCover(QImage());
    EXPECT_EQ(cover.count(), 3);
}

// Recording counts as busy for any of several reasons, and the signal follows the combined answer
// rather than each reason.
TEST(AppModelSettingsTest, BusyRecordingFollowsStatusAndScheduledRuns)
{
    SettingsFile file;
    auto model = modelWith(file);
    QSignalSpy busy(model->recording(), &Recording::isBusyRecordingChanged);
    EXPECT_FALSE(model->recording()->isBusyRecording());
    model->recording()->setScheduledRuns({{QUuid::createUuid(), idleScheduledRun()}});
    EXPECT_TRUE(model->recording()->isBusyRecording());
    // Set before the scheduled runs are cleared, so that one reason takes over from the other. In
    // the opposite order the answer would fall to false in between and bring two more signals.
    model->recording()->setRecordingStatus(Recorder::Status{true, QDateTime::currentDateTimeUtc(), QStringLiteral("a.mp3"), false});
    model->recording()->setScheduledRuns({});
    EXPECT_TRUE(model->recording()->isBusyRecording());
    // The first flag is now false, and the last flag alone keeps the recording busy.
    model->recording()->setRecordingStatus(Recorder::Status{false, std::nullopt, std::nullopt, true});
    EXPECT_TRUE(model->recording()->isBusyRecording());
    model->recording()->setRecordingStatus({});
    EXPECT_FALSE(model->recording()->isBusyRecording());
    // One signal when the first run appears and one when the last reason goes. The three steps
    // between them leave the answer true.
    EXPECT_EQ(busy.count(), 2);
}

} // namespace
