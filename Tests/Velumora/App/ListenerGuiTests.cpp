// The whole program as a listener uses it: the real model and engine, in this process, on a real
// X server, with two stations on a loopback Icecast server playing into a private PulseAudio sink,
// and a home folder of the test's own. Every test clicks a control or presses its keys as a
// person would and checks what came of it: the sound in the sink, the model, the library file, the
// files written, the clipboard. File choices go through the program's own file dialog, answered by
// typing a path.

#include "Support/DBusSession.h"
#include "Support/IcecastServer.h"
#include "Support/PeerTools.h"
#include "Support/PulseServer.h"
#include "Support/QtPrinters.h"
#include "Support/Screenshot.h"
#include "Support/XUser.h"
#include "Support/XvfbDisplay.h"
#include "Support/LibraryTrees.h"
#include "Velumora/App/Shell/MenuCommands.h"
#include "Velumora/App/Shell/VelumoraApp.h"
#include "Velumora/Model/WholeModel.h"
#include "Velumora/Model/LibraryStore.h"
#include "Velumora/Views/Appearance.h"
#include "VelumoraCore/LibraryExchange/LibraryBackup.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QAbstractItemView>
#include <QCompleter>
#include <QDir>
#include <QWindow>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QJsonDocument>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <memory>

VELUMORA_USES_X_DISPLAY();

namespace {

constexpr int slowdown = PeerTools::sanitizerSlowdown;

// The two stations of the catalog, each a steady tone of its own, so that the sink tells which one
// plays.
struct OnAir {
    const char *id;
    const char *name;
    const char *mount;
    double tone;
};
constexpr OnAir first{"first-wave", "Перша хвиля", "/first.mp3", 440};
constexpr OnAir second{"second-wave", "Друга хвиля", "/second.mp3", 880};

QString idOf(const OnAir &station)
{
    return QLatin1String(station.id);
}

// One private session bus for the whole process: the program's connection to it is made once.
DBusSession *sessionBus()
{
    static const std::unique_ptr<DBusSession> bus = [] {
        auto started = std::make_unique<DBusSession>();
        return started->start() ? std::move(started) : nullptr;
    }();
    return bus.get();
}

// A visible item by objectName, in a window's content or its popups (menus live in its overlay).
QQuickItem *findShown(QQuickItem *item, const QString &name)
{
    if (!item || !item->isVisible())
        return nullptr;
    if (item->objectName() == name)
        return item;
    for (QQuickItem *child : item->childItems())
        if (QQuickItem *found = findShown(child, name))
            return found;
    return nullptr;
}

QQuickItem *findShown(QQuickWindow *window, const QString &name)
{
    return window ? findShown(window->contentItem(), name) : nullptr;
}

void collectItems(QQuickItem *item, QList<QQuickItem *> &items)
{
    items << item;
    for (QQuickItem *child : item->childItems())
        collectItems(child, items);
}

// How a state reads in a failure message.
std::string describe(const PlaybackState &state)
{
    return std::to_string(int(state.kind())) + ' ' + state.message().toStdString();
}

// Answers the modal dialogs the program opens, in order, as a person would: a path typed into the
// file dialog's name field and Enter, a click on a message box's button. The test's click that
// opened the dialog waits inside it meanwhile, so the answers come from a timer. A dialog nobody
// expected is cancelled and noted.
class DialogHand : public QObject {
public:
    DialogHand()
    {
        connect(&m_timer, &QTimer::timeout, this, &DialogHand::look);
        m_timer.start(50);
    }
    // Every dialog came as expected, and got its answer.
    ~DialogHand() override
    {
        if (!m_answers.isEmpty() || !m_seen.filter(QStringLiteral("unexpected")).isEmpty())
            ADD_FAILURE() << "the dialogs went otherwise (" << m_answers.size() << " answers left):\n"
                          << m_seen.join(u'\n').toStdString();
    }
    DialogHand(const DialogHand &) = delete;
    DialogHand &operator=(const DialogHand &) = delete;

    void typePath(const QString &path) { m_answers.append({true, path}); }
    // The button with this text; empty: the box's only or default button.
    void press(const QString &button = {}) { m_answers.append({false, button}); }

    // What the dialogs showed, one entry each: "file: <title>", "message: <text> | <informative>".
    [[nodiscard]] const QStringList &seen() const { return m_seen; }
    [[nodiscard]] bool answeredAll() const { return m_answers.isEmpty(); }

private:
    // Letter by letter, as a keyboard in any layout sends them (QTest's own clicks know only ASCII).
    static void type(QWidget *field, const QString &text)
    {
        for (const QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(field, &press);
            QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(field, &release);
        }
    }

    struct Answer {
        bool isPath;
        QString text;
    };

