// The long choice lists of the pickers, on a real X server with real pointer and key input
// (XTest): in the station editor and the schedule editor (modal sheets of the main window) and in
// the settings tabs, the last entry of each picker is reached with the wheel and with the keys,
// and what was chosen reaches the model.
#include "InputWindow.h"
#include "Velumora/Model/MainWindowFixture.h"

#include "Support/PeerTools.h"
#include "Support/Screenshot.h"
#include "Support/XUser.h"
#include "Velumora/Model/ViewModels/MenuChoices.h"
#include "Velumora/Model/ViewModels/StationEditorModel.h"
#include "Velumora/Model/ViewModels/ScheduleTexts.h"

#include <QDateTime>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <functional>

VELUMORA_USES_X_DISPLAY();

namespace {

constexpr int patience = 10000 * PeerTools::sanitizerSlowdown;

// Forty featured stations, more than a list shows at once.
StationCatalog longCatalog()
{
    QList<Station> stations;
    for (int i = 1; i <= 40; ++i)
        stations << MainWindowFixture::station(QStringLiteral("st.%1").arg(i, 2, 10, QLatin1Char('0')),
                                               QStringLiteral("Станція %1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("UA"),
                                               {QStringLiteral("rock")}, true);
    return StationCatalog(1, stations);
}

enum class Place { stationEditor, scheduleEditor, soundSettings, recordingSettings };

struct PickerCase {
    const char *name;
    Place place;
    // The picker's objectName.
    const char *picker;
};

void PrintTo(const PickerCase &c, std::ostream *out)
{
    *out << c.name;
}

class PickerList : public testing::TestWithParam<PickerCase> {
protected:
    void SetUp() override
    {
        VELUMORA_SKIP_WITHOUT_X_DISPLAY();
        VELUMORA_SKIP_WITHOUT(XUser::programs());
        InputWindow::useFusionStyle();
        model = std::make_unique<AppModel>(longCatalog(), settings.suite(), engine, nullptr);
        model->sound()->setEqualizerEnabled(true);
        const Place place = GetParam().place;
        const bool inMainWindow = place == Place::stationEditor || place == Place::scheduleEditor;
        // The main window holds the editors' sheets; a settings tab gets a window of its own.
        QByteArray source;
        if (!inMainWindow) {
            const char *tab = place == Place::soundSettings ? "SoundSettingsTab" : "RecordingSettingsTab";
            source = QStringLiteral(R"(
                import QtQuick
                import QtQuick.Controls
                import Velumora
                ApplicationWindow {
                    id: app
                    required property AppModel model
                    width: 620
                    height: 420
                    color: Theme.page
                    ScrollView {
                        anchors.fill: parent
                        anchors.margins: 20
                        %1 { width: 580; model: app.model }
                    }
                })").arg(QLatin1String(tab)).toUtf8();
        }
        QString error;
        window = InputWindow::make(qml, model.get(), error, source);
        ASSERT_TRUE(window) << error.toStdString();
        // Short enough for the settings' lists to scroll too.
        ASSERT_TRUE(InputWindow::showActive(*window, QRect(40, 40, 1000, place == Place::soundSettings ? 240 : 640)));
        if (place == Place::stationEditor)
            model->navigation()->setSheet(AppSheet::editor(StationDraft()));
        if (place == Place::scheduleEditor)
            model->navigation()->setSheet(AppSheet::scheduleEditor(ScheduleTexts::draft(model->catalog().station(QStringLiteral("st.01")), QDateTime::currentDateTime(), QTimeZone::systemTimeZone())));
        ASSERT_TRUE(PeerTools::waitFor([&] { return picker() != nullptr; }, patience)) << GetParam().picker;
    }
    void TearDown() override { InputWindow::close(window); }

    QQuickItem *picker() { return Screenshot::findShownItem(window->contentItem(), QLatin1String(GetParam().picker)); }
    // The popup the picker opens: a ComboBox's own, or the picker's list.
    QObject *popup()
    {
        QQuickItem *opener = picker();
        if (auto *own = opener->property("popup").value<QObject *>())
            return own;
        return window->findChild<QObject *>(QLatin1String(GetParam().picker) + QStringLiteral("Menu"));
    }
    QQuickItem *list()
    {
        QObject *open = popup();
        if (!open)
            return nullptr;
        // A picker's list names its rows' view; a ComboBox's popup holds it as its content.
        const QVariant view = open->property("listView");
        return (view.isValid() ? view : open->property("contentItem")).value<QQuickItem *>();
    }
    bool isOpen()
    {
        QObject *open = popup();
        return open && open->property("opened").toBool();
    }
    int rows() { return list() ? list()->property("count").toInt() : 0; }
    QQuickItem *row(int index)
    {
        QQuickItem *entry = nullptr;
        QMetaObject::invokeMethod(list(), "itemAtIndex", Q_RETURN_ARG(QQuickItem *, entry), Q_ARG(int, index));
        return entry;
    }
    // The text the picker shows as its choice.
    QString shownChoice()
    {
        QQuickItem *opener = picker();
        if (auto *choices = opener->property("choices").value<MenuChoices *>())
            return choices->checkedTitle();
        return opener->property("currentText").toString();
    }
    // What its last row reads.
    QString lastTitle()
    {
        QQuickItem *opener = picker();
        if (auto *choices = opener->property("choices").value<MenuChoices *>())
            return choices->choices().last().title;
        return opener->property("model").toStringList().last();
    }
    void openWithClick()
    {
        ASSERT_TRUE(XUser::click(XUser::onItem(picker())));
        ASSERT_TRUE(PeerTools::waitFor([&] { return isOpen(); }, patience)) << "the list did not open";
    }
    // A row's text as it reads ("&&" shows one "&").
    static QString rowText(QQuickItem *entry) { return entry ? entry->property("text").toString().replace(QStringLiteral("&&"), QStringLiteral("&")) : QString(); }
    // The made row that reads the text; -1 for none.
    int shownRow(const QString &text)
    {
        for (int index = 0; index < rows(); ++index)
            if (QQuickItem *entry = row(index); entry && rowText(entry) == text)
                return index;
        return -1;
    }
    // Whether the row is inside the list's visible part.
    bool inSight(QQuickItem *entry)
    {
        QQuickItem *view = list();
        if (!entry || !view)
            return false;
        const QRectF where = entry->mapRectToItem(view, QRectF(0, 0, entry->width(), entry->height()));
        return where.top() >= -0.5 && where.bottom() <= view->height() + 0.5;
    }

    SettingsFile settings;
    std::shared_ptr<FakePlaybackEngine> engine = std::make_shared<FakePlaybackEngine>();
    std::unique_ptr<AppModel> model;
    QQmlEngine qml;
    std::unique_ptr<QQuickWindow> window;
};

TEST_P(PickerList, TheWheelReachesTheLastEntryAndAClickChoosesIt)
{
    ASSERT_NO_FATAL_FAILURE(openWithClick());
    const int last = rows() - 1;
    ASSERT_GT(last, 2);
    const QString wanted = lastTitle();
    ASSERT_NE(shownChoice(), wanted);
    const QPoint overList = XUser::onItem(list());
    for (int turns = 0; turns < 60 && !inSight(row(last)); ++turns) {
        ASSERT_TRUE(XUser::wheel(overList, -5));
        (void)PeerTools::waitFor([&] { return inSight(row(last)); }, 300);
    }
    ASSERT_TRUE(inSight(row(last))) << "the wheel did not bring the last entry into sight";
    ASSERT_TRUE(isOpen()) << "the wheel closed the list";
    ASSERT_TRUE(XUser::click(XUser::onItem(row(last))));
    EXPECT_TRUE(PeerTools::waitFor([&] { return shownChoice() == wanted; }, patience)) << shownChoice().toStdString();
    EXPECT_TRUE(PeerTools::waitFor([&] { return !isOpen(); }, patience));
}

TEST_P(PickerList, TheKeysReachTheLastEntryAndEnterChoosesIt)
{
    ASSERT_NO_FATAL_FAILURE(openWithClick());
    const QString wanted = lastTitle();
    ASSERT_NE(shownChoice(), wanted);
    ASSERT_TRUE(XUser::keys({QStringLiteral("End"), QStringLiteral("Return")}));
    EXPECT_TRUE(PeerTools::waitFor([&] { return shownChoice() == wanted; }, patience)) << shownChoice().toStdString();
    EXPECT_TRUE(PeerTools::waitFor([&] { return !isOpen(); }, patience));

    // Opened again, the list is on the chosen entry, in sight; an arrow and Enter choose the one
    // beside it.
    ASSERT_NO_FATAL_FAILURE(openWithClick());
    int chosen = -1;
    EXPECT_TRUE(PeerTools::waitFor([&] {
        chosen = shownRow(wanted);
        return chosen >= 0 && inSight(row(chosen));
    }, patience)) << "the chosen entry is out of sight";
    ASSERT_GE(chosen, 0);
    const bool up = chosen == rows() - 1;
    ASSERT_TRUE(PeerTools::waitFor([&] { return row(chosen + (up ? -1 : 1)) != nullptr; }, patience)) << chosen << " of " << rows();
    const QString beside = rowText(row(chosen + (up ? -1 : 1)));
    ASSERT_TRUE(XUser::keys({up ? QStringLiteral("Up") : QStringLiteral("Down"), QStringLiteral("Return")}));
    EXPECT_TRUE(PeerTools::waitFor([&] { return shownChoice() == beside; }, patience)) << shownChoice().toStdString();

    // Escape closes it and chooses nothing.
    ASSERT_NO_FATAL_FAILURE(openWithClick());
    ASSERT_TRUE(XUser::keys({QStringLiteral("Home"), QStringLiteral("Escape")}));
    EXPECT_TRUE(PeerTools::waitFor([&] { return !isOpen(); }, patience));
    EXPECT_EQ(shownChoice(), beside);
}

INSTANTIATE_TEST_SUITE_P(
    Pickers, PickerList,
    testing::Values(PickerCase{"editorCountry", Place::stationEditor, "editorCountry"},
                    PickerCase{"editorGenre", Place::stationEditor, "editorGenre"},
                    PickerCase{"scheduleStation", Place::scheduleEditor, "scheduleStation"},
                    PickerCase{"presetPicker", Place::soundSettings, "presetPicker"},
                    PickerCase{"recordingFormatPicker", Place::recordingSettings, "recordingFormatPicker"}),
    [](const testing::TestParamInfo<PickerCase> &info) { return std::string(info.param.name); });

} // namespace
