#pragma once

// A model for the recording tests: a clock the test sets, the user's time zone set to Kyiv, a
// temporary data folder, fake recorders for the listener and for every scheduled run, and silent
// fake engines for the runs, each kept so the test can see what it was asked.

#include "ModelFakes.h"
#include "WholeModel.h"

#include "Support/QtPrinters.h"
#include "Velumora/Model/LibraryStore.h"
#include "Velumora/Model/Parts/EventLog.h"
#include "Velumora/Model/Parts/Recording.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QLocale>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <memory>

inline const QTimeZone &kyiv()
{
    static const QTimeZone zone("Europe/Kyiv");
    return zone;
}

// A wall-clock moment in Kyiv.
inline QDateTime inKyiv(int year, int month, int day, int hour, int minute, int second = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second), kyiv()).toUTC();
}

inline Station radio(const QString &id, const QString &name)
{
    Station s;
    s.id = id;
    s.name = name;
    s.streams = {QUrl(QStringLiteral("http://127.0.0.1:9/") + id)};
    return s;
}

class RecordingTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(data.isValid()); }

    AppModel::Services services()
    {
        AppModel::Services s;
        s.tickInterval = std::chrono::hours(1);
        s.now = [this] { return now; };
        s.notifier = notifier;
        if (locale)
            s.locale = [this] { return *locale; };
        s.makeRecorder = [this](bool scheduled) {
            auto recorder = std::make_shared<FakeRecorder>();
            (scheduled ? runRecorders : mainRecorders).append(recorder);
            return recorder;
        };
        s.makeSilentEngine = [this] {
            auto engine = std::make_shared<FakePlaybackEngine>();
            engine->silent = true;
            runEngines.append(engine);
            return engine;
        };
        return s;
    }
    // A model with the listener's fake engine (none without) and, with a store, the data folder.
    std::unique_ptr<AppModel> makeModel(bool withEngine = true, bool withStore = true)
    {
        if (withEngine && !engine)
            engine = std::make_shared<FakePlaybackEngine>();
        if (withStore && !store)
            store = std::make_shared<LibraryStore>(data.path(), std::chrono::milliseconds(1));
        auto model = std::make_unique<AppModel>(StationCatalog(), settings.suite(), withEngine ? engine : nullptr,
                                                withStore ? store : nullptr, services());
        model->recording()->setTimeZone([] { return kyiv(); });
        return model;
    }
    [[nodiscard]] QString dataPath(const QString &name) const { return QDir(data.path()).filePath(name); }
    [[nodiscard]] QByteArray fileBytes(const QString &name) const
    {
        QFile file(dataPath(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    void writeData(const QString &name, const QByteArray &bytes) const
    {
        QFile file(dataPath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    [[nodiscard]] static QStringList logged(const AppModel &model, const QString &part)
    {
        return model.eventLog()->logLines().filter(part);
    }

    QTemporaryDir data;
    SettingsFile settings;
    QDateTime now = inKyiv(2026, 3, 2, 12, 0);
    // The model's locale; the program's default when none.
    std::optional<QLocale> locale;
    std::shared_ptr<FakePlaybackEngine> engine;
    std::shared_ptr<FakeNotifier> notifier = std::make_shared<FakeNotifier>();
    std::shared_ptr<LibraryStore> store;
    QList<std::shared_ptr<FakeRecorder>> mainRecorders;
    QList<std::shared_ptr<FakeRecorder>> runRecorders;
    QList<std::shared_ptr<FakePlaybackEngine>> runEngines;
};
