/*
 * Gives each test its own temporary folder, settings, store and scripted prompter, and builds an
 * AppModel over them on request. SetUp makes the folder, store and prompter, but the model exists
 * only after makeModel(), so a test can first change the catalog or put files in the data folder.
 * From then on the model asks the prompter, which answers from its public fields and records the
 * question. The world stations and the clock are read from the fixture at the time of the call, so
 * a test can change them under a living model.
 */
#pragma once

// A model over a small catalog and a store in a temporary folder, with a prompter that answers
// from a script and records every message in order; for the library actions' tests.

#include "ModelFakes.h"
#include "WholeModel.h"

#include "Support/LibraryTrees.h"
#include "Velumora/Model/LibraryStore.h"
#include "Velumora/Model/Ports/Prompter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

// One question the model asked, or one message it showed.
struct Prompt {
    enum Kind { files, saveFile, alert, confirm };
    Kind kind;
    QString message;
    QString informative;
    QString filter;
    bool operator==(const Prompt &) const = default;
};

// gtest finds this overload by argument-dependent lookup and uses it in failure messages. The
// filter counts in the comparison but is not printed.
inline void PrintTo(const Prompt &prompt, std::ostream *out)
{
    *out << "Prompt{" << int(prompt.kind) << ", \"" << prompt.message.toStdString() << "\", \"" << prompt.informative.toStdString()
         << "\"}";
}

class FakePrompter final : public Prompter {
public:
    QStringList chooseFiles(const QString &message, const QString &filter, bool several) override
    {
        asked.append({Prompt::files, message, QString(), filter});
        // Prompt has no field for this flag, so it is kept apart, and only for the latest call.
        lastSeveral = several;
        return files;
    }
    std::optional<QString> chooseSaveFile(const QString &suggestedName, const QString &filter, const QString &suffix) override
    {
        // A save question reuses the fields: message holds the suggested name and informative the
        // suffix.
        asked.append({Prompt::saveFile, suggestedName, suffix, filter});
        return saveFile;
    }
    void alert(const QString &message, const QString &informative) override
    {
        asked.append({Prompt::alert, message, informative, QString()});
        // An alert goes into both lists: asked keeps its order among the questions, while alerts
        // lets a test compare the messages alone.
        alerts.append({Prompt::alert, message, informative, QString()});
    }
    bool confirm(const QString &message, const QString &informative, const QString &accept, const QString &cancel) override
    {
        // Both button texts share the filter field, so "Delete" and "Cancel" are recorded as
        // "Delete|Cancel".
        asked.append({Prompt::confirm, message, informative, accept + QLatin1Char('|') + cancel});
        return answer;
    }

    // The answers.
    QStringList files;
    // Without a value, as at the start, the model is told that no file was chosen.
    std::optional<QString> saveFile;
    bool answer = true;
    // What was asked and shown.
    QList<Prompt> asked;
    QList<Prompt> alerts;
    bool lastSeveral = false;
};

// The expected value for one alert, built with the same empty filter that FakePrompter::alert
// records, so it compares equal to an entry of alerts or asked.
inline Prompt shown(const QString &message, const QString &informative = QString())
{
    return {Prompt::alert, message, informative, QString()};
}

inline Station makeStation(const QString &id, const QString &name, const QString &stream, QStringList tags = {},
                           std::optional<QString> country = std::nullopt, bool featured = false)
{
    Station s;
    s.id = id;
    s.name = name;
    s.streams = {QUrl(stream)};
    s.tags = std::move(tags);
    s.countryCode = std::move(country);
    s.featured = featured;
    return s;
}

class LibraryModelTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_temp.isValid());
        // The data folder sits one level down, so that a test can see a file written beside it.
        ASSERT_TRUE(QDir(m_temp.path()).mkpath(QStringLiteral("data")));
        // The 20 ms delay goes with settle(), which runs the event loop for 60 ms. If this one is
        // raised, settle() has to grow with it.
        store = std::make_shared<LibraryStore>(dataPath(), std::chrono::milliseconds(20));
        prompter = std::make_shared<FakePrompter>();
    }

    // The model over the catalog; with store it writes into the data folder.
    AppModel &makeModel(bool withStore = true)
    {
        AppModel::Services services;
        // Reads the member on each call, so assigning now later moves the model's time.
        services.now = [this] { return now; };
        // On a second call the new model is built before the assignment destroys the old one. Both
        // use the same settings and store, and a reference returned by the earlier call is dead
        // afterwards.
        model = std::make_unique<AppModel>(StationCatalog(1, catalogStations), settings.suite(), nullptr,
                                           withStore ? store : nullptr, services);
        model->library()->setPrompter(prompter);
        model->library()->setWorldStations([this](const QString &id) -> std::optional<Station> {
            for (const Station &station : world)
                if (station.id == id)
                    return station;
            return std::nullopt;
        });
        return *model;
    }

    [[nodiscard]] QString dataPath() const { return QDir(m_temp.path()).filePath(QStringLiteral("data")); }
    [[nodiscard]] QString outside(const QString &name) const { return QDir(m_temp.path()).filePath(name); }
    [[nodiscard]] QString artworkFile(const QString &name) const
    {
        return QDir(dataPath()).filePath(QStringLiteral("Artwork/") + name);
    }
    // Needs makeModel() first, as model is null until then.
    [[nodiscard]] QString tree() const { return LibraryTrees::render(model->library()->tree().items); }
    [[nodiscard]] static QString fixture(const QString &name)
    {
        return QStringLiteral(VELUMORA_TESTS_DIR "/VelumoraCore/Fixtures/") + name;
    }
    // Every file under the temporary folder, relative to it.
    [[nodiscard]] QStringList allFiles() const
    {
        // Walks the folders recursively, hidden entries included. Only files are listed, so an
        // empty folder leaves no trace, and the sorting makes the result independent of the
        // directory's order.
        QStringList found;
        const QDir root(m_temp.path());
        std::function<void(const QString &)> walk = [&](const QString &path) {
            const QDir dir(path);
            for (const QFileInfo &info : dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
                if (info.isDir())
                    walk(info.filePath());
                else
                    found.append(root.relativeFilePath(info.filePath()));
            }
        };
        walk(m_temp.path());
        found.sort();
        return found;
    }
    static void writeFile(const QString &path, const QByteArray &bytes)
    {
        // The parent folder must exist, since QFile does not create it, and old content is
        // replaced. A failed ASSERT leaves only this helper; the calling test runs on.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    [[nodiscard]] static QByteArray readFile(const QString &path)
    {
        QFile file(path);
        // A file that cannot be opened and an empty file both give empty bytes; use allFiles() to
        // tell them apart.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Lets the library save's quiet period pass.
    static void settle() { QTest::qWait(60); }

    // Two stations are featured (ua.promin, de.classic), two are from UA, and three carry the tag
    // rock (ua.rock, de.classic, us.rock). Changes here take effect at the next makeModel().
    QList<Station> catalogStations{
        makeStation(QStringLiteral("ua.promin"), QStringLiteral("Радіо Промінь"), QStringLiteral("https://promin.example.ua/live"),
                    {QStringLiteral("pop")}, QStringLiteral("UA"), true),
        makeStation(QStringLiteral("ua.rock"), QStringLiteral("Рок Радіо"), QStringLiteral("http://rock.example.ua/live"),
                    {QStringLiteral("rock")}, QStringLiteral("UA")),
        makeStation(QStringLiteral("fr.cafe"), QStringLiteral("Café Jazz"), QStringLiteral("http://cafe.example.fr/live"),
                    {QStringLiteral("jazz")}, QStringLiteral("FR")),
        makeStation(QStringLiteral("de.classic"), QStringLiteral("Klassik"), QStringLiteral("http://klassik.example.de/live"),
                    {QStringLiteral("rock"), QStringLiteral("classical")}, QStringLiteral("DE"), true),
        makeStation(QStringLiteral("us.rock"), QStringLiteral("Rock Nation"), QStringLiteral("http://nation.example.com/live"),
                    {QStringLiteral("rock")}, QStringLiteral("US")),
    };
    // The world search's current results.
    QList<Station> world{makeStation(QStringLiteral("dir.one"), QStringLiteral("Directory One"), QStringLiteral("http://dir.example.com/one"))};
    QDateTime now = QDateTime(QDate(2026, 3, 1), QTime(12, 0, 30), Qt::UTC);

    // Members are destroyed in reverse order: the model goes first, then the fixture's hold on the
    // prompter and the store, and the folder is removed last.
    QTemporaryDir m_temp;
    SettingsFile settings;
    std::shared_ptr<LibraryStore> store;
    std::shared_ptr<FakePrompter> prompter;
    std::unique_ptr<AppModel> model;
};
