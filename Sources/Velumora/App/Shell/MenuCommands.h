#pragma once

// Every command of the menu bar and the tray menu, in menu order: its menu, title, shortcut,
// whether it is shown and enabled, and what it does. Titles and states follow the model and are
// announced row by row as they change. A command that another window carries out (About,
// Settings, the event log, quitting) is asked for through a signal; every other one calls the
// model's own operation directly, so that a renamed operation fails to compile. The model asks
// for files through its prompter.

#include "Velumora/Model/ViewModels/FollowedModel.h"

#include <QAbstractListModel>
#include <QList>
#include <QQmlEngine>
#include <QString>

class AppModel;

class MenuCommands : public QAbstractListModel {
    Q_OBJECT
    Q_MOC_INCLUDE("Velumora/Model/AppModel.h")
    QML_ELEMENT
    Q_PROPERTY(AppModel *model READ model WRITE setModel NOTIFY modelChanged)

public:
    // Int-sized enums: QML hands them over as int.
    enum Command {
        about,
        settings,
        openURL,
        newStation,
        newFolder,
        importPlaylists,
        importOtherPlayer,
        exportFavorites,
        saveBackup,
        restoreBackup,
        productPage,
        playPause,
        nextStation,
        previousStation,
        randomStation,
        favorite,
        copyTrack,
        record,
        saveSong,
        recognize,
        sleepTimer,
        equalizer,
        output,
        eventLog,
        quit,
        separator,
    };
    Q_ENUM(Command)

    enum Menu { appMenu, fileMenu, playbackMenu, helpMenu };
    Q_ENUM(Menu)

    enum Role { CommandRole = Qt::UserRole + 1, MenuRole, TitleRole, ShortcutRole, ShownRole, EnabledRole, IsSeparatorRole, IsSubmenuRole, InTrayRole, ToolTipRole };
    Q_ENUM(Role)

    // One row as the menus show it.
    struct State {
        State(QString title = {}, bool shown = true, bool enabled = true, QString toolTip = {})
            : title(std::move(title)), shown(shown), enabled(enabled), toolTip(std::move(toolTip))
        {
        }
        QString title;
        bool shown = true;
        bool enabled = true;
        // Why a command is disabled, where the reason is not plain from the menu; empty otherwise.
        QString toolTip;
        bool operator==(const State &) const = default;
    };

    explicit MenuCommands(QObject *parent = nullptr);

    // The state of a command for the model as it is now (a model of none: the states without one).
    [[nodiscard]] static State stateOf(Command command, const AppModel *model);
    // "Ctrl+L" and the like; empty for none.
    [[nodiscard]] static QString shortcutOf(Command command);

    [[nodiscard]] AppModel *model() const { return m_model; }
    void setModel(AppModel *model);

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

    // Carries out the command when it is shown and enabled; whether anything was done (false for
    // a disabled command, a separator, a submenu, or a command on no model).
    Q_INVOKABLE bool trigger(MenuCommands::Command command);
    Q_INVOKABLE [[nodiscard]] bool isEnabled(MenuCommands::Command command) const;
    Q_INVOKABLE [[nodiscard]] QString title(MenuCommands::Command command) const;
    // "sleepTimer", "equalizer" or "output" for the commands that are submenus of choices; empty
    // for every other.
    Q_INVOKABLE [[nodiscard]] static QString submenuOf(MenuCommands::Command command);

Q_SIGNALS:
    void modelChanged();
    void aboutRequested();
    void settingsRequested();
    void eventLogRequested();
    void quitRequested();
    // Before a command whose result shows in the main window.
    void mainWindowRequested();

private:
    struct Entry {
        Command command;
        Menu menu;
        bool inTray = false;
    };
    static const QList<Entry> &entries();
    // Runs the model's operation for the command; false for a command the model does not carry out.
    static bool perform(Command command, AppModel &model);
    void refresh();

    FollowedModel m_model;
    QList<State> m_states;
};
