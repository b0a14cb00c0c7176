// The open-URL sheet and the station editor over the main window on a real X server, in their
// states: empty and filled; a new station, an edited one with mirrors, and the live check running,
// working and failed.
#include "Velumora/Model/MainWindowFixture.h"
#include "Velumora/Model/ScriptedStreamTester.h"

#include "Support/Screenshot.h"
#include "Velumora/Model/ViewModels/OpenURLSheetModel.h"
#include "Velumora/Model/ViewModels/StationEditorModel.h"
#include "Velumora/Model/ViewModels/StreamCheck.h"
#include "Velumora/Views/ViewSetup.h"

#include <QQuickItem>
#include <QQuickStyle>
#include <QTest>

#include <gtest/gtest.h>

// Loads the main window into a ScreenshotView, puts a sheet into one state, takes its picture and
// checks the sheet's size, place and content. States are set through the models and not by typing,
// and a scripted stream tester stands in for the network, so a check stays running until the test
// finishes it. shoot() does the shared work: the caller's callback opens the sheet once the window
// is drawn, and lastFace hands the sheet's rectangle back for the size checks. The model belongs
// to the fixture and outlives each view, so a loop over states must close its sheet before the
// next window loads.
VELUMORA_USES_X_DISPLAY();

namespace {

StreamTester::Outcome outcome(double seconds, std::optional<QString> error, std::optional<QString> format, std::optional<qint64> bitrate)
{
    StreamTester::Outcome o;
    // An outcome with an error text is a failed check and one without is a working one; the
    // server's name is the same for both.
    o.decodedSeconds = seconds;
    o.error = std::move(error);
    o.format = std::move(format);
    o.bitrate = bitrate;
    o.serverName = QStringLiteral("Test FM");
    return o;
}

class StationSheetsScreenshot : public testing::Test {
protected:
    void SetUp() override
    {
        // Runs once per process, before the first view loads any controls; the style cannot be
        // changed after that.
        static const bool styled = [] {
            QQuickStyle::setStyle(QStringLiteral("Fusion"));
            return true;
        }();
        (void)styled;
        AppModel::Services services;
        services.streamTester = tester;
        // No library store is passed, so these tests write no library file, and the engine is not
        // kept because nothing here looks at playback.
        model = std::make_unique<AppModel>(MainWindowFixture::catalog(), settings.suite(), std::make_shared<FakePlaybackEngine>(),
                                           nullptr, std::move(services));
        model->library()->setTree(MainWindowFixture::library());
    }

    // The window with the sheet open, grabbed as <name>.png once it has settled.
    void shoot(ScreenshotView &view, const QString &name, const std::function<void(QQuickWindow &)> &prepare)
    {
        // The engine belongs to the view, so each new view has to be prepared before it loads the
        // window.
        ViewSetup::prepare(view.engine());
        const auto loaded = view.load(QUrl(QStringLiteral("qrc:/qt/qml/Velumora/Views/MainWindow.qml")),
                                      {{QStringLiteral("model"), QVariant::fromValue(model.get())}});
        ASSERT_TRUE(loaded) << loaded.error();
        // The fixed size is what makes the position check below possible.
        view.window().resize(1180, 780);
        // The window is drawn once without waiting for a sheet, so the callback works on a window
        // that is already up.
        ASSERT_TRUE(Screenshot::grab(view.window(), 5000));
        // A failed assertion inside the callback returns only from the callback, so the sheet is
        // looked up and waited for here in any case.
        prepare(view.window());
        QObject *sheet = view.window().findChild<QObject *>(QStringLiteral("sheet"));
        ASSERT_TRUE(sheet);
        ASSERT_TRUE(QTest::qWaitFor([&] { return sheet->property("opened").toBool(); }));
        QTest::qWait(300); // the sheet's opening, and the spinner's first turns
        const auto shot = view.take(name);
        ASSERT_TRUE(shot) << shot.error();
        EXPECT_FALSE(Screenshot::isBlank(*shot));
        // The sheet stands in the middle, over the dimmed window.
        auto *content = qobject_cast<QQuickItem *>(sheet->property("contentItem").value<QObject *>());
        ASSERT_TRUE(content);
        const QRectF face = content->mapRectToScene(QRectF(0, 0, content->width(), content->height()));
        // Half of the 1180 width is 590; a few units are allowed for rounding. Only the horizontal
        // centre is checked.
        EXPECT_NEAR(face.center().x(), 590, 4);
        // The outer 20 units on each side are cut off, so a border alone cannot pass for content.
        // The rectangle is in window units and is applied to the picture's pixels, which fits when
        // the two are the same size.
        EXPECT_FALSE(Screenshot::isBlank(shot->copy(face.toRect().adjusted(20, 20, -20, -20)))) << "the sheet drew its content";
        lastFace = face;
    }

