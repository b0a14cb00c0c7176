#pragma once

// The main window's view of the model in values QML can bind: the sheet to present (by its
// identity) and the station whose removal waits for confirmation, with the window's actions on
// them. The library's rows play and take drops through LibraryActions.

#include "Velumora/Model/ViewModels/FollowedModel.h"

#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QVariant>

class AppModel;

class MainViewModel : public QObject {
    Q_OBJECT
    Q_MOC_INCLUDE("Velumora/Model/AppModel.h")
    QML_ELEMENT
    Q_PROPERTY(AppModel *model READ model WRITE setModel NOTIFY modelChanged)
    Q_PROPERTY(QString sheetID READ sheetID NOTIFY sheetChanged)
    Q_PROPERTY(int sheetKind READ sheetKind NOTIFY sheetChanged)
    Q_PROPERTY(bool hasPendingRemoval READ hasPendingRemoval NOTIFY pendingRemovalChanged)
    Q_PROPERTY(QString pendingRemovalTitle READ pendingRemovalTitle NOTIFY pendingRemovalChanged)
    Q_PROPERTY(QString currentStationID READ currentStationID NOTIFY currentStationChanged)
    Q_PROPERTY(bool isPlaying READ isPlaying NOTIFY stateChanged)

public:
    explicit MainViewModel(QObject *parent = nullptr);

    [[nodiscard]] AppModel *model() const { return m_model; }
    void setModel(AppModel *model);

    // Empty while no sheet is open.
    [[nodiscard]] QString sheetID() const;
    // The AppSheet case; -1 for none.
    [[nodiscard]] int sheetKind() const;
    [[nodiscard]] bool hasPendingRemoval() const;
    // "Видалити «name»?"
    [[nodiscard]] QString pendingRemovalTitle() const;
    // Empty while no station is current.
    [[nodiscard]] QString currentStationID() const;
    // The state is playing (not connecting, buffering, paused, stopped or failed).
    [[nodiscard]] bool isPlaying() const;

    // The sheet went away.
    Q_INVOKABLE void dismissSheet();
    Q_INVOKABLE void openURLSheet();
    // Removes the station the confirmation was shown for; the confirmation closes either way.
    Q_INVOKABLE void confirmRemoval();
    Q_INVOKABLE void cancelRemoval();
    Q_INVOKABLE void playRandomStation();

Q_SIGNALS:
    void modelChanged();
    void sheetChanged();
    void pendingRemovalChanged();
    void currentStationChanged();
    void stateChanged();

private:
    FollowedModel m_model;
};