    void look()
    {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        if (modal != m_current) {
            m_current = modal;
            m_shownFor.start();
            m_tries = 0;
            m_answer = take(modal);
            return;
        }
        if (!m_answer)
            return;
        // As a person does: once the dialog is on the screen and has settled, answer; look again
        // a moment later, when it is still there (Enter may only have closed the name field's
        // completion list); give up on one that stays.
        const bool exposed = modal->windowHandle() && modal->windowHandle()->isExposed();
        if (m_shownFor.elapsed() > 8000 * slowdown) {
            m_seen << QStringLiteral("unexpected: the answered dialog stayed open (%1)").arg(describe(modal));
            m_answer.reset();
            if (auto *dialog = qobject_cast<QDialog *>(modal))
                dialog->reject();
            return;
        }
        if (!exposed || m_shownFor.elapsed() < 300 + 1000 * m_tries)
            return;
        answer(modal, *m_answer, m_tries++ == 0);
    }

    // Notes the dialog and takes its answer; an unexpected one is cancelled.
    std::optional<Answer> take(QWidget *modal)
    {
        auto *file = qobject_cast<QFileDialog *>(modal);
        auto *box = qobject_cast<QMessageBox *>(modal);
        if (file)
            m_seen << QStringLiteral("file: ") + file->windowTitle();
        else if (box)
            m_seen << QStringLiteral("message: ") + box->text() + QStringLiteral(" | ") + box->informativeText();
        else
            m_seen << QStringLiteral("unknown: ") + QString::fromLatin1(modal->metaObject()->className());
        if (m_answers.isEmpty() || m_answers.first().isPath != (file != nullptr) || (!file && !box)) {
            m_seen.last().prepend(QStringLiteral("unexpected "));
            if (auto *dialog = qobject_cast<QDialog *>(modal))
                dialog->reject();
            else
                modal->close();
            return std::nullopt;
        }
        return m_answers.takeFirst();
    }

    void answer(QWidget *modal, const Answer &answer, bool first)
    {
        if (auto *file = qobject_cast<QFileDialog *>(modal)) {
            auto *name = file->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            if (!name)
                return;
            if (first || name->text() != answer.text) {
                name->selectAll();
                QTest::keyClick(name, Qt::Key_Backspace);
                type(name, answer.text);
            }
            QTest::keyClick(name, Qt::Key_Return);
            return;
        }
        auto *box = qobject_cast<QMessageBox *>(modal);
        QAbstractButton *chosen = nullptr;
        for (QAbstractButton *button : box->buttons())
            if (answer.text.isEmpty() ? box->buttons().size() == 1 || button == box->defaultButton() : button->text() == answer.text)
                chosen = button;
        if (chosen)
            QTest::mouseClick(chosen, Qt::LeftButton);
        else if (first)
            m_seen << QStringLiteral("unexpected: no button ") + answer.text;
    }