    // Shared with the model, so a test can see which checks were started and end them when it
    // chooses.
    std::shared_ptr<ScriptedStreamTester> tester = std::make_shared<ScriptedStreamTester>();
    SettingsFile settings;
    std::unique_ptr<AppModel> model;
    QRectF lastFace;
};

TEST_F(StationSheetsScreenshot, OpenURL)
{
    VELUMORA_SKIP_WITHOUT_X_DISPLAY();
    {
        ScreenshotView view(QSize(1180, 780));
        // Assertions inside shoot() only leave shoot(), so this wrapper is what stops the test
        // when one of them fails.
        ASSERT_NO_FATAL_FAILURE(shoot(view, QStringLiteral("OpenURLSheet-Empty"), [&](QQuickWindow &) {
            model->navigation()->setSheet(AppSheet::openURLSheet());
        }));
        EXPECT_NEAR(lastFace.width(), 520, 1);
    }
    ScreenshotView view(QSize(1180, 780));
    ASSERT_NO_FATAL_FAILURE(shoot(view, QStringLiteral("OpenURLSheet-Address"), [&](QQuickWindow &window) {
        model->navigation()->setSheet(AppSheet::openURLSheet());
        // The sheet's model is made together with its content, some frames after the sheet is set,
        // so it is waited for before the text goes in.
        ASSERT_TRUE(QTest::qWaitFor([&] { return window.findChild<OpenURLSheetModel *>(); }));
        window.findChild<OpenURLSheetModel *>()->setText(QStringLiteral("https://stream.example.com/live.mp3"));
    }));
}

TEST_F(StationSheetsScreenshot, StationEditor)
{
    VELUMORA_SKIP_WITHOUT_X_DISPLAY();
    const struct {
        const char *name;
        StationDraft draft;
        // The check's state: none (never run), running, or the outcome it ends with.
        std::optional<std::optional<StreamTester::Outcome>> check;
    } cases[] = {
        {"StationEditor-New", StationDraft(), std::nullopt},
        {"StationEditor-Edit", [] {
             // Starts from the fixture's own station and adds a mirror and a homepage, so the
             // picture shows several stream rows and filled fields.
             StationDraft draft = StationDraft::editing(MainWindowFixture::library().stations.value(MainWindowFixture::ownID));
             draft.streams.append(QStringLiteral("https://mirror.example.com/hvylia.aac"));
             draft.homepage = QStringLiteral("hvylia.example.com");
             return draft;
         }(),
         std::nullopt},
        {"StationEditor-Checking", StationDraft(std::nullopt, QUrl(QStringLiteral("http://stream.example.com/live"))),
         std::optional<StreamTester::Outcome>()},
        {"StationEditor-Works", StationDraft(std::nullopt, QUrl(QStringLiteral("http://stream.example.com/live"))),
         outcome(2, std::nullopt, QStringLiteral("MP3, 44100 Hz, 2 ch"), 128)},
        {"StationEditor-Failed", StationDraft(std::nullopt, QUrl(QStringLiteral("http://stream.example.com/live"))),
         outcome(0, QStringLiteral("Connection refused"), std::nullopt, std::nullopt)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Forgets the checks of earlier cases, so that index 0 below is the one this case starts.
        tester->started.clear();
        ScreenshotView view(QSize(1180, 780));
        ASSERT_NO_FATAL_FAILURE(shoot(view, QString::fromLatin1(c.name), [&](QQuickWindow &window) {
            model->navigation()->setSheet(AppSheet::editor(c.draft));
            // The editor of this draft (the one before may still be on its way out).
            StationEditorModel *editor = nullptr;
            ASSERT_TRUE(QTest::qWaitFor([&] {
                // Each draft has an identifier of its own, so comparing it picks the right editor
                // when two exist for a moment.
                for (StationEditorModel *made : window.findChildren<StationEditorModel *>())
                    if (made->draft().id == c.draft.id)
                        editor = made;
                return editor != nullptr;
            }));
            // Two levels of optional: an empty outer one means no check is started, and a set
            // outer one with nothing inside starts a check and leaves it running.
            // "StationEditor-Checking" is the second kind, so finish() is not called for it.
            if (!c.check)
                return;
            editor->checkStream();
            ASSERT_EQ(tester->started.size(), 1);
            if (*c.check)
                tester->finish(0, **c.check);
        }));
        EXPECT_NEAR(lastFace.width(), 560, 1);
        EXPECT_GE(lastFace.height(), 520);
        // A running check is a spinner of a readable size with a word beside it.
        const bool running = c.check && !*c.check;
        // Compared both ways: the word must be there during a check and absent in the other four
        // states.
        EXPECT_EQ(Screenshot::shownTexts(view.root()).contains(QStringLiteral("Перевіряю…")), running);
        if (running) {
            QQuickItem *spinner = Screenshot::findItem(view.root(), QStringLiteral("streamCheckSpinner"));
            ASSERT_TRUE(spinner);
            EXPECT_TRUE(spinner->isVisible());
            // The wheel itself, inside the style's padding.
            EXPECT_GE(spinner->property("availableWidth").toReal(), 18);
        }
        // Leaves the model without a sheet, so the next case's window loads plain and its callback
        // does the opening.
        model->navigation()->setSheet(std::nullopt);
    }
}

} // namespace