    static QString describe(QWidget *modal)
    {
        QString state = QString::fromLatin1(modal->metaObject()->className());
        if (auto *name = modal->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
            state += QStringLiteral(", name field \"%1\", completion list %2")
                         .arg(name->text(), name->completer() && name->completer()->popup()->isVisible() ? QStringLiteral("open")
                                                                                                            : QStringLiteral("closed"));
        return state;
    }

    QTimer m_timer;
    QList<Answer> m_answers;
    QStringList m_seen;
    QPointer<QWidget> m_current;
    std::optional<Answer> m_answer;
    QElapsedTimer m_shownFor;
    int m_tries = 0;
};

class Listener : public testing::Test {
protected:
    void SetUp() override
    {
        VELUMORA_SKIP_WITHOUT_X_DISPLAY();
        VELUMORA_SKIP_WITHOUT(IcecastServer::programs() + PulseServer::programs() + DBusSession::programs());
        ASSERT_TRUE(sessionBus()) << "the private session bus did not start";
        ASSERT_TRUE(home.isValid());
        const auto started = icecast.start();
        ASSERT_TRUE(started) << started.error();
        for (const OnAir &station : {first, second}) {
            IcecastServer::Source tone;
            tone.frequency = station.tone;
            const auto source = icecast.startSource(QLatin1String(station.mount), tone);
            ASSERT_TRUE(source) << source.error();
        }
        const auto pulseStarted = pulse.start();
        ASSERT_TRUE(pulseStarted) << pulseStarted.error();

        // Every folder the program reads or writes is under the test's home.
        for (const auto &[variable, folder] : {std::pair{"HOME", ""}, std::pair{"XDG_CONFIG_HOME", "/config"},
                                               std::pair{"XDG_DATA_HOME", "/data"}, std::pair{"XDG_CACHE_HOME", "/cache"},
                                               std::pair{"XDG_STATE_HOME", "/state"}, std::pair{"XDG_RUNTIME_DIR", "/runtime"}}) {
            m_savedEnvironment.append({variable, qgetenv(variable), qEnvironmentVariableIsSet(variable)});
            const QString path = home.path() + QLatin1String(folder);
            ASSERT_TRUE(QDir().mkpath(path));
            qputenv(variable, QFile::encodeName(path));
        }
        QFile::setPermissions(home.filePath(QStringLiteral("runtime")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        ASSERT_TRUE(QDir().mkpath(documents()));
        m_savedName = QCoreApplication::applicationName();
        QCoreApplication::setApplicationName(QStringLiteral("Velumora"));
    }

    void TearDown() override
    {
        if (app && HasFailure())
            std::cerr << "The program's log:\n" << app->model().eventLog()->logLines().join(u'\n').toStdString() << '\n';
        app.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        if (!m_savedName.isEmpty())
            QCoreApplication::setApplicationName(m_savedName);
        for (const Saved &saved : std::as_const(m_savedEnvironment)) {
            if (saved.wasSet)
                qputenv(saved.variable, saved.value);
            else
                qunsetenv(saved.variable);
        }
    }

    // The program as main() makes it, with the two stations as its catalog and these stations
    // already in the library, in order. Its main window is shown and has the focus.
    void startProgram(const QList<OnAir> &favourites)
    {
        QList<LibraryNode> nodes;
        for (const OnAir &station : favourites)
            nodes << LibraryNode::station(idOf(station));
        startProgram(Library(nodes));
    }
    // The same with this library (LibraryTrees' short text names a tree).
    void startProgram(const Library &library)
    {
        QDir().mkpath(dataFolder());
        QFile file(libraryFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(library.toJson()).toJson());
        file.close();

        // As main() does, once: the style is chosen before any QML loads.
        static const bool styled = [] {
            Appearance::chooseStyle();
            return true;
        }();
        (void)styled;
        VelumoraApp::Parts parts = VelumoraApp::standardParts();
        QList<Station> stations;
        for (const OnAir &station : {first, second}) {
            Station made;
            made.id = idOf(station);
            made.name = QString::fromUtf8(station.name);
            made.streams = {icecast.url(QLatin1String(station.mount))};
            made.countryCode = QStringLiteral("UA");
            made.featured = true;
            stations << made;
        }
        parts.catalog = StationCatalog(1, stations);
        parts.systemLanguages = [] { return QStringList{QStringLiteral("uk-UA")}; };
        app = std::make_unique<VelumoraApp>(std::move(parts));
        ASSERT_TRUE(app->loadScenes()) << app->model().eventLog()->logLines().join(u'\n').toStdString();
        app->finishLaunching({});
        ASSERT_TRUE(QTest::qWaitForWindowExposed(app->mainWindow()));
        ASSERT_TRUE(QTest::qWaitForWindowActive(app->mainWindow()));
    }

    [[nodiscard]] QString dataFolder() const { return home.filePath(QStringLiteral("data/Velumora")); }
    [[nodiscard]] QString libraryFile() const { return dataFolder() + QStringLiteral("/Library.json"); }
    [[nodiscard]] QString documents() const { return home.filePath(QStringLiteral("Documents")); }

    // The library as its file holds it now; none when it does not read.
    [[nodiscard]] std::optional<Library> libraryOnDisk() const
    {
        QFile file(libraryFile());
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        const auto library = Library::fromJson(QJsonDocument::fromJson(file.readAll()).object());
        return library ? std::optional<Library>(*library) : std::nullopt;
    }
    // Waits until the library file satisfies the condition (the store writes after a quiet moment).
    bool waitForLibraryFile(const std::function<bool(const Library &)> &condition)
    {
        return PeerTools::waitFor([&] {
            const std::optional<Library> library = libraryOnDisk();
            return library && condition(*library);
        }, 5000 * slowdown);
    }

    [[nodiscard]] QQuickWindow *main() const { return app->mainWindow(); }

    // A click in the middle of the item, on its window.
    static void click(QQuickWindow *window, QQuickItem *item)
    {
        ASSERT_TRUE(item);
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(window, Qt::LeftButton, {}, centre.toPoint());
    }
    // Waits for a shown item by name in the window, and clicks it.
    void clickNamed(QQuickWindow *window, const QString &name)
    {
        QQuickItem *item = nullptr;
        ASSERT_TRUE(PeerTools::waitFor([&] { return (item = findShown(window, name)) != nullptr; }, 5000 * slowdown))
            << "no shown item " << name.toStdString();
        click(window, item);
    }

    // Opens the menu bar's menu of that title with a click and clicks the command's item in it.
    void chooseFromMenu(const QString &menuTitle, MenuCommands::Command command)
    {
        auto *bar = main()->property("menuBar").value<QQuickItem *>();
        ASSERT_TRUE(bar);
        QQuickItem *title = nullptr;
        QList<QQuickItem *> items;
        collectItems(bar, items);
        for (QQuickItem *candidate : std::as_const(items))
            // A title reads as shown, without the "&" before its mnemonic letter.
            if (candidate->inherits("QQuickMenuBarItem") && candidate->property("text").toString().remove(u'&') == menuTitle)
                title = candidate;
        ASSERT_TRUE(title) << "no menu " << menuTitle.toStdString();
        click(main(), title);
        auto *menu = title->property("menu").value<QObject *>();
        ASSERT_TRUE(menu);
        ASSERT_TRUE(PeerTools::waitFor([&] { return menu->property("opened").toBool(); }, 5000 * slowdown)) << "the menu did not open";
        const QString name = QStringLiteral("menuItem-%1").arg(int(command));
        QQuickItem *entry = findShown(main(), name);
        ASSERT_TRUE(entry) << "the menu shows no " << name.toStdString();
        ASSERT_TRUE(entry->isEnabled()) << name.toStdString() << " is disabled";
        click(main(), entry);
    }

    [[nodiscard]] std::optional<QString> currentStationID() const
    {
        const auto current = app->model().player()->currentStation();
        return current ? std::optional<QString>(current->id) : std::nullopt;
    }

    // Whether the sink hears this station's tone within a while.
    bool hears(const OnAir &station)
    {
        return PeerTools::waitFor([&] {
            const auto heard = pulse.record(QStringLiteral("speakers"), 400);
            m_lastHeard = heard ? QStringLiteral("rms %1, tone %2 Hz").arg(heard->rms()).arg(heard->toneFrequency(0)) : heard.error().message;
            return heard && heard->rms() > 0.02 && std::abs(heard->toneFrequency(0) - station.tone) < station.tone * 0.03;
        }, 20000 * slowdown);
    }
    // Whether the sink falls silent within a while.
    bool hearsSilence()
    {
        return PeerTools::waitFor([&] {
            const auto heard = pulse.record(QStringLiteral("speakers"), 300);
            m_lastHeard = heard ? QStringLiteral("rms %1").arg(heard->rms()) : heard.error().message;
            return heard && heard->rms() < 0.002;
        }, 10000 * slowdown);
    }
    // Plays the station by a click on its sidebar row and waits until it is heard.
    void playFromSidebar(const OnAir &station)
    {
        ASSERT_NO_FATAL_FAILURE(clickNamed(main(), QStringLiteral("stationRow-") + idOf(station)));
        ASSERT_EQ(currentStationID(), idOf(station));
        ASSERT_TRUE(hears(station)) << m_lastHeard.toStdString();
    }
    [[nodiscard]] std::string lastHeard() const { return m_lastHeard.toStdString(); }

    QTemporaryDir home;
    IcecastServer icecast;
    PulseServer pulse{{PulseServer::Sink(QStringLiteral("speakers"))}};
    std::unique_ptr<VelumoraApp> app;

private:
    struct Saved {
        const char *variable;
        QByteArray value;
        bool wasSet;
    };
    QList<Saved> m_savedEnvironment;
    QString m_savedName;
    QString m_lastHeard;
};

// The three lists a station plays from with one click; each is reached the way a listener gets
// there: the sidebar's rows are there from the start, the favourites page opens from the sidebar,
// the tray panel by the tray icon.
enum class List { sidebar, libraryPage, trayPanel };

struct PlayPlace {
    const char *name;
    List list;
    const char *itemPrefix;
};

void PrintTo(const PlayPlace &place, std::ostream *out)
{
    *out << place.name;
}

class ListenerPlaysFrom : public Listener, public testing::WithParamInterface<PlayPlace> {
protected:
    QQuickWindow *open(List list)
    {
        switch (list) {
        case List::sidebar: return main();
        case List::libraryPage:
            for (int row = 0; row < 20; ++row)
                if (QQuickItem *item = findShown(main(), QStringLiteral("sidebarRow-%1").arg(row)))
                    if (item->property("title").toString() == QStringLiteral("Улюблені")) {
                        click(main(), item);
                        return main();
                    }
            ADD_FAILURE() << "the sidebar has no row Улюблені";
            return nullptr;
        case List::trayPanel:
            // As a click on the tray icon at the top right does.
            app->togglePanel(QRect(1800, 0, 22, 22));
            if (app->panelWindow())
                (void)QTest::qWaitForWindowExposed(app->panelWindow());
            return app->panelWindow();
        }
        return nullptr;
    }
};

TEST_P(ListenerPlaysFrom, AClickPlaysTheStationIntoTheSink)
{
    ASSERT_NO_FATAL_FAILURE(startProgram({first, second}));
    QQuickWindow *window = open(GetParam().list);
    ASSERT_TRUE(window);
    ASSERT_NO_FATAL_FAILURE(clickNamed(window, QLatin1String(GetParam().itemPrefix) + idOf(second)));
    ASSERT_EQ(currentStationID(), idOf(second));
    EXPECT_TRUE(PeerTools::waitFor([&] { return app->model().player()->state() == PlaybackState::playing; }, 20000 * slowdown))
        << describe(app->model().player()->state());
    EXPECT_TRUE(hears(second)) << lastHeard();
}

INSTANTIATE_TEST_SUITE_P(Lists, ListenerPlaysFrom,
                         testing::Values(PlayPlace{"SidebarRow", List::sidebar, "stationRow-"},
                                         PlayPlace{"LibraryCard", List::libraryPage, "stationCard-"},
                                         PlayPlace{"TrayPanel", List::trayPanel, "panelStation-"}),
                         [](const testing::TestParamInfo<PlayPlace> &info) { return std::string(info.param.name); });

TEST_F(Listener, ThePlayerBarsButtonPausesAndResumes)
{
    ASSERT_NO_FATAL_FAILURE(startProgram({first, second}));
    ASSERT_NO_FATAL_FAILURE(playFromSidebar(first));

    ASSERT_NO_FATAL_FAILURE(clickNamed(main(), QStringLiteral("playButton")));
    EXPECT_EQ(app->model().player()->state(), PlaybackState::paused);
    EXPECT_TRUE(hearsSilence()) << lastHeard();

    ASSERT_NO_FATAL_FAILURE(clickNamed(main(), QStringLiteral("playButton")));
    EXPECT_TRUE(PeerTools::waitFor([&] { return app->model().player()->state() == PlaybackState::playing; }, 20000 * slowdown))
        << describe(app->model().player()->state());
    EXPECT_EQ(currentStationID(), idOf(first));
    EXPECT_TRUE(hears(first)) << lastHeard();
}

TEST_F(Listener, CtrlBracketsStepThroughTheFavourites)
{
    ASSERT_NO_FATAL_FAILURE(startProgram({first, second}));
    ASSERT_NO_FATAL_FAILURE(playFromSidebar(first));

    QTest::keyClick(main(), Qt::Key_BracketRight, Qt::ControlModifier);
    ASSERT_EQ(currentStationID(), idOf(second)) << "Ctrl+] plays the next favourite";
    EXPECT_TRUE(hears(second)) << lastHeard();

    QTest::keyClick(main(), Qt::Key_BracketLeft, Qt::ControlModifier);
    ASSERT_EQ(currentStationID(), idOf(first)) << "Ctrl+[ plays the previous one";
    EXPECT_TRUE(hears(first)) << lastHeard();
}

TEST_F(Listener, ThePlayerBarsStarAddsAndRemovesTheStation)
{
    ASSERT_NO_FATAL_FAILURE(startProgram({first}));
    // The second station is not in the library yet: it plays from a desktop link.
    app->receive({QStringLiteral("velumora://play?station=") + idOf(second)});
    ASSERT_TRUE(PeerTools::waitFor([&] { return currentStationID() == idOf(second); }, 5000 * slowdown));

    ASSERT_NO_FATAL_FAILURE(clickNamed(main(), QStringLiteral("favoriteButton")));
    EXPECT_TRUE(app->model().library()->tree().contains(idOf(second)));
    EXPECT_TRUE(waitForLibraryFile([](const Library &library) {
        return library.stationIDs() == QStringList{idOf(first), idOf(second)};
    })) << "Library.json: " << libraryOnDisk().value_or(Library()).stationIDs().join(u' ').toStdString();

    ASSERT_NO_FATAL_FAILURE(clickNamed(main(), QStringLiteral("favoriteButton")));
    EXPECT_FALSE(app->model().library()->tree().contains(idOf(second)));
    EXPECT_TRUE(waitForLibraryFile([](const Library &library) { return library.stationIDs() == QStringList{idOf(first)}; }))
        << "Library.json: " << libraryOnDisk().value_or(Library()).stationIDs().join(u' ').toStdString();
    EXPECT_EQ(currentStationID(), idOf(second)) << "the station plays on";
}

TEST_F(Listener, NewFolderFromTheFileMenuIsInTheLibraryFile)
{
    ASSERT_NO_FATAL_FAILURE(startProgram({first}));
    ASSERT_NO_FATAL_FAILURE(chooseFromMenu(QStringLiteral("Файл"), MenuCommands::newFolder));
    EXPECT_EQ(app->model().library()->tree().folders().size(), 1);
    EXPECT_TRUE(waitForLibraryFile([](const Library &library) { return library.folders().size() == 1; }))
        << "Library.json holds " << libraryOnDisk().value_or(Library()).folders().size() << " folders";
}

TEST_F(Listener, ImportPlaylistThroughTheFileDialogMakesAFolder)
{
    ASSERT_NO_FATAL_FAILURE(startProgram({first}));
    // A playlist of the second station's stream and one the catalog does not know.
    const QString playlist = documents() + QStringLiteral("/Вечір.m3u");
    QFile file(playlist);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QStringLiteral("#EXTM3U\n#EXTINF:-1,Друга хвиля\n%1\n#EXTINF:-1,Нічна станція\nhttp://127.0.0.1:9/night.mp3\n")
                   .arg(icecast.url(QLatin1String(second.mount)).toString())
                   .toUtf8());
    file.close();

    DialogHand hand;
    hand.typePath(playlist);
    hand.press(); // the count of stations added
    ASSERT_NO_FATAL_FAILURE(chooseFromMenu(QStringLiteral("Файл"), MenuCommands::importPlaylists));
    EXPECT_TRUE(PeerTools::waitFor([&] { return hand.answeredAll(); }, 10000 * slowdown)) << hand.seen().join(u'\n').toStdString();
    ASSERT_EQ(hand.seen().size(), 2) << hand.seen().join(u'\n').toStdString();
    EXPECT_TRUE(hand.seen().at(1).startsWith(QStringLiteral("message: Додано станцій: 2 |"))) << hand.seen().at(1).toStdString();
    EXPECT_TRUE(waitForLibraryFile([](const Library &library) {
        const auto folders = library.folders();
        return folders.size() == 1 && folders.first().folder.name == QStringLiteral("Вечір") && folders.first().folder.stationCount() == 2;
    })) << hand.seen().join(u'\n').toStdString();
    const Library library = libraryOnDisk().value_or(Library());
    EXPECT_TRUE(library.contains(idOf(second))) << "the catalog's station by its stream: " << library.stationIDs().join(u' ').toStdString();
}

TEST_F(Listener, ExportFavouritesThroughTheFileDialogWritesAnM3U)
{
    ASSERT_NO_FATAL_FAILURE(startProgram({first, second}));
    const QString target = documents() + QStringLiteral("/Улюблені.m3u");
    DialogHand hand;
    hand.typePath(target);
    ASSERT_NO_FATAL_FAILURE(chooseFromMenu(QStringLiteral("Файл"), MenuCommands::exportFavorites));
    EXPECT_TRUE(PeerTools::waitFor([&] { return QFile::exists(target); }, 10000 * slowdown)) << hand.seen().join(u'\n').toStdString();
    EXPECT_TRUE(hand.answeredAll());
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << hand.seen().join(u'\n').toStdString();
    const QString text = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(text.startsWith(QStringLiteral("#EXTM3U"))) << text.toStdString();
    // Both stations, in the library's order.
    const qsizetype one = text.indexOf(icecast.url(QLatin1String(first.mount)).toString());
    const qsizetype two = text.indexOf(icecast.url(QLatin1String(second.mount)).toString());
    EXPECT_GE(one, 0) << text.toStdString();
    EXPECT_GT(two, one) << text.toStdString();
    EXPECT_TRUE(text.contains(QString::fromUtf8(second.name))) << text.toStdString();
}

TEST_F(Listener, SaveBackupThroughTheFileDialogWritesTheLibrary)
{
    ASSERT_NO_FATAL_FAILURE(startProgram({second, first}));
    const QString target = documents() + QStringLiteral("/копія.json");
    DialogHand hand;
    hand.typePath(target);
    ASSERT_NO_FATAL_FAILURE(chooseFromMenu(QStringLiteral("Файл"), MenuCommands::saveBackup));
    EXPECT_TRUE(PeerTools::waitFor([&] { return QFile::exists(target); }, 10000 * slowdown)) << hand.seen().join(u'\n').toStdString();
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << hand.seen().join(u'\n').toStdString();
    const auto backup = LibraryBackup::decode(file.readAll());
    ASSERT_TRUE(backup) << "the file is no backup";
    EXPECT_EQ(backup->library.stationIDs(), (QStringList{idOf(second), idOf(first)}));
}

TEST_F(Listener, RestoreBackupThroughTheFileDialogReplacesTheLibrary)
{
    ASSERT_NO_FATAL_FAILURE(startProgram({first}));
    // A backup of another library: the second station in a folder of its own.
    Library saved;
    const QUuid folder = saved.addFolder(QStringLiteral("Збережене"));
    saved.add(idOf(second), folder);
    const QString backupFile = documents() + QStringLiteral("/збережене.json");
    QFile file(backupFile);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(LibraryBackup(saved, {}, QDateTime::currentDateTimeUtc()).encoded());
    file.close();

    DialogHand hand;
    hand.typePath(backupFile);
    hand.press(QStringLiteral("Замінити"));
    ASSERT_NO_FATAL_FAILURE(chooseFromMenu(QStringLiteral("Файл"), MenuCommands::restoreBackup));
    EXPECT_TRUE(PeerTools::waitFor([&] { return hand.answeredAll(); }, 10000 * slowdown)) << hand.seen().join(u'\n').toStdString();
    EXPECT_TRUE(waitForLibraryFile([](const Library &library) {
        return library.stationIDs() == QStringList{idOf(second)} && library.folders().size() == 1
               && library.folders().first().folder.name == QStringLiteral("Збережене");
    })) << "Library.json: " << libraryOnDisk().value_or(Library()).stationIDs().join(u' ').toStdString();
}

// Drags with the real pointer (XTest: pressed, moved in steps, released) from a station card or a
// folder row onto the places that take them, and over one that takes nothing: the program lives,
// prints no warning (the tests' message handler fails on any), and the library file holds the
// tree that the drop made.
struct DragCase {
    const char *name;
    const char *library; // LibraryTrees' short text
    const char *page; // the sidebar row shown before the drag, by its title; empty: the start page
    const char *from; // the dragged item's name
    const char *to; // the item dropped on
    const char *expected; // the library afterwards
};

void PrintTo(const DragCase &drag, std::ostream *out)
{
    *out << drag.name;
}

class ListenerDrags : public Listener, public testing::WithParamInterface<DragCase> {
protected:
    void showPage(const QString &title)
    {
        for (int row = 0; row < 20; ++row) {
            QQuickItem *item = findShown(main(), QStringLiteral("sidebarRow-%1").arg(row));
            if (item && item->property("title").toString() == title) {
                click(main(), item);
                return;
            }
        }
        FAIL() << "the sidebar has no row " << title.toStdString();
    }
    static QPoint onScreen(QQuickItem *item, QPointF fraction = {0.5, 0.5})
    {
        return item->mapToGlobal(QPointF(item->width() * fraction.x(), item->height() * fraction.y())).toPoint();
    }
};

TEST_P(ListenerDrags, TheDropLandsInTheLibraryFile)
{
    VELUMORA_SKIP_WITHOUT(XUser::programs());
    const DragCase &drag = GetParam();
    ASSERT_NO_FATAL_FAILURE(startProgram(LibraryTrees::library(QString::fromUtf8(drag.library))));
    if (*drag.page) {
        ASSERT_NO_FATAL_FAILURE(showPage(QString::fromUtf8(drag.page)));
    }
    QQuickItem *from = nullptr;
    QQuickItem *to = nullptr;
    ASSERT_TRUE(PeerTools::waitFor([&] {
        from = findShown(main(), QString::fromUtf8(drag.from));
        to = findShown(main(), QString::fromUtf8(drag.to));
        return from && to;
    }, 5000 * slowdown)) << "no shown " << drag.from << " or " << drag.to;
    const auto shot = Screenshot::grab(*main());
    if (shot) {
        (void)Screenshot::save(*shot, QStringLiteral("ListenerDrag-") + QLatin1String(drag.name));
    }
    const QPoint start = onScreen(from);
    const QPoint end = onScreen(to);
    // Off the straight line first, as a hand moves, then onto the target.
    const auto dragged = XUser::drag({start, start + QPoint(30, 20), end});
    ASSERT_TRUE(dragged) << dragged.error();
    const QString expected = QString::fromUtf8(drag.expected);
    EXPECT_TRUE(waitForLibraryFile([&](const Library &library) { return LibraryTrees::render(library.items) == expected; }))
        << "Library.json: " << LibraryTrees::render(libraryOnDisk().value_or(Library()).items).toStdString();
    EXPECT_EQ(LibraryTrees::render(app->model().library()->tree().items), expected);
    // And the program goes on taking the pointer: a click on the sidebar's station plays it.
    QQuickItem *row = findShown(main(), QStringLiteral("stationRow-") + idOf(first));
    ASSERT_TRUE(row);
    const auto clicked = XUser::click(onScreen(row));
    ASSERT_TRUE(clicked) << clicked.error();
    EXPECT_TRUE(PeerTools::waitFor([&] { return currentStationID() == idOf(first); }, 5000 * slowdown));
}

INSTANTIATE_TEST_SUITE_P(Drops, ListenerDrags,
                         testing::Values(DragCase{"CardOntoSidebarStation", "second-wave", "", "stationCard-first-wave",
                                                  "stationRow-second-wave", "first-wave second-wave"},
                                         DragCase{"CardOntoFolderRow", "Вечір( ) second-wave", "", "stationCard-first-wave",
                                                  "folderRow-Вечір", "Вечір( first-wave ) second-wave"},
                                         // The dragged card leaves its section as the drop lands.
                                         DragCase{"CardOntoFavouritesGrid", "first-wave Вечір( second-wave )", "Улюблені",
                                                  "stationCard-first-wave", "stationCard-second-wave", "Вечір( second-wave first-wave )"},
                                         DragCase{"CardOverAGridThatTakesNothing", "second-wave", "", "stationCard-first-wave",
                                                  "stationCard-second-wave", "second-wave"},
                                         DragCase{"FolderRowOntoFolderRow", "Вечір( ) Ранок( )", "", "folderRow-Вечір",
                                                  "folderRow-Ранок", "Ранок( Вечір( ) )"},
                                         DragCase{"SidebarStationOntoFolderRow", "second-wave Вечір( )", "", "stationRow-second-wave",
                                                  "folderRow-Вечір", "Вечір( second-wave )"}),
                         [](const testing::TestParamInfo<DragCase> &info) { return std::string(info.param.name); });

// The event-log window, opened from the playback menu for the first time after a station played
// and paused: the lines written before are there at once.
class ListenerEventLog : public Listener {
protected:
    void SetUp() override
    {
        Listener::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_NO_FATAL_FAILURE(startProgram({first}));
        ASSERT_NO_FATAL_FAILURE(playFromSidebar(first));
        ASSERT_NO_FATAL_FAILURE(clickNamed(main(), QStringLiteral("playButton")));
        ASSERT_EQ(app->model().player()->state(), PlaybackState::paused);
        // Quiet: the windows' trim a few seconds after the first frame has written its line, and
        // the engine has stopped writing.
        ASSERT_TRUE(PeerTools::waitFor([&] {
            return !app->model().eventLog()->logLines().filter(QStringLiteral("] Windows: drawn and settled; ")).isEmpty();
        }, 30000 * slowdown));
        QTest::qWait(500);
        before = app->model().eventLog()->logLines();
        ASSERT_FALSE(before.isEmpty());
        ASSERT_FALSE(app->logWindow()) << "the event log is made when it first opens";
        ASSERT_NO_FATAL_FAILURE(chooseFromMenu(QStringLiteral("Відтворення"), MenuCommands::eventLog));
        ASSERT_TRUE(app->logWindow());
        window = app->logWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    }
    // The texts of the lines the list shows: its delegates that lie, at least in part, in its
    // visible area (a delegate scrolled away, or laid out in a list of no size, shows nothing).
    [[nodiscard]] QStringList shownLines() const
    {
        QStringList lines;
        QQuickItem *list = findShown(window, QStringLiteral("logList"));
        if (!list || list->width() < 1 || list->height() < 1)
            return lines;
        auto *content = list->property("contentItem").value<QQuickItem *>();
        const QRectF view(0, 0, list->width(), list->height());
        for (QQuickItem *line : content ? content->childItems() : QList<QQuickItem *>()) {
            const QRectF frame = line->mapRectToItem(list, QRectF(0, 0, line->width(), line->height()));
            if (line->isVisible() && line->property("text").isValid() && frame.intersects(view))
                lines << line->property("text").toString();
        }
        return lines;
    }

    QStringList before;
    QQuickWindow *window = nullptr;
};

TEST_F(ListenerEventLog, ShowsTheLinesWrittenBeforeItFirstOpened)
{
    EXPECT_TRUE(PeerTools::waitFor([&] { return shownLines().contains(before.last()); }, 3000))
        << "shown: " << shownLines().join(u'\n').toStdString();
    EXPECT_FALSE(findShown(window, QStringLiteral("logPlaceholder"))) << "the empty log's placeholder shows";
    // And drawn: the list's part of the window is not all one colour.
    QQuickItem *list = findShown(window, QStringLiteral("logList"));
    ASSERT_TRUE(list);
    const QRect area = list->mapRectToScene(QRectF(0, 0, list->width(), list->height())).toRect();
    std::optional<QImage> shot;
    EXPECT_TRUE(PeerTools::waitFor([&] {
        auto grabbed = Screenshot::grab(*window);
        shot = grabbed ? std::optional<QImage>(*grabbed) : std::nullopt;
        return shot && !Screenshot::isBlank(shot->copy(area));
    }, 3000)) << "the list draws no line";
    if (shot) {
        ASSERT_TRUE(Screenshot::save(*shot, QStringLiteral("EventLogFirstOpened")));
    }
    // What it shows it had from the start: no line came after it opened.
    EXPECT_EQ(app->model().eventLog()->logLines(), before);
}

TEST_F(ListenerEventLog, CopyAllPutsEveryLineOnTheClipboard)
{
    QGuiApplication::clipboard()->clear();
    ASSERT_NO_FATAL_FAILURE(clickNamed(window, QStringLiteral("copyAllButton")));
    EXPECT_TRUE(PeerTools::waitFor([&] { return QGuiApplication::clipboard()->text() == app->model().eventLog()->logLines().join(u'\n'); }, 3000))
        << QGuiApplication::clipboard()->text().toStdString();
}

TEST_F(ListenerEventLog, ClearEmptiesTheLog)
{
    ASSERT_NO_FATAL_FAILURE(clickNamed(window, QStringLiteral("clearButton")));
    EXPECT_TRUE(app->model().eventLog()->logLines().isEmpty()) << app->model().eventLog()->logLines().join(u'\n').toStdString();
    EXPECT_TRUE(PeerTools::waitFor([&] { return findShown(window, QStringLiteral("logPlaceholder")) != nullptr; }, 3000));
    EXPECT_TRUE(shownLines().isEmpty()) << shownLines().join(u'\n').toStdString();
}

} // namespace
